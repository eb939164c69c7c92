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
    /// The default "slotIndex" of a new channel: one past the highest slot, 1 when empty.
    quint32 GetNextSlotIndex();

    /// The base's restore; each record's default slot follows the records restored before it.
    bool Rehydrate(const QVariant &data) override;
    /// The base's saved form without "scenes".
    QVariant Dehydrate() const override;

protected:
    void CreateCustomAttributes(QSharedPointer<Attributes> pItem) override;

private:
    bool ChangeScenes(const QString &szSceneUuid, const QString &szChannelUuid, bool bAdd);

    /// While a saved form is restored, the highest slot of the records read so far. The restore adds
    /// records in ascending id order, so each new record's default reads only the records added
    /// since the last one, not every record again. Read again from the start when the records up
    /// to the last one read are no longer the ones counted (a receiver of the restore's signals
    /// added or removed one); receivers are not expected to change the slots of restored records.
    struct RestoredSlots_t
    {
        qsizetype nRead = 0;
        QString szLastId;
        quint32 highest = 0;
    };
    std::optional<RestoredSlots_t> m_restoredSlots;
};
} // namespace K7V
