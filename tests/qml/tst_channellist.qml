import QtQuick
import QtTest
import K7vShared
import "qrc:/"
import "qrc:/Components"

// The show configuration window over the real stores: its order and search, the requests its row
// edits raise (devices first, then the channel), the entry row, the header buttons and the line-up
// of the three kinds of rows. Actions are read as the dispatcher hands them on; a transmitter is
// relayed by a test gateway where a request has to reach it, and the receiver link the channel store
// keeps is written into the channel's row.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "93"
    readonly property Component windowComponent: Qt.createComponent("qrc:/Views/ChannelList.qml")
    property var dispatched: []
    property var addedUnitRows: []
    property var addedRxChannelRows: []
    property var windows: []

    name: "ChannelList"
    when: windowShown
    visible: true
    width: 200
    height: 100

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": message })
        }
    }

    function attribute(value, type) {
        return { "attributeType": type || "status", "value": value }
    }

    function rowIndex(model, id) {
        return model.indexOf(Stores.modelIdKey, id)
    }

    function removeRow(model, id) {
        const row = rowIndex(model, id)
        if (row >= 0)
            model.remove(row, 1)
    }

    function addChannel(fields) {
        const name = "List " + Math.random()
        AppActions.AddChannelToInventory(Object.assign({ "name": name }, fields), [])
        const found = ChannelStore.FindChannels(Channels.nameKey, name)
        compare(found.length, 1, "channel " + name)
        return found[0]
    }

    function removeChannels() {
        for (let row = ChannelStore.channelInventory.count - 1; row >= 0; --row)
            AppActions.RemoveChannelFromInventory(ChannelStore.channelInventory.get(row)[Stores.modelIdKey])
        compare(ChannelStore.channelInventory.count, 0)
    }

    function inRangeTransmitter(txId, outOfRange) {
        verify(TestDevices.relayHeartbeat(txId, gatewayId, -60, { "linkId": 0 }))
        tryVerify(() => txRowValue(txId, Devices.tx.inMivoRangeKey) === true, 30000)
        if (outOfRange) {
            verify(TestDevices.setTransmitterAttributes(txId, { "inMivoRange": false }))
            tryVerify(() => txRowValue(txId, Devices.tx.inMivoRangeKey) === false)
        }
    }

    // Until the row's live transmitter takes requests (or, out of range, shows so); a heartbeat's
    // fields may reach the live object one by one.
    function waitForTransmitter(row, reachable) {
        const txLiveData = row.txLiveData
        if (reachable)
            tryVerify(() => txLiveData.canRequest()
                      && Utils.isValueValid(Attributes.getValue(txLiveData.deviceAttributes[Devices.familyKey])), 60000)
        else
            tryCompare(row, "txInRange", false, 30000)
    }

    function txRowValue(txId, key) {
        const row = rowIndex(TransmitterStore.connectedTransmitters, txId)
        return row < 0 ? undefined : Attributes.getValue(TransmitterStore.connectedTransmitters.get(row)[key])
    }

    function addActiveReceiverChannel(channelUuid, unitUuid, channel) {
        ReceiverStore.unitModel.append({ "modelUuid": unitUuid, "deviceId": attribute(unitUuid, "property"),
                                         [Devices.familyKey]: attribute("axientReceiver", "property") })
        addedUnitRows.push(unitUuid)
        const uuid = ReceiverStore.GetChannelId(unitUuid, channel)
        ReceiverStore.channelModel.append({ "modelUuid": uuid, "id": attribute(channel, "property"),
                                            "deviceUuid": attribute(unitUuid, "property"),
                                            [Devices.familyKey]: attribute("axientReceiver", "property"),
                                            "active": attribute(true) })
        addedRxChannelRows.push(uuid)
        ChannelStore.channelInventory.setProperties(rowIndex(ChannelStore.channelInventory, channelUuid),
                                                    { [Channels.rxUuidKey]: attribute(unitUuid) })
    }

    // Device and channel requests since the last clear, as [device or "channel", nesting, item, value].
    function requests() {
        return dispatched.filter(entry => entry.type === "SetDeviceConfigRequest"
                                          || entry.type === "ChannelConfigSetRequest")
                         .map(entry => entry.type === "SetDeviceConfigRequest"
                              ? [entry.message.szDeviceId, JSON.stringify(entry.message.nestedItems),
                                 entry.message.szItemKey, entry.message.value]
                              : ["channel", entry.message.szItem, entry.message.value])
    }

    function actionsOf(type) {
        return dispatched.filter(entry => entry.type === type).map(entry => entry.message)
    }

    function createWindow() {
        const created = windowComponent.createObject(null)
        verify(created, windowComponent.errorString())
        windows.push(created)
        created.width = 1300
        created.height = 700
        created.show()
        tryCompare(created, "visible", true)
        waitForRendering(created.contentItem)
        return created
    }

    function storeList(win) {
        return findChild(win.contentItem, "listView")
    }

    function shownColumn(win, key) {
        const model = storeList(win).proxyModel
        const values = []
        for (let row = 0; row < model.count; ++row)
            values.push(Attributes.getValue(model.get(row)[key]))
        return values
    }

    // The row showing a channel, once the list has laid it out.
    function rowOf(win, channelUuid) {
        const view = storeList(win).view
        let found = null
        tryVerify(() => {
            for (let i = 0; i < view.count; ++i) {
                const item = view.itemAtIndex(i)
                if (item !== null && item.channelId === channelUuid) {
                    found = item
                    return true
                }
            }
            return false
        }, 30000, "row of " + channelUuid)
        return found
    }

    function footerOf(win) {
        return findChild(storeList(win).view, "listFooter")
    }

    function activate(win) {
        win.requestActivate()
        tryCompare(win, "active", true)
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character)
    }

    function initTestCase() {
        compare(windowComponent.status, Component.Ready, windowComponent.errorString())
        verify(TestDevices.addGateway(gatewayId, "List gateway", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
    }

    function cleanupTestCase() {
        TestDevices.removeGateway(gatewayId)
    }

    function cleanup() {
        // The windows go before the rows they show.
        for (const win of windows)
            win.destroy()
        windows = []
        wait(0)
        removeChannels()
        for (const id of addedUnitRows)
            removeRow(ReceiverStore.unitModel, id)
        for (const id of addedRxChannelRows)
            removeRow(ReceiverStore.channelModel, id)
        addedUnitRows = []
        addedRxChannelRows = []
        dispatched = []
    }

    function test_defaultOrderAndNameSortKeepSlotOrder() {
        for (const [slot, name] of [[1, "B"], [2, "A"], [3, "B"], [4, "A"], [5, "C"]])
            AppActions.AddChannelToInventory({ "slotIndex": slot, "name": name }, [])
        const win = createWindow()
        tryVerify(() => JSON.stringify(shownColumn(win, "slotIndex")) === "[5,4,3,2,1]")
        const nameHead = findChild(win.contentItem, "nameHead")
        mouseClick(nameHead)
        tryVerify(() => JSON.stringify(shownColumn(win, "slotIndex")) === "[4,2,3,1,5]")
        compare(shownColumn(win, "name"), ["A", "A", "B", "B", "C"])
        compare(nameHead.indexOfSorters, 1)
    }

    function test_receiverSortIsNumericAndClearSortRestoresTheDefault() {
        for (const [slot, rxId, channel] of [[1, "10", "1"], [2, "9", "2"], [3, "10", "0"], [4, "2", "1"]])
            AppActions.AddChannelToInventory({ "slotIndex": slot, "rxId": rxId, "rxChannelNumber": channel }, [])
        const win = createWindow()
        const rxHead = findChild(win.contentItem, "rxIdChHead")
        mouseClick(rxHead)
        tryVerify(() => JSON.stringify(shownColumn(win, "slotIndex")) === "[4,2,3,1]")
        mouseClick(rxHead)
        tryVerify(() => JSON.stringify(shownColumn(win, "slotIndex")) === "[1,3,2,4]")
        mouseClick(findChild(win.contentItem, "clearSort"))
        tryVerify(() => JSON.stringify(shownColumn(win, "slotIndex")) === "[4,3,2,1]")
        compare(rxHead.indexOfSorters, -1)
        compare(rxHead.isActive, false)
    }

    function test_search_data() {
        return [
            { tag: "part of a frequency", search: "470.1", expected: ["Lead"] },
            { tag: "unit", search: "MHz", expected: [] },
            { tag: "no group", search: "None", expected: [] },
            { tag: "group number", search: "^7$", expected: ["Bass"] },
            { tag: "receiver id, any case", search: "em373", expected: ["Keys"] },
            { tag: "invalid expression", search: "(", expected: [] },
            { tag: "nothing", search: "", expected: ["Keys", "Bass", "Lead"] }
        ]
    }

    function test_search(data) {
        AppActions.AddChannelToInventory({ "name": "Lead", "frequency": 470.125, "group": 0 }, [])
        AppActions.AddChannelToInventory({ "name": "Bass", "frequency": 606.5, "group": 7 }, [])
        AppActions.AddChannelToInventory({ "name": "Keys", "frequency": 512.0, "rxId": "EM373-0A", "rxChannelNumber": "1" }, [])
        const win = createWindow()
        findChild(win.contentItem, "searchablePage").searchString = data.search
        tryVerify(() => JSON.stringify(shownColumn(win, "name")) === JSON.stringify(data.expected))
    }

    function test_nameEdit_data() {
        return [
            { tag: "in range", txId: "701", outOfRange: false,
              expected: [["701", "{}", "name", "Vocal"], ["channel", "name", "Vocal"]] },
            { tag: "out of range", txId: "702", outOfRange: true, expected: [["channel", "name", "Vocal"]] }
        ]
    }

    function test_nameEdit(data) {
        inRangeTransmitter(data.txId, data.outOfRange)
        const channel = addChannel({ "txId": data.txId })
        const win = createWindow()
        activate(win)
        const cell = findChild(rowOf(win, channel), "channelNameDelegate")
        waitForTransmitter(rowOf(win, channel), !data.outOfRange)
        dispatched = []
        mouseDoubleClickSequence(cell)
        compare(cell.state, "editable")
        typeText("Vocal")
        keyClick(Qt.Key_Return)
        compare(requests(), data.expected)
        tryCompare(findChild(rowOf(win, channel), "channelNameDelegate"), "displayText", "Vocal")
    }

    function test_nameTheTransmitterCannotCarry_data() {
        return [
            { tag: "omega", text: "Stage\u03A9", reason: "Not \"\u03A9\" (U+03A9)" },
            { tag: "emoji", text: "Vox\uD83D\uDE00", reason: "(U+1F600)" }
        ]
    }

    // A channel's name is its transmitter's: one the transmitter's wire (Latin-1) would carry changed
    // is refused at the field, naming the character; neither the transmitter nor the channel is
    // asked, and Escape keeps the old name. A channel without a transmitter takes it.
    function test_nameTheTransmitterCannotCarry(data) {
        inRangeTransmitter("703", false)
        const channel = addChannel({ "txId": "703" })
        const free = addChannel({ "txId": "" })
        const win = createWindow()
        activate(win)
        const cell = findChild(rowOf(win, channel), "channelNameDelegate")
        waitForTransmitter(rowOf(win, channel), true)
        dispatched = []
        const before = cell.displayText
        mouseDoubleClickSequence(cell)
        compare(cell.state, "editable")
        textInput.type(data.text)
        keyClick(Qt.Key_Return)
        compare(requests(), [], "nothing is asked")
        compare(cell.state, "editable")
        verify(cell.refusal.indexOf(data.reason) >= 0, `the reason at the field: "${cell.refusal}"`)
        keyClick(Qt.Key_Escape)
        compare(cell.displayText, before)

        const freeCell = findChild(rowOf(win, free), "channelNameDelegate")
        mouseDoubleClickSequence(freeCell)
        compare(freeCell.state, "editable")
        textInput.type(data.text)
        keyClick(Qt.Key_Return)
        compare(requests(), [["channel", "name", data.text]])
    }

    function test_frequencyEdit_data() {
        return [
            { tag: "new frequency", requested: 512.002, current: 470.125,
              expected: [["711", "{}", "frequency", 512002], ["u-l1", "{\"channels\":\"2\"}", "frequency", 512002],
                         ["channel", "frequency", 512.002]] },
            { tag: "current frequency", requested: 470.125, current: 470.125, expected: [] },
            { tag: "current in whole kHz", requested: 470.1250001, current: 470.125, expected: [] }
        ]
    }

    function test_frequencyEdit(data) {
        inRangeTransmitter("711")
        const channel = addChannel({ "txId": "711", "rxId": "L1", "rxChannelNumber": "2", "frequency": data.current })
        addActiveReceiverChannel(channel, "u-l1", "2")
        const win = createWindow()
        const row = rowOf(win, channel)
        tryCompare(row.rxChannelLiveData, "isActive", true)
        waitForTransmitter(row, true)
        const box = findChild(row, "frequencyComboBox")
        compare(box.displayText, data.current.toFixed(3) + " MHz")
        dispatched = []
        box.frequencyRequested(data.requested)
        compare(requests(), data.expected)
    }

    // Only both pending frequency requests disable the box.
    function test_frequencyBoxStaysUsableWithOnlyTheTransmitterPending() {
        inRangeTransmitter("721")
        const channel = addChannel({ "txId": "721", "rxId": "L2", "rxChannelNumber": "1" })
        addActiveReceiverChannel(channel, "u-l2", "1")
        const win = createWindow()
        const row = rowOf(win, channel)
        tryCompare(row, "txInRange", true)
        const box = findChild(row, "frequencyComboBox")
        row.txLiveData.setConfigRequest(Devices.tx.freqKey, 520125)
        tryVerify(() => Attributes.isRequestPending(row.txLiveData.deviceAttributes[Devices.tx.freqKey]))
        wait(0)
        verify(box.enabled)
    }

    function test_slotEdits_data() {
        return [
            { tag: "enter 7", text: "7", key: Qt.Key_Return, expected: [["channel", "slotIndex", 7]] },
            { tag: "spaces around", text: " 7 ", key: Qt.Key_Return, expected: [["channel", "slotIndex", 7]] },
            { tag: "tab 0", text: "0", key: Qt.Key_Tab, expected: [], state: "display" },
            { tag: "tab 5.000", text: "5.000", key: Qt.Key_Tab, expected: [], state: "display" },
            // Refused at the field: the editor stays with the text and tells why until Escape.
            { tag: "enter 0", text: "0", key: Qt.Key_Return, expected: [], state: "editable", refused: true },
            { tag: "enter 5.000", text: "5.000", key: Qt.Key_Return, expected: [], state: "editable", refused: true },
            { tag: "enter 1,5", text: "1,5", key: Qt.Key_Return, expected: [], state: "editable", refused: true }
        ]
    }

    function test_slotEdits(data) {
        const channel = addChannel({})
        const win = createWindow()
        activate(win)
        const cell = findChild(rowOf(win, channel), "slotDelegate")
        dispatched = []
        mouseDoubleClickSequence(cell)
        compare(cell.state, "editable")
        typeText(data.text)
        keyClick(data.key)
        compare(requests(), data.expected)
        if (data.state !== undefined)
            tryCompare(cell, "state", data.state)
        const mark = findChild(cell, "refusalMark")
        compare(mark.visible, data.refused === true)
        if (data.refused !== true)
            return
        compare(cell.editor.text, data.text)
        verify(cell.refusal !== "")
        keyClick(Qt.Key_Escape)
        compare(cell.state, "selected")
        verify(!mark.visible)
        compare(requests(), [])
    }

    function test_arrowKeysMoveBetweenCellsAndRows() {
        const first = addChannel({})
        const second = addChannel({})
        const win = createWindow()
        activate(win)
        // Highest slot first: the second channel is the top row.
        const top = rowOf(win, second)
        const bottom = rowOf(win, first)
        mouseClick(findChild(top, "slotDelegate"))
        verify(findChild(top, "slotDelegate").activeFocus)
        keyClick(Qt.Key_Left)
        verify(findChild(top, "slotDelegate").activeFocus)
        keyClick(Qt.Key_Up)
        verify(findChild(top, "slotDelegate").activeFocus)
        keyClick(Qt.Key_Right)
        verify(findChild(top, "channelNameDelegate").activeFocus)
        keyClick(Qt.Key_Down)
        verify(findChild(bottom, "channelNameDelegate").activeFocus)
        keyClick(Qt.Key_Return)
        verify(findChild(bottom, "channelNameDelegate").activeFocus)
        keyClick(Qt.Key_Up)
        verify(findChild(top, "channelNameDelegate").activeFocus)
        // No row is made current: the list would give a current row the keys as another one goes.
        compare(storeList(win).view.currentIndex, -1)
    }

    function test_removeButton() {
        const channel = addChannel({})
        const win = createWindow()
        dispatched = []
        mouseClick(findChild(rowOf(win, channel), "delegateDeleteButton"))
        compare(actionsOf("RemoveChannelFromInventory").map(m => m.szUuid), [channel])
    }

    function test_entryRowRanges_data() {
        return [
            { tag: "range and id", text: "1-5,8", ids: ["1", "2", "3", "4", "5", "8"] },
            { tag: "descending", text: "5-3", ids: ["3", "4", "5"] },
            { tag: "repeated", text: "1,1", ids: ["1", "1"] },
            { tag: "spaces around", text: " 3 - 4 , 7 ", ids: ["3", "4", "7"] },
            { tag: "empty part skipped", text: "2,,3", ids: ["2", "3"] },
            { tag: "empty", text: "", ids: [undefined] },
            { tag: "highest id", text: "65279", ids: ["65279"] },
            { tag: "too many", text: "1-1001", ids: [], refused: "range" },
            { tag: "group address", text: "65280", ids: [], refused: "range" },
            { tag: "zero", text: "0", ids: [], refused: "range" },
            // A part that is no whole number names no id: never the number it begins with.
            { tag: "nothing readable", text: "abc", ids: [], refused: "digits" },
            { tag: "German grouping", text: "1.234", ids: [], refused: "digits" },
            { tag: "decimals", text: "3.9", ids: [], refused: "digits" },
            { tag: "hexadecimal", text: "0x1f", ids: [], refused: "digits" },
            { tag: "negative", text: "-3", ids: [], refused: "digits" },
            { tag: "two separators", text: "1-2-3", ids: [], refused: "digits" },
            { tag: "one part of several", text: "1-3,4a", ids: [], refused: "digits" }
        ]
    }

    function test_entryRowRanges(data) {
        const win = createWindow()
        const footer = footerOf(win)
        findChild(footer, "slotEntry").text = "40"
        findChild(footer, "nameEntry").text = "Vox"
        findChild(footer, "transmitterEntry").inputText.text = data.text
        findChild(footer, "receiverChannelEntry").inputText.text = "EM373-0A1B2C:1"
        dispatched = []
        if (data.refused === "range")
            ignoreWarning(new RegExp("Transmitter ids must lie between .*: " + data.text + "$"))
        if (data.refused === "digits")
            ignoreWarning("Transmitter ids must be whole numbers or ranges of them: " + data.text)
        mouseClick(findChild(footer, "addChannelButton"))
        const added = actionsOf("AddChannelToInventory")
        compare(added.map(m => m.channelData.txId), data.ids)
        for (const message of added) {
            compare(message.scenes, [])
            compare([message.channelData.name, message.channelData.slotIndex, message.channelData.rxId,
                     message.channelData.rxChannelNumber, message.channelData.frequency, message.channelData.group],
                    ["Vox", 40, "EM373-0A1B2C", "1", 0, 0])
        }
        const kept = data.ids.length === 0
        const mark = findChild(findChild(footer, "transmitterEntry"), "refusalMark")
        compare(mark.visible, kept)
        compare(footer.transmitterRefusal !== "", kept)
        compare(findChild(footer, "slotEntry").text, kept ? "40" : "")
        compare(findChild(footer, "nameEntry").text, kept ? "Vox" : "")
        compare(findChild(footer, "transmitterEntry").inputText.text, kept ? data.text : "")
        compare(findChild(footer, "receiverChannelEntry").inputText.text, kept ? "EM373-0A1B2C:1" : "")
    }

    function test_entryRowKeepsFrequencyAndGroup() {
        const win = createWindow()
        const footer = footerOf(win)
        const frequency = findChild(footer, "frequencyEntry")
        const group = findChild(footer, "groupEntryComboBox")
        frequency.frequencyRequested(606.125)
        group.currentIndex = 3
        findChild(footer, "nameEntry").text = "Drums"
        findChild(footer, "receiverChannelEntry").inputText.text = "nocolon"
        dispatched = []
        footer.onInputAccepted()
        const added = actionsOf("AddChannelToInventory")
        compare(added.length, 1)
        compare(added[0].channelData, { "name": "Drums", "group": 3, "frequency": 606.125, "rxId": "",
                    "rxChannelNumber": "" })
        compare(frequency.currentFrequency, 606.125)
        compare(findChild(footer, "groupEntry").group, 3)
        compare(findChild(footer, "nameEntry").text, "")
        tryCompare(ChannelStore.channelInventory, "count", 1)
    }

    // Enter in the slot field creates the channel, and the slot field has the keys for the next one.
    function test_enterInTheSlotField() {
        const win = createWindow()
        activate(win)
        const footer = footerOf(win)
        const slot = findChild(footer, "slotEntry")
        mouseClick(slot)
        verify(slot.activeFocus)
        typeText("12")
        dispatched = []
        keyClick(Qt.Key_Return)
        compare(actionsOf("AddChannelToInventory").map(m => m.channelData.slotIndex), [12])
        compare(slot.text, "")
        tryVerify(() => slot.activeFocus)
    }

    // A slot or frequency the rule does not take creates no channel (no next free slot, no 0 MHz):
    // the field is marked and tells why, keeps the text, and Escape or a change takes the mark away.
    function test_entryRowRefusesAtTheField_data() {
        return [
            { tag: "grouped slot", field: "slotEntry", text: "5.000", how: "enter" },
            { tag: "grouped slot, create button", field: "slotEntry", text: "1.234", how: "click" },
            { tag: "slot with decimals", field: "slotEntry", text: "1,5", how: "enter" },
            { tag: "slot 0", field: "slotEntry", text: "0", how: "click" },
            { tag: "frequency with a stray mark", field: "frequencyEntry", text: "518;200", how: "enter" },
            { tag: "frequency grouped", field: "frequencyEntry", text: "1.518,2", how: "click" },
            { tag: "frequency range with a fractional count", field: "frequencyEntry", text: "518:2.5,0.1",
              how: "enter" }
        ]
    }

    function test_entryRowRefusesAtTheField(data) {
        const win = createWindow()
        activate(win)
        const footer = footerOf(win)
        findChild(footer, "nameEntry").text = "Vox"
        const field = findChild(footer, data.field)
        const input = data.field === "frequencyEntry" ? field.inputText : field
        field.forceActiveFocus()
        if (!input.activeFocus)
            input.forceActiveFocus()
        tryVerify(() => input.activeFocus)
        input.selectAll()
        typeText(data.text)
        compare(input.text, data.text)
        dispatched = []
        if (data.field === "frequencyEntry")
            ignoreWarning(new RegExp("^Requested invalid frequency: "))
        if (data.how === "enter")
            keyClick(Qt.Key_Return)
        else
            mouseClick(findChild(footer, "addChannelButton"))
        compare(actionsOf("AddChannelToInventory"), [])
        compare(actionsOf("AddFreqToInventory"), [])
        const mark = findChild(field, "refusalMark")
        verify(mark.visible)
        verify(field.refusal !== "")
        compare(findChild(field, "refusalText").text, field.refusal)
        compare(input.text, data.text)
        compare(findChild(footer, "nameEntry").text, "Vox")
        // The field keeps the keyboard; Escape drops the text and the mark, and it keeps the keyboard.
        tryVerify(() => input.activeFocus)
        keyClick(Qt.Key_Escape)
        verify(!mark.visible)
        compare(input.text, data.field === "frequencyEntry" ? field.fieldText : "")
        verify(input.activeFocus)
    }

    // The same texts, taken: the slot as digits with spaces around, a frequency with the point.
    function test_entryRowTakesTheRule() {
        const win = createWindow()
        activate(win)
        const footer = footerOf(win)
        findChild(footer, "slotEntry").text = " 12 "
        const frequency = findChild(footer, "frequencyEntry")
        frequency.forceActiveFocus()
        tryVerify(() => frequency.editable)
        if (!frequency.inputText.activeFocus)
            frequency.inputText.forceActiveFocus()
        frequency.inputText.selectAll()
        typeText("518.5")
        dispatched = []
        mouseClick(findChild(footer, "addChannelButton"))
        const added = actionsOf("AddChannelToInventory")
        compare(added.map(m => [m.channelData.slotIndex, m.channelData.frequency]), [[12, 518.5]])
    }

    function test_headerButtons_data() {
        return [
            { tag: "import", button: "importButton", type: "ImportInventory" },
            { tag: "export", button: "exportButton", type: "ExportInventory" },
            { tag: "clear all", button: "delegateDeleteAllButton", type: "ClearChannelInventory" }
        ]
    }

    function test_headerButtons(data) {
        const win = createWindow()
        dispatched = []
        mouseClick(findChild(win.contentItem, data.button))
        const raised = actionsOf(data.type)
        compare(raised.length, 1)
        if (data.type !== "ClearChannelInventory") {
            compare(raised[0].szFileUrlString, "")
            compare(raised[0].inventoryIds, ["channelInventory", "frequencyInventory"])
        }
    }

    function test_rightEdgesLineUp_data() {
        // The last: the whole width of a 1280 × 720 screen at 125 %, less the window's frame.
        return [{ tag: "wide", width: 1600 }, { tag: "minimum", width: 1250 }, { tag: "small screen", width: 1012 }]
    }

    function test_rightEdgesLineUp(data) {
        for (let i = 0; i < 25; ++i)
            AppActions.AddChannelToInventory({ "name": "Edge " + i }, [])
        const win = createWindow()
        win.width = data.width
        const view = storeList(win).view
        tryVerify(() => view.itemAtIndex(0) !== null)
        waitForRendering(win.contentItem)
        const edge = item => item.mapToItem(win.contentItem, item.width, 0).x
        const header = findChild(win.contentItem, "headerButtons")
        const row = findChild(view.itemAtIndex(0), "notificationCell")
        const entry = findChild(footerOf(win), "addChannelButton")
        verify(storeList(win).scrollBarShown)
        compare(edge(row), edge(header))
        compare(edge(entry), edge(header))
        compare(edge(findChild(view.itemAtIndex(0), "delegateDeleteButton")), edge(header))
        // The header's buttons and the clear-all button's ring (4 px) lie inside the list.
        const list = storeList(win)
        verify(edge(header) + 4 <= edge(list), `the header's buttons end at ${edge(header)}, the list at ${edge(list)}`)
        compare(edge(findChild(win.contentItem, "delegateDeleteAllButton")), edge(header))
        compare(edge(findChild(win.contentItem, "slotHead")) - findChild(win.contentItem, "slotHead").width,
                edge(findChild(view.itemAtIndex(0), "slotDelegate")) - findChild(view.itemAtIndex(0), "slotDelegate").width)
    }
}
