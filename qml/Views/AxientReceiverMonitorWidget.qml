import QtQuick
import QtQuick.Layouts
import K7vStyle
import K7vViewHelpers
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
    // The samples have stopped arriving: what shows stays, greyed and still, until they flow again.
    readonly property bool readingsCurrent: rxChannelLiveData === null || rxChannelLiveData.readingsCurrent
    // The key names, looked up once.
    readonly property var channelKeys: Devices.rx.channel
    // The live object held for the channel, whose values the LiveValues below follow. Those values
    // change at every meter report: they are followed in C++, and the bindings that use them call no
    // function of ours and read no colour, as each such call or read leaves JavaScript garbage, and
    // hundreds of reports a second of it kept the collector holding up the drawing.
    readonly property var liveSource: rxChannelLiveData !== null ? rxChannelLiveData.heldLiveData : null

    // The RSSI LED bitmap of one antenna: the whole number its value begins with, else 0.
    component AntennaBitmap: LiveValue {
        readonly property int bitmap: {
            const shown = value
            let bitmap = NaN
            if (typeof shown === "number")
                bitmap = Math.trunc(shown)
            else if (shown !== undefined && shown !== null)
                bitmap = parseInt(String(shown), 10)
            return Number.isFinite(bitmap) ? bitmap : 0
        }

        source: monitorWidget.liveSource
        key: monitorWidget.channelKeys.antennasKey
        entryKey: monitorWidget.channelKeys.antenna.rssiLedBitmapKey
    }

    AntennaBitmap {
        id: bitmapA

        entry: 0
    }

    AntennaBitmap {
        id: bitmapB

        entry: 1
    }

    AntennaBitmap {
        id: bitmapC

        entry: 2
    }

    AntennaBitmap {
        id: bitmapD

        entry: 3
    }

    LiveValue {
        id: statusValue

        source: monitorWidget.liveSource
        key: monitorWidget.channelKeys.antennaStatusKey
    }

    LiveValue {
        id: audioValue

        source: monitorWidget.liveSource
        key: monitorWidget.channelKeys.audioLedBitmapKey
    }

    LiveValue {
        id: qualityValue

        source: monitorWidget.liveSource
        key: monitorWidget.channelKeys.channelQualityKey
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
                        const status = statusValue.value
                        return status !== undefined && status !== null ? String(status) : "XXXX"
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
                    current: monitorWidget.readingsCurrent
                    statusAntenna1: {
                        const statuses = antennaStatus
                        return monitorWidget.rxIsActive && statuses.length >= 1 ? statuses.charAt(0) : "X"
                    }
                    statusAntenna2: {
                        const statuses = antennaStatus
                        return monitorWidget.rxIsActive && statuses.length >= 2 ? statuses.charAt(1) : "X"
                    }
                    statusAntenna3: {
                        const statuses = antennaStatus
                        return monitorWidget.rxIsActive && statuses.length >= 3 ? statuses.charAt(2) : "X"
                    }
                    statusAntenna4: {
                        const statuses = antennaStatus
                        return monitorWidget.rxIsActive && statuses.length >= 4 ? statuses.charAt(3) : "X"
                    }
                    rssiLedBitmapAntenna1: monitorWidget.rxIsActive ? bitmapA.bitmap : 0
                    rssiLedBitmapAntenna2: monitorWidget.rxIsActive ? bitmapB.bitmap : 0
                    rssiLedBitmapAntenna3: monitorWidget.rxIsActive ? bitmapC.bitmap : 0
                    rssiLedBitmapAntenna4: monitorWidget.rxIsActive ? bitmapD.bitmap : 0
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
                    current: monitorWidget.readingsCurrent
                    levelBarInput: {
                        if (!monitorWidget.rxIsActive)
                            return 0
                        const bitmap = audioValue.value
                        return bitmap !== undefined && bitmap !== null ? bitmap : 0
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
                current: monitorWidget.readingsCurrent
                quality: {
                    const quality = qualityValue.value
                    return quality !== undefined && quality !== null ? quality : 0
                }
            }
        }
    }
}
