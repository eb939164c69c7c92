import QtQuick
import QtTest
import K7vShared
import K7vStyle
import "qrc:/"
import "qrc:/Components"

// The connected gateways window over the transmitter store's gateway list: one gateway attached
// behind the in-memory USB back end, the others added to the list as rows of the same shape.
// Requests are read as the dispatcher hands them on.
K7vTestCase {
    id: testCase

    readonly property string usbGatewayId: "4100"
    readonly property var gateways: TransmitterStore.connectedGateways
    property var dispatched: []
    property var addedRows: []
    property var window: null

    name: "GatewayList"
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

    // A network gateway's row as the store makes it.
    function addGatewayRow(id, values) {
        const row = { "modelUuid": id, "id": attribute(id), "family": attribute("mivoGateway"),
                      "name": attribute("GW " + id, "config"), "rfChannel": attribute(3, "config"),
                      "firmwareVersion": attribute("1.10.4"), "connectorProtocol": attribute("tcp"),
                      "ethernetIpAddress": attribute("192.168.0.2") }
        for (const key in values)
            row[key] = attribute(values[key], key === "name" || key === "rfChannel" ? "config" : "property")
        gateways.append(row)
        addedRows.push(id)
    }

    function requests() {
        return dispatched.filter(entry => entry.type === "SetDeviceConfigRequest").map(entry => entry.message)
    }

    function openWindow() {
        const component = Qt.createComponent("qrc:/Views/GatewayList.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = createTemporaryObject(component, testCase)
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

    // The row delegates in the order shown.
    function rowsShown(window) {
        const list = listOf(window)
        const rows = []
        for (let index = 0; index < list.view.count; ++index)
            rows.push(list.view.itemAtIndex(index))
        return rows
    }

    function rowOf(window, id) {
        for (const row of rowsShown(window)) {
            if (row !== null && row.deviceId === id)
                return row
        }
        return null
    }

    // The ids in the order shown, rows out of view included.
    function shownIds(window) {
        const proxy = listOf(window).proxyModel
        const ids = []
        for (let row = 0; row < proxy.count; ++row)
            ids.push(proxy.get(row)[Stores.modelIdKey])
        return ids
    }

    function initTestCase() {
        // The attached gateway's row comes first, so the list takes every role of a real gateway.
        verify(TestDevices.addGateway(usbGatewayId, "Stage left", true))
        tryCompare(gateways, "count", 1, 60000)
    }

    function cleanupTestCase() {
        verify(TestDevices.removeGateway(usbGatewayId))
    }

    function init() {
        dispatched = []
        addedRows = []
    }

    function cleanup() {
        for (const id of addedRows) {
            const row = gateways.indexOf("modelUuid", id)
            if (row >= 0)
                gateways.remove(row, 1)
        }
        window = null
    }

    function test_listsTheGateways() {
        addGatewayRow("1001", {})
        const window = openWindow()
        compare(window.title, "Connected Gateways")
        compare(window.settingsCategory, "GatewayList")
        tryCompare(listOf(window).view, "count", 2)
        const usbRow = rowOf(window, usbGatewayId)
        verify(usbRow)
        compare(findChild(usbRow, "serialNumText").text, usbGatewayId)
        compare(findChild(usbRow, "nameDelegate").displayText, "Stage left")
        verify(findChild(window.contentItem, "searchBox").visible === false)

        // A gateway that goes leaves the list.
        gateways.remove(gateways.indexOf("modelUuid", "1001"), 1)
        tryCompare(listOf(window).view, "count", 1)
    }

    // The channel box's text is as large as the row's other texts, and fits the box.
    function test_channelBoxTextAsLargeAsTheRow() {
        addGatewayRow("1002", { "rfChannel": 3 })
        const window = openWindow()
        tryVerify(() => rowOf(window, "1002") !== null)
        const row = rowOf(window, "1002")
        const box = findChild(row, "chanDelegate")
        compare(box.font.pixelSize, findChild(row, "firmwareText").font.pixelSize)
        const shown = findChild(box, "shownText")
        verify(shown.contentHeight <= box.height, shown.contentHeight + " in " + box.height)
        verify(!shown.truncated)
    }

    function test_channelEntry_data() {
        return [
            { tag: "entry 11", index: 0, sent: [0] },
            { tag: "entry 26", index: 15, sent: [15] },
            { tag: "the current entry", index: 3, sent: [] }
        ]
    }

    function test_channelEntry(data) {
        addGatewayRow("1002", { "rfChannel": 3 })
        const window = openWindow()
        tryVerify(() => rowOf(window, "1002") !== null)
        compare(findChild(rowOf(window, "1002"), "chanDelegate").displayText, "14")
        // A loaded machine may let the list rebuild the row while it is looked at; the box is then
        // looked up again.
        let box = null
        tryVerify(() => {
            box = findChild(rowOf(window, "1002"), "chanDelegate")
            if (box.popup === undefined)
                return false
            box.popup.open()
            return box.popup.opened === true
        })
        compare(box.currentIndex, 3)
        box.popup.close()
        box.activated(data.index)
        compare(requests().map(request => request.value), data.sent)
        for (const request of requests()) {
            compare(request.szFamily, "mivoGateway")
            compare(request.szDeviceId, "1002")
            compare(request.szItemKey, "rfChannel")
        }
    }

    // Typed text highlights the entry that is the number typed; only Enter sends it, once.
    function test_channelByKeys_data() {
        return [
            { tag: "12 and Enter", keys: ["1", "2", Qt.Key_Return], sent: [1] },
            { tag: "Down on the closed box", keys: [Qt.Key_Down], sent: [] },
            { tag: "typed and left by Escape", keys: ["2", "0", Qt.Key_Escape], sent: [] }
        ]
    }

    function test_channelByKeys(data) {
        addGatewayRow("1004", { "rfChannel": 3 })
        const window = openWindow()
        let box = null
        tryVerify(() => {
            box = rowOf(window, "1004") !== null ? findChild(rowOf(window, "1004"), "chanDelegate") : null
            return box !== null && box.enabled
        })
        // One search however slowly the keys arrive.
        box.typingIntervalMs = 3600000
        box.forceActiveFocus()
        for (const key of data.keys)
            keyClick(key)
        tryCompare(box, "popupVisible", data.keys[data.keys.length - 1] === Qt.Key_Down)
        compare(requests().map(request => request.value), data.sent)
        box.popup.close()
    }

    // A maximised window's last row: its channel list opens at its own box (room below it for part
    // of the list only: shortened there, never pushed up over the box), with the gateway's channel
    // highlighted wherever the pointer rests, and Enter keeps that channel: nothing is sent.
    function test_channelListAtItsBox_data() {
        return [
            { tag: "opened by a click, the pointer left on the box", click: true },
            { tag: "opened by keys, the pointer at rest over the list", click: false }
        ]
    }

    function test_channelListAtItsBox(data) {
        for (const id of ["1001", "1002", "1003", "5001"])
            addGatewayRow(id, { "rfChannel": 5 })
        const window = openWindow()
        window.width = 1366
        window.height = 744
        const box = () => rowOf(window, "5001") !== null ? findChild(rowOf(window, "5001"), "chanDelegate") : null
        tryVerify(() => box() !== null && box().enabled && rowsShown(window).length === 5)
        waitForRendering(window.contentItem)
        const below = box().mapToItem(null, 0, box().height).y
        // Where the list's fourth row opens below the box.
        const rest = { "x": box().width / 2, "y": box().height + 3.5 * box().height }
        if (data.click) {
            mouseClick(box())
        } else {
            mouseMove(box(), rest.x, rest.y)
            box().forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Down, Qt.AltModifier)
        }
        tryCompare(box().popup, "opened", true)
        waitForRendering(window.contentItem)
        const top = box().popup.contentItem.mapToItem(null, 0, 0).y
        compare(top, below - 1, "the list starts at the box's bottom edge")
        verify(top + box().popup.height <= window.height - 5, "inside the window")
        compare(box().highlightedIndex, 5, "the gateway's channel is highlighted")
        keyClick(Qt.Key_Return)
        tryCompare(box().popup, "visible", false)
        compare(requests(), [], "Enter keeps the channel")
    }

    function test_channelDisplay_data() {
        return [
            { tag: "0", value: 0, text: "11" },
            { tag: "15", value: 15, text: "26" },
            { tag: "16", value: 16, text: "-" },
            { tag: "absent", value: null, text: "-" }
        ]
    }

    function test_channelDisplay(data) {
        addGatewayRow("1003", { "rfChannel": data.value })
        const window = openWindow()
        tryVerify(() => rowOf(window, "1003") !== null)
        compare(findChild(rowOf(window, "1003"), "chanDelegate").displayText, data.text)
    }

    function test_connectionIcon_data() {
        return [
            { tag: "usb", protocol: "usb", glyph: Style.icons.usb, family: Style.brandFont, toolTip: "USB" },
            { tag: "network", protocol: "tcp", glyph: Style.icons.ethernet, family: Style.iconFont,
              toolTip: "IP: 192.168.0.2" },
            { tag: "absent", protocol: null, glyph: Style.icons.ethernet, family: Style.iconFont,
              toolTip: "IP: 192.168.0.2" }
        ]
    }

    function test_connectionIcon(data) {
        addGatewayRow("1004", { "connectorProtocol": data.protocol })
        const window = openWindow()
        tryVerify(() => rowOf(window, "1004") !== null)
        const icon = findChild(rowOf(window, "1004"), "connection")
        compare(icon.text, data.glyph)
        compare(icon.font.family, data.family)
        compare(icon.toolTip, data.toolTip)
        compare(icon.hoverColor, icon.color)
        mouseClick(icon)
        compare(dispatched.length, 0)
    }

    function test_nameIsRequestedAndSelected() {
        const window = openWindow()
        tryVerify(() => rowOf(window, usbGatewayId) !== null)
        const nameCell = findChild(rowOf(window, usbGatewayId), "nameDelegate")
        mouseDoubleClickSequence(nameCell)
        compare(nameCell.state, "editable")
        const typed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"
        for (const character of typed)
            keyClick(character)
        // The 30th character is refused.
        compare(findChild(nameCell, "editor").text, typed.substring(0, 29))
        keyClick(Qt.Key_Return)
        compare(requests().length, 1)
        compare(requests()[0].szDeviceId, usbGatewayId)
        compare(requests()[0].szItemKey, "name")
        compare(requests()[0].value, typed.substring(0, 29))
        compare(nameCell.state, "selected")
        // The gateway takes the name and reports it back; the next test starts from that report,
        // not from a name that changes under it.
        tryVerify(() => {
            const name = gateways.get(gateways.indexOf("modelUuid", usbGatewayId)).name
            return name.value === typed.substring(0, 29) && [undefined, null].includes(name.requestedValue)
        }, 60000, "the gateway reports the name it was given")
    }

    function test_nameTheGatewayCannotCarryIsRefused_data() {
        return [
            { tag: "omega", text: "Stage\u03A9", reason: "Not \"\u03A9\" (U+03A9)" },
            { tag: "emoji", text: "\uD83D\uDE00", reason: "(U+1F600)" }
        ]
    }

    // A name the gateway's wire (Latin-1) would carry changed is refused at the field with the reason,
    // nothing is asked of the gateway, and Escape keeps the old name.
    function test_nameTheGatewayCannotCarryIsRefused(data) {
        const window = openWindow()
        tryVerify(() => rowOf(window, usbGatewayId) !== null)
        const nameCell = findChild(rowOf(window, usbGatewayId), "nameDelegate")
        const before = nameCell.displayText
        mouseDoubleClickSequence(nameCell)
        tryCompare(nameCell, "state", "editable", undefined, "a double click opens the editor")
        const editor = findChild(nameCell, "editor")
        tryVerify(() => editor.activeFocus && window.active, undefined, "the editor has the keys")
        editor.selectAll()
        textInput.type(data.text)
        compare(editor.text, data.text, "the editor shows what was typed")
        keyClick(Qt.Key_Return)
        compare(requests().length, 0, "nothing is asked of the gateway")
        compare(nameCell.state, "editable", "the editor stays open")
        verify(nameCell.refusal.indexOf(data.reason) >= 0, `the reason at the field: "${nameCell.refusal}"`)
        keyClick(Qt.Key_Escape)
        compare(nameCell.displayText, before, "Escape keeps the old name")
    }

    // The row as the store shows a request the gateway has not confirmed yet, then its report.
    function test_pendingNameDimsTheCell() {
        addGatewayRow("1006", { "name": "Old" })
        const window = openWindow()
        tryVerify(() => rowOf(window, "1006") !== null)
        const row = gateways.indexOf("modelUuid", "1006")
        gateways.setProperty(row, "name", { "attributeType": "config", "value": "Old", "requestedValue": "New" })
        const nameCell = findChild(rowOf(window, "1006"), "nameDelegate")
        tryCompare(nameCell, "displayText", "New")
        verify(!nameCell.enabled)
        compare(nameCell.opacity, 0.5)
        mouseDoubleClickSequence(nameCell)
        compare(nameCell.state, "display")
        gateways.setProperty(row, "name", { "attributeType": "config", "value": "New", "requestedValue": "New" })
        tryCompare(nameCell, "enabled", true)
        compare(nameCell.displayText, "New")
    }

    function test_emptyNameShowsEmpty_data() {
        return [
            { tag: "empty", name: "", text: "" },
            { tag: "absent", name: null, text: "-" },
            { tag: "markup", name: "<b>A</b>", text: "<b>A</b>" }
        ]
    }

    function test_emptyNameShowsEmpty(data) {
        addGatewayRow("1005", { "name": data.name })
        const window = openWindow()
        tryVerify(() => rowOf(window, "1005") !== null)
        const nameCell = findChild(rowOf(window, "1005"), "nameDelegate")
        compare(nameCell.displayText, data.text)
        compare(findChild(nameCell, "shownText").textFormat, Text.PlainText)
    }

    function test_sorting() {
        addGatewayRow("100", {})
        addGatewayRow("99", {})
        const window = openWindow()
        tryCompare(listOf(window).view, "count", 3)
        // Text order by default: "100" before "4100" before "99".
        tryVerify(() => String(shownIds(window)) === "100,4100,99")
        const header = findChild(window.contentItem, "serialNumHeader")
        mouseClick(header)
        tryVerify(() => String(shownIds(window)) === "99,100,4100")
        tryVerify(() => header.canSort)
        mouseClick(header)
        tryVerify(() => String(shownIds(window)) === "4100,100,99")
        tryVerify(() => header.canSort)
        mouseClick(findChild(window.contentItem, "clearSortButton"))
        tryVerify(() => String(shownIds(window)) === "100,4100,99")
        compare(header.indexOfSorters, -1)
    }
}
