#pragma once

#include "NoteInventory.h"
#include "QSListModel.h"
#include "Store.h"
#include "UiModelObjectVault.h"

#include <QJSValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace K7V
{
/// Short notes about transmitters: one note per transmitter, the note id being the transmitter id,
/// with a text, a pinned flag and the time of the last text change. Built for several named note
/// inventories; holds exactly one, "transmiterNoteInventory", whose notes QML sees as the rows of
/// `m_pTxNoteInventoryModel` and the live objects of `txNoteLiveDataVault`. Saved as
/// {"NoteStore": store attributes, "transmiterNoteInventory": notes}.
///
/// GUI thread only; the inventory's signals reach the row handlers directly.
class NoteStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *m_pTxNoteInventoryModel READ GetTxNoteInventoryModel NOTIFY TxNoteInventoryChanged)
    Q_PROPERTY(
        K7V::UiModelObjectVault *txNoteLiveDataVault READ GetTxNoteLiveDataVault NOTIFY TxNoteLiveDataVaultChanged)

public:
    static const QString s_szStoreId;
    static const int s_nStoreVersion;
    static const QString s_szTxNoteInventory;
    /// The spreadsheet column that holds a note's id.
    static const QString s_szNoteId;
    /// The note items the live objects follow: text, pinned flag and last update.
    static const QStringList &NoteLiveDataPropertyKeys();

    explicit NoteStore(QObject *parent);

    QString GetId() const override;
    int GetVersion() const override;
    /// False, with no notes, for a saved form of another store id or version.
    bool Rehydrate(const QVariant &data) override;
    QVariant Dehydrate() const override;
    QVariant SavedForm() const override;
    void Clean() override;

    /// Live as long as the store; the QML engine never owns them.
    QSListModel *GetTxNoteInventoryModel() const;
    UiModelObjectVault *GetTxNoteLiveDataVault() const;
    /// The named note inventory, or null.
    NoteInventory *GetInventory(const QString &name) const;

    bool ContainsInventory(const QString &name) const;
    /// Refused with a warning for an empty id, an unknown inventory or an id that has a note.
    void AddNote(const QString &inventory, const QString &noteId, const QVariantMap &noteData);
    void RemoveNote(const QString &inventory, const QString &noteId);
    /// Writes one item, creating the note when it is missing; a change of the text stamps
    /// "lastUpdate" with the current local time.
    void NoteConfigSetRequest(const QString &inventory, const QString &noteId, const QString &item,
                              const QVariant &value);
    /// Every note of every inventory, each row with it.
    void ClearNotes();
    /// Writes the inventory's notes, "id" included, as the sheet named after the inventory; nothing
    /// when it has no notes. Only when `inventoryIds` is empty or names the inventory.
    void ExportInventoryToExcel(const QString &inventory, const QString &fileName, const QStringList &inventoryIds);
    /// Replaces every note by the rows of the sheet named after the inventory (note id from the
    /// "id" column), but only once that sheet has been read: a failed read keeps the notes. Same
    /// `inventoryIds` rule as the export.
    void ImportNoteInventoryFromExcel(const QString &inventory, const QString &fileName,
                                      const QStringList &inventoryIds);

signals:
    void TxNoteInventoryChanged();
    void TxNoteLiveDataVaultChanged();

protected slots:
    void OnDispatched(const QString &type, const QJSValue &message) override;

protected:
    void CreateStoreAttributes() override;


private:
    QSListModel *m_pTxNoteInventoryModel = nullptr;
    UiModelObjectVault *m_pTxNoteLiveDataVault = nullptr;
    /// Inventory name to inventory (children of the store), walked in name order.
    QMap<QString, NoteInventory *> m_noteInventories;
};
} // namespace K7V
