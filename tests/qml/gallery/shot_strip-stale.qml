import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Views"

// Renders four channel strips on their home tabs and saves them as "strip-stale.png" in the working
// directory (scripts/screenshot): from the left, an EM373x receiver channel and a transmitter whose
// readings arrive; an EM373x receiver and a transmitter that have both fallen silent (meters, signal
// and battery greyed, their last readings kept); an Axient receiver channel that has fallen silent;
// and, for comparison, an EM373x receiver that went away (offline).
Rectangle {
    id: page

    width: 540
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

        name: "StripStaleShot"
        when: windowShown

        function addChannel(channel) {
            AppActions.AddChannelToInventory(Object.assign({ "txId": "", "rxId": "", "rxChannelNumber": "" }, channel),
                                             [])
        }

        function txValue(txId, key) {
            const row = TransmitterStore.connectedTransmitters.indexOf(Stores.modelIdKey, txId)
            return row < 0 ? undefined
                           : Attributes.getValue(TransmitterStore.connectedTransmitters.get(row)[key])
        }

        function rxValue(uuid, key) {
            const row = ReceiverStore.channelModel.indexOf(Stores.modelIdKey, ReceiverStore.GetChannelId(uuid, "1"))
            return row < 0 ? undefined : Attributes.getValue(ReceiverStore.channelModel.get(row)[key])
        }

        function heartbeat(txId, name, rssi, soc) {
            verify(TestDevices.relayHeartbeat(txId, gatewayId, rssi, {
                "name": name, "groupMask": 2, "linkId": sessionLinkId, "isSecured": true, "powerMode": 1,
                "muteMode": 0, "batteryStateOfCharge": soc }))
            tryVerify(() => txValue(txId, Devices.tx.batterySocKey) === soc, 10000)
        }

        function test_shot() {
            Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
            Stores.application.setConfigRequest(Stores.application.scaleFactor, 1.0)
            AppActions.GroupConfigSetRequest("2", {}, Groups.colorKey, "#0069B1")
            verify(TestDevices.addGateway(gatewayId, "Stage left", true))
            tryCompare(TransmitterStore.connectedGateways, "count", 1, 10000)

            // In reading order; the grid shows the channel added last first.
            addChannel({ "name": "Drums", "rxId": "EM-DRM", "rxChannelNumber": "1", "frequency": 530.0, "group": 2 })
            addChannel({ "name": "Keys", "rxId": "AX-KEYS", "rxChannelNumber": "1", "frequency": 560.25, "group": 2 })
            addChannel({ "name": "Guitar", "txId": "306", "rxId": "EM-GTR", "rxChannelNumber": "1", "frequency": 540.0,
                         "group": 2 })
            addChannel({ "name": "Lead Vox", "txId": "305", "rxId": "EM-VOX", "rxChannelNumber": "1",
                         "frequency": 518.0, "group": 2 })
            verify(TestDevices.addReceiver("em373xReceiver", "u-em-vox", "EM-VOX", 2))
            verify(TestDevices.addReceiver("em373xReceiver", "u-em-gtr", "EM-GTR", 2))
            verify(TestDevices.addReceiver("axientReceiver", "u-ax-keys", "AX-KEYS", 2))
            verify(TestDevices.addReceiver("em373xReceiver", "u-em-drm", "EM-DRM", 2))
            const grid = findChild(gridView, "channelGrid")
            tryCompare(grid, "count", 4)
            tryVerify(() => ReceiverStore.channelModel.count >= 8, 10000)
            const em373x = { "active": true, "squelchValue": 10, "audioLevelRms": 72, "antennaDiversity": "A",
                             "antennas/A/rssi": 40, "antennas/B/rssi": 18, "commandStatusAf": 1 }
            verify(TestDevices.reportReceiver("em373xReceiver", "u-em-gtr", "1", em373x))
            verify(TestDevices.reportReceiver("axientReceiver", "u-ax-keys", "1", {
                "active": true, "channelQuality": 4, "audioLedBitmap": 31, "antennaStatus": "BB",
                "antennas/1/rssiLedBitmap": 31, "antennas/2/rssiLedBitmap": 15 }))
            verify(TestDevices.reportReceiver("em373xReceiver", "u-em-drm", "1", em373x))
            heartbeat("306", "Guitar", -70, 64)
            tryVerify(() => rxValue("u-ax-keys", Devices.rx.channel.channelQualityKey) === 4, 10000)

            // The drums' receiver goes away; the others fall silent, and only the vocal's devices
            // keep reporting.
            verify(TestDevices.removeReceiver("em373xReceiver", "u-em-drm"))
            TestDevices.advanceClock(5000)
            verify(TestDevices.reportReceiver("em373xReceiver", "u-em-vox", "1", {
                "active": true, "squelchValue": 10, "audioLevelRms": 85, "antennaDiversity": "B",
                "antennas/A/rssi": 25, "antennas/B/rssi": 45, "commandStatusAf": 1 }))
            heartbeat("305", "Lead Vox", -62, 81)
            tryVerify(() => rxValue("u-em-vox", Devices.rx.channel.audioLevelRmsKey) === 85, 10000)
            tryVerify(() => ReceiverStore.channelModel.count === 6, 10000)
            // Past the first frames.
            wait(300)
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page).save("strip-stale.png")
        }
    }
}
