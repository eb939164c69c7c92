#pragma once

#include "AttributeItem.h"
#include "DeviceController.h"
#include "DeviceRequestTracker.h"
#include "QSListModel.h"
#include "Store.h"
#include "UiModelObjectVault.h"

#include <QJSValue>
#include <QMap>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace K7V
{
/// Owns the receivers of other makers: one controller per receiver family ("axientReceiver",
/// "em373xReceiver", made by the ControllerFactory), whose discovery runs from construction on. Shows
/// every connected receiver as one row of the unit model (its root items without "channels") and
/// each of its channels as one row of the channel model (id "<device id>|<channel id>", antennas and
/// slots inside), relays the controllers' device signals once its rows are up to date, turns device
/// actions into controller requests and sends each family's metering rate to the channels of its
/// receivers when one is added and when the rate changes.
///
/// Lives on the GUI thread with its models, vaults and controllers; every connection runs directly
/// and nothing takes a lock.
class ReceiverStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *unitModel READ GetUnitModel NOTIFY unitModelChanged)
    Q_PROPERTY(K7V::UiModelObjectVault *unitLiveDataVault READ GetUnitLiveDataVault NOTIFY unitLiveDataVaultChanged)
    Q_PROPERTY(QSListModel *channelModel READ GetChannelModel NOTIFY channelModelChanged)
    Q_PROPERTY(
        K7V::UiModelObjectVault *channelLiveDataVault READ GetChannelLiveDataVault NOTIFY channelLiveDataVaultChanged)

public:
    struct Attributes
    {
        struct Item
        {
            static const QString s_szAxientMeteringRate;
            static const QString s_szEm373xMeteringRate;
        };
    };
    static const QString s_szStoreId;
    static const QString s_szAxientFamily;
    static const QString s_szEm373xFamily;

    /// Creates the controllers and starts their discovery (the Axient scanner every 3000 ms, the
    /// EM373x scanner at its own period).
    explicit ReceiverStore(QObject *parent);
    ~ReceiverStore() override;

    /// "receiverStore".
    QString GetId() const override;
    int GetVersion() const override;
    /// Takes the entry under the store id (none keeps the defaults); rates already sent stay as
    /// they are on the receivers.
    bool Rehydrate(const QVariant &data) override;
    /// {"receiverStore": the store attributes without status items}.
    QVariant Dehydrate() const override;

    /// The models and vaults exist for the store's whole life; QML never owns them.
    QSListModel *GetUnitModel() const;
    UiModelObjectVault *GetUnitLiveDataVault() const;
    QSListModel *GetChannelModel() const;
    UiModelObjectVault *GetChannelLiveDataVault() const;
    /// Tells `pMonitor` whenever a receiver reports, and has it judge the meters of the channels
    /// that views hold by their receiver's reports and metering rate; null stops both.
    void SetLiveReadingMonitor(LiveReadingMonitor *pMonitor);
    /// Follows the outcome of every configuration request from now on (SetDeviceConfigRequest).
    void SetRequestTracker(DeviceRequestTracker *pTracker);

    /// The channel row id "<uuid>|<channel>".
    Q_INVOKABLE QString GetChannelId(const QString &szUuid, const QString &szChannel) const;
    /// QML: valueRule(family, nestedItems, key, text): a text typed as the value of the item `key` of
    /// a receiver of the family (of a channel where `nestedItems` names one, {"channels": id}, else
    /// of the unit), judged by the family's own rule, the one its controller and its receivers go
    /// by (DeviceController::TypedValue): "text" as the field shows it, "refusal" (why the receiver is
    /// not sent that, empty when it may be) and "lengthMax" (0: no limit). Then the application's
    /// rule: a receiver ID holds no ":", which joins it to a channel number ("RX ID:CH"). A family
    /// the store does not serve takes every text.
    Q_INVOKABLE QVariantMap valueRule(const QString &family, const QVariantMap &nestedItems, const QString &key,
                                      const QString &text) const;

    /// The receiver family keys, ascending.
    QStringList GetFamilies() const;
    /// The value of the root leaf `szItem` of that receiver; null (with a warning) for a family
    /// the store does not serve; the family's default value for a device id it does not hold.
    QVariant GetReceiverDeviceItemValue(const QString &szFamily, const QString &szUuid, const QString &szItem) const;
    /// The ids of the family's connected receivers whose root leaf `szItem` equals `value` (variant
    /// equality: text exactly), ascending; empty (with a warning) for a family the store does not serve.
    QStringList FindReceiverDevices(const QString &szFamily, const QString &szItem, const QVariant &value) const;

    /// Hands one configuration item to the family's controller, followed by the request tracker
    /// when the store has one; false (with a warning) for a family the store does not serve. The
    /// controller drops an id it does not hold.
    bool SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId,
                                const AttributeItem::NestedItems_t &nestedItems, const QString &szItemKey,
                                const QVariant &value);
    bool SetDeviceConfigRequest(const QString &szFamily, const QString &szDeviceId, const QString &szItemKey,
                                const QVariant &value);
    /// The same for a command.
    bool SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId,
                                  const AttributeItem::NestedItems_t &nestedItems, const QString &szCommandKey,
                                  const QVariant &payload);
    bool SendDeviceCommandRequest(const QString &szFamily, const QString &szDeviceId, const QString &szCommandKey,
                                  const QVariant &payload);
    /// Sends "meterRate" `rate` to every channel of one receiver, also to channels that have it already.
    bool SetMeteringRateRequest(const QString &szFamily, const QString &szUuid, unsigned int rate);
    /// The same for every receiver of the family; true when every receiver was served.
    bool SetMeteringRateRequest(const QString &szFamily, unsigned int rate);

