import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// A channel strip's meters over the real stores, when their source falls silent: drawn greyed and
// still, with the last reading kept, once the source has sent nothing for three of its intervals
// (never under a second), and current again at its next report. Time is the test devices' clock.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "93"
    readonly property string sessionLinkId: "4321"
    // Receivers entered through TestDevices, as [family, uuid].
    property var addedReceivers: []

    name: "StaleReadings"
    when: windowShown
    visible: true
    width: 300
    height: 420

    Component {
        id: stripComponent

        ChannelStrip {}
    }

    Component {
        id: elementComponent

        GridElement {
            width: 240
            height: 400
        }
    }

    function addChannel(fields) {
        const name = "Stale " + Math.random()
        AppActions.AddChannelToInventory(Object.assign({ "name": name }, fields), [])
        const found = ChannelStore.FindChannels(Channels.nameKey, name)
        compare(found.length, 1, "channel " + name)
        return found[0]
    }

    function createStrip(channelUuid) {
        const strip = createTemporaryObject(stripComponent, testCase, { "channelId": channelUuid })
        verify(strip)
        return strip
    }

    function loadedView(strip, side) {
        return findChild(findChild(strip, side === "tx" ? "txPanel" : "rxPanel"), "widgetLoader").item
    }

    // Whether every painted part named in `names` draws greyed (true), none does (false) or some do.
    function greyedParts(view, names) {
        const states = names.map(name => {
            const part = findChild(view, name)
            verify(part, name)
            return part.greyed
        })
        return states.every(state => state) ? true : states.every(state => !state) ? false : "mixed"
    }

    function txRowValue(txId, key) {
        const row = TransmitterStore.connectedTransmitters.indexOf(Stores.modelIdKey, txId)
        return row < 0 ? undefined : Attributes.getValue(TransmitterStore.connectedTransmitters.get(row)[key])
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        verify(TestDevices.addGateway(gatewayId, "Stale gateway", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
    }

    function cleanupTestCase() {
        TestDevices.removeGateway(gatewayId)
    }

    function cleanup() {
        for (let row = ChannelStore.channelInventory.count - 1; row >= 0; --row)
            AppActions.RemoveChannelFromInventory(ChannelStore.channelInventory.get(row)[Stores.modelIdKey])
        for (const [family, uuid] of addedReceivers)
            TestDevices.removeReceiver(family, uuid)
        addedReceivers = []
    }

    // Two reports that differ: each reaches the store as a change.
    function test_receiverMetersGoStaleAndComeBack_data() {
        return [
            { tag: "EM373x stream", family: "em373xReceiver", uuid: "u-em-stale", deviceId: "EM-STALE",
              view: "SennheiserReceiverMonitorWidget", parts: ["audiobar", "rssiBarAntenna1", "rssiBarAntenna2"],
              first: { "audioLevelRms": 80 }, second: { "audioLevelRms": 60 },
              kept: view => findChild(view, "audiobar").firstHeight },
            { tag: "Axient samples", family: "axientReceiver", uuid: "u-ax-stale", deviceId: "AX-STALE",
              view: "AxientReceiverMonitorWidget", parts: ["bars", "statusDot", "leds"],
              first: { "channelQuality": 4, "audioLedBitmap": 15 }, second: { "channelQuality": 3, "audioLedBitmap": 7 },
              kept: view => findChild(view, "bars").litCount }
        ]
    }

    function test_receiverMetersGoStaleAndComeBack(data) {
        const channel = addChannel({ "rxId": data.deviceId, "rxChannelNumber": "1" })
        verify(TestDevices.addReceiver(data.family, data.uuid, data.deviceId, 2))
        addedReceivers.push([data.family, data.uuid])
        const strip = createStrip(channel)
        tryCompare(strip, "rxUuid", data.uuid, 30000)
        verify(TestDevices.reportReceiver(data.family, data.uuid, "1", Object.assign({ "active": true }, data.first)))
        tryCompare(strip, "rxIsActive", true, 10000)
        const view = loadedView(strip, "rx")
        compare(String(findChild(strip, "rxPanel").source), "qrc:/Views/" + data.view + ".qml")
        tryVerify(() => data.kept(view) > 0, 10000, "the reading is shown")
        const shown = data.kept(view)
        compare(greyedParts(view, data.parts), false)

        // A receiver metering every 100 or 200 ms is current for a second after its last report.
        TestDevices.advanceClock(1000)
        compare(greyedParts(view, data.parts), false)
        compare(strip.rxChannelLiveData.readingsCurrent, true)
        TestDevices.advanceClock(250)
        compare(greyedParts(view, data.parts), true)
        compare(strip.rxChannelLiveData.readingsCurrent, false)
        // Not zero, not offline: the last reading stays, greyed.
        compare(data.kept(view), shown)
        verify(!findChild(findChild(strip, "rxPanel"), "offlineCover").visible)

        verify(TestDevices.reportReceiver(data.family, data.uuid, "1", data.second))
        tryCompare(strip.rxChannelLiveData, "readingsCurrent", true, 10000)
        compare(greyedParts(view, data.parts), false)
        verify(data.kept(view) !== shown)
    }

    // The grid element's home tab draws the Axient front panel's meters for any receiver family, and
    // the transmitter's battery.
    function test_gridElementMetersGoStaleAndComeBack() {
        const channel = addChannel({ "rxId": "AX-GRID", "rxChannelNumber": "1", "txId": "308" })
        verify(TestDevices.addReceiver("axientReceiver", "u-ax-grid", "AX-GRID", 2))
        addedReceivers.push(["axientReceiver", "u-ax-grid"])
        verify(TestDevices.relayHeartbeat("308", gatewayId, -60, {
            "linkId": Number(sessionLinkId), "isSecured": true, "batteryStateOfCharge": 40 }))
        tryVerify(() => txRowValue("308", Devices.tx.batterySocKey) === 40, 30000)
        const element = createTemporaryObject(elementComponent, testCase, { "channelId": channel })
        verify(element)
        verify(TestDevices.reportReceiver("axientReceiver", "u-ax-grid", "1", {
            "active": true, "channelQuality": 4, "audioLedBitmap": 15, "antennaStatus": "BB",
            "antennas/1/rssiLedBitmap": 7 }))
        const quality = findChild(findChild(element, "qualityMeter"), "bars")
        const rf = findChild(findChild(element, "rfMeter"), "leds")
        const audio = findChild(findChild(element, "audioMeter"), "leds")
        const battery = findChild(element, "battery")
        tryCompare(quality, "litCount", 4, 10000)
        tryCompare(audio, "bitmap", 15)
        compare([quality.greyed, rf.greyed, audio.greyed, battery.current], [false, false, false, true])

        // The receiver is stale after a second, the transmitter only after three heartbeats.
        TestDevices.advanceClock(1250)
        compare([quality.greyed, rf.greyed, audio.greyed, battery.current], [true, true, true, true])
        compare([quality.litCount, audio.bitmap], [4, 15])
        TestDevices.advanceClock(3500)
        compare(battery.current, false)
        compare(battery.percentage, 40)

        verify(TestDevices.reportReceiver("axientReceiver", "u-ax-grid", "1", { "channelQuality": 5 }))
        tryCompare(quality, "greyed", false, 10000)
        compare([rf.greyed, audio.greyed], [false, false])
        verify(TestDevices.relayHeartbeat("308", gatewayId, -60, { "batteryStateOfCharge": 39 }))
        tryCompare(battery, "current", true, 10000)
    }

    function test_transmitterReadingsGoStaleAndComeBack() {
        const channel = addChannel({ "txId": "307" })
        verify(TestDevices.relayHeartbeat("307", gatewayId, -66, {
            "linkId": Number(sessionLinkId), "isSecured": true, "batteryStateOfCharge": 58 }))
        tryVerify(() => txRowValue("307", Devices.tx.batterySocKey) === 58, 30000)
        const strip = createStrip(channel)
        tryCompare(strip.txLiveData, "inRange", true, 10000)
        const view = loadedView(strip, "tx")
        const battery = findChild(view, "battery")
        const signalBars = findChild(view, "signalBars")
        compare(battery.percentage, 58)
        compare(battery.current, true)
        compare(signalBars.current, true)
        const litColor = String(findChild(battery, "chargeFill").color)

        // Heartbeats every 1.5 s: current for three of them.
        TestDevices.advanceClock(4500)
        compare(battery.current, true)
        compare(signalBars.current, true)
        TestDevices.advanceClock(250)
        compare(battery.current, false)
        compare(signalBars.current, false)
        compare(battery.percentage, 58)
        verify(findChild(battery, "chargeFill").width > 0)
        verify(Qt.colorEqual(findChild(battery, "chargeFill").color, battery.staleFillColor))
        verify(!Qt.colorEqual(litColor, battery.staleFillColor))
        compare(strip.txLiveData.inRange, true)

        verify(TestDevices.relayHeartbeat("307", gatewayId, -66, { "batteryStateOfCharge": 57 }))
        tryCompare(battery, "current", true, 10000)
        compare(signalBars.current, true)
    }
}
