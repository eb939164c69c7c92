#pragma once

#include "GroupInventory.h"
#include "QSListModel.h"
#include "Store.h"
#include "UiModelObjectVault.h"

#include <QJSValue>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace K7V
{
/// The names and colours of the session's channel groups: always the 17 records "0" to "16"
/// (group 0 is "no group", 1 to 16 the transmitter groups that broadcasts address). Shown to QML
/// as the rows of `groupInventory` and as live objects of `groupLiveDataVault`; changed only
/// through "GroupConfigSetRequest". The groups appear on the first Rehydrate, not in the
/// constructor. Saved as {"groupStore": store attributes, "groupInventory": records}.
///
/// GUI thread only; the inventory's signals reach the row handlers directly.
class GroupStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *groupInventory READ GetGroupInventoryModel NOTIFY groupInventoryChanged)
    Q_PROPERTY(K7V::UiModelObjectVault *groupLiveDataVault READ GetGroupLiveDataVault NOTIFY groupLiveDataVaultChanged)

public:
    static const QString s_szStoreId;
    static const int s_nStoreVersion;
    static const QString s_szGroupInventory;
    /// Groups "0" to "16".
    static const int s_nGroupCount;
    /// The record items the live objects follow: name, colour and number.
    static const QStringList &GroupLiveDataPropertyKeys();

    explicit GroupStore(QObject *parent);

    QString GetId() const override;
    int GetVersion() const override;
    /// Loads the saved groups and completes them to 17; false, with no groups at all, for a
    /// saved form of another store id or version.
    bool Rehydrate(const QVariant &data) override;
    QVariant Dehydrate() const override;
    QVariant SavedForm() const override;
    void Clean() override;

    /// Live as long as the store; the QML engine never owns them.
    QSListModel *GetGroupInventoryModel() const;
    UiModelObjectVault *GetGroupLiveDataVault() const;
    GroupInventory *GetInventory() const;

    /// Writes one item of one group; a null or undefined value clears it.
    void GroupConfigSetRequest(const QString &id, const QString &item, const QVariant &value);
    /// Adds the missing ids from the current count up to "16"; warns when the count is then not 17.
    void ValidateGroupInventory();

signals:
    void groupInventoryChanged();
    void groupLiveDataVaultChanged();

protected slots:
    void OnDispatched(const QString &type, const QJSValue &message) override;

protected:
    void CreateStoreAttributes() override;


private:
    QSListModel *m_pGroupInventoryModel = nullptr;
    UiModelObjectVault *m_pGroupLiveDataVault = nullptr;
    GroupInventory *m_pGroupInventory = nullptr;
};
} // namespace K7V
