import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle
import K7vShared
import "../Components"
import ".."

// The settings tab of an EM373x receiver channel: its name, its audio gain and its squelch. Every
// change is a request on the receiver channel through its live object; the controls keep the values
// within the ranges the receiver reports. A control is disabled while its own request is pending and
// the name and gain show the requested value meanwhile. The whole view is disabled while the
// channel is not active. The squelch is chosen by its place in the receiver's list of thresholds.
DeviceSettingsWidgetAbstract {
    id: settingsWidget

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
    // Empty once the strip has let its live object go.
    readonly property var attributes: rxChannelLiveData === null ? ({}) : rxChannelLiveData.deviceAttributes
    readonly property int defaultNameLength: 8
    readonly property string absentText: "-"

    function valueOf(key) {
        return Attributes.getValue(attributes[key])
    }

    function isControlEnabled(key) {
        return !Attributes.isRequestPending(attributes[key])
    }

    enabled: rxChannelLiveData !== null && rxChannelLiveData.isActive
    buttonTextSize: 7
    controlHeight: 12
    controlContainerHeight: 15

    // A section's caption, at the left of its rule.
    component SectionHeader: TextDivider {
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
    }

    // The row that holds a section's control, centred.
    component ControlContainer: Item {
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight
    }

    SectionHeader {
        objectName: "nameHeader"
        text: "Channel Name"
    }

    ControlContainer {
        EditableText {
            id: channelNameText

            readonly property var attribute: settingsWidget.attributes[Devices.rx.channel.nameKey]

            objectName: "channelNameText"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            // The text is cut at the field's edges, not the ring around it.
            clipText: true
            displayText: {
                const name = Attributes.getValue(attribute)
                return Utils.isValueValid(name) ? String(name) : settingsWidget.absentText
            }
            placeHolderText: "Channel Name"
            maximumLength: {
                const lengthMax = Attributes.getLengthMax(attribute)
                return Utils.isValueValid(lengthMax) ? lengthMax : settingsWidget.defaultNameLength
            }
            horizontalAlignment: Text.AlignHCenter
            pixelSize: 8
            bold: false
            enabled: settingsWidget.isControlEnabled(Devices.rx.channel.nameKey)
                     && Utils.isValueValid(Attributes.getValue(attribute))
            // A name the receiver would not be sent is refused here, with the reason.
            validator: RxChannelValueEntry {
                liveData: settingsWidget.rxChannelLiveData
                key: Devices.rx.channel.nameKey
            }

            // Sent as typed: the receiver records names in its own form.
            onAccepted: (acceptedText) => settingsWidget.rxChannelLiveData.setConfigRequest(Devices.rx.channel.nameKey,
                                                                                            acceptedText)
        }
    }

    SectionHeader {
        objectName: "gainHeader"
        text: "Gain"
    }

    ControlContainer {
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
            attribute: settingsWidget.attributes[Devices.rx.channel.audioGainKey]
            deviceThere: settingsWidget.rxChannelLiveData !== null && settingsWidget.rxChannelLiveData.isHeard
            hoverEnabled: true

            ToolTip.visible: hovered || pressed
            ToolTip.text: known ? value + "dB" : unknownText
        }
    }

    SectionHeader {
        objectName: "squelchHeader"
        text: "Squelch"
    }

    ControlContainer {
        // Lists the thresholds in uV; the receiver is sent the chosen row's index.
        DeviceComboBox {
            id: squelchDelegate

            readonly property var currentIndexValue: settingsWidget.valueOf(Devices.rx.channel.squelchValueIndexKey)
            readonly property var squelchValue: settingsWidget.valueOf(Devices.rx.channel.squelchValueKey)

            function highlightCurrentIndex() {
                currentIndex = Utils.isValueValid(currentIndexValue) ? currentIndexValue : -1
            }

            objectName: "squelchDelegate"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            font.family: Style.headingFont
            font.pixelSize: settingsWidget.buttonTextSize
            editable: false
            model: {
                const available = settingsWidget.valueOf(Devices.rx.channel.squelchAvailableKey)
                return Array.isArray(available) ? available : []
            }
            displayText: Utils.isValueValid(squelchValue) ? squelchValue + " uV" : settingsWidget.absentText
            // A threshold is picked only from the receiver's own list, with its current one known.
            enabled: settingsWidget.isControlEnabled(Devices.rx.channel.squelchValueIndexKey)
                     && Utils.isValueValid(currentIndexValue) && model.length > 0

            Component.onCompleted: popup.aboutToShow.connect(highlightCurrentIndex)

            onActivated: (index) => {
                if (index < 0 || index === currentIndexValue)
                    return
                settingsWidget.rxChannelLiveData.setConfigRequest(Devices.rx.channel.squelchValueIndexKey, index)
            }
        }
    }
}
