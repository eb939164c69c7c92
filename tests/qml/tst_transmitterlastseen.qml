import QtQuick
import QtTest
import K7vShared
import K7vStyle
import "qrc:/"
import "qrc:/Components"

// The connected transmitters window with 60 live transmitters, sorted by Last Seen and scrolled to
// its end with the mouse wheel, through passes of heartbeats of a few transmitters, of 30 or more
// back to back, and of every transmitter in view at once: after each pass the rows still cover the
// view, each shows a transmitter of its own, the one its row holds, the count holds and the view
// stays where it was. Sorted by Device ID, the same holds.
TestCase {
    id: testCase

    readonly property string gatewayId: "4411"
    readonly property int sessionLinkId: 2345
    readonly property int transmitterCount: 60
    readonly property int passes: 20
    readonly property var transmitters: TransmitterStore.connectedTransmitters
    property var window: null
    // A spot of the window that the test repaints, so that a frame is drawn whatever the list does.
    property var frameMark: null
    property int heartbeats: 0
    // The test devices' clock, in milliseconds since the epoch; it moves only by advanceClock().
    property real clockMs: 0
    // The present that the window's ages are told against while no test function moves it.
    property real heldPresent: 0
    // The stand-in for the window's age clock that a test function connected to a signal of the view.
    property var ageTick: null

    name: "TransmitterLastSeen"
    when: windowShown

    function txIdOf(number) {
        return String(700 + number)
    }

    function advanceClock(ms) {
        clockMs += ms
        TestDevices.advanceClock(ms)
    }

    function storeRow(txId) {
        const row = transmitters.indexOf("modelUuid", txId)
        return row >= 0 ? transmitters.get(row) : null
    }

    // Heartbeats of the transmitters, sent back to back; waits until the store has them all.
    function relayAll(numbers, fields) {
        const before = {}
        for (const number of numbers)
            before[txIdOf(number)] = JSON.stringify(storeRow(txIdOf(number)))
        for (const number of numbers) {
            ++heartbeats
            verify(TestDevices.relayHeartbeat(txIdOf(number), gatewayId, -40 - heartbeats % 30, fields || {}))
        }
        tryVerify(() => {
            for (const txId in before) {
                const entry = storeRow(txId)
                if (entry === null || JSON.stringify(entry) === before[txId])
                    return false
            }
            return true
        }, 60000, "heartbeats of " + numbers.length + " transmitters")
    }

    function listOf() {
        return findChild(window.contentItem, "searchablePage").contentItem.children[0]
    }

    function headerOf(name) {
        const header = findChild(window.contentItem, name)
        verify(header !== null, name)
        return header
    }

    // Lets the delayed proxy apply what the store did, and the view lay out and draw a frame. The
    // frame is asked for by repainting a spot of the window: a list whose rows did not change
    // draws none of its own.
    function settle() {
        wait(0)
        frameMark.color = Qt.colorEqual(frameMark.color, "black") ? "white" : "black"
        verify(waitForRendering(frameMark, 60000), "a frame was drawn")
    }

    // The transmitter numbers of the rows in view and the rows after them.
    function numbersFromViewOn() {
        const view = listOf().view
        const proxy = view.model
        const numbers = []
        for (let row = view.indexAt(10, view.contentY + 1); row < proxy.count; ++row)
            numbers.push(Number(Attributes.getValue(proxy.get(row)[Devices.tx.deviceIdKey])) - 700)
        return numbers
    }

    // Clicks the header until it sorts ascending (active) or is off.
    function clickHeaderUntil(header, active) {
        for (let click = 0; click < 3 && header.isActive !== active; ++click) {
            tryVerify(() => header.enabled, 30000, "header can sort")
            mouseClick(header)
            settle()
        }
        compare(header.isActive, active)
    }

    // The rows in view, top to bottom: they leave no gap in the view while rows remain below, each
    // shows another transmitter, and each shows the transmitter that the proxy holds at its row.
    function checkWhole(tag) {
        const view = listOf().view
        const proxy = view.model
        compare(view.count, transmitterCount, tag + ": rows in the view")
        compare(proxy.count, transmitterCount, tag + ": rows in the proxy")
        const top = view.contentY
        const bottom = view.contentY + view.height
        const shown = []
        for (let index = 0; index < view.count; ++index) {
            const row = view.itemAtIndex(index)
            if (row === null || !row.visible || row.y + row.height <= top || row.y >= bottom)
                continue
            shown.push({ "index": index, "row": row })
        }
        verify(shown.length > 3, tag + ": rows in view: " + shown.length)
        shown.sort((a, b) => a.row.y - b.row.y)
        const spacing = view.spacing
        verify(shown[0].row.y <= top + spacing, tag + ": empty space above the first row, at " + shown[0].row.y
               + " with the view at " + top)
        for (let i = 1; i < shown.length; ++i) {
            const gap = shown[i].row.y - (shown[i - 1].row.y + shown[i - 1].row.height)
            verify(gap <= spacing + 0.5, tag + ": empty space of " + gap + " above row " + shown[i].index)
            compare(shown[i].index, shown[i - 1].index + 1, tag + ": rows in view out of order")
        }
        const last = shown[shown.length - 1]
        if (last.index < view.count - 1)
            verify(last.row.y + last.row.height >= bottom - spacing - 0.5, tag + ": empty space below row "
                   + last.index + " (" + (last.row.y + last.row.height) + " of " + bottom + ")")
        else
            verify(view.atYEnd, tag + ": the last row is in view, but the view is not at its end")
        const seen = {}
        for (const entry of shown) {
            const txId = entry.row.deviceId
            verify(txId !== "", tag + ": row " + entry.index + " shows no transmitter")
            verify(seen[txId] === undefined, tag + ": " + txId + " shown at rows " + seen[txId] + " and " + entry.index)
            seen[txId] = entry.index
            compare(txId, String(Attributes.getValue(proxy.get(entry.index)[Devices.tx.deviceIdKey])),
                    tag + ": the row at " + entry.index + " shows another transmitter than the one it holds")
        }
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
        const clockStart = new Date()
        TestDevices.setManualClock(clockStart)
        clockMs = clockStart.getTime()
        // Heard in ten groups of six, each group later than the one before.
        for (let first = 0; first < transmitterCount; first += 6) {
            advanceClock(20)
            const numbers = []
            for (let number = first; number < Math.min(first + 6, transmitterCount); ++number)
                numbers.push(number)
            relayAll(numbers, { "powerMode": 1, "linkId": sessionLinkId })
        }
        compare(transmitters.count, transmitterCount)

        const component = Qt.createComponent("qrc:/Views/ConnectedTransmitterList.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(testCase)
        // The ages are told against a present that stands still: on a slow run the real clock would
        // carry the first heartbeats past a minute, and the list would re-sort on its own.
        window.ageClock.running = false
        heldPresent = clockStart.getTime() + 1000
        window.now = window.sortedNow = heldPresent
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

    function test_heartbeatsKeepTheListWhole_data() {
        return [
            { tag: "sorted by Last Seen", header: "lastSeenHeader" },
            { tag: "sorted by Device ID", header: "deviceIdHeader" }
        ]
    }

    function test_heartbeatsKeepTheListWhole(data) {
        const header = headerOf(data.header)
        clickHeaderUntil(header, true)
        const view = listOf().view
        // Scrolled down as a person does, with 20 steps of the mouse wheel: a view that a person
        // moved takes later changes otherwise than one placed by a program.
        for (let step = 0; step < 20; ++step) {
            mouseWheel(view, view.width / 2, view.height / 2, 0, -120)
            wait(30)
        }
        tryVerify(() => !view.moving, 30000, "the view came to rest")
        settle()
        verify(view.contentY > 0)
        verify(view.atYEnd)
        // A list view that moves rows above its view moves its origin with its content position: the
        // place in the list is the distance between the two, and the first row in view.
        const position = view.contentY - view.originY
        const firstRow = view.indexAt(10, view.contentY + 1)
        checkWhole("before")
        let seed = 7
        const next = bound => {
            seed = (seed * 48271) % 2147483647 // exact in doubles: the product stays below 2^53
            return seed % bound
        }
        for (let pass = 0; pass < passes; ++pass) {
            // Every third pass a burst of 30 to 40 transmitters; now and then every transmitter in
            // view (each of its rows goes elsewhere at once); else two or three.
            const allInView = pass % 5 === 2
            const numbers = allInView ? numbersFromViewOn() : []
            const count = allInView ? numbers.length : pass % 3 === 0 ? 30 + next(11) : 2 + next(2)
            while (numbers.length < count) {
                const number = next(transmitterCount)
                if (numbers.indexOf(number) < 0)
                    numbers.push(number)
            }
            advanceClock(100)
            relayAll(numbers, {})
            settle()
            const tag = data.tag + ", pass " + pass + " (" + count + " heartbeats)"
            compare(view.contentY - view.originY, position, tag + ": scroll position")
            compare(view.indexAt(10, view.contentY + 1), firstRow, tag + ": first row in view")
            verify(view.atYEnd, tag + ": the view left the end of the list")
            checkWhole(tag)
        }
    }

    // The age clock ticks in the very pass in which a notch of the mouse wheel comes to rest, and its
    // tick re-sorts every row: the view stays where the notch left it, whole. A next notch that comes
    // before the re-sort lands, or before the view took it in, moves the view by a notch at most.
    function test_reSortAsAWheelNotchEndsMovesNothing_data() {
        return [
            { tag: "as the movement stops", signal: "movingChanged", nextNotch: "" },
            { tag: "after the movement ended", signal: "movementEnded", nextNotch: "" },
            { tag: "next notch before the re-sort", signal: "movementEnded", nextNotch: "before" },
            { tag: "next notch before the view took the re-sort in", signal: "movingChanged", nextNotch: "during" }
        ]
    }

    function test_reSortAsAWheelNotchEndsMovesNothing(data) {
        // Heard again in ten groups of six, a minute apart: at the first present the newest group
        // leads, each under its own age; two days later every row is "2 days" old and the rows go
        // by their IDs, each in another place than before.
        for (let first = 0; first < transmitterCount; first += 6) {
            advanceClock(60 * 1000)
            const numbers = []
            for (let number = first; number < first + 6; ++number)
                numbers.push(number)
            relayAll(numbers, {})
        }
        const presents = [clockMs, clockMs + 2 * 24 * 3600 * 1000]
        window.now = window.sortedNow = presents[0]
        clickHeaderUntil(headerOf("lastSeenHeader"), true)
        const view = listOf().view
        const proxy = view.model
        const rowStep = listOf().delegateHeight + view.spacing
        view.positionViewAtBeginning()
        settle()
        // A notch at a time to a screen down the list, from where a notch either way finds rows.
        for (let step = 0; step < 20 && view.contentY - view.originY < view.height; ++step) {
            mouseWheel(view, view.width / 2, view.height / 2, 0, -120)
            tryVerify(() => !view.moving, 30000, "the view came to rest")
            settle()
        }
        verify(view.contentY - view.originY >= view.height && !view.atYEnd, "a screen down the list")
        for (let round = 0; round < 2; ++round) {
            const tag = data.tag + ", round " + round
            // Down, then up, and so on.
            const delta = round % 2 === 0 ? -120 : 120
            const notch = () => mouseWheel(view, view.width / 2, view.height / 2, 0, delta)
            let place = -1
            let firstRow = -1
            let passes = 0
            const present = presents[(round + 1) % 2]
            const inPass = () => {
                if (passes++ === 0)
                    notch()
            }
            const tick = () => {
                if (view.moving || place >= 0)
                    return
                place = view.contentY - view.originY
                firstRow = view.indexAt(10, view.contentY + 1)
                window.now = window.sortedNow = present
                if (data.nextNotch === "before")
                    notch()
            }
            ageTick = { "signal": view[data.signal], "handler": tick }
            ageTick.signal.connect(tick)
            if (data.nextNotch === "during") {
                proxy.rowsMoved.connect(inPass)
                proxy.layoutChanged.connect(inPass)
            }
            notch()
            tryVerify(() => place >= 0, 30000, tag + ": the movement ended")
            ageTick.signal.disconnect(tick)
            ageTick = null
            if (data.nextNotch === "during") {
                tryVerify(() => passes > 0, 30000, tag + ": the list was sorted again")
                proxy.rowsMoved.disconnect(inPass)
                proxy.layoutChanged.disconnect(inPass)
            }
            tryVerify(() => !view.moving, 30000, tag + ": the view came to rest")
            settle()
            settle()
            compare(window.sortedNow, present, tag + ": the list was sorted again")
            const moved = view.contentY - view.originY - place
            if (data.nextNotch === "") {
                compare(moved, 0, tag + ": scroll position")
                compare(view.indexAt(10, view.contentY + 1), firstRow, tag + ": first row in view")
            } else {
                // The view goes the way the wheel turned, by a notch at most; a pass that lands
                // in the notch's first moment may cut it short.
                verify(moved * delta <= 0 && Math.abs(moved) <= 3 * rowStep,
                       tag + ": the next notch moved the view by " + moved)
            }
            checkWhole(tag)
        }
    }

    // Every sort header of the test off again, whatever the test function did.
    function cleanup() {
        if (ageTick !== null)
            ageTick.signal.disconnect(ageTick.handler)
        ageTick = null
        window.now = window.sortedNow = heldPresent
        for (const name of ["lastSeenHeader", "deviceIdHeader"])
            clickHeaderUntil(headerOf(name), false)
    }
}
