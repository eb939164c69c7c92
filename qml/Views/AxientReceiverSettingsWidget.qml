import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle
import K7vShared
import "../Components"
import ".."

// The settings tab of a channel's Axient receiver channel: its name and its audio gain. Each change
// is a request on the receiver channel through its live object; a control is disabled while its own
// request is pending and shows the requested value meanwhile. The whole tab is disabled while the
// receiver channel is not active, and then keeps showing the stored values.
DeviceSettingsWidgetAbstract {
    id: settingsWidget

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
    readonly property var attributes: rxChannelLiveData !== null ? rxChannelLiveData.deviceAttributes : undefined
    readonly property int defaultNameLength: 8

    function attributeOf(key) {
        return Utils.isValueValid(attributes) ? attributes[key] : undefined
    }

    // A sub-item of the attribute, or the fallback when the receiver gives none.
    function orDefault(value, fallback) {
        return Utils.isValueValid(value) ? value : fallback
    }

    enabled: rxChannelLiveData !== null && rxChannelLiveData.isActive
    controlHeight: 12
    controlContainerHeight: 15

    TextDivider {
        objectName: "channelNameHeader"
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
        text: "Channel Name"
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        EditableText {
            id: channelNameText

            readonly property string key: Devices.rx.channel.nameKey
            readonly property var attribute: settingsWidget.attributeOf(key)

            objectName: "channelNameText"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            displayText: settingsWidget.orDefault(Attributes.getValue(attribute), "-")
            placeHolderText: "Channel Name"
            horizontalAlignment: Text.AlignHCenter
            pixelSize: 8
            bold: false
            // The text is cut at the field's edges, not the ring around it.
            clipText: true
            maximumLength: settingsWidget.orDefault(Attributes.getLengthMax(attribute), settingsWidget.defaultNameLength)
            enabled: !Attributes.isRequestPending(attribute) && Utils.isValueValid(Attributes.getValue(attribute))
            // A name the receiver would not be sent is refused here, with the reason.
            validator: RxChannelValueEntry {
                liveData: settingsWidget.rxChannelLiveData
                key: channelNameText.key
            }

            // Sent as typed, even when it equals the current name.
            onAccepted: (acceptedText) => settingsWidget.rxChannelLiveData.setConfigRequest(key, acceptedText)
        }
    }

    TextDivider {
        objectName: "gainHeader"
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
        text: "Gain"
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        DeviceSlider {
            id: gainSlider

            objectName: "gainSlider"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            handleSize: settingsWidget.controlHeight
            railWidth: 3
            liveData: settingsWidget.rxChannelLiveData
            key: Devices.rx.channel.audioGainKey
            attribute: settingsWidget.attributeOf(key)
            deviceThere: settingsWidget.rxChannelLiveData !== null && settingsWidget.rxChannelLiveData.isHeard
            hoverEnabled: true

            ToolTip.visible: hovered || pressed
            ToolTip.text: known ? value + "dB" : unknownText
        }
    }
}
