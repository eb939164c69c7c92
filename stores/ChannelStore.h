#pragma once

#include "QSListModel.h"
#include "Store.h"
#include "UiModelObjectVault.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace K7V
{
class ChannelInventory;
class ReceiverStore;
class SceneInventory;
class SorterInventory;

/// The operator's channels, the scenes (tabs of the channel grid) that group them and the three
/// sort levels of the grid. Publishes each to QML as a list model (channels and scenes also as
/// live-data vaults), saves them with the session, keeps every channel linked to the connected
/// receiver whose Device ID it names, and reads and writes the channel spreadsheet.
///
/// Memberships are kept on both sides: a channel lists a scene in "scenes" exactly when the scene
/// lists the channel in "channels"; only the scene side is saved. Stored scenes carry the tab
/// indices 0 to n-1; the built-in "allChannels" row exists in the scene model only.
///
/// Lives on the GUI thread; every connection to its inventories and to the receiver store is
/// direct, so the row updates nest synchronously inside the action that caused them. No locks.
class ChannelStore : public Store
{
    Q_OBJECT
    Q_PROPERTY(QSListModel *channelInventory READ GetChannelInventoryModel NOTIFY channelInventoryChanged)
    Q_PROPERTY(
        K7V::UiModelObjectVault *channelLiveDataVault READ GetChannelLiveDataVault NOTIFY channelLiveDataVaultChanged)
    Q_PROPERTY(QSListModel *sceneInventory READ GetSceneInventoryModel NOTIFY sceneInventoryChanged)
    Q_PROPERTY(K7V::UiModelObjectVault *sceneLiveDataVault READ GetSceneLiveDataVault NOTIFY sceneLiveDataVaultChanged)
    Q_PROPERTY(QSListModel *SorterInventory READ GetSorterInventoryModel NOTIFY SorterInventoryChanged)
    Q_PROPERTY(QStringList numericSortRoles READ GetNumericSortRoles CONSTANT)
    /// The grid's last level, after the person's: the role and the order (Qt::SortOrder) that break
    /// their ties, for the grid and its export alike.
    Q_PROPERTY(QString gridTieBreakRole READ GetGridTieBreakRole CONSTANT)
    Q_PROPERTY(int gridTieBreakOrder READ GetGridTieBreakOrder CONSTANT)

public:
    static const QString s_szChannelInventory;
    static const QString s_szSceneInventory;
    static const QString s_szSorterInventory;
    static const QString s_szAllChannelsSceneUuid;

    struct Attributes
    {
        struct Item
        {
            static const QString szNameMaximumLength;
            static const QString szHideReceiverPanel;
            static const QString szSelectedScene;
        };
    };

    /// The step of a scene renumbering: with Forward each scene of the run takes the index one
    /// below its own, with Backward the index one above.
    enum SceneIndexShiftDirection_e : int
    {
        Forward = 1,
        Backward = -1
    };
    Q_ENUM(SceneIndexShiftDirection_e)

    /// The sort levels the grid expects after every load.
    static constexpr int s_nSorterCount = 3;

    explicit ChannelStore(QObject *parent);
    ~ChannelStore() override;

    QString GetId() const override;
    int GetVersion() const override;
    /// Loads the saved form of Dehydrate: store attributes, then sorters (filled up to three),
    /// channels and scenes, in that order. False, with everything left empty, for a form of another
    /// store or version.
    bool Rehydrate(const QVariant &data) override;
    /// A map of the store attributes and the three inventories' saved forms, each under its key.
    QVariant Dehydrate() const override;
    QVariant SavedForm() const override;
    /// Empties the scenes, channels and sorters (the "allChannels" row stays).
    void Clean() override;

    QSListModel *GetChannelInventoryModel() const;
    UiModelObjectVault *GetChannelLiveDataVault() const;
    QSListModel *GetSceneInventoryModel() const;
    UiModelObjectVault *GetSceneLiveDataVault() const;
    QSListModel *GetSorterInventoryModel() const;

    /// Where receivers are looked up for the links; without one no channel is linked. The caller
    /// keeps it alive (or it is forgotten when destroyed) and connects its device signals to the
    /// receiver slots below.
    void SetReceiverStore(ReceiverStore *pReceiverStore);

    /// The channels (ascending uuid) whose item equals the value; numbers compare by value.
    Q_INVOKABLE QStringList FindChannels(const QString &szItem, const QVariant &value);
    /// The first stored scene (ascending uuid) whose item equals the value, or "".
    Q_INVOKABLE QString FindScene(const QString &szItem, const QVariant &value);

    // Channels.
    /// The new channel's uuid, its row made and its link tried; "" (with a warning) on failure.
    QString AddChannel(const QVariantMap &channelData);
    void RemoveChannel(const QString &szUuid);
    /// Removes every channel, each through the removal path (rows, scene memberships).
    void ClearChannels();
    /// Writes one item of one channel at once (no pending request).
    void ChannelConfigSetRequest(const QString &szUuid, const QString &szItem, const QVariant &value);
    /// Writes one item of every channel; one report names the channels that changed.
    void ChannelConfigSetRequestAll(const QString &szItem, const QVariant &value);

    // Scenes.
    void CreateAllChannelsScene();
    /// A new last tab; a "sceneIndex" in the data is refused with a warning.
    void AddScene(const QVariantMap &sceneData);
    /// Removes the scene and closes the gap in the indices; its members stay as channels.
    void RemoveScene(const QString &szUuid);
    /// Moves a stored scene to another tab position; a position outside 0 to n-1 or an unknown
    /// scene changes nothing.
    void MoveScene(const QString &szUuid, qint64 nIndex);
    /// Renumbers the run of `nCount` scenes from `nFrom` by one step; a run that starts at n or
    /// above, ends outside -1 to n or would give a scene the index -1 is refused with a warning.
    void ShiftScenes(unsigned int nFrom, const SceneIndexShiftDirection_e &direction, unsigned int nCount);
    /// "sceneIndex" moves the scene; an undefined or null "name" or "color" clears it.
    void SceneConfigSetRequest(const QString &szUuid, const QString &szItem, const QVariant &value);
    /// An empty list means every channel; ids that name no channel are skipped.
    void AddChannelsToScene(const QStringList &channelIds, const QString &szSceneUuid);
    /// An empty list means every member.
    void RemoveChannelsFromScene(const QStringList &channelIds, const QString &szSceneUuid);
    void ClearScenes();

    // Sorters.
    void AddSorter(const QVariantMap &sorterData);
    void RemoveSorter(const QString &szUuid);
    void ClearSorters();
    void SorterConfigSetRequest(const QString &szId, const QString &szItem, const QVariant &value);
    void SorterConfigSetRequestAll(const QString &szItem, const QVariant &value);
    /// Fills the sorters up to three; more are kept, with a warning.
    void ValidateSorters();

    // Receiver links.
    void CreateReceiverAssociation(const QString &szChannelUuid, const QString &szFamily, const QString &szDeviceUuid);
    void RemoveReceiverAssociation(const QString &szChannelUuid);
    void RemoveAllReceiverAssociations(const QString &szFamily, const QString &szDeviceUuid);
    void AssociateReceiverWithChannels(const QString &szFamily, const QString &szDeviceUuid);
    void AssociateChannelWithReceiver(const QString &szChannelUuid, bool bForce);

    // Spreadsheet.
    /// Replaces the channels by the rows of the workbook's "channelInventory" sheet, when
    /// `inventoryIds` is empty or names that sheet. A workbook that cannot be read changes nothing.
    void ImportInventoryFromExcel(const QString &szFile, const QStringList &inventoryIds);
    /// Writes the channels as the workbook's "channelInventory" sheet (the other sheets stay), when
    /// `inventoryIds` is empty or names it; nothing is written without channels.
    void ExportInventoryToExcel(const QString &szFile, const QStringList &inventoryIds);
    /// The roles whose values are numbers: a sort level by one of them compares values, one by
    /// another role compares texts (so "470.25" does not sort after "470.5" by its runs of digits).
    static QStringList GetNumericSortRoles();
    /// The role and the order of the grid's last level: the channel added last first (highest
    /// "slotIndex"). A numeric role.
    static QString GetGridTieBreakRole();
    static int GetGridTieBreakOrder();
    /// The channels' rows of an export, without their ids, in the order the grid shows them: by the
    /// enabled sort levels in the order of their rows, then the channel added last first (highest
    /// "slotIndex"), then by their values; the channels of every scene.
    QList<QVariantMap> GetExportRows() const;

signals:
    void channelInventoryChanged();
    void channelLiveDataVaultChanged();
    void sceneInventoryChanged();
    void sceneLiveDataVaultChanged();
    void SorterInventoryChanged();

public slots:
    void OnReceiverDeviceAdded(const QString &szFamily, const QString &szDeviceUuid);
    void OnReceiverDeviceRemoved(const QString &szFamily, const QString &szDeviceUuid);
    /// Does nothing unless an item of the report is named "deviceId"; meter reports pass here too.
    void OnReceiverAttributeUpdated(const QString &szFamily, const QString &szDeviceUuid,
                                    const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);

protected:
    using Store::OnDispatched;
    void OnDispatched(const QString &type, const QJSValue &message) override;
    void CreateStoreAttributes() override;

private slots:
    void OnChannelAdded(const QString &szUuid);
    void OnChannelRemoved(const QString &szUuid);
    void OnChannelsCleaning();
    void OnChannelAttributeUpdated(const QString &szUuid, const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnChannelsAttributeUpdated(const QStringList &ids, const K7V::AttributeItem::NestedItems_t &nestedItems,
                                    const QString &sItem);

    void OnSceneAdded(const QString &szUuid);
    void OnSceneAboutToBeRemoved(const QString &szUuid);
    void OnSceneAttributeUpdated(const QString &szUuid, const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnSceneChannelAdded(const QString &szSceneUuid, const QString &szChanelUuid);
    void OnSceneChannelRemoved(const QString &szSceneUuid, const QString &szChanelUuid);

    void OnSorterAdded(const QString &szUuid);
    void OnSorterAboutToBeRemoved(const QString &szUuid);
    void OnSorterAttributeUpdated(const QString &szUuid, const K7V::AttributeItem::ItemViewList_t &subItemMapViewList);
    void OnSortersAttributeUpdated(const QStringList &ids, const K7V::AttributeItem::NestedItems_t &nestedItems,
                                   const QString &sItem);

private:
    /// The stored scene's tab index; nothing for an unknown scene.
    std::optional<qint64> SceneIndexOf(const QString &szUuid);
    /// Renumbers loaded scenes whose indices are not 0 to n-1 (a damaged session file), keeping
    /// their order.
    void RepairSceneIndices();
    /// Takes out of the loaded scenes the members that name no channel (a damaged or hand-edited
    /// session file), with a warning per scene naming them.
    void DropUnknownSceneMembers();
    void RefreshSceneChannels(const QString &szSceneUuid);

    /// The receiver families in search order (ascending key).
    QStringList ReceiverFamilies() const;
    QStringList FindReceivers(const QString &szFamily, const QString &szDeviceId) const;
    QString ReceiverDeviceId(const QString &szFamily, const QString &szDeviceUuid) const;
    QString ChannelText(const QString &szChannelUuid, const QString &szItem);
    /// Files the channel under its current "rxId" (or takes it out when it is gone), so that the
    /// channels of one Device ID are found without a walk over every channel.
    void IndexRxId(const QString &szChannelUuid);
    /// The channels whose "rxId" is that Device ID, ascending.
    QStringList ChannelsWithRxId(const QString &szRxId) const;

    QSListModel *m_pChannelModel = nullptr;
    UiModelObjectVault *m_pChannelVault = nullptr;
    ChannelInventory *m_pChannelInventory = nullptr;
    QSListModel *m_pSceneModel = nullptr;
    UiModelObjectVault *m_pSceneVault = nullptr;
    SceneInventory *m_pSceneInventory = nullptr;
    QSListModel *m_pSorterModel = nullptr;
    SorterInventory *m_pSorterInventory = nullptr;
    ReceiverStore *Receivers() const;

    QPointer<QObject> m_pReceiverStore;
    QHash<QString, QSet<QString>> m_channelsByRxId;
    QHash<QString, QString> m_rxIdOfChannel;
};
} // namespace K7V
