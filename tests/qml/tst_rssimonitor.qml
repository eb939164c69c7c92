import QtQuick
import QtTest
import Qt.labs.settings
import K7vShared
import "qrc:/"

// The transmitter RSSI monitor window over the real transmitter store, with gateways and relayed
// heartbeats from TestDevices on a clock that stands at 3:07:09 pm until the test moves it: the
// titles, each gateway's report and lamp, the header lamp, a switch to another transmitter, the
// search and the geometry it keeps. Runs in en_US.
K7vTestCase {
    id: testCase

    readonly property string lobbyEast: "101"
    readonly property string stage: "202"
    readonly property string lobbyWest: "303"
    property var window: null
    // Reads null once the window it holds is destroyed.
    property QtObject closedWindow: null

    name: "TransmitterMivoRssiMonitor"
    when: windowShown

    SignalSpy {
        id: closingSpy

        signalName: "closing"
    }

    Component {
        id: settingsComponent

        Settings {
            category: "TxMivoRssiMonitor"
        }
    }

    SignalSpy {
        id: headerPulses

        signalName: "triggerChanged"
    }

    SignalSpy {
        id: rowPulses

        signalName: "triggerChanged"
    }

    function initTestCase() {
        TestDevices.setManualClock(new Date(2026, 2, 14, 15, 7, 9))
        verify(TestDevices.addGateway(lobbyEast, "Lobby East", true))
        verify(TestDevices.addGateway(stage, "Stage <b>1</b>", true))
        verify(TestDevices.addGateway(lobbyWest, "lobby west", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 3, 60000)
    }

    function init() {
        const component = Qt.createComponent("qrc:/Views/TransmitterMivoRssiMonitor.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window)
        window.show()
        tryCompare(gatewayList().view, "count", 3)
        // The delayed proxy settles on a later pass; its rows are built then.
        tryVerify(() => [lobbyEast, stage, lobbyWest].every(id => findChild(window.contentItem, "gatewayRow_" + id)))
        waitForRendering(window.contentItem)
    }

    function cleanup() {
        if (window)
            window.destroy()
        window = null
        headerPulses.target = null
        rowPulses.target = null
        closingSpy.target = null
    }

    function gatewayList() {
        return findChild(window.contentItem, "gatewayList")
    }

    function row(gatewayId) {
        const found = findChild(window.contentItem, "gatewayRow_" + gatewayId)
        verify(found !== null, "row of gateway " + gatewayId)
        return found
    }

    function rowTexts(gatewayId) {
        const gatewayRow = row(gatewayId)
        return [findChild(gatewayRow, "rssiText").text, findChild(gatewayRow, "timeText").text]
    }

    function rowLamp(gatewayId) {
        return findChild(row(gatewayId), "gatewayLamp")
    }

    function headerLamp() {
        return findChild(window.contentItem, "transmitterLamp")
    }

    function relay(txId, gatewayId, rssi, fields) {
        verify(TestDevices.relayHeartbeat(txId, gatewayId, rssi, fields === undefined ? {} : fields))
    }

    // The first heartbeat of a transmitter makes the host create it; the name arrives with the next.
    function relayUntilKnown(txId, gatewayId, rssi, fields) {
        relay(txId, gatewayId, rssi, fields)
        tryVerify(() => Transmitters.model.count > 0 && transmitterKnown(txId), 30000)
    }

    function transmitterKnown(txId) {
        for (let i = 0; i < Transmitters.model.count; ++i) {
            if (Transmitters.model.get(i).modelUuid === txId)
                return true
        }
        return false
    }

    function maxRssi(txId) {
        for (let i = 0; i < Transmitters.model.count; ++i) {
            const entry = Transmitters.model.get(i)
            if (entry.modelUuid === txId)
                return Attributes.getValue(entry[Devices.tx.maxRssiKey])
        }
        return undefined
    }

    // The transmitter row's list of gateway reports.
    function rowRssiList(txId) {
        for (let i = 0; i < Transmitters.model.count; ++i) {
            const entry = Transmitters.model.get(i)
            if (entry.modelUuid === txId)
                return entry[Devices.tx.rssiListKey]
        }
        return undefined
    }

    function gatewayOrder() {
        const proxy = gatewayList().proxyModel
        const ids = []
        for (let i = 0; i < proxy.count; ++i)
            ids.push(Attributes.getValue(proxy.get(i)[Devices.gateway.deviceIdKey]))
        return ids
    }

    function test_titles_data() {
        return [
            { tag: "no transmitter", txId: "", title: "TX: unknown", pageTitle: ": Control RSSI" },
            { tag: "named", txId: "4660", name: "Vocal 1", title: "4660: Vocal 1", pageTitle: "4660: Control RSSI" },
            { tag: "empty name", txId: "4663", name: "", title: "4663: ", pageTitle: "4663: Control RSSI" },
            { tag: "no row", txId: "4999", title: "4999: ", pageTitle: "4999: Control RSSI" }
        ]
    }

    function test_titles(data) {
        if (data.name !== undefined) {
            relayUntilKnown(data.txId, lobbyEast, -70, { "name": data.name })
            relay(data.txId, lobbyEast, -70)
        }
        window.txId = data.txId
        tryCompare(window, "title", data.title, 30000)
        compare(findChild(window.contentItem, "titleText").text, data.pageTitle)
        compare(window.settingsCategory, "TxMivoRssiMonitor")
        compare(window.minimumHeight, 200)
        verify(window.minimumWidth >= 650)
    }

    function test_rowsFollowTheReports() {
        window.txId = "4660"
        compare(rowTexts(lobbyEast), ["-", "-"])
        rowPulses.target = rowLamp(lobbyEast)
        headerPulses.target = headerLamp()

        relayUntilKnown("4660", lobbyEast, -67)
        tryVerify(() => rowTexts(lobbyEast)[0] === "-67", 30000)
        compare(rowTexts(lobbyEast), ["-67", "3:07:09 pm"])
        compare(rowTexts(stage), ["-", "-"])
        compare(rowTexts(lobbyWest), ["-", "-"])
        tryCompare(rowPulses, "count", 1)
        verify(Utils.isValueValid(rowLamp(lobbyEast).trigger))
        // Lit: the flash of the on colour shows over the lamp.
        verify(findChild(rowLamp(lobbyEast), "flash").opacity > 0)
        compare(rowLamp(stage).trigger, undefined)
        // The first counter only fills the header lamp's empty cache.
        compare(headerLamp().trigger, undefined)

        // Within the same second: the RSSI follows, the time stays and the lamp does not flash again.
        const headerBefore = headerPulses.count
        relay("4660", lobbyEast, -60)
        tryVerify(() => rowTexts(lobbyEast)[0] === "-60", 30000)
        compare(rowTexts(lobbyEast), ["-60", "3:07:09 pm"])
        compare(rowPulses.count, 1)
        // The header lamp flashes for every heartbeat once it holds a counter.
        tryVerify(() => headerPulses.count > headerBefore)

        // A report of the next second flashes it again; a gateway heard for the first time fills.
        TestDevices.advanceClock(1000)
        relay("4660", lobbyEast, -58)
        tryVerify(() => rowTexts(lobbyEast)[1] === "3:07:10 pm", 30000)
        compare(rowTexts(lobbyEast)[0], "-58")
        tryCompare(rowPulses, "count", 2)
        relay("4660", stage, -81)
        tryVerify(() => rowTexts(stage)[0] === "-81", 30000)
        compare(rowTexts(stage)[1], "3:07:10 pm")
        compare(rowTexts(lobbyEast), ["-58", "3:07:10 pm"])
    }

    function test_switchResetsThenFills() {
        relayUntilKnown("4661", stage, -72)
        relay("4661", stage, -73)
        relayUntilKnown("4662", lobbyEast, -55)
        // The heartbeat that makes the host create a transmitter does not reach it: wait for the
        // next one, which brings the reports.
        tryVerify(() => maxRssi("4661") === -73 && maxRssi("4662") === -55, 30000)
        window.txId = "4662"
        tryVerify(() => rowTexts(lobbyEast)[0] === "-55", 30000)
        // Shown at once when the window meets the transmitter, without a flash.
        compare(rowLamp(lobbyEast).trigger, undefined)

        rowPulses.target = rowLamp(stage)
        headerPulses.target = headerLamp()
        window.txId = "4661"
        // Both at once: the previous transmitter's values go, the new one's come, and nothing flashes.
        verify(window.title.startsWith("4661: "), window.title)
        compare(rowTexts(lobbyEast), ["-", "-"])
        compare(rowLamp(lobbyEast).trigger, undefined)
        compare(rowTexts(stage)[0], "-73")
        compare(rowLamp(stage).trigger, undefined)
        compare(headerLamp().trigger, undefined)

        // The counter of the switch is the header lamp's cache: the next heartbeat flashes it.
        relay("4661", stage, -74)
        tryVerify(() => rowTexts(stage)[0] === "-74", 30000)
        verify(headerPulses.count > 0)
        verify(Utils.isValueValid(headerLamp().trigger))

        // Back to no transmitter: every row is empty again.
        window.txId = ""
        compare(window.title, "TX: unknown")
        compare(rowTexts(stage), ["-", "-"])
        compare(headerLamp().trigger, undefined)
    }

    // Only the transmitter the window shows keeps its gateway reports in its row, filled as the
    // window meets it; the others keep their best reading.
    function test_onlyTheShownTransmitterKeepsItsReports() {
        relayUntilKnown("4664", lobbyWest, -66)
        relay("4664", lobbyWest, -65)
        relayUntilKnown("4665", stage, -77)
        relay("4665", stage, -76)
        tryVerify(() => maxRssi("4664") === -65 && maxRssi("4665") === -76, 30000)
        compare(rowRssiList("4664").length, 0)
        compare(rowRssiList("4665").length, 0)

        window.txId = "4664"
        compare(rowRssiList("4664").length, 1)
        compare(Attributes.getValue(rowRssiList("4664")[0][Devices.tx.rssiMap.rssiKey]), -65)
        compare(rowTexts(lobbyWest)[0], "-65")
        relay("4664", lobbyWest, -64)
        tryVerify(() => rowTexts(lobbyWest)[0] === "-64", 30000)
        compare(Attributes.getValue(rowRssiList("4664")[0][Devices.tx.rssiMap.rssiKey]), -64)

        window.txId = "4665"
        compare(rowRssiList("4664").length, 0)
        compare(rowRssiList("4665").length, 1)
        compare(rowTexts(stage)[0], "-76")
        compare(maxRssi("4664"), -64)

        // The window's end ends its watch.
        window.destroy()
        window = null
        tryVerify(() => rowRssiList("4665").length === 0)
    }

    function test_search_data() {
        return [
            { tag: "everything, by name", search: "", expected: [lobbyEast, lobbyWest, stage] },
            { tag: "any case", search: "lobby", expected: [lobbyEast, lobbyWest] },
            { tag: "capitals", search: "LOBBY W", expected: [lobbyWest] },
            { tag: "id", search: "^202$", expected: [stage] },
            { tag: "markup is text", search: "<b>", expected: [stage] },
            { tag: "not an expression", search: "(", expected: [] }
        ]
    }

    function test_search(data) {
        const searchBox = findChild(window.contentItem, "searchBox")
        searchBox.searchString = data.search
        tryVerify(() => JSON.stringify(gatewayOrder()) === JSON.stringify(data.expected), 30000,
                  JSON.stringify(gatewayOrder()))
    }

    function test_gatewayTextIsPlain() {
        const text = findChild(row(stage), "gatewayText")
        compare(text.text, "202: Stage <b>1</b>")
        compare(text.textFormat, Text.PlainText)
    }

    // "Close" closes the window; the main window then destroys it, and the destroyed window keeps
    // its geometry. (The offscreen platform gives a closed window its first size back, so the size
    // is set on a window that is destroyed without closing.)
    function test_closeButtonClosesAndGeometryIsKept() {
        closingSpy.target = window
        mouseClick(findChild(window.contentItem, "closeButton"))
        compare(closingSpy.count, 1)
        tryCompare(window, "visible", false)

        closedWindow = window
        window = null
        closedWindow.width = 812
        closedWindow.height = 333
        closedWindow.destroy()
        tryCompare(testCase, "closedWindow", null)
        const stored = createTemporaryObject(settingsComponent, testCase)
        compare(Number(stored.value("width", 0)), 812)
        compare(Number(stored.value("height", 0)), 333)
    }
}
