import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Views"

// Renders three channel strips on their settings tabs and saves them as "strip-offline.png" in the
// working directory (scripts/screenshot): an EM373x receiver channel that is heard, one whose
// receiver went away (its panel covered as offline, with no gain, name or squelch left to read), and
// a transmitter out of range, whose last values show greyed under the cover.
Rectangle {
    id: page

    width: 440
    height: 380
    color: Style.colors.backgroudColor

    QtObject {
        id: mainWindow

        readonly property var windows: ({})

        function showToastMessage(message, period) {
        }

        function showWindow(windowData) {
        }
    }

    MainGridView {
        id: gridView

        anchors.fill: parent
        rootWindow: mainWindow
    }

    TestCase {
        id: testCase

        readonly property string gatewayId: "12"
        readonly property int sessionLinkId: 4321

        name: "StripOfflineShot"
        when: windowShown

        function addChannel(channel) {
            AppActions.AddChannelToInventory(Object.assign({ "txId": "", "rxId": "", "rxChannelNumber": "" }, channel),
                                             [])
            const uuid = ChannelStore.FindChannels(Channels.nameKey, channel.name)[0]
            AppActions.ChannelConfigSetRequest(uuid, Channels.uiTabIndexKey, 1)
            return uuid
        }

        function txValue(txId, key) {
            const row = TransmitterStore.connectedTransmitters.indexOf(Stores.modelIdKey, txId)
            return row < 0 ? undefined
                           : Attributes.getValue(TransmitterStore.connectedTransmitters.get(row)[key])
        }

        function test_shot() {
            Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
            Stores.application.setConfigRequest(Stores.application.scaleFactor, 1.0)
            AppActions.GroupConfigSetRequest("2", {}, Groups.colorKey, "#0069B1")
            verify(TestDevices.addGateway(gatewayId, "Stage left", true))
            tryCompare(TransmitterStore.connectedGateways, "count", 1, 10000)

            // In reading order; the grid shows the channel added last first.
            addChannel({ "name": "Bass", "txId": "305", "frequency": 567.375, "group": 2 })
            addChannel({ "name": "Guitar", "rxId": "EM-GTR", "rxChannelNumber": "1", "frequency": 540.0, "group": 2 })
            addChannel({ "name": "Lead Vox", "rxId": "EM-VOX", "rxChannelNumber": "1", "frequency": 518.0, "group": 2 })
            verify(TestDevices.addReceiver("em373xReceiver", "u-em-vox", "EM-VOX", 2))
            verify(TestDevices.addReceiver("em373xReceiver", "u-em-gtr", "EM-GTR", 2))
            verify(TestDevices.relayHeartbeat("305", gatewayId, -66, {
                "name": "Bass", "frequency": 567375, "groupMask": 2, "linkId": sessionLinkId, "isSecured": true,
                "powerMode": 1, "muteMode": 0, "batteryStateOfCharge": 58 }))
            tryVerify(() => txValue("305", Devices.tx.maxRssiKey) === -66, 10000)
            const grid = findChild(gridView, "channelGrid")
            tryCompare(grid, "count", 3)
            tryVerify(() => ReceiverStore.channelModel.count >= 4, 10000)
            // What a heard EM373x channel reports of its name, gain and squelch.
            const channelKeys = Devices.rx.channel
            const heard = ReceiverStore.channelModel.indexOf(Stores.modelIdKey, ReceiverStore.GetChannelId("u-em-vox", "1"))
            ReceiverStore.channelModel.setProperties(heard, {
                [channelKeys.nameKey]: { "attributeType": "config", "value": "VOX", "lengthMax": 6 },
                [channelKeys.audioGainKey]: { "attributeType": "config", "value": 6, "valueMin": -10, "valueMax": 18,
                                              "valueStep": 1 },
                [channelKeys.squelchValueKey]: { "attributeType": "status", "value": 7 } })

            // The guitar's receiver goes away; the bass's transmitter leaves the range.
            verify(TestDevices.removeReceiver("em373xReceiver", "u-em-gtr"))
            verify(TestDevices.setTransmitterAttributes("305", { "inMivoRange": false }))
            tryVerify(() => txValue("305", Devices.tx.inMivoRangeKey) === false)
            tryVerify(() => ReceiverStore.channelModel.count === 2, 10000)
            // Past the first frames.
            wait(300)
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page).save("strip-offline.png")
        }
    }
}
