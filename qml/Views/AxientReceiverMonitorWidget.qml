import QtQuick
import QtQuick.Layouts
import K7vStyle
import K7vShared
import "../Components"
import ".."

// The home tab of a channel's Axient receiver channel, watch-only, as the receiver's front panel
// shows it: under "UHF" each antenna's status dot and RSSI LEDs (four antennas in quadversity, else
// two), under "Audio" the audio LEDs, beside "Quality" the channel quality bars. While the channel is
// not active every dot is grey and nothing is lit, whatever the stored values; the view itself stays
// enabled.
Item {
    id: monitorWidget

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
    readonly property bool rxIsActive: rxChannelLiveData !== null && rxChannelLiveData.isActive
    readonly property var channelAttributes: rxChannelLiveData !== null ? rxChannelLiveData.deviceAttributes
                                                                        : undefined
    readonly property string unknownStatus: "X"
    // The key names, looked up once: the bindings below run at every meter report.
    readonly property var channelKeys: Devices.rx.channel
    readonly property string rssiLedBitmapKey: Devices.rx.channel.antenna.rssiLedBitmapKey
    // The LED bitmaps of the first four antennas from one reading of the antenna list, which the
    // receiver rewrites with every report; all 0 while the channel is not active.
    readonly property var rssiLedBitmaps: rssiLedBitmapsOf(rxIsActive ? channelAttributes[channelKeys.antennasKey]
                                                                      : undefined)

    function valueOf(key) {
        return Utils.isValueValid(channelAttributes) ? Attributes.getValue(channelAttributes[key]) : undefined
    }

    // Status character of antenna `number` (from 1).
    function antennaStatusOf(number) {
        const statuses = rfBars.antennaStatus
        return rxIsActive && statuses.length >= number ? statuses.charAt(number - 1) : unknownStatus
    }

    // Each bitmap the whole number its value begins with, else 0.
    function rssiLedBitmapsOf(antennas) {
        const bitmaps = [0, 0, 0, 0]
        if (!Array.isArray(antennas))
            return bitmaps
        for (let index = 0; index < bitmaps.length && index < antennas.length; ++index) {
            const entry = antennas[index]
            if (!Utils.isValueValid(entry))
                continue
            const value = Attributes.getValue(entry[rssiLedBitmapKey])
            const bitmap = Utils.isValueValid(value) ? parseInt(String(value), 10) : NaN
            bitmaps[index] = Number.isNaN(bitmap) ? 0 : bitmap
        }
        return bitmaps
    }

    function numberOr0(value) {
        return Utils.isValueValid(value) ? value : 0
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        spacing: 0

        Item {
            objectName: "meterRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 86

            Item {
                id: rfBlock

                objectName: "rfBlock"
                anchors.left: parent.left
                anchors.right: audioBlock.left
                anchors.rightMargin: 5
                anchors.top: parent.top
                anchors.bottom: parent.bottom

                Text {
                    id: rfLabel

                    objectName: "rfLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "UHF"
                    font.family: Style.headingFont
                    font.pixelSize: 9
                    color: Style.colors.foregroundColor
                }

                AxientRxFrontPanelRfMeter {
                    id: rfBars

                    readonly property string antennaStatus: {
                        const status = monitorWidget.valueOf(monitorWidget.channelKeys.antennaStatusKey)
                        return Utils.isValueValid(status) ? String(status) : "XXXX"
                    }

                    objectName: "rfBars"
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: rfLabel.bottom
                    anchors.topMargin: 4
                    anchors.bottom: parent.bottom
                    width: implicitWidth
                    ledSize: 5
                    ledSpacing: 3
                    horizontalSpacing: 3
                    showOlLabel: true
                    quadversity: monitorWidget.rxUnitLiveData !== null && monitorWidget.rxUnitLiveData.quadversityEnabled
                    enabled: monitorWidget.rxIsActive
                    statusAntenna1: monitorWidget.antennaStatusOf(1)
                    statusAntenna2: monitorWidget.antennaStatusOf(2)
                    statusAntenna3: monitorWidget.antennaStatusOf(3)
                    statusAntenna4: monitorWidget.antennaStatusOf(4)
                    rssiLedBitmapAntenna1: monitorWidget.rssiLedBitmaps[0]
                    rssiLedBitmapAntenna2: monitorWidget.rssiLedBitmaps[1]
                    rssiLedBitmapAntenna3: monitorWidget.rssiLedBitmaps[2]
                    rssiLedBitmapAntenna4: monitorWidget.rssiLedBitmaps[3]
                }
            }

            Item {
                id: audioBlock

                objectName: "audioBlock"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: Math.max(audioLabel.implicitWidth, audiobars.implicitWidth)

                Text {
                    id: audioLabel

                    objectName: "audioLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Audio"
                    font.family: Style.headingFont
                    font.pixelSize: 9
                    color: Style.colors.foregroundColor
                }

                AxientRxFrontPanelAudioMeter {
                    id: audiobars

                    objectName: "audiobars"
                    anchors.top: audioLabel.bottom
                    anchors.topMargin: 4
                    width: parent.width
                    ledWidth: 16
                    ledHeight: 5
                    ledSpacing: 3
                    enabled: monitorWidget.rxIsActive
                    levelBarInput: {
                        if (!monitorWidget.rxIsActive)
                            return 0
                        const bitmap = monitorWidget.valueOf(monitorWidget.channelKeys.audioLedBitmapKey)
                        return monitorWidget.numberOr0(bitmap)
                    }
                }
            }
        }

        Divider {
            Layout.fillWidth: true
        }

        Item {
            id: qualityRow

            objectName: "qualityRow"
            Layout.fillWidth: true
            Layout.fillHeight: true

            Text {
                objectName: "qualityLabel"
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                text: "Quality"
                font.family: Style.headingFont
                font.pixelSize: 9
                font.bold: false
                color: Style.colors.foregroundColor
            }

            AxientRxChannelQualityMeter {
                objectName: "qualityMeter"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                width: implicitWidth
                height: Math.min(qualityRow.height, 13)
                barWidth: 4
                spacing: 3
                firstBarHeight: barWidth
                onColour: Style.colors.highlightColor
                offColour: Style.colors.offLEDColor
                enabled: monitorWidget.rxIsActive
                quality: monitorWidget.numberOr0(monitorWidget.valueOf(monitorWidget.channelKeys.channelQualityKey))
            }
        }
    }
}
