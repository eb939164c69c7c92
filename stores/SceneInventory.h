#pragma once

#include "Inventory.h"

namespace K7V
{
/// The channel store's scenes. Each scene lists its member channels in "channels", in the order
/// they joined; this side of the membership is the one that is saved.
class SceneInventory : public Inventory
{
    Q_OBJECT

public:
    struct Item
    {
        static const QString s_szNameKey;
        static const QString s_szColor;
        static const QString s_szIndex;
        static const QString s_szChannels;
    };

    /// Every membership change also marks the persistent data as changed.
    explicit SceneInventory(QObject *parent = nullptr);

    /// True also when the channel is listed already (then nothing is emitted); false for an
    /// unknown scene.
    bool AddChannel(const QString &szSceneUuid, const QString &szChannelUuid);
    bool RemoveChannel(const QString &szSceneUuid, const QString &szChannelUuid);
    /// Empties the scene's channel list in one change, without a sceneChannelRemoved per channel:
    /// for when every channel goes. False when there was none, or no such scene.
    bool RemoveAllChannels(const QString &szSceneUuid);
    /// The scene's channels in the order they joined; empty for an unknown scene.
    QStringList FindChannels(const QString &szSceneUuid);
    /// The scenes holding the channel, in ascending scene id order.
    QStringList FindScenes(const QString &szChannelUuid);

signals:
    void sceneChannelAdded(const QString &szSceneUuid, const QString &szChanelUuid);
    void sceneChannelRemoved(const QString &szSceneUuid, const QString &szChanelUuid);

protected:
    void CreateCustomAttributes(QSharedPointer<Attributes> pItem) const override;
    /// "index": the count of scenes so far.
    ItemViewList_t DefaultsInOrder() override;
};
} // namespace K7V
