import QtQuick
import QtTest
import K7vStyle
import "qrc:/"
import "qrc:/Components"

// Renders the three Axient receiver channel views as a channel strip hosts them, 90 by 111 in the
// receiver panel, for an active channel (top) and an inactive one (bottom) of one quadversity
// receiver, three times enlarged. The rows are put into the receiver store's models as the store
// publishes them. Saves "axient-views.png" in the working directory (scripts/screenshot).
Rectangle {
    id: page

    readonly property real enlargement: 3
    readonly property string unitUuid: "shot-axient"
    readonly property var views: ["AxientReceiverMonitorWidget", "AxientReceiverSettingsWidget",
                                  "AxientReceiverInfoWidget"]

    width: panels.width + 4 * Style.largeMargin
    height: panels.height + 4 * Style.largeMargin
    color: Style.colors.applicationBackground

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
        id: inactiveChannel

        unitUuid: page.unitUuid
        channel: "2"
    }

    Grid {
        id: panels

        x: 2 * Style.largeMargin
        y: 2 * Style.largeMargin
        columns: 3
        spacing: 2 * Style.largeMargin

        Repeater {
            id: frames

            model: 6

            // The strip's tab content area around its receiver panel, enlarged.
            delegate: Item {
                required property int index
                property alias panel: receiverPanel
                readonly property bool active: index < 3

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

                        headerContent: Text {
                            anchors.centerIn: parent
                            text: active ? "AX1:1" : "AX1:2"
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
                        text: ["Home", "Settings", "Info"][index % 3] + (active ? ", active" : ", inactive")
                        color: Style.colors.placeHolderTextColor
                        font.family: Style.paragraphFont
                        font.pixelSize: 6
                    }
                }
            }
        }
    }

    TestCase {
        name: "AxientViewsShot"
        when: windowShown

        function attribute(value, type, extra) {
            const map = { "attributeType": type || "status", "value": value }
            for (const key in extra)
                map[key] = extra[key]
            return map
        }

        function channelRow(channel, active, name) {
            const bitmaps = [63, 31, 15, 7]
            return { "modelUuid": page.unitUuid + "|" + channel, "id": attribute(channel, "property"),
                     "deviceId": attribute("AX1", "property"), "deviceUuid": attribute(page.unitUuid, "property"),
                     "family": attribute("axientReceiver", "property"), "active": attribute(active),
                     "antennaStatus": attribute("BRBB"),
                     "antennas": bitmaps.map((bitmap, index) => ({ "id": attribute(String(index + 1), "property"),
                                                                  "rssiLedBitmap": attribute(bitmap) })),
                     "audioLedBitmap": attribute(0x3F), "channelQuality": attribute(4),
                     "channelName": attribute(name, "config", { "lengthMax": 8 }),
                     "audioGain": attribute(-6, "config", { "valueMin": -18, "valueMax": 42, "valueStep": 1 }) }
        }

        function test_shot() {
            ReceiverStore.unitModel.append({ "modelUuid": page.unitUuid,
                                             "family": attribute("axientReceiver", "property"),
                                             "deviceId": attribute("AX1", "config", { "lengthMax": 8 }),
                                             "deviceModel": attribute("AD4Q", "property"),
                                             "firmwareVersion": attribute("2.1.14", "property"),
                                             "encryptionMode": attribute("AES256"),
                                             "quadversityMode": attribute("ON"),
                                             "transmissionMode": attribute("STD") })
            ReceiverStore.channelModel.append(channelRow("1", true, "LEAD VOX"))
            ReceiverStore.channelModel.append(channelRow("2", false, "BV 2"))
            for (let index = 0; index < frames.count; ++index) {
                const channel = index < 3 ? activeChannel : inactiveChannel
                frames.itemAt(index).panel.setSource("qrc:/Views/" + page.views[index % 3] + ".qml",
                                                     { "rxChannelLiveData": channel, "rxUnitLiveData": unitLiveData })
            }
            wait(300)
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page).save("axient-views.png")
        }
    }
}
