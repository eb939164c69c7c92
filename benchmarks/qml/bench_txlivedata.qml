import QtQuick
import QtTest
import "qrc:/"
import "qrc:/Components"

// Heartbeats of a large installation reaching the views: 256 transmitter rows, each followed by a
// TxLiveData, take heartbeat-like updates (five items) through the store's row update. An update
// counts when it has reached the holder's derived range flag. Target: at least 20000 updates/s.
TestCase {
    id: testCase

    readonly property int transmitterCount: 256
    readonly property int rounds: 200
    readonly property real targetUpdatesPerSecond: 20000
    readonly property var txModel: TransmitterStore.connectedTransmitters
    property var holders: []

    name: "TxLiveDataBench"

    Component {
        id: holderComponent

        TxLiveData {
            property int rangeChanges: 0

            onInRangeChanged: ++rangeChanges
        }
    }

    function attribute(value, type) {
        return { "attributeType": type, "value": value }
    }

    function idOf(index) {
        return String(20000 + index)
    }

    function initTestCase() {
        for (let index = 0; index < transmitterCount; ++index) {
            const id = idOf(index)
            txModel.append({ "modelUuid": id, "id": attribute(id, "property"),
                             "family": attribute("mivoTransmitter", "property"),
                             "inMivoRange": attribute(false, "status"), "linkId": attribute(0, "config"),
                             "heartbeatCounter": attribute(0, "status"),
                             "batteryStateOfCharge": attribute(100, "status"), "maxRssi": attribute(-60, "status"),
                             "maxRssiGatewayId": attribute("1", "status"), "rowSelected": false })
            holders.push(createTemporaryObject(holderComponent, testCase, { "uuid": id }))
        }
    }

    function cleanupTestCase() {
        for (let index = 0; index < transmitterCount; ++index)
            txModel.remove(txModel.indexOf("modelUuid", idOf(index)), 1)
    }

    function test_heartbeatUpdates() {
        compare(txModel.indexOf("modelUuid", idOf(transmitterCount - 1)) >= 0, true)
        const started = Date.now()
        for (let round = 1; round <= rounds; ++round) {
            for (let index = 0; index < transmitterCount; ++index) {
                // A heartbeat as the store writes it: the changed items of one transmitter's row.
                txModel.setProperties(txModel.indexOf("modelUuid", idOf(index)), {
                    "heartbeatCounter": attribute(round, "status"),
                    "batteryStateOfCharge": attribute(100 - round % 100, "status"),
                    "maxRssi": attribute(-60 - round % 30, "status"),
                    "maxRssiGatewayId": attribute(String(round % 3), "status"),
                    "inMivoRange": attribute(round % 2 === 1, "status")
                })
            }
        }
        const elapsedMs = Math.max(1, Date.now() - started)
        let reached = 0
        for (const holder of holders)
            reached += holder.rangeChanges
        const updates = rounds * transmitterCount
        compare(reached, updates, "every update reached the range flag")
        for (const holder of holders)
            compare(holder.inRange, rounds % 2 === 1)
        const perSecond = Math.round(updates * 1000 / elapsedMs)
        console.log("TxLiveData heartbeat updates: " + updates + " in " + elapsedMs + " ms, " + perSecond
                    + " updates/s reaching the derived flags (" + transmitterCount + " holders, target "
                    + targetUpdatesPerSecond + ")")
        verify(perSecond >= targetUpdatesPerSecond, perSecond + " updates/s")
    }
}
