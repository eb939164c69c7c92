import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// Renders the transmitter settings tab as a channel strip hosts it, 90 by 111 in the transmitter
// panel, for a transmitter that a test gateway relays: once at the top of its list and once scrolled
// to the end, three times enlarged. Saves "tx-settings.png" in the working directory
// (scripts/screenshot).
Rectangle {
    id: page

    readonly property real enlargement: 3
    readonly property string gatewayId: "71"
    readonly property string txId: "4660"

    width: panels.width + 4 * Style.largeMargin
    height: panels.height + 4 * Style.largeMargin
    color: Style.colors.applicationBackground

    TxLiveData {
        id: txLiveData

        uuid: page.txId
    }

    UiModelLiveData {
        id: channelLiveData

        vault: ChannelStore.channelLiveDataVault
    }

    Row {
        id: panels

        x: 2 * Style.largeMargin
        y: 2 * Style.largeMargin
        spacing: 2 * Style.largeMargin

        Repeater {
            id: frames

            model: ["Settings tab", "Scrolled to the end"]

            // The strip's tab content area around its transmitter panel, enlarged.
            delegate: Item {
                required property string modelData
                property alias panel: transmitterPanel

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
                            text: page.txId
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
        name: "TxSettingsShot"
        when: windowShown

        function rowValue(key) {
            const model = TransmitterStore.connectedTransmitters
            const row = model.indexOf("modelUuid", page.txId)
            return row < 0 ? undefined : Attributes.getValue(model.get(row)[key])
        }

        function test_shot() {
            verify(TestDevices.addGateway(page.gatewayId, "Stage", true))
            tryCompare(TransmitterStore.connectedGateways, "count", 1, 10000)
            verify(TestDevices.relayHeartbeat(page.txId, page.gatewayId, -58,
                                              { "name": "Vocal 1", "uiType": 1, "groupMask": 4, "rfModelChannel": 14,
                                                "paPowerSelected": 2, "audioLedsMode": 2 }))
            tryVerify(() => rowValue(Devices.tx.cntrlChnlKey) === 14, 10000)
            AppActions.AddChannelToInventory({}, [])
            const channelId = ChannelStore.channelInventory.get(ChannelStore.channelInventory.count - 1).modelUuid
            AppActions.ChannelConfigSetRequest(channelId, Channels.groupKey, 3)
            AppActions.ChannelConfigSetRequest(channelId, Channels.txIdKey, page.txId)
            channelLiveData.uuid = channelId

            const properties = { "txLiveData": txLiveData, "channelLiveData": channelLiveData }
            for (let index = 0; index < frames.count; ++index)
                frames.itemAt(index).panel.setSource("qrc:/Views/MivoTransmitterSettingsWidget.qml", properties)
            const endWidget = findChild(frames.itemAt(1).panel, "widgetLoader").item
            tryVerify(() => endWidget.contentHeight > endWidget.height)
            endWidget.contentY = endWidget.contentHeight - endWidget.height
            wait(600)
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page).save("tx-settings.png")
        }
    }
}
