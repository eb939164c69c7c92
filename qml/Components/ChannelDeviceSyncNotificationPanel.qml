import QtQuick
import QtQuick.Layouts
import K7vStyle
import ".."

// One difference between a channel and its devices (name, group or frequency): the channel's,
// the transmitter's and the receiver's values, each with a button that keeps it. The transmitter
// and receiver rows show only while that side differs from the channel.
NotificationPanel {
    id: channelDeviceSyncPanel

    // One item of the sync monitor's comparison.
    property var syncable: null
    property string selectionText: qsTr("Keep")
    readonly property bool hasSyncable: syncable !== undefined && syncable !== null
    readonly property bool txRowVisible: hasSyncable && !syncable.txSync
    readonly property bool rxRowVisible: hasSyncable && !syncable.rxSync

    signal syncToChannel()
    signal syncToTransmitter()
    signal syncToReceiver()

    // One of the item's display texts; a device, channel or group name is the user's text, shown as it
    // is. Empty when absent.
    function valueText(displayKey) {
        const value = hasSyncable ? syncable[displayKey] : undefined
        return value !== undefined && value !== null ? String(value) : ""
    }

    radius: Style.smallMargin
    // The application's own text: only the item's fixed name is highlighted.
    message.text: qsTr("Channel ") + "<font color=\"" + Style.colors.highlightColor + "\">"
                  + (hasSyncable ? syncable.display : "") + "</font>" + qsTr(" mismatch detected.")
    message.textFormat: Text.RichText
    controlsLayout.columns: 3

    Text {
        Layout.fillWidth: true
        text: qsTr("Channel:")
        font: channelDeviceSyncPanel.message.font
        color: channelDeviceSyncPanel.message.color
    }
    Text {
        objectName: "channelValue"
        Layout.fillWidth: true
        text: channelDeviceSyncPanel.valueText("chnlValueDisplay")
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: channelDeviceSyncPanel.message.font.family
        font.pixelSize: channelDeviceSyncPanel.message.font.pixelSize
        font.bold: true
        color: channelDeviceSyncPanel.message.color
    }
    K7vButton {
        objectName: "keepChannelButton"
        Layout.preferredWidth: 60
        font.pixelSize: 11
        text: channelDeviceSyncPanel.selectionText
        onClicked: {
            channelDeviceSyncPanel.syncable.syncFromChnl()
            channelDeviceSyncPanel.syncToChannel()
        }
    }

    Text {
        objectName: "txLabel"
        Layout.fillWidth: true
        visible: channelDeviceSyncPanel.txRowVisible
        text: qsTr("TX:")
        font: channelDeviceSyncPanel.message.font
        color: channelDeviceSyncPanel.message.color
    }
    Text {
        objectName: "txValue"
        Layout.fillWidth: true
        visible: channelDeviceSyncPanel.txRowVisible
        text: channelDeviceSyncPanel.valueText("txValueDisplay")
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: channelDeviceSyncPanel.message.font.family
        font.pixelSize: channelDeviceSyncPanel.message.font.pixelSize
        font.bold: true
        color: channelDeviceSyncPanel.message.color
    }
    K7vButton {
        objectName: "keepTxButton"
        Layout.preferredWidth: 60
        visible: channelDeviceSyncPanel.txRowVisible
        font.pixelSize: 11
        text: channelDeviceSyncPanel.selectionText
        onClicked: {
            channelDeviceSyncPanel.syncable.syncFromTx()
            channelDeviceSyncPanel.syncToTransmitter()
        }
    }

    Text {
        objectName: "rxLabel"
        Layout.fillWidth: true
        visible: channelDeviceSyncPanel.rxRowVisible
        text: qsTr("RX:")
        font: channelDeviceSyncPanel.message.font
        color: channelDeviceSyncPanel.message.color
    }
    Text {
        objectName: "rxValue"
        Layout.fillWidth: true
        visible: channelDeviceSyncPanel.rxRowVisible
        text: channelDeviceSyncPanel.valueText("rxValueDisplay")
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font.family: channelDeviceSyncPanel.message.font.family
        font.pixelSize: channelDeviceSyncPanel.message.font.pixelSize
        font.bold: true
        color: channelDeviceSyncPanel.message.color
    }
    K7vButton {
        objectName: "keepRxButton"
        Layout.preferredWidth: 60
        visible: channelDeviceSyncPanel.rxRowVisible
        font.pixelSize: 11
        text: channelDeviceSyncPanel.selectionText
        onClicked: {
            channelDeviceSyncPanel.syncable.syncFromRx()
            channelDeviceSyncPanel.syncToReceiver()
        }
    }
}
