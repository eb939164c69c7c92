import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vShared as Shared
import ".."
import "../Components"

// The menu of one channel strip: delete the channel, start or stop the heartbeat log of its
// transmitter, and take the channel out of the scene shown. It raises actions only; the middlewares
// ask for confirmation or a log file first. The creator makes one per click and destroys it when it
// closes, so the entries it has are those of the moment it opened; the heartbeat entry alone
// follows the transmitter while the menu is open.
K7vMenu {
    id: stripMenu

    required property UiModelLiveData channelLiveData
    // The transmitter id of a channel that names none.
    readonly property string szUnknownId: ""
    // The channel's transmitter id, read from the channel itself.
    readonly property string txId: {
        const attributes = stripMenu.channelLiveData.deviceAttributes
        const id = Utils.isValueValid(attributes) ? Shared.Attributes.getValue(attributes[Channels.txIdKey])
                                                  : undefined
        return Utils.isValueValid(id) ? String(id) : stripMenu.szUnknownId
    }
    // The menu's own holder of the transmitter's row, which the vault shares with the strip's. The
    // bindings below read the id above, never the holder's uuid: a uuid set while another binding
    // is being evaluated checks the row out at once, and that binding would find what it reads
    // changed under it.
    readonly property TxLiveData txLiveData: TxLiveData {
        uuid: stripMenu.txId
    }
    readonly property string key: Devices.tx.heartbeatLogEnabledKey
    readonly property var attribute: Utils.isValueValid(txLiveData.deviceAttributes)
                                     ? txLiveData.deviceAttributes[key] : undefined
    // What the store confirmed: a request on the key, pending or not, starts no log.
    readonly property bool heartbeatLogEnabled: Shared.Attributes.getValue(attribute, false) === true
    // A log is started only for a transmitter that could be commanded now; a running one can always
    // be stopped.
    readonly property bool canStartHeartbeatLog: txId !== szUnknownId && txLiveData.inRange
                                                 && !Shared.Attributes.isRequestPending(attribute)
                                                 && txLiveData.isAuthorized

    implicitWidth: 175
    radius: 5
    font.family: Style.buttonFont
    font.pixelSize: 13

    delegate: K7vMenuItem {
        implicitHeight: 35
        horizontalAlignment: Text.AlignHCenter
        radius: 4
        font.pixelSize: 13
    }

    Action {
        id: deleteAction

        text: qsTr("Delete Channel")
        onTriggered: AppActions.RemoveChannelFromInventory(stripMenu.channelLiveData.uuid)
    }

    Action {
        id: heartbeatLogAction

        text: stripMenu.heartbeatLogEnabled ? qsTr("Stop Logging") : qsTr("Log Heartbeats")
        enabled: stripMenu.heartbeatLogEnabled || stripMenu.canStartHeartbeatLog
        // The transmitter middleware asks for the file.
        onTriggered: {
            if (stripMenu.heartbeatLogEnabled)
                AppActions.StopTransmitterHeartbeatLogRequest(stripMenu.txLiveData.uuid)
            else
                AppActions.StartTransmitterHeartbeatLogRequest(stripMenu.txLiveData.uuid, "")
        }
    }

    Action {
        id: removeFromSceneAction

        text: qsTr("Remove from Scene")
        // The scene shown may have become "All Channels" while the menu was open.
        onTriggered: {
            const scene = Stores.channel.activeScene
            if (scene !== Scenes.allChannelsUuid)
                AppActions.RemoveSceneChannels([stripMenu.channelLiveData.uuid], scene)
        }
    }

    // No channel leaves "All Channels".
    Component.onCompleted: {
        if (Stores.channel.activeScene === Scenes.allChannelsUuid)
            removeAction(removeFromSceneAction)
    }
}
