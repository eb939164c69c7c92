import QtQuick
import QtTest
import K7vShared
import K7vStyle
import "qrc:/"
import "qrc:/Components"

// The connected transmitters window over the transmitter store's list: transmitters relayed by a
// gateway behind the in-memory USB back end, and for ages and modes no heartbeat carries, rows of
// the same shape added to the list. Actions are read as the dispatcher hands them on.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "4200"
    readonly property int sessionLinkId: 1234
    readonly property var transmitters: TransmitterStore.connectedTransmitters
    property var dispatched: []
    property var addedRows: []

    name: "TransmitterList"
    when: windowShown

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": message })
        }
    }

    function attribute(value, type) {
        return { "attributeType": type || "status", "value": value }
    }

    // A transmitter the gateway relays, with the values its heartbeats report.
    function relay(txId, fields) {
        verify(TestDevices.relayHeartbeat(txId, gatewayId, -50, fields || {}))
        tryVerify(() => {
            const entry = storeRow(txId)
            if (entry === null)
                return false
            for (const key in fields) {
                if (Attributes.getValue(entry[key]) !== fields[key])
                    return false
            }
            return true
        }, 60000)
    }

    // A row no heartbeat could make: the keys given become attribute maps.
    function addRow(txId, values) {
        const row = { "modelUuid": txId, "id": attribute(txId, "property"),
                      "family": attribute("mivoTransmitter", "property"), "rowSelected": false }
        for (const key in values)
            row[key] = values[key] === undefined ? undefined : attribute(values[key], "config")
        transmitters.append(row)
        addedRows.push(txId)
    }

    function storeRow(txId) {
        const row = transmitters.indexOf("modelUuid", txId)
        return row >= 0 ? transmitters.get(row) : null
    }

    function actions(types) {
        return dispatched.filter(entry => types.indexOf(entry.type) >= 0)
    }

    // Opens the window; with ids, its search shows only those transmitters, so that their rows stay
    // in view however many transmitters the earlier tests relayed.
    function openWindow(ids) {
        const component = Qt.createComponent("qrc:/Views/ConnectedTransmitterList.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, testCase)
        window.width = 1400
        window.height = 700
        window.show()
        window.requestActivate()
        tryCompare(window, "active", true)
        // The delayed proxy filters and sorts on a later pass of the event loop.
        tryCompare(listOf(window).view, "count", transmitters.count)
        if (ids !== undefined) {
            findChild(window.contentItem, "searchField").text = "^(" + ids.join("|") + ")$"
            tryCompare(listOf(window).view, "count", ids.length)
        }
        return window
    }

    function listOf(window) {
        return findChild(window.contentItem, "searchablePage").contentItem.children[0]
    }

    function rowOf(window, txId) {
        const list = listOf(window)
        let found = null
        tryVerify(() => {
            const view = list.view
            for (let index = 0; index < view.count; ++index) {
                const row = view.itemAtIndex(index)
                if (row !== null && row.deviceId === txId) {
                    found = row
                    return true
                }
            }
            view.positionViewAtEnd()
            return false
        }, 30000, "row " + txId)
        return found
    }

    // The combo box of a row with its list open. A loaded machine may let the list rebuild the row
    // while it is looked at; the box is then looked up again.
    function openedBox(window, txId, name) {
        let box = null
        tryVerify(() => {
            box = findChild(rowOf(window, txId), name)
            if (box.popup === undefined)
                return false
            box.popup.open()
            return box.popup.opened === true
        }, 30000, name + " of " + txId)
        return box
    }

    function shownIds(window) {
        const proxy = listOf(window).proxyModel
        const ids = []
        for (let row = 0; row < proxy.count; ++row)
            ids.push(proxy.get(row)[Stores.modelIdKey])
        return ids
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
        // The first row is a relayed one, so the list takes every role of a real transmitter.
        relay("300", { "name": "First", "frequency": 500000 })
    }

    function cleanupTestCase() {
        verify(TestDevices.removeGateway(gatewayId))
    }

    function init() {
        dispatched = []
        addedRows = []
    }

    function cleanup() {
        for (const txId of addedRows) {
            const row = transmitters.indexOf("modelUuid", txId)
            if (row >= 0)
                transmitters.remove(row, 1)
        }
        for (let row = 0; row < transmitters.count; ++row) {
            const entry = transmitters.get(row)
            if (entry.rowSelected === true)
                AppActions.ToggleTransmitterSelection(entry.modelUuid, false)
        }
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, Scenes.allChannelsUuid)
        AppActions.ClearChannelInventory()
    }

    function test_lastSeen_data() {
        const minute = 60 * 1000
        return [
            { tag: "none", age: undefined, text: "-" },
            { tag: "59 s", age: 59 * 1000, text: "<1 min" },
            { tag: "60 s", age: minute, text: "1 min" },
            { tag: "5 min", age: 5 * minute, text: "5 mins" },
            { tag: "119 min", age: 119 * minute, text: "1 hour" },
            { tag: "120 min", age: 120 * minute, text: "2 hours" },
            { tag: "24 h", age: 24 * 60 * minute, text: "1 day" },
            { tag: "50 h", age: 50 * 60 * minute, text: "2 days" }
        ]
    }

    // The age is worked out against a fixed present; the cell shows the same text for a row heard
    // that long ago (the ages far from a step leave a loaded machine minutes to open the window).
    function test_lastSeen(data) {
        const heard = new Date(Date.now() - (data.age === undefined ? 0 : data.age))
        addRow("901", { "lastHeartbeat": data.age === undefined ? undefined : heard })
        const window = openWindow(["901"])
        const row = rowOf(window, "901")
        compare(row.lastSeenCalc(heard.getTime() + (data.age === undefined ? 0 : data.age)), data.text)
        if (data.age === undefined || data.age >= 5 * 60 * 1000)
            compare(findChild(row, "lastSeenText").text, data.text)
    }

    function test_heartbeatShowsUnderAMinute() {
        addRow("902", { "lastHeartbeat": new Date(Date.now() - 3 * 60 * 60 * 1000) })
        const window = openWindow(["902"])
        const text = findChild(rowOf(window, "902"), "lastSeenText")
        compare(text.text, "3 hours")
        transmitters.setProperty(transmitters.indexOf("modelUuid", "902"), "lastHeartbeat",
                                 attribute(new Date(), "status"))
        tryCompare(text, "text", "<1 min")
    }

    function test_modeDisplay_data() {
        return [
            { tag: "standby", mode: 0, text: "STBY", highlighted: 0 },
            { tag: "on", mode: 1, text: "ON", highlighted: 1 },
            { tag: "storage", mode: 2, text: "STG", highlighted: 2 },
            { tag: "reset", mode: 3, text: "RESET", highlighted: -1 },
            { tag: "storage low battery", mode: 4, text: "-", highlighted: -1 },
            { tag: "absent", mode: undefined, text: "-", highlighted: -1 }
        ]
    }

    function test_modeDisplay(data) {
        addRow("903", { "powerMode": data.mode, "inMivoRange": true, "linkId": 0 })
        const window = openWindow(["903"])
        compare(findChild(rowOf(window, "903"), "modeBox").displayText, data.text)
        const box = openedBox(window, "903", "modeBox")
        compare(box.currentIndex, data.highlighted)
        box.popup.close()
    }

    function test_modeChoice_data() {
        return [
            { tag: "the shown mode", txId: "310", index: 1, sent: [] },
            { tag: "standby", txId: "311", index: 0, sent: [0] },
            { tag: "storage", txId: "312", index: 2, sent: [2] }
        ]
    }

    function test_modeChoice(data) {
        relay(data.txId, { "powerMode": 1 })
        const window = openWindow([data.txId])
        const box = findChild(rowOf(window, data.txId), "modeBox")
        verify(box.enabled)
        box.activated(data.index)
        const sent = actions(["SetDeviceConfigRequest"]).map(entry => entry.message)
        compare(sent.map(message => message.value), data.sent)
        for (const message of sent) {
            compare(message.szFamily, "mivoTransmitter")
            compare(message.szDeviceId, data.txId)
            compare(message.szItemKey, "powerMode")
        }
    }

    // Keys on a focused Mode box open its list and move the highlight; only Enter sends.
    function test_modeByKeys_data() {
        return [
            { tag: "Down on the closed box", txId: "313", keys: [Qt.Key_Down], sent: [] },
            { tag: "Up on the closed box", txId: "314", keys: [Qt.Key_Up], sent: [] },
            { tag: "Down, Down and Enter", txId: "315", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Return], sent: [1] },
            { tag: "typed and Enter", txId: "316", keys: ["O", Qt.Key_Return], sent: [1] },
            { tag: "Enter on the shown mode", txId: "317", keys: [Qt.Key_Down, Qt.Key_Return], sent: [] }
        ]
    }

    function test_modeByKeys(data) {
        relay(data.txId, { "powerMode": 0 })
        const window = openWindow([data.txId])
        let box = null
        tryVerify(() => {
            box = findChild(rowOf(window, data.txId), "modeBox")
            return box !== null && box.enabled
        })
        compare(box.displayText, "STBY")
        box.forceActiveFocus()
        for (const key of data.keys)
            keyClick(key)
        tryCompare(box, "popupVisible", data.keys[data.keys.length - 1] !== Qt.Key_Return)
        compare(actions(["SetDeviceConfigRequest"]).map(entry => entry.message.value), data.sent)
        box.popup.close()
    }

    function test_linkStates_data() {
        return [
            { tag: "not linked", txId: "320", linkId: 0, frequency: "607.250 MHz", editable: true, identify: true },
            { tag: "linked here", txId: "321", linkId: sessionLinkId, frequency: "607.250 MHz", editable: true,
              identify: true },
            { tag: "linked elsewhere", txId: "322", linkId: 77, frequency: "-", editable: false,
              identify: false }
        ]
    }

    function test_linkStates(data) {
        relay(data.txId, { "linkId": data.linkId, "frequency": 607250 })
        const window = openWindow([data.txId])
        const row = rowOf(window, data.txId)
        compare(findChild(row, "frequencyBox").displayText, data.frequency)
        for (const name of ["nameDelegate", "frequencyBox", "modeBox", "groupBox"])
            compare(findChild(row, name).enabled, data.editable, name)
        compare(findChild(row, "identifyButton").enabled, data.identify)
    }

    function test_unknownLinkId() {
        addRow("904", { "inMivoRange": true, "linkId": undefined, "frequency": 607250, "powerMode": 1 })
        const window = openWindow(["904"])
        const row = rowOf(window, "904")
        compare(findChild(row, "frequencyBox").displayText, "-")
        for (const name of ["nameDelegate", "frequencyBox", "modeBox", "groupBox"])
            verify(!findChild(row, name).enabled, name)
        verify(findChild(row, "identifyButton").enabled)
    }

    function test_outOfRangeDisablesEverything() {
        relay("323", { "name": "Far" })
        verify(TestDevices.setTransmitterAttributes("323", { "inMivoRange": false }))
        tryVerify(() => Attributes.getValue(storeRow("323").inMivoRange) === false)
        const window = openWindow(["323"])
        const row = rowOf(window, "323")
        for (const name of ["nameDelegate", "frequencyBox", "modeBox", "groupBox", "identifyButton"])
            verify(!findChild(row, name).enabled, name)
    }

    function test_groups() {
        relay("330", { "groupMask": 20 })
        const window = openWindow(["330"])
        const box = findChild(rowOf(window, "330"), "groupBox")
        compare(box.groupNumber, 3)
        compare(box.displayText, "Group 3")
        box.activated(7)
        box.activated(0)
        const sent = actions(["SetDeviceConfigRequest"]).map(entry => [entry.message.szItemKey, entry.message.value])
        compare(sent, [["groupMask", 64], ["groupMask", 0]])
    }

    function test_frequencyInWholeKHz() {
        relay("331", { "frequency": 500000 })
        const window = openWindow(["331"])
        const box = findChild(rowOf(window, "331"), "frequencyBox")
        box.frequencyRequested(500)
        box.frequencyRequested(512.0025)
        const sent = actions(["SetDeviceConfigRequest"]).map(entry => [entry.message.szItemKey, entry.message.value])
        compare(sent, [["frequency", 512003]])
    }

    function test_nameAndIdentify() {
        relay("332", { "name": "Old" })
        const window = openWindow(["332"])
        const row = rowOf(window, "332")
        const nameCell = findChild(row, "nameDelegate")
        mouseDoubleClickSequence(nameCell)
        for (const character of "LEAD VOCAL LONGER THAN ANY LIMIT")
            keyClick(character)
        // The editor stops where the transmitter's wire does: 16 characters, sent as shown.
        compare(findChild(nameCell, "editor").text, "LEAD VOCAL LONGE")
        keyClick(Qt.Key_Return)
        mouseClick(findChild(row, "identifyButton"))
        const sent = actions(["SetDeviceConfigRequest", "SendDeviceCommandRequest"]).map(entry => entry.message)
        compare(sent.length, 2)
        compare([sent[0].szItemKey, sent[0].value], ["name", "LEAD VOCAL LONGE"])
        compare([sent[1].szFamily, sent[1].szDeviceId, sent[1].szCommandKey], ["mivoTransmitter", "332", "identifyMe"])
        compare(JSON.stringify(sent[1].payload), "{}")
    }

    function test_nameTheTransmitterCannotCarryIsRefusedAtTheField_data() {
        return [
            { tag: "omega", txId: "333", text: "Mic\u03A9", reason: "Not \"\u03A9\" (U+03A9)" },
            { tag: "emoji", txId: "334", text: "A\uD83D\uDE00b", reason: "(U+1F600)" },
            { tag: "accent without a Latin-1 letter", txId: "335", text: "Q\u0301", reason: "Not U+0301" }
        ]
    }

    // A name the transmitter's wire (Latin-1) would carry changed: Enter keeps the editor with the
    // text and tells why at the field, naming the character; nothing is asked of the transmitter;
    // Escape shows the old name again. A Latin-1 name, an accent typed after its letter included, goes
    // as the field shows it.
    function test_nameTheTransmitterCannotCarryIsRefusedAtTheField(data) {
        relay(data.txId, { "name": "Old" })
        const window = openWindow([data.txId])
        const nameCell = findChild(rowOf(window, data.txId), "nameDelegate")
        mouseDoubleClickSequence(nameCell)
        compare(nameCell.state, "editable")
        const editor = findChild(nameCell, "editor")
        editor.selectAll()
        keyClick(Qt.Key_Delete)
        textInput.type(data.text)
        compare(editor.text, data.text)
        keyClick(Qt.Key_Return)
        compare(actions(["SetDeviceConfigRequest"]).length, 0, "nothing is asked of the transmitter")
        compare(nameCell.state, "editable")
        verify(nameCell.refusal.indexOf(data.reason) >= 0, `the reason at the field: "${nameCell.refusal}"`)
        verify(findChild(nameCell, "refusalMark").visible)
        keyClick(Qt.Key_Escape)
        compare(nameCell.refusal, "")
        compare(nameCell.displayText, "Old", "the old name stays")
        keyClick(Qt.Key_F2)
        tryCompare(editor, "activeFocus", true)
        editor.selectAll()
        textInput.type("Caf\u00C9 e\u0301")
        compare(editor.text, "Caf\u00C9 \u00E9", "an accent is one character with its letter")
        keyClick(Qt.Key_Return)
        const sent = actions(["SetDeviceConfigRequest"]).map(entry => [entry.message.szDeviceId, entry.message.value])
        compare(sent, [[data.txId, "Caf\u00C9 \u00E9"]])
    }

    function test_addChannels_data() {
        return [
            { tag: "all channels", scene: Scenes.allChannelsUuid, scenes: [] },
            { tag: "a scene", scene: "scene-under-test", scenes: ["scene-under-test"] }
        ]
    }

    function test_addChannels(data) {
        relay("341", { "name": "Alpha", "frequency": 470500, "groupMask": 20 })
        relay("342", { "name": "Bravo", "frequency": 480750, "groupMask": 0 })
        relay("343", { "name": "Charlie", "frequency": 490000, "linkId": 77 })
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, data.scene)
        compare(Stores.channel.activeScene, data.scene)
        const window = openWindow(["342", "341", "343"])
        const addButton = findChild(window.contentItem, "addChannelsButton")
        verify(!addButton.enabled)
        for (const txId of ["342", "341", "343"])
            mouseClick(findChild(rowOf(window, txId), "selectBox"))
        tryVerify(() => ["341", "342", "343"].every(txId => storeRow(txId).rowSelected === true))
        compare(window.selectedTx, ["342", "341", "343"])
        verify(addButton.enabled)
        dispatched = []
        mouseClick(addButton)
        const raised = actions(["AddChannelToInventory", "ToggleTransmitterSelection"]).map(entry => {
            const message = entry.message
            return entry.type === "AddChannelToInventory"
                    ? [message.channelData.txId, message.channelData.name, message.channelData.frequency,
                       message.channelData.group, message.scenes]
                    : [message.szDeviceId, message.fNewValue]
        })
        compare(raised, [["342", "Bravo", 480.75, 0, data.scenes], ["342", false],
                         ["341", "Alpha", 470.5, 3, data.scenes], ["341", false],
                         ["343", "Charlie", 0, 0, data.scenes], ["343", false]])
        compare(window.selectedTx, [])
        verify(!addButton.enabled)
        tryVerify(() => ["341", "342", "343"].every(txId => storeRow(txId).rowSelected === false))
    }

    function test_columnsFit_data() {
        return [
            { tag: "wide", width: 1400, scrolls: false },
            { tag: "1280 × 720 screen", width: 1268, scrolls: false },
            { tag: "narrower than the columns", width: 760, scrolls: true }
        ]
    }

    // Each column at least as wide as its heading and its boxes, none over the next, "Clear Sort"
    // and the identify button past Last Seen; below the columns' narrowest the rows and their header
    // scroll sideways together.
    function test_columnsFit(data) {
        relay("381", { "name": "Mike" })
        const window = openWindow(["381"])
        // As on a screen narrower than the window's usual minimum.
        window.minimumWidth = data.width
        window.width = data.width
        compare(window.width, data.width)
        const list = listOf(window)
        tryVerify(() => list.view.width < data.width && rowOf(window, "381").width === window.rowWidth)
        const row = rowOf(window, "381")
        const names = ["deviceIdHeader", "nameHeader", "frequencyHeader", "modeHeader", "groupHeader",
                       "firmwareHeader", "lastSeenHeader"]
        const headers = names.map(name => findChild(window.contentItem, name))
        for (let i = 0; i < headers.length; ++i) {
            verify(headers[i].width >= headers[i].implicitWidth, names[i] + " shows its whole heading")
            if (i > 0)
                verify(headers[i - 1].x + headers[i - 1].width <= headers[i].x, names[i] + " after the one before")
        }
        const last = headers[headers.length - 1]
        const clearSort = findChild(window.contentItem, "clearSortButton")
        verify(last.x + last.width <= clearSort.x, "Last Seen ends before Clear Sort")
        verify(clearSort.x + clearSort.width <= row.width, "Clear Sort lies over the rows")
        const bulb = findChild(row, "identifyButton")
        const lastSeen = findChild(row, "lastSeenText")
        const bulbLeft = bulb.mapToItem(row, 0, 0).x
        verify(lastSeen.mapToItem(row, lastSeen.width, 0).x <= bulbLeft, "the bulb lies past Last Seen")
        verify(bulbLeft + bulb.width <= row.width, "the bulb lies wholly in its row")
        for (const box of ["frequencyBox", "modeBox", "groupBox"]) {
            const item = findChild(row, box)
            verify(item.width <= item.parent.width, box + " fits its column")
        }
        const view = list.view
        const bar = findChild(list, "horizontalScrollBar")
        compare(view.contentWidth > view.width, data.scrolls)
        compare(bar.visible, data.scrolls)
        if (!data.scrolls) {
            compare(row.width, list.availableDelegateWidth)
            return
        }
        compare(row.width, window.columnsMinimumWidth)
        view.contentX = view.contentWidth - view.width
        const clip = findChild(list, "headerClip")
        tryCompare(findChild(list, "headerArea"), "x", -view.contentX)
        const clearRight = clearSort.mapToItem(clip, clearSort.width, 0).x
        verify(clearRight <= clip.width && clearRight > clip.width - 40, "Clear Sort scrolled into sight: " + clearRight)
    }

    // Tab until `found(item)` holds for the item with the keyboard; that item, or null.
    function tabTo(window, found) {
        for (let presses = 0; presses < 60; ++presses) {
            const item = window.activeFocusItem
            if (item !== null && found(item))
                return item
            keyClick(Qt.Key_Tab)
        }
        return null
    }

    // The keyboard alone: Tab reaches each row's box, which shows that it has the keyboard, Space
    // ticks it, and Enter on "Add Channels" adds the ticked transmitters; Escape closes the window.
    function test_keyboardRoad() {
        relay("371", { "name": "Kilo" })
        relay("372", { "name": "Lima" })
        const window = openWindow(["371", "372"])
        window.toolWindow = true
        const first = tabTo(window, item => item.objectName === "selectBox")
        verify(first, "Tab reaches a row's box")
        verify(first.visualFocus)
        verify(findChild(first, "focusMark").visible, "the box shows that it has the keyboard")
        keyClick(Qt.Key_Space)
        const second = tabTo(window, item => item.objectName === "selectBox" && item !== first)
        verify(second, "Tab reaches the next row's box")
        keyClick(Qt.Key_Space)
        tryVerify(() => storeRow("371").rowSelected === true && storeRow("372").rowSelected === true)
        compare(window.selectedTx.length, 2)
        const add = tabTo(window, item => item.objectName === "addChannelsButton")
        verify(add, "Tab reaches Add Channels")
        verify(findChild(add, "focusMark").visible, "Add Channels shows that it has the keyboard")
        dispatched = []
        keyClick(Qt.Key_Return)
        compare(actions(["AddChannelToInventory"]).length, 2)
        // Disabled with nothing selected, it hands the keys to the next control, with the ring.
        const close = findChild(window.contentItem, "closeButton")
        verify(close.activeFocus, "Close has the keys")
        tryVerify(() => findChild(close, "focusMark").visible, undefined, "Close shows that it has the keyboard")
        keyClick(Qt.Key_Escape)
        tryCompare(window, "visible", false)
    }

    function test_closingClearsTheSelection() {
        relay("351", {})
        relay("352", {})
        const window = openWindow(["351", "352"])
        for (const txId of ["351", "352"])
            mouseClick(findChild(rowOf(window, txId), "selectBox"))
        tryVerify(() => storeRow("351").rowSelected === true && storeRow("352").rowSelected === true)
        window.close()
        tryVerify(() => storeRow("351").rowSelected === false && storeRow("352").rowSelected === false)
        compare(window.selectedTx, [])
    }

    function test_selectAllTakesHiddenRows() {
        relay("361", { "name": "Shown" })
        relay("362", { "name": "Hidden" })
        const window = openWindow()
        const field = findChild(window.contentItem, "searchField")
        mouseClick(field)
        for (const character of "shown")
            keyClick(character)
        tryVerify(() => String(shownIds(window)) === "361")
        const selectAll = findChild(window.contentItem, "selectAllBox")
        compare(selectAll.checkState, Qt.Unchecked)
        mouseClick(selectAll)
        tryVerify(() => {
            for (let row = 0; row < transmitters.count; ++row) {
                if (transmitters.get(row).rowSelected !== true)
                    return false
            }
            return true
        })
        tryCompare(selectAll, "checkState", Qt.Checked)
        compare(window.selectedTx.length, transmitters.count)
        mouseClick(selectAll)
        tryVerify(() => storeRow("361").rowSelected === false && storeRow("362").rowSelected === false)
        tryCompare(selectAll, "checkState", Qt.Unchecked)
        compare(window.selectedTx, [])
    }

    function test_sorting() {
        relay("100", {})
        relay("20", {})
        const window = openWindow()
        const before = (ids, first, second) => ids.indexOf(first) >= 0 && ids.indexOf(first) < ids.indexOf(second)
        tryVerify(() => before(shownIds(window), "100", "20"))
        mouseClick(findChild(window.contentItem, "deviceIdHeader"))
        tryVerify(() => before(shownIds(window), "20", "100"))
        tryVerify(() => findChild(window.contentItem, "deviceIdHeader").canSort)
        mouseClick(findChild(window.contentItem, "clearSortButton"))
        tryVerify(() => before(shownIds(window), "100", "20"))
    }

    function test_lastSeenHeaderPutsTheLatestFirst() {
        addRow("905", { "lastHeartbeat": new Date(Date.now() - 5 * 60 * 60 * 1000) })
        addRow("906", { "lastHeartbeat": new Date(Date.now() - 60 * 1000) })
        const window = openWindow()
        const header = findChild(window.contentItem, "lastSeenHeader")
        const before = (ids, first, second) => ids.indexOf(first) >= 0 && ids.indexOf(first) < ids.indexOf(second)
        tryVerify(() => header.canSort)
        mouseClick(header)
        tryVerify(() => before(shownIds(window), "906", "905"))
        tryVerify(() => header.canSort)
        mouseClick(header)
        tryVerify(() => before(shownIds(window), "905", "906"))
    }
    // Sorted by Last Seen, transmitters whose column shows the same age stand in the order of their
    // ids, whatever their exact times, and a newer heartbeat within that age moves nothing.
    function test_lastSeenSortsByTheShownAge() {
        const now = Date.now()
        addRow("912", { "lastHeartbeat": new Date(now - 40 * 1000) })
        addRow("913", { "lastHeartbeat": new Date(now - 3 * 60 * 1000 - 20 * 1000) })
        addRow("910", { "lastHeartbeat": new Date(now - 20 * 1000) })
        addRow("911", { "lastHeartbeat": new Date(now - 10 * 1000) })
        const window = openWindow(["910", "911", "912", "913"])
        const header = findChild(window.contentItem, "lastSeenHeader")
        tryVerify(() => header.canSort)
        mouseClick(header)
        tryCompare(header, "isActive", true)
        tryVerify(() => shownIds(window).join() === "910,911,912,913")
        compare(findChild(rowOf(window, "912"), "lastSeenText").text, "<1 min")
        compare(findChild(rowOf(window, "913"), "lastSeenText").text, "3 mins")
        transmitters.setProperty(transmitters.indexOf("modelUuid", "912"), "lastHeartbeat",
                                 attribute(new Date(), "status"))
        wait(300)
        compare(shownIds(window).join(), "910,911,912,913")
        tryVerify(() => header.canSort)
        mouseClick(header)
        tryVerify(() => shownIds(window).join() === "913,910,911,912")
    }
}
