/*
 * Keeps a list of frequencies in an inventory, mirrors it into a list model for QML, and changes
 * it on dispatched actions. OnDispatched unpacks each message it knows and passes the work on to
 * the inventory or to this store's own methods. Additions by action and by Excel import both go
 * through AddFrequency, so the same checks for numbers and duplicates hold for them. Saving and
 * loading treat the base store's data and the inventory as two separate parts.
 */
#include "FrequencyStore.h"

#include "ActionMessage.h"
#include "AppActionTypes.h"
#include "LoadProblems.h"
#include "ServedWork.h"
#include "UtilsBytes.h"
#include "UtilsExcel.h"
#include "UtilsFile.h"
#include "UtilsJson.h"
#include "UtilsModel.h"

#include <QDebug>
#include <QJSEngine>

#include <cmath>

namespace K7V
{
const QString FrequencyStore::s_szStoreId = QStringLiteral("frequencyStore");
const int FrequencyStore::s_nStoreVersion = 1;
// Serves as the key of the list in the saved form, the name of its Excel sheet, and the id that
// selects it for import and export. Changing it would cut the store off from existing saves and
// workbooks.
const QString FrequencyStore::s_szFrequencyInventory = QStringLiteral("frequencyInventory");

namespace
{
const QString s_szFailedToAddFrequency = QStringLiteral("Failed to add frequency");
const QString s_szNoFrequencyData = QStringLiteral("No frequency data found");
const QString s_szDuplicateFrequency = QStringLiteral("An entry with the same frequency already exists");

const QString s_szFrequencyData = QStringLiteral("frequencyData");
const QString s_szUuid = QStringLiteral("szUuid");
const QString s_szStoreIdKey = QStringLiteral("szStoreId");
const QString s_szItem = QStringLiteral("szItem");
const QString s_szValue = QStringLiteral("value");
const QString s_szFileUrl = QStringLiteral("szFileUrlString");
const QString s_szInventoryIds = QStringLiteral("inventoryIds");
} // namespace

FrequencyStore::FrequencyStore(QObject *parent)
    : Store(s_szStoreId, s_nStoreVersion, parent), m_pFrequencyInventoryModel(new QSListModel(s_szModelUuid, this)),
      m_pFrequencyInventory(new FrequencyInventory(this))
{
    // The store owns the model as its parent, so the QML engine's garbage collector must not
    // delete it.
    QJSEngine::setObjectOwnership(m_pFrequencyInventoryModel, QJSEngine::CppOwnership);
    m_pFrequencyInventory->SetRecordNoun(QStringLiteral("frequency"));
    // Init cleans the inventory as well, so it has to run after the inventory is created.
    Init();
    Utils::MirrorInventory(m_pFrequencyInventory, m_pFrequencyInventoryModel, this);
    connect(m_pFrequencyInventory, &Inventory::hydratableDataChanged, this, &Store::hydratableDataChanged);
}

QString FrequencyStore::GetId() const
{
    return s_szStoreId;
}

int FrequencyStore::GetVersion() const
{
    return s_nStoreVersion;
}

// Nothing to add: the frequencies live in the inventory, not in attributes of the store.
void FrequencyStore::CreateStoreAttributes() {}

QSListModel *FrequencyStore::GetFrequencyInventoryModel() const
{
    return m_pFrequencyInventoryModel;
}

FrequencyInventory *FrequencyStore::GetInventory() const
{
    return m_pFrequencyInventory;
}

bool FrequencyStore::Rehydrate(const QVariant &data)
{
    // The restored rows enter the model in one insertion.
    const Utils::HeldRows held(m_pFrequencyInventoryModel);
    // The base's Init cleans the inventory too, so a failed load leaves no frequencies.
    if (!Store::Rehydrate(Utils::SavedPart(data, s_szStoreId)))
        return false;
    // This must come after the base's load, which empties the inventory; the other way round, the
    // restored frequencies would be lost.
    return m_pFrequencyInventory->Rehydrate(Utils::SavedPart(data, s_szFrequencyInventory));
}

QVariant FrequencyStore::Dehydrate() const
{
    return Utils::Materialised(SavedForm());
}

QVariant FrequencyStore::SavedForm() const
{
    // Rehydrate looks up the two parts under these same keys, so a change here must be made there
    // too.
    return QVariantMap{{s_szStoreId, Store::Dehydrate()}, {s_szFrequencyInventory, m_pFrequencyInventory->SavedForm()}};
}

void FrequencyStore::Clean()
{
    Store::Clean();
    m_pFrequencyInventory->Clean();
}

bool FrequencyStore::Contains(double dFreqInMHz)
{
    return !m_pFrequencyInventory->FindAllIdsOf(FrequencyInventory::Item::s_szfrequencydKey, dFreqInMHz).isEmpty();
}

void FrequencyStore::AddFrequency(const QVariantMap &frequencyData)
{
    const QString &key = FrequencyInventory::Item::s_szfrequencydKey;
    bool bNumber = false;
    const double dFrequency = frequencyData.value(key).toDouble(&bNumber);
    // A text such as "abc" or a NaN would otherwise be listed as 0 MHz or as a value no channel can use.
    if (!frequencyData.value(key).isValid() || !bNumber || !std::isfinite(dFrequency))
    {
        // A missing or null value gets just the warning; a value that is there but is no finite
        // number, such as "abc", is also reported to LoadProblems.
        if (!frequencyData.value(key).isNull())
            LoadProblems::Report(key, frequencyData.value(key));
        qWarning() << s_szFailedToAddFrequency << ": " << s_szNoFrequencyData;
        return;
    }
    // The first entry wins: of two imported rows with 470.1, the second is skipped with a warning
    // and the import goes on.
    if (Contains(dFrequency))
    {
        qWarning() << s_szFailedToAddFrequency << ": " << s_szDuplicateFrequency;
        return;
    }
    // The converted number replaces the value as given, so the text "470.125" is stored as the
    // number 470.125. Other keys of the map are handed on unchanged.
    QVariantMap values = frequencyData;
    values.insert(key, dFrequency);
    if (!m_pFrequencyInventory->AddNewItem(Utils::GenerateUuid(), values))
        qWarning() << s_szFailedToAddFrequency;
}

void FrequencyStore::RemoveFrequency(const QString &id)
{
    m_pFrequencyInventory->RemoveItem(id);
}

void FrequencyStore::ClearFrequencies()
{
    m_pFrequencyInventory->Clean();
}

bool FrequencyStore::IsSelected(const QStringList &inventoryIds) const
{
    // No ids at all means no restriction, so an empty list selects this inventory too.
    return inventoryIds.isEmpty() || inventoryIds.contains(s_szFrequencyInventory);
}

void FrequencyStore::ImportInventoryFromExcel(const QString &fileName, const QStringList &inventoryIds)
{
    if (!IsSelected(inventoryIds))
        return;
    // Read first: a file that cannot be read (the reader says why) must not cost the current list.
    // The workbook may carry only the other inventories of an export.
    QString reason;
    QList<int> rowNumbers;
    const auto rows = Utils::ReadExcelFileSheet(fileName, s_szFrequencyInventory, Utils::MissingSheet_e::Expected,
                                                &reason, &rowNumbers);
    // No rows and no reason means that the workbook has no such sheet, which is accepted silently.
    // In either case the current list stays as it was.
    if (!rows)
    {
        if (!reason.isEmpty())
            emit fileOperationFailed(Utils::ImportFailedText(), fileName, reason);
        return;
    }
    // The import replaces the list rather than merging into it, so a sheet that is read but has no
    // rows leaves the list empty.
    m_pFrequencyInventory->Clean();
    // The imported rows enter the model in one insertion.
    const Utils::HeldRows held(m_pFrequencyInventoryModel);
    // Values of the wrong type are noted by row and column, for the root store to tell.
    const LoadProblems::Collecting collecting;
    for (qsizetype i = 0; i < rows->size(); ++i)
    {
        ServedWork::Step();
        // Problems are placed by the sheet's own row number, not by the index i, which counts just
        // the rows read.
        const LoadProblems::Place place(Utils::SheetRowPlace(s_szFrequencyInventory, rowNumbers.value(i)));
        AddFrequency(rows->at(i));
    }
}

void FrequencyStore::ExportInventoryToExcel(const QString &fileName, const QStringList &inventoryIds)
{
    if (!IsSelected(inventoryIds))
        return;
    // As the list shows them: by frequency, ascending.
    QList<QVariantMap> rows = m_pFrequencyInventory->GetInventoryValues(false);
    // An empty list writes nothing and reports no failure; it also has no first row to take the
    // column names from below.
    if (rows.isEmpty())
        return;
    Utils::SortRows(rows, {{FrequencyInventory::Item::s_szfrequencydKey, true, false}});
    QString reason;
    if (!Utils::ExportExcelFileSheet(fileName, s_szFrequencyInventory, rows.first().keys(), rows, &reason))
        emit fileOperationFailed(Utils::ExportFailedText(), fileName, reason);
}

void FrequencyStore::OnDispatched(const QString &type, const QJSValue &message)
{
    using namespace ActionMessage;
    if (type == AppActionTypes::AddFreqToInventory)
    {
        // A "frequencyData" that is no object has no frequency in it.
        if (Has(message, s_szFrequencyData))
            AddFrequency(Map(message, s_szFrequencyData).value_or(QVariantMap()));
    }
    else if (type == AppActionTypes::RemoveFreqFromInventory)
    {
        if (const auto szUuid = Text(message, s_szUuid))
            m_pFrequencyInventory->RemoveItem(*szUuid);
    }
    else if (type == AppActionTypes::SetStoreConfigRequest)
    {
        const auto szStoreId = Text(message, s_szStoreIdKey);
        const auto szItem = Text(message, s_szItem);
        const auto value = Variant(message, s_szValue);
        // The message carries the id of the store it is meant for; a request for another store is
        // ignored.
        if (szStoreId && szItem && value && *szStoreId == GetId())
            RequestSetConfig(*szItem, *value);
    }
    else if (type == AppActionTypes::ClearFreqInventory)
    {
        m_pFrequencyInventory->Clean();
    }
    else if (type == AppActionTypes::ImportInventory || type == AppActionTypes::ExportInventory)
    {
        const auto szUrl = Text(message, s_szFileUrl);
        const auto inventoryIds = StringList(message, s_szInventoryIds);
        // Both fields are required, but the list of ids may be empty, which IsSelected takes as a
        // yes.
        if (!szUrl || !inventoryIds)
            return;
        if (type == AppActionTypes::ImportInventory)
        {
            if (const auto sPath = Utils::LocalFilePath(*szUrl))
                ImportInventoryFromExcel(*sPath, *inventoryIds);
        }
        else if (const auto sPath =
                     FileToWrite(*szUrl, Utils::ExportFailedText(), QString(), IsSelected(*inventoryIds)))
        {
            ExportInventoryToExcel(*sPath, *inventoryIds);
        }
    }
}
} // namespace K7V
