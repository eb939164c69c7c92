import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vShared
import "../Components"
import ".."

// The home tab of the grid element: the receiver channel's quality, antennas and audio as an Axient
// front panel shows them (whatever the receiver's family), the transmitter's power and audio
// switches, its battery and charge state, the frequency, and a gateway panel that asks the host for
// the transmitter's RSSI monitor. Holds no state; sends only the two switch requests.
Item {
    id: homeTab

    required property UiModelLiveData channelLiveData
    required property TxLiveData txLiveData
    required property var rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
    property int qualityPanelHeight: 24
    property int rfPanelHeight: 84
    property int audioPanelHeight: 84
    property int batteryPanelHeight: 25
    // A height, not a corner radius.
    property int gatewayPanelRadius: 38
    readonly property bool hasRxChannel: Utils.isValueValid(rxChannelLiveData)
    // What is shown of a device that is not heard is covered as offline.
    readonly property bool rxOffline: {
        const rxId = Attributes.getValue(channelLiveData.deviceAttributes[Channels.rxIdKey])
        return Utils.isValueValid(rxId) && rxId !== "" && !(hasRxChannel && rxChannelLiveData.isHeard === true)
    }
    readonly property bool txOffline: txLiveData.isOffline
    // Readings whose source has fallen silent stay, greyed and still, until it reports again.
    readonly property bool rxReadingsCurrent: !hasRxChannel || rxChannelLiveData.readingsCurrent !== false
    readonly property bool rxIsActive: {
        const active = rxValue(Devices.rx.channel.activeKey)
        return Utils.isValueValid(active) ? Boolean(active) : false
    }
    readonly property string antennaStatus: {
        const status = rxValue(Devices.rx.channel.antennaStatusKey)
        return Utils.isValueValid(status) ? String(status) : "XXXX"
    }
    // A plain list of the antennas' attribute maps, not an attribute map itself.
    readonly property var antennas: hasRxChannel ? rxChannelLiveData.deviceAttributes[Devices.rx.channel.antennasKey]
                                                 : undefined

    // The host adds the function to its own live object; one without it opens nothing.
    function requestRssiMonitor() {
        const loadKey = "loadRssiMonitorWindow"
        if (typeof txLiveData[loadKey] === "function")
            txLiveData[loadKey]()
    }

    function rxValue(key) {
        return hasRxChannel ? Attributes.getValue(rxChannelLiveData.deviceAttributes[key]) : undefined
    }

    function txValue(key) {
        return Attributes.getValue(txLiveData.deviceAttributes[key])
    }

    // The status letter of antenna `index` (0 based), "X" while the channel is inactive.
    function antennaLetter(index) {
        return rxIsActive && antennaStatus.length > index ? antennaStatus.charAt(index) : "X"
    }

    // The RSSI LED bitmap of antenna `index` (0 based); a text of digits is read as its number.
    function antennaBitmap(index) {
        if (!rxIsActive || !Utils.isValueValid(antennas) || !(antennas.length > index))
            return 0
        const entry = antennas[index]
        const value = Utils.isValueValid(entry)
                ? Attributes.getValue(entry[Devices.rx.channel.antenna.rssiLedBitmapKey]) : undefined
        if (!Utils.isValueValid(value))
            return 0
        const number = typeof value === "number" ? value : parseInt(String(value), 10)
        return Number.isInteger(number) ? number : 0
    }

    // A panel of the column: rounded, in the text background colour.
    component Panel: Rectangle {
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        width: homeTab.width - 6
        radius: 5
        color: Style.colors.textPrimaryBackgroundColor
    }

    // Covers one device's values in a panel while that device is not heard.
    component Cover: OfflineCover {
        anchors.fill: parent
        radius: 3
        pixelSize: 8
    }

    component Label: Text {
        textFormat: Text.PlainText
        font.family: Style.headingFont
        font.pixelSize: 11
        font.bold: false
        color: Style.colors.textColor
    }

    // Stands upright in its cell, on side at the top; never thicker than half its length.
    component UprightSwitch: K7vSwitch {
        required property Item cell
        required property string key
        readonly property var attribute: homeTab.txLiveData.deviceAttributes[key]

        x: (cell.width - width) / 2
        y: (cell.height - height) / 2
        width: 0.9 * cell.height
        height: Math.min(0.65 * cell.width, width / 2)
        // The box above sizes it; its content does not.
        implicitWidth: 0
        implicitHeight: 0
        rotation: -90
        checkable: false
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: Style.gridElementRadius
        color: Style.colors.secondaryBackgroundColor
    }

    Column {
        anchors.fill: parent
        anchors.topMargin: 3
        spacing: 3

        Panel {
            id: qualityPanel

            objectName: "qualityPanel"
            height: homeTab.qualityPanelHeight

            Label {
                width: parent.width / 2
                height: parent.height
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Quality")
            }

            Item {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 48
                height: 5

                AxientRxChannelQualityMeter {
                    objectName: "qualityMeter"
                    width: 42
                    height: parent.height
                    enabled: homeTab.rxIsActive
                    current: homeTab.rxReadingsCurrent
                    onColour: Style.k7vLightBlue
                    offColour: Style.colors.offLEDColor
                    quality: {
                        const quality = homeTab.rxValue(Devices.rx.channel.channelQualityKey)
                        return Utils.isValueValid(quality) ? quality : 0
                    }
                }

                Cover {
                    objectName: "qualityOfflineCover"
                    anchors.fill: undefined
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 12
                    offline: homeTab.rxOffline
                }
            }
        }

        Panel {
            id: rfPanel

            objectName: "rfPanel"
            height: homeTab.rfPanelHeight

            Item {
                width: parent.width / 2
                height: 0.2 * parent.height

                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.verticalCenter: parent.bottom
                    text: qsTr("RF")
                }
            }

            Item {
                x: parent.width / 2
                width: parent.width / 2
                height: 0.2 * parent.height

                Label {
                    objectName: "frequencyText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.verticalCenter: parent.bottom
                    text: {
                        const frequency = Attributes.getValue(
                                    homeTab.channelLiveData.deviceAttributes[Channels.freqKey])
                        return Utils.isValueValid(frequency) ? Number(frequency).toFixed(3) : "-"
                    }
                }
            }

            Item {
                id: powerCell

                y: 0.2 * parent.height
                width: parent.width / 2
                height: 0.8 * parent.height

                UprightSwitch {
                    id: powerSwitch

                    readonly property bool isUhfOn: Devices.tx.isUhfOn(Attributes.getValue(attribute))

                    objectName: "powerSwitch"
                    cell: powerCell
                    key: Devices.tx.powerModeKey
                    offText: qsTr("STBY")
                    offColor: "#ffffff"
                    onTextColor: "#ffffff"
                    offTextColor: "#0069B1"
                    checked: isUhfOn
                    enabled: homeTab.txLiveData.inRange && !Attributes.isRequestPending(attribute)
                             && homeTab.txLiveData.isAuthorized && Utils.isValueValid(Attributes.getValue(attribute))
                    onClicked: homeTab.txLiveData.setConfigRequest(
                                   key, isUhfOn ? Devices.tx.powerModes.standby.mode : Devices.tx.powerModes.on.mode)
                }

                Cover {
                    objectName: "powerOfflineCover"
                    offline: homeTab.txOffline
                    valuesKnown: homeTab.txLiveData.isKnown
                }
            }

            AxientRxFrontPanelRfMeter {
                objectName: "rfMeter"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: parent.width / 2
                height: 0.73 * parent.height
                quadversity: homeTab.rxUnitLiveData.quadversityEnabled
                current: homeTab.rxReadingsCurrent
                statusAntenna1: homeTab.antennaLetter(0)
                statusAntenna2: homeTab.antennaLetter(1)
                statusAntenna3: homeTab.antennaLetter(2)
                statusAntenna4: homeTab.antennaLetter(3)
                rssiLedBitmapAntenna1: homeTab.antennaBitmap(0)
                rssiLedBitmapAntenna2: homeTab.antennaBitmap(1)
                rssiLedBitmapAntenna3: homeTab.antennaBitmap(2)
                rssiLedBitmapAntenna4: homeTab.antennaBitmap(3)

                Cover {
                    objectName: "rfOfflineCover"
                    offline: homeTab.rxOffline
                }
            }
        }

        Panel {
            id: audioPanel

            objectName: "audioPanel"
            height: homeTab.audioPanelHeight

            Item {
                width: parent.width / 2
                height: 0.2 * parent.height

                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.verticalCenter: parent.bottom
                    text: qsTr("Audio")
                }
            }

            Item {
                id: audioCell

                y: 0.2 * parent.height
                width: parent.width / 2
                height: 0.8 * parent.height

                UprightSwitch {
                    id: audioSwitch

                    // The reported power mode, never a requested one: audio is switched only on a
                    // transmitter whose UHF is on now.
                    readonly property bool isUhfOn: Devices.tx.isUhfOn(Attributes.getValue(
                        homeTab.txLiveData.deviceAttributes[Devices.tx.powerModeKey], false))
                    readonly property bool isAudioLive: Devices.tx.isAudioLive(Attributes.getValue(attribute))

                    objectName: "audioSwitch"
                    cell: audioCell
                    key: Devices.tx.muteModeKey
                    onText: qsTr("LIVE")
                    offText: qsTr("MUTE")
                    onColor: "#4ACA00"
                    offColor: "#D51313"
                    onTextColor: "#ffffff"
                    offTextColor: "black"
                    checked: isAudioLive && isUhfOn
                    enabled: homeTab.txLiveData.inRange && !Attributes.isRequestPending(attribute) && isUhfOn
                             && homeTab.txLiveData.isAuthorized && Utils.isValueValid(Attributes.getValue(attribute))
                    onClicked: homeTab.txLiveData.setConfigRequest(
                                   key, isAudioLive ? Devices.tx.muteModes.mute.mode : Devices.tx.muteModes.live.mode)
                }

                Cover {
                    objectName: "audioSwitchOfflineCover"
                    offline: homeTab.txOffline
                    valuesKnown: homeTab.txLiveData.isKnown
                }
            }

            Item {
                x: parent.width / 2
                width: parent.width / 2
                height: parent.height

                AxientRxFrontPanelAudioMeter {
                    objectName: "audioMeter"
                    anchors.centerIn: parent
                    current: homeTab.rxReadingsCurrent
                    levelBarInput: {
                        const bitmap = homeTab.rxValue(Devices.rx.channel.audioLedBitmapKey)
                        return homeTab.rxIsActive && Utils.isValueValid(bitmap) ? bitmap : 0
                    }
                }

                Cover {
                    objectName: "audioOfflineCover"
                    offline: homeTab.rxOffline
                }
            }
        }

        Panel {
            id: batteryPanel

            // The colour of the charge bolt for the transmitter's charge state; grey for one that no
            // transmitter sends.
            function battIconColor() {
                const state = homeTab.txValue(Devices.tx.chargeStateKey)
                switch (Utils.isValueValid(state) ? state : Devices.tx.chargeState.unplugged.state) {
                case Devices.tx.chargeState.charging.state:
                case Devices.tx.chargeState.charged.state:
                    return Style.chargeStateChargingColor
                case Devices.tx.chargeState.failed.state:
                    return Style.colors.errorColor
                default:
                    return Style.colors.offLEDColor
                }
            }

            objectName: "batteryPanel"
            height: homeTab.batteryPanelHeight

            Item {
                width: parent.width / 2
                height: parent.height

                Battery {
                    objectName: "battery"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 10
                    height: parent.height
                    enabled: homeTab.txLiveData.inRange
                    current: homeTab.txLiveData.readingsCurrent
                    percentage: {
                        const soc = homeTab.txValue(Devices.tx.batterySocKey)
                        return Utils.isValueValid(soc) ? soc : Devices.tx.unknownSocValue
                    }
                }
            }

            Item {
                id: boltCell

                x: parent.width / 2
                width: parent.width / 2
                height: parent.height
                enabled: homeTab.txLiveData.inRange

                Text {
                    objectName: "chargeBolt"
                    anchors.centerIn: parent
                    leftPadding: 2
                    rotation: 15
                    text: Style.icons.bolt
                    font.family: Style.iconFont
                    font.pixelSize: 16
                    color: boltCell.enabled ? batteryPanel.battIconColor() : Style.colors.offLEDColor
                }
            }
        }

        Panel {
            id: gatewayPanel

            objectName: "gatewayPanel"
            height: homeTab.gatewayPanelRadius
            border.width: gatewayArea.containsMouse ? 1 : 0
            border.color: Style.colors.highlightColor

            Label {
                width: parent.width
                height: 0.4 * parent.height
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Gateway")
            }

            Item {
                id: gatewayCell

                y: 0.4 * parent.height
                width: parent.width
                height: 0.6 * parent.height

                Repeater {
                    model: [-gatewayCell.height - 3, -gatewayCell.height + 7]

                    LedLevelMeter {
                        required property var modelData
                        required property int index

                        objectName: "gatewayLeds" + index
                        x: gatewayCell.width / 2
                        y: modelData
                        ledPattern: ["#4ACA00", "#4ACA00", "#4ACA00", "#4ACA00", "#4ACA00", "#4ACA00", "#4ACA00",
                            "#4ACA00"]
                        ledSpacing: 4
                        offColor: Style.colors.offLEDColor
                        rotationAngle: 270
                        levelBarInput: 0
                    }
                }
            }

            MouseArea {
                id: gatewayArea

                objectName: "gatewayArea"
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: homeTab.requestRssiMonitor()
            }
        }
    }
}
