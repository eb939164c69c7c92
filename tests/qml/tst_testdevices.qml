import QtQuick
import QtTest
import K7vShared
import "qrc:/"
import "qrc:/Components"

// The Mivo gateways and transmitters the QML tests attach: a gateway behind the in-memory USB back
// end reaches the store's list, the transmitters it relays reach the transmitter list and their live
// objects with the values and link states their heartbeats carry, and a request to a transmitter
// leaves through that gateway as a frame.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "4321"
    readonly property int sessionLinkId: 1234

    name: "TestDevices"

    Component {
        id: txComponent

        TxLiveData {}
    }

    // The transmitter list's row of a transmitter id, or null.
    function transmitterRow(txId) {
        for (let row = 0; row < Transmitters.model.count; ++row) {
            const entry = Transmitters.model.get(row)
            if (entry.modelUuid === txId)
                return entry
        }
        return null
    }

    function storeValue(key) {
        return Attributes.getValue(Stores.transmitter.attributes[key])
    }

    function rowValue(txId, key) {
        const entry = transmitterRow(txId)
        return entry === null ? undefined : Attributes.getValue(entry[key])
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        compare(storeValue(Stores.transmitter.linkIdKey), sessionLinkId)
        verify(TestDevices.addGateway(gatewayId, "Stage <b>left</b>", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
        const gateway = TransmitterStore.connectedGateways.get(0)
        compare(Attributes.getValue(gateway[Devices.gateway.deviceIdKey]), gatewayId)
        compare(Attributes.getValue(gateway[Devices.gateway.nameKey]), "Stage <b>left</b>")
        tryVerify(() => storeValue(Stores.transmitter.mivoBroadcastCanStopKey) === true, 60000)
    }

    function cleanupTestCase() {
        verify(TestDevices.removeGateway(gatewayId))
        tryCompare(TransmitterStore.connectedGateways, "count", 0)
        tryVerify(() => storeValue(Stores.transmitter.mivoBroadcastAvailableKey) === false)
    }

    function test_relayedTransmitterIsListedWithItsValues() {
        verify(TestDevices.relayHeartbeat("258", gatewayId, -48,
                                          { "name": "Vocal", "groupMask": 18, "frequency": 607250, "muteMode": 1 }))
        // The heartbeat's values and the relaying gateway's report arrive separately.
        tryVerify(() => rowValue("258", Devices.tx.nameKey) === "Vocal"
                        && rowValue("258", Devices.tx.maxRssiKey) === -48, 30000)
        compare(rowValue("258", Devices.tx.deviceIdKey), "258")
        compare(rowValue("258", Devices.familyKey), Devices.tx.mivoTransmitterFamily)
        compare(rowValue("258", Devices.tx.groupKey), 18)
        compare(rowValue("258", Devices.tx.freqKey), 607250)
        compare(rowValue("258", Devices.tx.muteModeKey), 1)
        compare(rowValue("258", Devices.tx.inMivoRangeKey), true)
        compare(rowValue("258", Devices.tx.maxRssiGatewayIdKey), gatewayId)

        // Later heartbeats keep what earlier ones set and change only what they name.
        verify(TestDevices.relayHeartbeat("258", gatewayId, -48, { "muteMode": 0 }))
        tryVerify(() => rowValue("258", Devices.tx.muteModeKey) === 0, 60000)
        compare(rowValue("258", Devices.tx.nameKey), "Vocal")
    }

    function test_linkStates_data() {
        return [
            { tag: "linked to the session", txId: "301", fields: { "linkId": 1234, "isSecured": true },
              isLinked: true, isSecured: true, sessionLinkIdMatch: true, isAuthorized: true },
            { tag: "not linked", txId: "302", fields: { "linkId": 0, "isSecured": true },
              isLinked: false, isSecured: true, sessionLinkIdMatch: false, isAuthorized: true },
            { tag: "linked elsewhere", txId: "303", fields: { "linkId": 999, "isSecured": true },
              isLinked: true, isSecured: true, sessionLinkIdMatch: false, isAuthorized: false },
            { tag: "not securable", txId: "304", fields: { "isSecured": false },
              isLinked: false, isSecured: false, sessionLinkIdMatch: false, isAuthorized: true }
        ]
    }

    function test_linkStates(data) {
        const live = createTemporaryObject(txComponent, testCase, { "uuid": data.txId })
        verify(TestDevices.relayHeartbeat(data.txId, gatewayId, -60, data.fields))
        tryCompare(live, "inRange", true, 30000)
        compare(live.isSecured, data.isSecured)
        compare(live.isLinked, data.isLinked)
        compare(live.sessionLinkIdMatch, data.sessionLinkIdMatch)
        compare(live.isAuthorized, data.isAuthorized)

        verify(TestDevices.setTransmitterAttributes(data.txId, { "inMivoRange": false }))
        tryCompare(live, "inRange", false)
        compare(live.isAuthorized, data.isAuthorized)
    }

    function test_unknownTransmitterOrGatewayIsRefused() {
        ignoreWarning(new RegExp("TestDevices: the host does not know transmitter"))
        verify(!TestDevices.setTransmitterAttributes("4000", { "inMivoRange": false }))
        ignoreWarning(new RegExp("TestDevices: the host has no gateway"))
        verify(!TestDevices.relayHeartbeat("4000", "99", -50, {}))
    }

    function test_requestLeavesAsAFrame() {
        verify(TestDevices.relayHeartbeat("260", gatewayId, -50, { "linkId": sessionLinkId, "isSecured": true }))
        tryVerify(() => rowValue("260", Devices.tx.inMivoRangeKey) === true, 30000)
        const before = TestDevices.sentFrames(gatewayId).length
        Devices.setConfigRequest(Devices.tx.mivoTransmitterFamily, "260", Devices.tx.muteModeKey, 1)
        tryVerify(() => TestDevices.sentFrames(gatewayId).length > before, 60000)
        const frame = TestDevices.sentFrames(gatewayId)[before]
        compare(frame.kind, "frame")
        compare(frame.command, "MuteModeSet")
        compare(frame.destination, 260)
        compare(frame.linkId, sessionLinkId)
        compare(frame.secured, true)
        compare(frame.payload, [1])
    }
}
