/*
 * Keeps notes in a map of named inventories and shows them to QML as rows and live objects.
 * OnDispatched unpacks the actions and ends in the same public methods that C++ callers use; those
 * change the inventory, and the mirror set up in the constructor links it to the model. Saving
 * puts the store's attributes and each inventory under a key of its own. Restoring reads the
 * attributes first, because that step also empties the inventories, and then fills them.
 */
#include "NoteStore.h"

#include "ActionMessage.h"
#include "AppActionTypes.h"
#include "ServedWork.h"
#include "UtilsExcel.h"
#include "UtilsJson.h"
#include "UtilsModel.h"

#include <QDateTime>
#include <QDebug>
#include <QJSEngine>

namespace K7V
{
const QString NoteStore::s_szStoreId = QStringLiteral("NoteStore");
const int NoteStore::s_nStoreVersion = 1;
// Serves as the key in the saved form and as the sheet name in spreadsheets, so its spelling must
// stay as it is for earlier data to be found.
const QString NoteStore::s_szTxNoteInventory = QStringLiteral("transmiterNoteInventory");
const QString NoteStore::s_szNoteId = QStringLiteral("id");

namespace
{
const QString s_szFailedToAddNote = QStringLiteral("Failed to add note");
const QString s_szFailedToRemoveNote = QStringLiteral("Failed to remove note");
const QString s_szFailedToConfigSetNote = QStringLiteral("Failed to config set note");
const QString s_szInvalidNoteId = QStringLiteral("Invalid note id");
const QString s_szInvalidNoteInventory = QStringLiteral("Invalid note inventory");
const QString s_szDuplicateNote = QStringLiteral("A note with the same ID already exists");

const QString s_szNoteInventoryKey = QStringLiteral("noteInventory");
const QString s_szNoteIdKey = QStringLiteral("noteId");
const QString s_szNoteData = QStringLiteral("noteData");
const QString s_szStoreIdKey = QStringLiteral("szStoreId");
const QString s_szItem = QStringLiteral("szItem");
const QString s_szValue = QStringLiteral("value");

// An empty selection selects everything: with no ids listed any inventory passes, while with only
// "a" listed "b" does not.
bool IsSelected(const QString &inventory, const QStringList &inventoryIds)
{
    return inventoryIds.isEmpty() || inventoryIds.contains(inventory);
}
} // namespace

// Members are initialised in the order the header declares them, so the model must stay declared
// above the vault, which takes its pointer.
NoteStore::NoteStore(QObject *parent)
    : Store(s_szStoreId, s_nStoreVersion, parent), m_pTxNoteInventoryModel(new QSListModel(s_szModelUuid, this)),
      m_pTxNoteLiveDataVault(new UiModelObjectVault(m_pTxNoteInventoryModel, NoteLiveDataPropertyKeys(), s_szModelUuid))
{
    auto *pTxNoteInventory = new NoteInventory(this);
    pTxNoteInventory->SetRecordNoun(QStringLiteral("note"));
    m_noteInventories.insert(s_szTxNoteInventory, pTxNoteInventory);
    m_pTxNoteLiveDataVault->setObjectName(QStringLiteral("txNoteLiveDataVault"));
    // Keeps the QML engine's garbage collector from deleting objects that the store still points
    // to.
    QJSEngine::setObjectOwnership(m_pTxNoteInventoryModel, QJSEngine::CppOwnership);
    QJSEngine::setObjectOwnership(m_pTxNoteLiveDataVault, QJSEngine::CppOwnership);
    // Init reaches this class's Clean, which walks the inventories, so the map is filled before
    // it. In this constructor's body virtual calls arrive at NoteStore's overrides; from the base
    // constructor they would not.
    Init();
    Utils::MirrorInventory(pTxNoteInventory, m_pTxNoteInventoryModel, this);
    // Passes the inventory's signal on as the store's own, so a listener hears of note changes
    // without knowing the inventories.
    connect(pTxNoteInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);
}

const QStringList &NoteStore::NoteLiveDataPropertyKeys()
{
    // Built on first use: the keys are the inventory's constants, which another file initialises,
    // possibly after this file's objects with static storage.
    static const QStringList keys{NoteInventory::Item::s_szText, NoteInventory::Item::s_szPinned,
                                  NoteInventory::Item::s_szLastUpdate};
    return keys;
}

QString NoteStore::GetId() const
{
    return s_szStoreId;
}

int NoteStore::GetVersion() const
{
    return s_nStoreVersion;
}

void NoteStore::CreateStoreAttributes() {}

QSListModel *NoteStore::GetTxNoteInventoryModel() const
{
    return m_pTxNoteInventoryModel;
}

UiModelObjectVault *NoteStore::GetTxNoteLiveDataVault() const
{
    return m_pTxNoteLiveDataVault;
}

// QMap::value gives a null pointer for an unknown name and, unlike operator[], does not add that
// name to the map.
NoteInventory *NoteStore::GetInventory(const QString &name) const
{
    return m_noteInventories.value(name);
}

bool NoteStore::ContainsInventory(const QString &name) const
{
    return m_noteInventories.contains(name);
}

bool NoteStore::Rehydrate(const QVariant &data)
{
    // The restored rows enter the model in one insertion.
    const Utils::HeldRows held(m_pTxNoteInventoryModel);
    // The base's Init cleans every note inventory too.
    if (!Store::Rehydrate(Utils::SavedPart(data, s_szStoreId)))
        return false;
    // The loop ends at the first inventory that refuses its part, and that refusal is the result.
    bool bResult = true;
    for (auto it = m_noteInventories.cbegin(); it != m_noteInventories.cend() && bResult; ++it)
        bResult = it.value()->Rehydrate(Utils::SavedPart(data, it.key()));
    return bResult;
}

QVariant NoteStore::Dehydrate() const
{
    return Utils::Materialised(SavedForm());
}

QVariant NoteStore::SavedForm() const
{
    // The base's Dehydrate is named explicitly: a plain call would reach the override above, which
    // calls SavedForm again without end.
    QVariantMap map{{s_szStoreId, Store::Dehydrate()}};
    for (auto it = m_noteInventories.cbegin(); it != m_noteInventories.cend(); ++it)
        map.insert(it.key(), it.value()->SavedForm());
    return map;
}

void NoteStore::Clean()
{
    Store::Clean();
    ClearNotes();
}

// Nothing changes until the id, the inventory and the duplicate check have passed, each with a
// warning of its own.
void NoteStore::AddNote(const QString &inventory, const QString &noteId, const QVariantMap &noteData)
{
    if (noteId.isEmpty())
    {
        qWarning() << s_szFailedToAddNote << ": " << s_szInvalidNoteId;
        return;
    }
    NoteInventory *pInventory = GetInventory(inventory);
    if (!pInventory)
    {
        qWarning() << s_szFailedToAddNote << ": " << s_szInvalidNoteInventory;
        return;
    }
    // An add does not overwrite: the note already there keeps its values. Changes to it go through
    // NoteConfigSetRequest.
    if (pInventory->Contains(noteId))
    {
        qWarning() << s_szFailedToAddNote << ": " << s_szDuplicateNote;
        return;
    }
    if (!pInventory->AddNewItem(noteId, noteData))
        qWarning() << s_szFailedToAddNote;
}

void NoteStore::RemoveNote(const QString &inventory, const QString &noteId)
{
    NoteInventory *pInventory = GetInventory(inventory);
    if (!pInventory)
    {
        qWarning() << s_szFailedToRemoveNote << ": " << s_szInvalidNoteInventory;
        return;
    }
    pInventory->RemoveItem(noteId);
}

// The old text is compared before the write, since afterwards old and new would be equal. Setting
// "text" to "hi" on a note that already holds "hi" leaves "lastUpdate" alone, and so does setting
// "pinned".
void NoteStore::NoteConfigSetRequest(const QString &inventory, const QString &noteId, const QString &item,
                                     const QVariant &value)
{
    NoteInventory *pInventory = GetInventory(inventory);
    if (!pInventory)
    {
        qWarning() << s_szFailedToConfigSetNote << ": " << s_szInvalidNoteInventory;
        return;
    }
    // A missing note has no text, so any new text is a change.
    const bool bTextChange = item == NoteInventory::Item::s_szText &&
                             pInventory->GetItemValue(noteId, NoteInventory::Item::s_szText) != value;
    // A missing note is created with the one item as its data, for example {"pinned": true},
    // through AddNote, so that method's checks and warnings apply here too.
    if (pInventory->Contains(noteId))
        pInventory->SetValue(noteId, {}, item, value);
    else
        AddNote(inventory, noteId, {{item, value}});
    // Only a note that exists now gets the time stamp (the creation may have been refused).
    if (bTextChange && pInventory->Contains(noteId))
        pInventory->SetValue(noteId, {}, NoteInventory::Item::s_szLastUpdate, QDateTime::currentDateTime());
}

void NoteStore::ClearNotes()
{
    // The inventories are emptied but stay in the map, so their names and pointers remain valid.
    // The const view keeps the loop from detaching the shared map.
    for (NoteInventory *pInventory : std::as_const(m_noteInventories))
        pInventory->Clean();
}

void NoteStore::ExportInventoryToExcel(const QString &inventory, const QString &fileName,
                                       const QStringList &inventoryIds)
{
    NoteInventory *pInventory = GetInventory(inventory);
    if (!pInventory || !IsSelected(inventory, inventoryIds))
        return;
    // The id goes with the values: an import takes each note's id from that column.
    const QList<QVariantMap> rows = pInventory->GetInventoryValues(true);
    // The columns below are taken from the first row, so there must be one.
    if (rows.isEmpty())
        return;
    QString reason;
    if (!Utils::ExportExcelFileSheet(fileName, inventory, rows.first().keys(), rows, &reason))
        emit fileOperationFailed(Utils::ExportFailedText(), fileName, reason);
}

void NoteStore::ImportNoteInventoryFromExcel(const QString &inventory, const QString &fileName,
                                             const QStringList &inventoryIds)
{
    if (!ContainsInventory(inventory) || !IsSelected(inventory, inventoryIds))
        return;
    // Read first: a file that cannot be read (the reader says why) must not cost the notes.
    QString reason;
    const auto rows = Utils::ReadExcelFileSheet(fileName, inventory, Utils::MissingSheet_e::Fault, &reason);
    if (!rows)
    {
        // When the reader gives no reason, the import ends without a signal.
        if (!reason.isEmpty())
            emit fileOperationFailed(Utils::ImportFailedText(), fileName, reason);
        return;
    }
    // Runs only once the rows are in memory. A sheet that was read but holds no rows therefore
    // leaves the store without notes.
    ClearNotes();
    // The imported rows enter the model in one insertion.
    const Utils::HeldRows held(m_pTxNoteInventoryModel);
    // Each row is copied because the id is taken out of it below, which leaves just the note's
    // items for AddNote.
    for (QVariantMap row : *rows)
    {
        ServedWork::Step();
        // Without an id column take() returns a null variant; AddNote refuses the empty id made
        // from it, so that row is skipped and the import goes on. Of two rows with the same id the
        // first one stays.
        const QVariant id = row.take(s_szNoteId);
        AddNote(inventory, id.isNull() ? QString() : id.toString(), row);
    }
}

// The two fields that several actions share are read up front; a branch that needs them checks
// them itself, and a message that lacks a needed field changes nothing.
void NoteStore::OnDispatched(const QString &type, const QJSValue &message)
{
    using namespace ActionMessage;
    const auto noteInventory = Text(message, s_szNoteInventoryKey);
    const auto noteId = Text(message, s_szNoteIdKey);
    if (type == AppActionTypes::AddNoteToInventory)
    {
        const auto noteData = Map(message, s_szNoteData);
        if (noteInventory && noteId && noteData)
            AddNote(*noteInventory, *noteId, *noteData);
    }
    else if (type == AppActionTypes::RemoveNoteFromInventory)
    {
        if (noteInventory && noteId)
            RemoveNote(*noteInventory, *noteId);
    }
    else if (type == AppActionTypes::NoteConfigSetRequest)
    {
        const auto szItem = Text(message, s_szItem);
        const auto value = Variant(message, s_szValue);
        if (noteInventory && noteId && szItem && value)
            NoteConfigSetRequest(*noteInventory, *noteId, *szItem, *value);
    }
    else if (type == AppActionTypes::ClearNoteInventory)
    {
        ClearNotes();
    }
    else if (type == AppActionTypes::SetStoreConfigRequest)
    {
        const auto szStoreId = Text(message, s_szStoreIdKey);
        const auto szItem = Text(message, s_szItem);
        const auto value = Variant(message, s_szValue);
        // Other stores take this action too, so the store id in the message decides whose setting
        // it is.
        if (szStoreId && szItem && value && *szStoreId == GetId())
            RequestSetConfig(*szItem, *value);
    }
}
} // namespace K7V
