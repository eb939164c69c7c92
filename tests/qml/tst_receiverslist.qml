import QtQuick
import QtTest
import K7vShared
import K7vStyle
import "qrc:/"
import "qrc:/Components"

// The connected receivers window over the receiver store's unit list, with rows of both families
// added as the store makes them. Requests are read as the dispatcher hands them on.
K7vTestCase {
    id: testCase

    readonly property var units: ReceiverStore.unitModel
    property var dispatched: []
    property var addedRows: []

    name: "ReceiversList"
    when: windowShown

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": message })
        }
    }

    function attribute(value, type) {
        return { "attributeType": type || "property", "value": value }
    }

    // A receiver unit's row: an Axient receiver's device ID takes at most 8 characters, an EM373x
    // receiver's has no limit and cannot be set.
    function addUnit(uuid, deviceId, family) {
        const idAttribute = attribute(deviceId, "config")
        if (family === "axientReceiver")
            idAttribute.lengthMax = 8
        units.append({ "modelUuid": uuid, "deviceId": idAttribute, "deviceModel": attribute("Model " + uuid),
                       "firmwareVersion": attribute("2.1." + uuid.length), "family": attribute(family) })
        addedRows.push(uuid)
    }

    function requests() {
        return dispatched.filter(entry => entry.type === "SetDeviceConfigRequest").map(entry => entry.message)
    }

    function openWindow() {
        const component = Qt.createComponent("qrc:/Views/ConnectedReceiversList.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, testCase)
        window.width = 1000
        window.height = 600
        window.show()
        window.requestActivate()
        tryCompare(window, "active", true)
        return window
    }

    function listOf(window) {
        return findChild(window.contentItem, "searchablePage").contentItem.children[0]
    }

    function rowOf(window, uuid) {
        const view = listOf(window).view
        for (let index = 0; index < view.count; ++index) {
            const row = view.itemAtIndex(index)
            if (row !== null && row.deviceUuid === uuid)
                return row
        }
        return null
    }

    // The device IDs in the order shown.
    function shownIds(window) {
        const proxy = listOf(window).proxyModel
        const ids = []
        for (let row = 0; row < proxy.count; ++row)
            ids.push(proxy.get(row)["deviceId"].value)
        return ids
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character)
    }

    function init() {
        dispatched = []
        addedRows = []
    }

    function cleanup() {
        for (const uuid of addedRows) {
            const row = units.indexOf("modelUuid", uuid)
            if (row >= 0)
                units.remove(row, 1)
        }
    }

    function test_emptyList() {
        const window = openWindow()
        compare(window.title, "Connected Receivers")
        compare(window.settingsCategory, "ConnectedReceiver")
        compare(listOf(window).view.count, 0)
        verify(findChild(window.contentItem, "clearSortButton").visible)
    }

    function test_axientIdTakesEightCharacters() {
        addUnit("ax-1", "RACK1", "axientReceiver")
        const window = openWindow()
        tryVerify(() => rowOf(window, "ax-1") !== null)
        const cell = findChild(rowOf(window, "ax-1"), "devideIdDelegate")
        compare(cell.displayText, "RACK1")
        verify(cell.enabled)
        mouseClick(cell)
        compare(cell.state, "selected")
        keyClick("S")
        compare(cell.state, "editable")
        typeText("TAGE12345")
        compare(findChild(cell, "editor").text, "STAGE123")
        keyClick(Qt.Key_Return)
        compare(requests().length, 1)
        compare(requests()[0].szFamily, "axientReceiver")
        compare(requests()[0].szDeviceId, "ax-1")
        compare(requests()[0].szItemKey, "deviceId")
        compare(requests()[0].value, "STAGE123")
        compare(cell.state, "selected")
    }

    function test_refusedCharacters_data() {
        return [
            { tag: "colon", key: ":", reason: "\":\"" },
            { tag: "opening brace", key: "{", reason: "Not \"{\"" },
            { tag: "closing brace", key: "}", reason: "Not \"}\"" },
            { tag: "less than", key: "<", reason: "Not \"<\"" },
            { tag: "greater than", key: ">", reason: "Not \">\"" },
            { tag: "umlaut", key: "Ü", reason: "Not \"Ü\"" },
            { tag: "emoji", key: "\uD83D\uDE00", reason: "(U+1F600)" }
        ]
    }

    // An ID the receiver would not be sent, or one with a ":": the field keeps what was typed, Enter
    // tells why at the field and asks nothing of the receiver; Escape shows the old ID again.
    function test_refusedCharacters(data) {
        addUnit("ax-2", "R1", "axientReceiver")
        const window = openWindow()
        tryVerify(() => rowOf(window, "ax-2") !== null)
        const cell = findChild(rowOf(window, "ax-2"), "devideIdDelegate")
        mouseDoubleClickSequence(cell)
        compare(cell.state, "editable")
        findChild(cell, "editor").selectAll()
        textInput.type("A" + data.key + "B")
        compare(findChild(cell, "editor").text, "A" + data.key + "B")
        keyClick(Qt.Key_Return)
        compare(requests().length, 0, "nothing is asked of the receiver")
        compare(cell.state, "editable")
        verify(cell.refusal.indexOf(data.reason) >= 0, `the reason at the field: "${cell.refusal}"`)
        verify(findChild(cell, "refusalMark").visible)
        keyClick(Qt.Key_Escape)
        compare(cell.refusal, "")
        compare(cell.displayText, "R1")
    }

    function test_em373xIdIsReadOnly() {
        addUnit("em-1", "EM373-A1B2C3", "em373xReceiver")
        const window = openWindow()
        tryVerify(() => rowOf(window, "em-1") !== null)
        const cell = findChild(rowOf(window, "em-1"), "devideIdDelegate")
        compare(cell.displayText, "EM373-A1B2C3")
        verify(!cell.enabled)
        compare(cell.opacity, 1.0)
        mouseDoubleClickSequence(cell)
        compare(cell.state, "display")
    }

    function test_absentValuesShowDash() {
        units.append({ "modelUuid": "bare", "deviceId": null, "deviceModel": null, "firmwareVersion": null,
                       "family": attribute("axientReceiver") })
        addedRows.push("bare")
        const window = openWindow()
        tryVerify(() => rowOf(window, "bare") !== null)
        const row = rowOf(window, "bare")
        compare(findChild(row, "devideIdDelegate").displayText, "-")
        compare(findChild(row, "modelText").text, "-")
        compare(findChild(row, "firmwareText").text, "-")
    }

    function test_identifyFlashesEitherFamily() {
        addUnit("ax-3", "AX3", "axientReceiver")
        addUnit("em-3", "EM373-000003", "em373xReceiver")
        const window = openWindow()
        tryVerify(() => rowOf(window, "ax-3") !== null && rowOf(window, "em-3") !== null)
        for (const uuid of ["ax-3", "em-3", "ax-3", "em-3"]) {
            const button = findChild(rowOf(window, uuid), "flashButton")
            verify(button.enabled)
            mouseClick(button)
        }
        compare(requests().map(request => [request.szFamily, request.szDeviceId, request.szItemKey, request.value]),
                [["axientReceiver", "ax-3", "flash", "ON"], ["em373xReceiver", "em-3", "flash", "ON"],
                 ["axientReceiver", "ax-3", "flash", "ON"], ["em373xReceiver", "em-3", "flash", "ON"]])
        for (const request of requests())
            compare(JSON.stringify(request.nestedItems), "{}")
    }

    function test_search_data() {
        return [
            { tag: "a1 anywhere, either case", text: "a1", ids: ["A1X", "ba1"] },
            { tag: "begins with A or a", text: "^A", ids: ["A1X", "a2"] },
            { tag: "not a regular expression", text: "(", ids: [] }
        ]
    }

    function test_search(data) {
        addUnit("s-1", "A1X", "axientReceiver")
        addUnit("s-2", "ba1", "axientReceiver")
        addUnit("s-3", "a2", "axientReceiver")
        addUnit("s-4", "Zeta", "em373xReceiver")
        const window = openWindow()
        tryCompare(listOf(window).view, "count", 4)
        const field = findChild(window.contentItem, "searchField")
        mouseClick(field)
        typeText(data.text)
        tryVerify(() => String(shownIds(window)) === String(data.ids), 5000, String(shownIds(window)))
        keyClick(Qt.Key_Escape)
        tryCompare(listOf(window).view, "count", 4)
    }

    function test_sorting() {
        addUnit("r-9", "R9", "axientReceiver")
        addUnit("r-10", "R10", "axientReceiver")
        const window = openWindow()
        tryVerify(() => String(shownIds(window)) === "R10,R9")
        const header = findChild(window.contentItem, "deviceIdHeader")
        mouseClick(header)
        tryVerify(() => String(shownIds(window)) === "R9,R10")
        tryVerify(() => header.canSort)
        mouseClick(findChild(window.contentItem, "clearSortButton"))
        tryVerify(() => String(shownIds(window)) === "R10,R9")
        compare(header.indexOfSorters, -1)
    }
}
