import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// Renders the transmitter info tab as a channel strip hosts it, 90 by 111 in the transmitter panel,
// for two transmitters that a test gateway relays, a KV-MN30 and a KV-7020, three times enlarged.
// Saves "tx-info.png" in the working directory (scripts/screenshot).
Rectangle {
    id: page

    readonly property real enlargement: 3
    readonly property string gatewayId: "71"
    readonly property var txIds: ["4660", "4661"]

    width: panels.width + 4 * Style.largeMargin
    height: panels.height + 4 * Style.largeMargin
    color: Style.colors.applicationBackground

    Row {
        id: panels

        x: 2 * Style.largeMargin
        y: 2 * Style.largeMargin
        spacing: 2 * Style.largeMargin

        Repeater {
            id: frames

            model: ["KV-MN30", "KV-7020"]

            // The strip's tab content area around its transmitter panel, enlarged.
            delegate: Item {
                required property string modelData
                required property int index
                property alias panel: transmitterPanel
                readonly property TxLiveData txLiveData: TxLiveData {
                    uuid: page.txIds[index]
                }

                width: tabArea.width * page.enlargement
                height: (tabArea.height + 12) * page.enlargement

                Rectangle {
                    id: tabArea

                    width: 94
                    height: transmitterPanel.height + 4
                    radius: 5
                    color: "#949394"
                    transformOrigin: Item.TopLeft
                    scale: page.enlargement

                    WidgetPanel {
                        id: transmitterPanel

                        x: 2
                        y: 2
                        width: 90
                        widgetHeight: 111
                        radius: 3
                        border.width: 1
                        border.color: Style.colors.backgroudColor

                        headerContent: Text {
                            anchors.centerIn: parent
                            text: page.txIds[index]
                            textFormat: Text.PlainText
                            color: Style.colors.textColor
                            font.family: Style.headingFont
                            font.pixelSize: 9
                        }
                    }

                    Text {
                        anchors.top: parent.bottom
                        anchors.topMargin: 3
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData
                        color: Style.colors.placeHolderTextColor
                        font.family: Style.paragraphFont
                        font.pixelSize: 6
                    }
                }
            }
        }
    }

    TestCase {
        name: "TxInfoShot"
        when: windowShown

        function rowValue(txId, key) {
            const model = TransmitterStore.connectedTransmitters
            const row = model.indexOf("modelUuid", txId)
            return row < 0 ? undefined : Attributes.getValue(model.get(row)[key])
        }

        function test_shot() {
            verify(TestDevices.addGateway(page.gatewayId, "Stage", true))
            tryCompare(TransmitterStore.connectedGateways, "count", 1, 10000)
            verify(TestDevices.relayHeartbeat(page.txIds[0], page.gatewayId, -58,
                                              { "batteryVoltage": 3870, "mcuTemperature": 31 }))
            verify(TestDevices.relayHeartbeat(page.txIds[1], page.gatewayId, -64,
                                              { "productId": 1, "batteryVoltage": 3650, "mcuTemperature": 28 }))
            tryVerify(() => rowValue(page.txIds[0], Devices.tx.batteryVoltageKey) === 3870
                            && rowValue(page.txIds[1], Devices.tx.batteryVoltageKey) === 3650, 10000)
            for (let index = 0; index < frames.count; ++index) {
                const frame = frames.itemAt(index)
                frame.panel.setSource("qrc:/Views/MivoTransmitterInfoWidget.qml", { "txLiveData": frame.txLiveData })
            }
            wait(600)
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page).save("tx-info.png")
        }
    }
}