signals:
    void unitModelChanged();
    void unitLiveDataVaultChanged();
    void channelModelChanged();
    void channelLiveDataVaultChanged();

    /// A receiver entered its controller; its rows exist and its metering rate has been sent.
    void ReceiverDeviceAdded(QString szFamily, QString szUuid);
    /// A receiver left its controller; its rows are gone.
    void ReceiverDeviceRemoved(QString szFamily, QString szUuid);
    /// A receiver's change report as the controller gave it (paths intact, each value the leaf's
    /// whole sub-item map), after the rows took it.
    void ReceiverDeviceAttributeUpdated(QString szFamily, QString szDeviceUuid,
                                        K7V::AttributeItem::ItemViewList_t subItemMapViewList);

protected slots:
    /// Handles "SetDeviceConfigRequest", "SendDeviceCommandRequest" and "SetStoreConfigRequest".
    void OnDispatched(const QString &type, const QJSValue &message) override;
    /// The base's handling, then a changed metering rate goes to the family's receivers.
    void OnStoreAttributeUpdated(const QString &sDeviceId,
                                 const K7V::AttributeItem::ItemViewList_t &subItemMapViewList) override;

protected:
    void CreateStoreAttributes() override;

private slots:
    void OnReceiverDeviceAdded(const QString &szFamily, const QString &szDeviceUuid);
    void OnReceiverDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid);
    void OnReceiverAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                    const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);

private:
    /// The family's controller; null, with the "Unsupported device family" warning, when none.
    QSharedPointer<DeviceController> ControllerOf(const QString &szFamily) const;
    void UpdateConnectedModelOnRxDeviceAdded(const QString &szFamily, const QString &szDeviceUuid);
    void UpdateConnectedModelOnRxDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid);
    /// Sends the family's current rate to a receiver just added; other families get none.
    void SendMeteringRateOnAdded(const QString &szFamily, const QString &szDeviceUuid);
    /// The serialised list `szList` as the channel row holds it; empty when there is no such row.
    QVariantList ChannelListOfRow(const QString &szRowId, const QString &szList) const;
    void AddController(const QString &szFamily);
    void ConnectController(DeviceController *pController);

    QMap<QString, QSharedPointer<DeviceController>> m_controllers;
    QSListModel *m_pUnitModel = nullptr;
    QSListModel *m_pChannelModel = nullptr;
    UiModelObjectVault *m_pUnitVault = nullptr;
    UiModelObjectVault *m_pChannelVault = nullptr;
    /// Whether the report is only the tree's work on a request: every leaf in it is a
    /// configuration leaf of the unit or a channel whose value is the one its row holds (a request
    /// recorded, met or expired changes nothing else).
    bool IsRequestBookkeeping(const QString &szDeviceUuid,
                              const AttributeItem::ItemViewList_t &subItemMapViewList) const;
    /// The leaf's sub-item map as the store's row of the unit or channel holds it; empty when none.
    QVariantMap ReportedLeaf(const QString &szDeviceId, const AttributeItem::NestedItems_t &nestedItems,
                             const QString &szItem) const;
    QPointer<LiveReadingMonitor> m_pReadingMonitor;
    QPointer<DeviceRequestTracker> m_pRequestTracker;
};
} // namespace K7V
