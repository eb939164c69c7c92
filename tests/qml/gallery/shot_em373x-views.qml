import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// Renders the three EM373x receiver channel views (monitor, settings, info) as a channel strip
// hosts them, 90 by 111 in the receiver panel, three times enlarged: the top row for an active
// channel (and the monitor of a channel reporting an audio peak, in the banner's shown phase), the
// bottom row for an inactive one that keeps the same stored values. The channel rows
// are put into the receiver store's models directly. Saves "em373x-views.png" in the working
// directory (scripts/screenshot).
Rectangle {
    id: page

    readonly property real enlargement: 3
    readonly property string unitUuid: "em-shot-unit"
    readonly property var views: ["SennheiserReceiverMonitorWidget", "SennheiserReceiverSettingsWidget",
        "SennheiserReceiverInfoWidget"]
    readonly property var captions: ["Monitor", "Settings", "Info"]

    width: rows.width + 4 * Style.largeMargin
    height: rows.height + 4 * Style.largeMargin
    color: Style.colors.applicationBackground

    // The receiver panel of a strip around one view, enlarged.
    component PanelFrame: Item {
        id: frame

        property alias panel: receiverPanel
        property string caption: ""
        property bool active: true
        property string channel: active ? "1" : "2"

        width: tabArea.width * page.enlargement
        height: (tabArea.height + 12) * page.enlargement

        Rectangle {
            id: tabArea

            width: 94
            height: receiverPanel.height + 4
            radius: 5
            color: "#949394"
            transformOrigin: Item.TopLeft
            scale: page.enlargement

            WidgetPanel {
                id: receiverPanel

                x: 2
                y: 2
                width: 90
                widgetHeight: 111
                radius: 3
                border.width: 1
                border.color: Style.colors.backgroudColor
                color: frame.active ? "#3D3D3D" : "#252525"

                headerContent: Text {
                    anchors.centerIn: parent
                    text: "EM373-1A2B3C:" + frame.channel
                    textFormat: Text.PlainText
                    color: Style.colors.textColor
                    font.family: Style.headingFont
                    font.pixelSize: 8
                }
            }

            Text {
                anchors.top: parent.bottom
                anchors.topMargin: 3
                anchors.horizontalCenter: parent.horizontalCenter
                text: frame.caption
                color: Style.colors.placeHolderTextColor
                font.family: Style.paragraphFont
                font.pixelSize: 6
            }
        }
    }

    RxUnitLiveData {
        id: unitLiveData

        uuid: page.unitUuid
    }

    RxChannelLiveData {
        id: activeChannel

        unitUuid: page.unitUuid
        channel: "1"
    }

    RxChannelLiveData {
        id: peakChannel

        unitUuid: page.unitUuid
        channel: "3"
    }

    RxChannelLiveData {
        id: inactiveChannel

        unitUuid: page.unitUuid
        channel: "2"
    }

    Column {
        id: rows

        x: 2 * Style.largeMargin
        y: 2 * Style.largeMargin
        spacing: Style.largeMargin

        Row {
            spacing: 2 * Style.largeMargin

            Repeater {
                id: activeFrames

                model: page.views

                delegate: PanelFrame {
                    required property int index

                    caption: page.captions[index] + ", active"
                }
            }

            PanelFrame {
                id: peakFrame

                caption: "Monitor, audio peak"
                channel: "3"
            }
        }

        Row {
            spacing: 2 * Style.largeMargin

            Repeater {
                id: inactiveFrames

                model: page.views

                delegate: PanelFrame {
                    required property int index

                    caption: page.captions[index] + ", inactive"
                    active: false
                }
            }
        }
    }

    TestCase {
        name: "Em373xViewsShot"
        when: windowShown

        function attribute(value, type) {
            return { "attributeType": type || "status", "value": value }
        }

        function channelRow(channel, active) {
            const antennas = [{ "id": attribute("A", "property"), "rssi": attribute(48) },
                              { "id": attribute("B", "property"), "rssi": attribute(12) }]
            return {
                "modelUuid": page.unitUuid + "|" + channel, "id": attribute(channel, "property"),
                "deviceId": attribute("EM373-1A2B3C", "property"), "deviceUuid": attribute(page.unitUuid, "property"),
                "family": attribute("em373xReceiver", "property"), "active": attribute(active),
                "antennas": antennas, "antennaDiversity": attribute("A"), "squelchValue": attribute(8, "config"),
                "squelchValueIndex": attribute(6, "config"),
                "squelchAvailable": attribute([0, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30], "property"),
                "audioLevelRms": attribute(108), "audioMute": attribute(0, "config"), "peakWarning": attribute(0),
                "commandStatusAf": attribute(1), "commandStatusCom": attribute(0),
                "channelName": { "attributeType": "config", "value": "VOX " + channel, "lengthMax": 6 },
                "audioGain": { "attributeType": "config", "value": 4, "valueMin": -10, "valueMax": 18, "valueStep": 1 }
            }
        }

        function test_shot() {
            ReceiverStore.unitModel.append({ "modelUuid": page.unitUuid,
                                             "deviceId": attribute("EM373-1A2B3C", "config"),
                                             "family": attribute("em373xReceiver", "property"),
                                             "deviceModel": attribute("EM 3732-II", "property"),
                                             "firmwareVersion": attribute("3.0.4", "property") })
            ReceiverStore.channelModel.append(channelRow("1", true))
            ReceiverStore.channelModel.append(channelRow("2", false))
            const peakRow = channelRow("3", true)
            Object.assign(peakRow, { "audioLevelRms": attribute(140), "peakWarning": attribute(1),
                                     "antennaDiversity": attribute("B") })
            ReceiverStore.channelModel.append(peakRow)
            peakFrame.panel.setSource("qrc:/Views/SennheiserReceiverMonitorWidget.qml",
                                      { "rxChannelLiveData": peakChannel, "rxUnitLiveData": unitLiveData })
            for (let index = 0; index < page.views.length; ++index) {
                const source = "qrc:/Views/" + page.views[index] + ".qml"
                activeFrames.itemAt(index).panel.setSource(source, { "rxChannelLiveData": activeChannel,
                                                                     "rxUnitLiveData": unitLiveData })
                inactiveFrames.itemAt(index).panel.setSource(source, { "rxChannelLiveData": inactiveChannel,
                                                                       "rxUnitLiveData": unitLiveData })
            }
            wait(600)
            // The peak warning begins afresh, so that the banner is in its shown phase.
            const peakIndex = ReceiverStore.channelModel.indexOf("modelUuid", page.unitUuid + "|3")
            ReceiverStore.channelModel.setProperties(peakIndex, { "peakWarning": attribute(0) })
            ReceiverStore.channelModel.setProperties(peakIndex, { "peakWarning": attribute(1) })
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page).save("em373x-views.png")
        }
    }
}
