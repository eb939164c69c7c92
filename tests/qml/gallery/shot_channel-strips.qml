import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Views"

// Renders twelve channel strips of the grid in mixed states and saves them as "channel-strips.png"
// in the working directory (scripts/screenshot): transmitters in range, muted, in standby, on a low
// battery, out of range, never heard and linked to another session, channels out of step with
// their transmitters, a channel without devices, one that hid its receiver panel, and the settings
// and info tabs. The transmitters are relayed by a test gateway; the receiver channels are rows of
// the receiver store's models.
Rectangle {
    id: page

    width: 720
    height: 780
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

        name: "ChannelStripsShot"
        when: windowShown

        function attribute(value, type) {
            return { "attributeType": type || "status", "value": value }
        }

        // A channel and what its transmitter reports; devices agree with their channel unless told.
        function addStrip(strip) {
            const channel = Object.assign({ "txId": "", "rxId": "", "rxChannelNumber": "" }, strip.channel)
            AppActions.AddChannelToInventory(channel, [])
            const uuid = ChannelStore.FindChannels(Channels.nameKey, channel.name)[0]
            if (strip.tab !== undefined)
                AppActions.ChannelConfigSetRequest(uuid, Channels.uiTabIndexKey, strip.tab)
            if (strip.rxPanelVisible !== undefined)
                AppActions.ChannelConfigSetRequest(uuid, Channels.rxPanelVisibleKey, strip.rxPanelVisible)
            if (strip.receiver !== undefined) {
                const unit = "unit-" + channel.rxId
                ReceiverStore.unitModel.append({ "modelUuid": unit, "deviceId": attribute(channel.rxId, "property"),
                                                 [Devices.familyKey]: attribute("axientReceiver", "property") })
                ReceiverStore.channelModel.append({
                    "modelUuid": ReceiverStore.GetChannelId(unit, channel.rxChannelNumber),
                    "id": attribute(channel.rxChannelNumber, "property"),
                    "deviceId": attribute(channel.rxId, "property"), "deviceUuid": attribute(unit, "property"),
                    [Devices.familyKey]: attribute("axientReceiver", "property"),
                    "active": attribute(strip.receiver.active),
                    "frequency": attribute(Math.round(channel.frequency * 1000)) })
                const row = ChannelStore.channelInventory.indexOf(Stores.modelIdKey, uuid)
                ChannelStore.channelInventory.setProperties(row, { [Channels.rxUuidKey]: attribute(unit) })
            }
            if (strip.transmitter === undefined)
                return
            const group = channel.group !== undefined ? channel.group : 0
            const fields = Object.assign({ "name": channel.name, "frequency": Math.round(channel.frequency * 1000),
                                           "groupMask": group === 0 ? 0 : 1 << (group - 1),
                                           "linkId": sessionLinkId, "isSecured": true, "powerMode": 1,
                                           "muteMode": 0 }, strip.transmitter)
            verify(TestDevices.relayHeartbeat(channel.txId, gatewayId, strip.rssi, fields))
        }

        function txValue(txId, key) {
            const row = TransmitterStore.connectedTransmitters.indexOf(Stores.modelIdKey, txId)
            return row < 0 ? undefined
                           : Attributes.getValue(TransmitterStore.connectedTransmitters.get(row)[key])
        }

        function test_shot() {
            Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
            Stores.application.setConfigRequest(Stores.application.scaleFactor, 1.0)
            AppActions.GroupConfigSetRequest("2", {}, Groups.nameKey, "Vocals")
            AppActions.GroupConfigSetRequest("2", {}, Groups.colorKey, "#0069B1")
            AppActions.GroupConfigSetRequest("3", {}, Groups.colorKey, "#C29200")
            AppActions.GroupConfigSetRequest("5", {}, Groups.colorKey, "#087829")
            verify(TestDevices.addGateway(gatewayId, "Stage left", true))
            tryCompare(TransmitterStore.connectedGateways, "count", 1, 10000)

            // In reading order; the grid shows the channel added last first.
            const strips = [
                { channel: { "name": "Lead Vox", "txId": "301", "frequency": 606.125, "group": 2 },
                  transmitter: { "batteryStateOfCharge": 87 }, rssi: -58 },
                { channel: { "name": "Backing Vox", "txId": "302", "frequency": 606.5, "group": 2, "rxId": "AD4Q-1",
                             "rxChannelNumber": "2" },
                  transmitter: { "batteryStateOfCharge": 64, "muteMode": 1 }, rssi: -70, receiver: { active: true } },
                { channel: { "name": "Guitar", "txId": "303", "frequency": 607.0, "group": 3 },
                  transmitter: { "batteryStateOfCharge": 12 }, rssi: -82 },
                { channel: { "name": "Keys", "txId": "304", "frequency": 566.25, "group": 3 },
                  transmitter: { "powerMode": 0, "batteryStateOfCharge": 45 }, rssi: -64 },
                { channel: { "name": "Bass", "txId": "305", "frequency": 567.375, "group": 5 },
                  transmitter: { "batteryStateOfCharge": 58 }, rssi: -66, outOfRange: true },
                { channel: { "name": "Guest", "txId": "306", "frequency": 568.0 },
                  transmitter: { "linkId": 999, "batteryStateOfCharge": 91 }, rssi: -61 },
                { channel: { "name": "Drums", "txId": "307", "frequency": 570.125, "group": 5 },
                  transmitter: { "name": "Drum kit", "batteryStateOfCharge": 76 }, rssi: -60 },
                { channel: { "name": "Choir", "txId": "4000", "frequency": 572.5 } },
                { channel: { "name": "Spare" } },
                { channel: { "name": "Host", "txId": "308", "frequency": 574.0, "group": 2 },
                  transmitter: { "batteryStateOfCharge": 100 }, rssi: -56, rxPanelVisible: false },
                { channel: { "name": "Lectern", "txId": "309", "frequency": 575.25, "rxId": "AD4D-7",
                             "rxChannelNumber": "1" },
                  transmitter: { "batteryStateOfCharge": 33 }, rssi: -75, tab: 1, receiver: { active: false } },
                { channel: { "name": "Podium", "txId": "310", "frequency": 576.5 },
                  transmitter: { "batteryStateOfCharge": 70 }, rssi: -68, tab: 2 }
            ]
            for (let index = strips.length - 1; index >= 0; --index)
                addStrip(strips[index])
            for (const strip of strips) {
                if (strip.transmitter !== undefined)
                    tryVerify(() => txValue(strip.channel.txId, Devices.tx.maxRssiKey) === strip.rssi, 10000,
                              strip.channel.name)
            }
            verify(TestDevices.setTransmitterAttributes("305", { "inMivoRange": false }))
            tryVerify(() => txValue("305", Devices.tx.inMivoRangeKey) === false)
            const grid = findChild(gridView, "channelGrid")
            tryCompare(grid, "count", strips.length)
            // Past the first frames.
            wait(300)
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page).save("channel-strips.png")
        }
    }
}
