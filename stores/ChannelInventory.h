#pragma once

#include "Inventory.h"

#include <optional>

namespace K7V
{
/// The channel store's channels. Each channel lists the scenes it belongs to in "scenes", which
/// the channel store rebuilds from the scene side after a restore, so it is not saved.
class ChannelInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        static const QString s_szNameKey;
        static const QString s_szRxUnitDeviceIdKey;
        static const QString s_szRxChannelNumber;
        static const QString s_szTxIdKey;
        static const QString s_szGroupKey;
        static const QString s_szSlotIndexKey;
        static const QString s_szFrequencyKey;
        static const QString s_szSettingsLockKey;
        static const QString s_szUiTabIndexKey;
        static const QString s_szRxPanelVisible;
        static const QString s_szRxFamily;
        static const QString s_szRxUnitDeviceUuidKey;
        static const QString s_szScenesKey;
    };

    explicit ChannelInventory(QObject *parent = nullptr);

    /// Enters the scene in the channel's "scenes" and reports the list's ids; true also when it is
    /// there already (then nothing is reported); false for an unknown channel.
    bool AddScene(const QString &szSceneUuid, const QString &szChannelUuid);
    /// Takes the scene out of the channel's "scenes" and reports the ids that remain.
    bool RemoveScene(const QString &szSceneUuid, const QString &szChannelUuid);
    /// The default "slotIndex" of a new channel: one past the highest slot, 1 when empty. The
    /// highest slot is remembered between additions, so filling a large inventory stays linear.
    quint32 GetNextSlotIndex();

protected:
    void CreateCustomAttributes(QSharedPointer<Attributes> pItem) const override;
    /// "slotIndex": GetNextSlotIndex.
    ItemViewList_t DefaultsInOrder() override;
    /// A channel's "scenes" is not saved: the scenes list their channels.
    QStringList UnsavedKeys() const override;

private:
    /// Drops the remembered highest slot when a change may have lowered it.
    void ForgetHighestSlot() { m_highestSlot.reset(); }
    void TakeSlotOf(const QString &szId);

    std::optional<quint32> m_highestSlot;
    bool ChangeScenes(const QString &szSceneUuid, const QString &szChannelUuid, bool bAdd);
};
} // namespace K7V
