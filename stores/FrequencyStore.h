#pragma once

#include "FrequencyInventory.h"
#include "QSListModel.h"
#include "Store.h"

#include <QJSValue>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace K7V
{
/// The session's list of frequencies (MHz) that operators pick from for a channel. One record per
/// frequency under a generated uuid, shown to QML as the rows of `frequencyInventory`; fed by the
/// frequency actions and by the spreadsheet import and export of the sheet "frequencyInventory".
/// Saved as {"frequencyStore": store attributes, "frequencyInventory": records}.
///
/// GUI thread only; the inventory's signals reach the row handlers directly.
class FrequencyStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *frequencyInventory READ GetFrequencyInventoryModel NOTIFY frequencyInventoryChanged)

public:
    static const QString s_szStoreId;
    static const int s_nStoreVersion;
    /// The inventory's key in the saved form, the spreadsheet sheet name and the token of an
    /// action's "inventoryIds" that selects this store.
    static const QString s_szFrequencyInventory;

    explicit FrequencyStore(QObject *parent);

    QString GetId() const override;
    int GetVersion() const override;
    bool Rehydrate(const QVariant &data) override;
    QVariant Dehydrate() const override;
    QVariant SavedForm() const override;
    void Clean() override;

    /// Lives as long as the store; the QML engine never owns it.
    QSListModel *GetFrequencyInventoryModel() const;
    FrequencyInventory *GetInventory() const;

    /// Whether a record holds exactly this frequency (no tolerance).
    Q_INVOKABLE bool Contains(double dFreqInMHz);
    /// Adds the map's "frequency" under a new uuid; refuses (with a warning) a value that does not
    /// read as a finite number and a frequency already listed.
    void AddFrequency(const QVariantMap &frequencyData);
    void RemoveFrequency(const QString &id);
    void ClearFrequencies();
    /// Replaces the list by the sheet "frequencyInventory" of the workbook, but only once that sheet
    /// has been read: a failed read leaves the list as it was. Does nothing when `inventoryIds` is
    /// not empty and does not name this store's inventory.
    void ImportInventoryFromExcel(const QString &fileName, const QStringList &inventoryIds);
    /// Writes the list as the sheet "frequencyInventory"; nothing when the list is empty. Same
    /// `inventoryIds` rule as the import.
    void ExportInventoryToExcel(const QString &fileName, const QStringList &inventoryIds);

signals:
    void frequencyInventoryChanged();

protected slots:
    void OnDispatched(const QString &type, const QJSValue &message) override;

protected:
    void CreateStoreAttributes() override;


private:
    bool IsSelected(const QStringList &inventoryIds) const;

    QSListModel *m_pFrequencyInventoryModel = nullptr;
    FrequencyInventory *m_pFrequencyInventory = nullptr;
};
} // namespace K7V
