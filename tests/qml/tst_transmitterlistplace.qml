import QtQuick
import QtTest
import K7vShared
import K7vStyle
import "qrc:/"
import "qrc:/Components"

// The connected transmitters window with 45 live transmitters, relayed by a gateway behind the
// in-memory USB back end, scrolled to its end: a heartbeat, a selection, a rename or an in-range
// window running out, of a transmitter in view or out of it, moves nothing and remakes no row, and
// a mode list the user opened stays open on its own transmitter.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "4300"
    readonly property int sessionLinkId: 1234
    readonly property int transmitterCount: 45
    readonly property var transmitters: TransmitterStore.connectedTransmitters
    property var window: null
    // A spot of the window that the test repaints, so that a frame is drawn whatever the list does.
    property var frameMark: null

    name: "TransmitterListPlace"
    when: windowShown

    function txIdOf(number) {
        return String(500 + number)
    }

    property int heartbeats: 0

    // A heartbeat of the transmitter, heard at another level each time so that it always changes
    // the store's row; waits until the row shows it.
    function relay(txId, fields) {
        const before = JSON.stringify(storeRow(txId))
        ++heartbeats
        verify(TestDevices.relayHeartbeat(txId, gatewayId, -40 - heartbeats % 30, fields || {}))
        tryVerify(() => {
            const entry = storeRow(txId)
            if (entry === null || JSON.stringify(entry) === before)
                return false
            for (const key in fields) {
                if (Attributes.getValue(entry[key]) !== fields[key])
                    return false
            }
            return true
        }, 60000, "heartbeat of " + txId)
    }

    function storeRow(txId) {
        const row = transmitters.indexOf("modelUuid", txId)
        return row >= 0 ? transmitters.get(row) : null
    }

    function listOf() {
        return findChild(window.contentItem, "searchablePage").contentItem.children[0]
    }

    // Lets the delayed proxy apply what the store did, and the view lay out and draw a frame. The
    // frame is asked for by repainting a spot of the window: a list whose rows did not change
    // draws none of its own.
    function settle() {
        wait(50)
        frameMark.color = Qt.colorEqual(frameMark.color, "black") ? "white" : "black"
        verify(waitForRendering(frameMark, 60000), "a frame was drawn")
    }

    // The scroll position and the row of each transmitter in view.
    function snapshot() {
        const view = listOf().view
        const rows = {}
        let shown = 0
        for (let index = 0; index < view.count; ++index) {
            const row = view.itemAtIndex(index)
            if (row === null || row.y + row.height <= view.contentY || row.y >= view.contentY + view.height)
                continue
            rows[row.deviceId] = row
            ++shown
        }
        verify(shown > 3, "rows in view: " + shown)
        return { "contentY": view.contentY, "rows": rows }
    }

    function checkKept(before) {
        const view = listOf().view
        compare(view.contentY, before.contentY, "scroll position")
        for (const txId in before.rows) {
            let found = null
            for (let index = 0; index < view.count && found === null; ++index) {
                const row = view.itemAtIndex(index)
                if (row !== null && row.deviceId === txId)
                    found = row
            }
            verify(found === before.rows[txId], "the row of " + txId + " was remade")
        }
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
        TestDevices.setManualClock(new Date())
        for (let number = 0; number < transmitterCount; ++number)
            relay(txIdOf(number), { "name": "Tx " + number, "powerMode": 1, "linkId": sessionLinkId })
        compare(transmitters.count, transmitterCount)

        const component = Qt.createComponent("qrc:/Views/ConnectedTransmitterList.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(testCase)
        window.width = 1400
        window.height = 700
        window.show()
        window.requestActivate()
        tryCompare(window, "active", true)
        tryCompare(listOf().view, "count", transmitterCount)
        frameMark = Qt.createQmlObject("import QtQuick; Rectangle { width: 2; height: 2; color: \"black\" }",
                                       window.contentItem)
    }

    function cleanupTestCase() {
        window.destroy()
        verify(TestDevices.removeGateway(gatewayId))
    }

    function init() {
        const view = listOf().view
        view.positionViewAtEnd()
        settle()
        verify(view.contentY > 0)
        verify(view.atYEnd)
    }

    function cleanup() {
        for (let row = 0; row < transmitters.count; ++row) {
            const entry = transmitters.get(row)
            if (entry.rowSelected === true)
                AppActions.ToggleTransmitterSelection(entry.modelUuid, false)
        }
        settle()
    }

    function test_changesMoveNothing_data() {
        return [
            { tag: "heartbeat in view", change: "heartbeat", number: 40 },
            { tag: "heartbeat out of view", change: "heartbeat", number: 2 },
            { tag: "selection in view", change: "select", number: 42 },
            { tag: "selection out of view", change: "select", number: 1 },
            { tag: "rename in view", change: "rename", number: 43 },
            { tag: "rename out of view", change: "rename", number: 3 },
            { tag: "in-range window runs out", change: "range", number: 41 }
        ]
    }

    function test_changesMoveNothing(data) {
        const txId = txIdOf(data.number)
        const before = snapshot()
        if (data.change === "heartbeat") {
            relay(txId, { "powerMode": 1 })
        } else if (data.change === "select") {
            AppActions.ToggleTransmitterSelection(txId, true)
            tryVerify(() => storeRow(txId).rowSelected === true)
        } else if (data.change === "rename") {
            relay(txId, { "name": "Renamed " + data.number })
        } else {
            TestDevices.advanceClock(60 * 60 * 1000)
            tryVerify(() => Attributes.getValue(storeRow(txId).inMivoRange) === false, 60000, "out of range")
            relay(txId, { "powerMode": 1 })
        }
        settle()
        checkKept(before)
    }

    // The mode list of one transmitter stays open, on that transmitter's row, while another
    // transmitter's heartbeat arrives.
    function test_openModeListSurvivesAnotherHeartbeat() {
        const txId = txIdOf(42)
        relay(txId, { "powerMode": 1 })
        settle()
        const before = snapshot()
        const row = before.rows[txId]
        verify(row !== undefined)
        const box = findChild(row, "modeBox")
        tryVerify(() => box.enabled)
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        relay(txIdOf(43), { "powerMode": 0 })
        relay(txIdOf(5), { "powerMode": 0 })
        settle()
        checkKept(before)
        compare(box.popup.opened, true)
        verify(findChild(before.rows[txId], "modeBox") === box)
        compare(before.rows[txId].deviceId, txId)
        box.popup.close()
        tryCompare(box.popup, "opened", false)
    }
}
