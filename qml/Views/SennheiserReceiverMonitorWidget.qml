import QtQuick
import QtQuick.Layouts
import K7vStyle
import K7vShared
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
    readonly property string axisColor: Style.colors.chartAxisColor
    // The key names, looked up once: the bindings below run at every meter report.
    readonly property var channelKeys: Devices.rx.channel
    readonly property string rssiKey: Devices.rx.channel.antenna.rssiKey
    // The channel's attribute maps while it is active; null otherwise, so that nothing is read.
    readonly property var activeAttributes: rxIsActive ? rxChannelLiveData.deviceAttributes : null
    // Both antenna levels from one reading of the antenna list, which the receiver rewrites with
    // every meter report.
    readonly property var rssiLevels: rssiLevelsOf(activeAttributes === null
                                                   ? undefined : activeAttributes[channelKeys.antennasKey])
    readonly property int squelch: numberOf(activeAttributes === null
                                            ? undefined : activeAttributes[channelKeys.squelchValueKey])
    readonly property int audioLevel: numberOf(activeAttributes === null
                                               ? undefined : activeAttributes[channelKeys.audioLevelRmsKey])
    readonly property bool afLit: flagOf(activeAttributes === null
                                         ? undefined : activeAttributes[channelKeys.commandStatusAfKey])
    readonly property bool comLit: flagOf(activeAttributes === null
                                          ? undefined : activeAttributes[channelKeys.commandStatusComKey])
    readonly property bool muted: flagOf(activeAttributes === null
                                         ? undefined : activeAttributes[channelKeys.audioMuteKey])
    readonly property bool peakWarning: flagOf(activeAttributes === null
                                               ? undefined : activeAttributes[channelKeys.peakWarningKey])

    // A number read from an attribute map; 0 when missing or not a number.
    function numberOf(attribute) {
        const value = Attributes.getValue(attribute)
        return typeof value === "number" && Number.isFinite(value) ? value : 0
    }

    function flagOf(attribute) {
        const value = Attributes.getValue(attribute)
        return value !== undefined && value !== null ? Boolean(value) : false
    }

    // The levels of the first two antennas of the list, each as a whole number of uV.
    function rssiLevelsOf(antennas) {
        const levels = [0, 0]
        if (!Array.isArray(antennas))
            return levels
        for (let index = 0; index < 2 && index < antennas.length; ++index) {
            const entry = antennas[index]
            if (entry === undefined || entry === null)
                continue
            const value = Attributes.getValue(entry[rssiKey])
            levels[index] = typeof value === "number" && Number.isFinite(value) ? Math.trunc(value) : 0
        }
        return levels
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
        running: monitorWidget.peakWarning

        onRunningChanged: bannerPhase = true
        onTriggered: bannerPhase = !bannerPhase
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
                        const attributes = monitorWidget.activeAttributes
                        const value = attributes === null
                                ? undefined : Attributes.getValue(attributes[monitorWidget.channelKeys.antennaDiversityKey])
                        return value !== undefined && value !== null ? String(value) : ""
                    }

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
                        color: rfHeader.antennaDiversity === text ? Style.colors.highlightColor
                                                                  : Style.colors.foregroundColor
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
                        color: rfHeader.antennaDiversity === text ? Style.colors.highlightColor
                                                                  : Style.colors.foregroundColor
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
                    rssiAntenna1: monitorWidget.rssiLevels[0]
                    rssiAntenna2: monitorWidget.rssiLevels[1]
                    squelch: monitorWidget.squelch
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
                visible: peakTimer.running && peakTimer.bannerPhase
            }
        }
    }
}
