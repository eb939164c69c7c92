import QtQuick
import QtQuick.Layouts
import K7vStyle
import K7vViewHelpers
import "../Components"
import ".."

// The home tab of an EM373x receiver channel in a channel strip's receiver panel, watch-only: the RF
// levels of both antennas against the squelch, the audio deviation, the "AF" and "COM" command
// flags, a "MUTED" banner and an "AUDIO PEAK" banner that blinks every two seconds while the
// receiver reports a peak. An inactive channel shows empty meters, unlit flags and no banner, and
// the whole view is disabled, whatever the stored values.
Item {
    id: monitorWidget

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
    readonly property bool rxIsActive: rxChannelLiveData !== null && rxChannelLiveData.isActive
    // The stream has stopped arriving: what shows stays, greyed and still, until it flows again.
    readonly property bool readingsCurrent: rxChannelLiveData === null || rxChannelLiveData.readingsCurrent
    readonly property string axisColor: Style.colors.chartAxisColor
    // The key names, looked up once: the bindings below run at every meter report.
    readonly property var channelKeys: Devices.rx.channel
    readonly property string rssiKey: Devices.rx.channel.antenna.rssiKey
    // The live object held for the channel while it is active, whose values the LiveValues below
    // follow; nothing while it is not, so that nothing shows. Those values change at every meter
    // report: they are followed in C++, and the bindings that use them call no function of ours and
    // read no colour, as each such call or read leaves JavaScript garbage, and hundreds of reports a
    // second of it kept the collector holding up the drawing.
    readonly property var liveSource: rxIsActive ? rxChannelLiveData.heldLiveData : null
    // Numbers are 0 when missing or not a number; flags false when missing.
    readonly property int squelch: squelchValue.number
    readonly property int audioLevel: audioValue.number
    readonly property bool afLit: afValue.flag
    readonly property bool comLit: comValue.flag
    readonly property bool muted: muteValue.flag
    readonly property bool peakWarning: peakValue.flag

    component NumberValue: LiveValue {
        readonly property real number: typeof value === "number" && Number.isFinite(value) ? value : 0
        // An antenna's level as a whole number of uV.
        readonly property int level: Math.trunc(number)

        source: monitorWidget.liveSource
    }

    component FlagValue: LiveValue {
        readonly property bool flag: value !== undefined && value !== null ? Boolean(value) : false

        source: monitorWidget.liveSource
    }

    enabled: rxIsActive

    // While the peak lasts the banner shows for one interval and hides for the next, starting shown.
    Timer {
        id: peakTimer

        property bool bannerPhase: true

        objectName: "peakTimer"
        interval: 2000
        repeat: true
        triggeredOnStart: false
        running: monitorWidget.peakWarning && monitorWidget.readingsCurrent

        onRunningChanged: bannerPhase = true
        onTriggered: bannerPhase = !bannerPhase
    }

    NumberValue {
        id: rssiA

        key: monitorWidget.channelKeys.antennasKey
        entry: 0
        entryKey: monitorWidget.rssiKey
    }

    NumberValue {
        id: rssiB

        key: monitorWidget.channelKeys.antennasKey
        entry: 1
        entryKey: monitorWidget.rssiKey
    }

    NumberValue {
        id: squelchValue

        key: monitorWidget.channelKeys.squelchValueKey
    }

    NumberValue {
        id: audioValue

        key: monitorWidget.channelKeys.audioLevelRmsKey
    }

    FlagValue {
        id: afValue

        key: monitorWidget.channelKeys.commandStatusAfKey
    }

    FlagValue {
        id: comValue

        key: monitorWidget.channelKeys.commandStatusComKey
    }

    FlagValue {
        id: muteValue

        key: monitorWidget.channelKeys.audioMuteKey
    }

    FlagValue {
        id: peakValue

        key: monitorWidget.channelKeys.peakWarningKey
    }

    LiveValue {
        id: diversityValue

        source: monitorWidget.liveSource
        key: monitorWidget.channelKeys.antennaDiversityKey
    }

    ColumnLayout {
        id: contentColumn

        anchors.fill: parent
        anchors.leftMargin: 5
        anchors.rightMargin: 5
        spacing: 0

        Item {
            id: meterRow

            Layout.fillWidth: true
            Layout.preferredHeight: 86

            Item {
                id: rfBlock

                width: rfBars.implicitWidth
                height: parent.height

                // The line is as high as the "RF" text alone.
                Item {
                    id: rfHeader

                    property string antennaDiversity: {
                        const value = diversityValue.value
                        return value !== undefined && value !== null ? String(value) : ""
                    }
                    readonly property bool antennaASelected: antennaDiversity === Devices.rx.antennaIds.a
                    readonly property bool antennaBSelected: antennaDiversity === Devices.rx.antennaIds.b
                    // The colours as names: read at every change of antenna.
                    readonly property var selectedColor: String(Style.colors.highlightColor)
                    readonly property var plainColor: String(Style.colors.foregroundColor)
                    // The antenna last reported in use, while the stream has stopped.
                    readonly property var staleSelectedColor: String(Style.colors.staleReadingColor)
                    readonly property var shownSelectedColor: monitorWidget.readingsCurrent ? selectedColor
                                                                                            : staleSelectedColor

                    objectName: "rfHeader"
                    width: parent.width
                    height: rfText.implicitHeight

                    Text {
                        id: antennaAText

                        objectName: "antennaAText"
                        anchors.fill: parent
                        horizontalAlignment: Text.AlignLeft
                        text: Devices.rx.antennaIds.a
                        textFormat: Text.PlainText
                        color: rfHeader.antennaASelected ? rfHeader.shownSelectedColor : rfHeader.plainColor
                        font.family: Style.headingFont
                        font.pixelSize: 9
                    }

                    Text {
                        id: rfText

                        objectName: "rfText"
                        anchors.fill: parent
                        horizontalAlignment: Text.AlignHCenter
                        text: "RF"
                        textFormat: Text.PlainText
                        color: Style.colors.foregroundColor
                        font.family: Style.headingFont
                        font.pixelSize: 9
                    }

                    Text {
                        id: antennaBText

                        objectName: "antennaBText"
                        anchors.fill: parent
                        horizontalAlignment: Text.AlignRight
                        text: Devices.rx.antennaIds.b
                        textFormat: Text.PlainText
                        color: rfHeader.antennaBSelected ? rfHeader.shownSelectedColor : rfHeader.plainColor
                        font.family: Style.headingFont
                        font.pixelSize: 9
                    }
                }

                SennheiserRxRfMeter {
                    id: rfBars

                    objectName: "rfBars"
                    y: rfHeader.height + 8
                    width: implicitWidth
                    height: 60
                    enabled: monitorWidget.rxIsActive
                    barWidth: 10
                    lineWidth: 1
                    axisColor: monitorWidget.axisColor
                    rssiAntenna1: rssiA.level
                    rssiAntenna2: rssiB.level
                    squelch: monitorWidget.squelch
                    current: monitorWidget.readingsCurrent
                }
            }

            Item {
                id: devBlock

                anchors.right: parent.right
                width: audiobars.implicitWidth
                height: parent.height

                Text {
                    id: devText

                    objectName: "devText"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "DEV"
                    textFormat: Text.PlainText
                    color: Style.colors.foregroundColor
                    font.family: Style.headingFont
                    font.pixelSize: 9
                }

                SennheiserRxAudioMeter {
                    id: audiobars

                    objectName: "audiobars"
                    y: devText.height + 8
                    width: implicitWidth
                    height: 60
                    barWidth: 10
                    lineWidth: 1
                    axisColor: monitorWidget.axisColor
                    value: monitorWidget.audioLevel
                    current: monitorWidget.readingsCurrent
                }
            }
        }

        Divider {
            Layout.fillWidth: true
        }

        Item {
            id: control

            readonly property int contentHeight: 14

            objectName: "control"
            opacity: monitorWidget.readingsCurrent ? 1 : Style.staleReadingOpacity
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 2

            component StatusBox: Rectangle {
                id: statusBox

                property bool lit: false
                property alias text: boxText.text

                height: control.contentHeight
                radius: 3
                color: "transparent"
                border.width: 1
                border.color: lit ? Style.colors.highlightColor : monitorWidget.axisColor

                Text {
                    id: boxText

                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    color: statusBox.lit ? Style.colors.textColor : monitorWidget.axisColor
                    font.family: Style.headingFont
                    font.pixelSize: 9
                    font.bold: false
                }
            }

            component Banner: Rectangle {
                property alias text: bannerText.text

                anchors.centerIn: parent
                width: parent.width
                height: control.contentHeight
                radius: 3
                color: Style.colors.errorColor

                Text {
                    id: bannerText

                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    color: Style.colors.textColor
                    font.family: Style.headingFont
                    font.pixelSize: 10
                    font.bold: false
                }
            }

            Row {
                id: statusRow

                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 7

                StatusBox {
                    id: afBox

                    objectName: "afBox"
                    width: (statusRow.width - statusRow.spacing) / 2
                    text: "AF"
                    lit: monitorWidget.afLit
                }

                StatusBox {
                    id: comBox

                    objectName: "comBox"
                    width: (statusRow.width - statusRow.spacing) / 2
                    text: "COM"
                    lit: monitorWidget.comLit
                }
            }

            Banner {
                id: muteNotification

                objectName: "muteNotification"
                text: "MUTED"
                visible: monitorWidget.muted
            }

            // Covers "MUTED" while shown; the hidden phases of the blink let it show through.
            Banner {
                id: peakNotification

                objectName: "peakNotification"
                text: "AUDIO PEAK"
                // Still, while the stream has stopped.
                visible: monitorWidget.peakWarning && (!monitorWidget.readingsCurrent || peakTimer.bannerPhase)
            }
        }
    }
}
