import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle
import K7vShared as Shared
import ".."
import "../Components"

// The home view of a channel's Mivo transmitter: ON/STBY and LIVE/MUTE switches, the gateway that
// hears the transmitter best with the signal it hears, and the battery. The two switches request a
// change through the live object, which passes it only while the transmitter is in range and
// authorised; a release on the signal bars asks the host for the RSSI monitor of this transmitter.
// Out of range everything keeps its last value and is drawn disabled.
Item {
    id: commandWidget

    // The host's live object; a host that offers the RSSI monitor adds loadRssiMonitorWindow() to it.
    required property TxLiveData txLiveData

    // The keys and constants read here, taken from the singletons once: a strip grid re-evaluates
    // these bindings at every heartbeat of every transmitter.
    readonly property var keys: ({
        "powerMode": Devices.tx.powerModeKey,
        "muteMode": Devices.tx.muteModeKey,
        "maxRssiGatewayId": Devices.tx.maxRssiGatewayIdKey,
        "maxRssi": Devices.tx.maxRssiKey,
        "chargeState": Devices.tx.chargeStateKey,
        "batterySoc": Devices.tx.batterySocKey,
        "gatewayName": Devices.gateway.nameKey
    })
    readonly property int powerStandby: Devices.tx.powerModes.standby.mode
    readonly property int powerOn: Devices.tx.powerModes.on.mode
    readonly property int muteLive: Devices.tx.muteModes.live.mode
    readonly property int muteMute: Devices.tx.muteModes.mute.mode
    readonly property int chargeUnplugged: Devices.tx.chargeState.unplugged.state
    readonly property int chargeCharging: Devices.tx.chargeState.charging.state
    readonly property int chargeCharged: Devices.tx.chargeState.charged.state
    readonly property int unknownSoc: Devices.tx.unknownSocValue
    readonly property int rssiNoBars: Devices.tx.rssiNoBars
    readonly property int rssiFullBars: Devices.tx.rssiFullBars

    // The host's live object goes before this view when the host is destroyed.
    readonly property var attributes: txLiveData !== null ? txLiveData.deviceAttributes : undefined
    readonly property var powerModeAttribute: attributeOf(keys.powerMode)
    readonly property var muteModeAttribute: attributeOf(keys.muteMode)
    // Shown values: the requested one while a request is pending.
    readonly property var powerMode: Shared.Attributes.getValue(powerModeAttribute)
    readonly property var muteMode: Shared.Attributes.getValue(muteModeAttribute)
    // The mute switch follows what the transmitter confirmed, not a request to switch it on.
    readonly property bool uhfOn: isUhfOn(Shared.Attributes.getValue(powerModeAttribute, false))
    readonly property bool inRange: txLiveData !== null && txLiveData.inRange
    readonly property bool canCommand: txLiveData !== null && txLiveData.inRange && txLiveData.isAuthorized
    readonly property var maxRssi: valueOf(keys.maxRssi)
    readonly property int chargeState: valueOr(keys.chargeState, chargeUnplugged)
    readonly property int batteryPercentage: valueOr(keys.batterySoc, unknownSoc)
    // The signal and the charge come with the heartbeats: greyed once these stop arriving.
    readonly property bool readingsCurrent: txLiveData === null || txLiveData.readingsCurrent

    // The best gateway's row, followed as the transmitter reports another one.
    readonly property UiModelLiveData gatewayLiveData: UiModelLiveData {
        id: gatewayLive

        readonly property var name: commandWidget.isValid(deviceAttributes)
                                    ? Shared.Attributes.getValue(deviceAttributes[commandWidget.keys.gatewayName])
                                    : undefined

        vault: TransmitterStore.gatewayLiveDataVault
        uuid: {
            const gatewayId = commandWidget.valueOf(commandWidget.keys.maxRssiGatewayId)
            return commandWidget.isValid(gatewayId) ? String(gatewayId) : defaultUuid
        }
    }

    // Utils.isValueValid, without the singleton lookup on the bindings' path.
    function isValid(value) {
        return value !== undefined && value !== null
    }

    function attributeOf(key) {
        return isValid(attributes) ? attributes[key] : undefined
    }

    function valueOf(key) {
        return Shared.Attributes.getValue(attributeOf(key))
    }

    function valueOr(key, fallback) {
        const value = valueOf(key)
        return isValid(value) ? value : fallback
    }

    function isUhfOn(mode) {
        return isValid(mode) && mode === powerOn
    }

    function isAudioLive(mode) {
        return isValid(mode) && mode === muteLive
    }

    function boltColor(enabled, state) {
        if (!enabled)
            return Style.colors.componentDisabledColor
        if (state === chargeUnplugged)
            return Style.colors.offLEDColor
        if (state === chargeCharging || state === chargeCharged)
            return Style.chargeStateChargingColor
        return Style.colors.errorColor
    }

    // The host adds the function to its own instance; a live object without it opens nothing.
    function requestRssiMonitor() {
        const loadKey = "loadRssiMonitorWindow"
        if (txLiveData !== null && typeof txLiveData[loadKey] === "function")
            txLiveData[loadKey]()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: Style.smallMargin
        anchors.rightMargin: Style.smallMargin
        spacing: 0

        Item {
            id: switchRow

            objectName: "switchRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 59

            K7vSwitch {
                id: powerSwitch

                objectName: "powerSwitch"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.topMargin: 3
                size: 25
                border: 2
                orientation: Qt.Vertical
                // The switch shows what the transmitter reports (or the pending request), never its own
                // toggle: a request the transmitter does not take leaves it as it was.
                checkable: false
                onText: qsTr("ON")
                offText: qsTr("STBY")
                onColor: Style.colors.highlightColor
                offColor: Style.colors.foregroundColor
                onTextColor: Style.colors.foregroundColor
                offTextColor: Style.colors.brandColor
                checked: commandWidget.isUhfOn(commandWidget.powerMode)
                enabled: commandWidget.canCommand && !Shared.Attributes.isRequestPending(commandWidget.powerModeAttribute)
                         && commandWidget.powerMode !== undefined && commandWidget.powerMode !== null

                // Storage and the other modes show STBY, so a click on them switches the transmitter on.
                onClicked: commandWidget.txLiveData.setConfigRequest(
                               commandWidget.keys.powerMode,
                               commandWidget.isUhfOn(commandWidget.powerMode) ? commandWidget.powerStandby
                                                                              : commandWidget.powerOn)
            }

            K7vSwitch {
                id: muteSwitch

                objectName: "muteSwitch"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.topMargin: 3
                size: 25
                border: 2
                orientation: Qt.Vertical
                checkable: false
                onText: qsTr("LIVE")
                offText: qsTr("MUTE")
                onColor: Style.colors.greenLEDColor
                offColor: Style.colors.redLEDColor
                onTextColor: Style.colors.textColor
                offTextColor: Style.colors.textColor
                checked: commandWidget.uhfOn && commandWidget.isAudioLive(commandWidget.muteMode)
                enabled: commandWidget.canCommand && commandWidget.uhfOn
                         && !Shared.Attributes.isRequestPending(commandWidget.muteModeAttribute)
                         && commandWidget.muteMode !== undefined && commandWidget.muteMode !== null

                onClicked: commandWidget.txLiveData.setConfigRequest(
                               commandWidget.keys.muteMode,
                               commandWidget.isAudioLive(commandWidget.muteMode) ? commandWidget.muteMute
                                                                                 : commandWidget.muteLive)
            }
        }

        TextDivider {
            Layout.fillWidth: true
            text: qsTr("Control")
        }

        Item {
            id: controlRow

            objectName: "controlRow"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // The control and battery rows share the height left equally.
            Layout.preferredHeight: 1

            Text {
                id: gatewayNameText

                objectName: "gatewayNameText"
                anchors.left: parent.left
                anchors.right: signalBars.left
                anchors.rightMargin: 2
                height: parent.height
                enabled: commandWidget.inRange
                text: commandWidget.isValid(gatewayLive.name) ? String(gatewayLive.name) : ""
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                horizontalAlignment: Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                font.family: Style.headingFont
                font.pixelSize: 9
                font.bold: false
                color: enabled ? Style.colors.textColor : Style.colors.componentDisabledColor

                MouseArea {
                    id: gatewayNameHover

                    objectName: "gatewayNameHover"
                    anchors.fill: parent
                    acceptedButtons: Qt.NoButton
                    hoverEnabled: true

                    // The shared tool tip takes its text when it is asked to show, and keeps it
                    // through its delay: it is asked only once it has the name that is shown.
                    ToolTip.visible: containsMouse && gatewayNameText.truncated
                                     && ToolTip.text === gatewayNameText.text
                    ToolTip.text: gatewayNameText.text
                    ToolTip.delay: Style.tooltip.delay
                    ToolTip.timeout: Style.tooltip.timeout
                }
            }

            SignalBars {
                id: signalBars

                objectName: "signalBars"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: Math.min(parent.height, 14)
                lineWeight: 3
                spacing: 2
                numberOfBars: 5
                firstBarHeight: lineWeight
                signalColor: "#D7C0F8"
                noSignalColor: "#5D5D5D"
                minimum: commandWidget.rssiNoBars
                maximum: commandWidget.rssiFullBars
                value: commandWidget.isValid(commandWidget.maxRssi) ? commandWidget.maxRssi : commandWidget.rssiNoBars
                current: commandWidget.readingsCurrent
                enabled: commandWidget.inRange && commandWidget.isValid(gatewayLive.name)

                // A disabled bar row passes no mouse events here: no tooltip and no monitor then.
                MouseArea {
                    id: signalBarsArea

                    objectName: "signalBarsArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor

                    ToolTip.visible: containsMouse
                    ToolTip.text: signalBars.value + "dB"
                    ToolTip.delay: Style.tooltip.delay
                    ToolTip.timeout: Style.tooltip.timeout

                    onReleased: commandWidget.requestRssiMonitor()
                }
            }
        }

        TextDivider {
            Layout.fillWidth: true
            text: qsTr("Battery")
        }

        Item {
            id: batteryRow

            objectName: "batteryRow"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 1

            // Beneath the gauge and the text.
            Text {
                id: chargeBolt

                objectName: "chargeBolt"
                anchors.centerIn: parent
                visible: commandWidget.chargeState !== commandWidget.chargeUnplugged
                enabled: commandWidget.inRange
                text: Style.icons.bolt
                font.family: Style.iconFont
                font.pixelSize: Math.max(1, battery.height)
                color: commandWidget.boltColor(enabled, commandWidget.chargeState)
            }

            Battery {
                id: battery

                objectName: "battery"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 27
                height: Math.min(batteryRow.height, 12)
                noChargeFillColor: "#525252"
                percentage: commandWidget.batteryPercentage
                current: commandWidget.readingsCurrent
                enabled: commandWidget.inRange
            }

            Text {
                id: percentageText

                objectName: "percentageText"
                anchors.left: battery.right
                anchors.right: parent.right
                height: parent.height
                enabled: commandWidget.inRange
                text: battery.percentage === commandWidget.unknownSoc ? "?" : battery.percentage + "%"
                horizontalAlignment: Text.AlignRight
                verticalAlignment: Text.AlignVCenter
                font.family: Style.headingFont
                font.pixelSize: 10
                font.bold: false
                color: enabled ? Style.colors.textColor : Style.colors.componentDisabledColor
            }
        }
    }
}
