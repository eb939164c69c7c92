import QtQuick
import QtTest
import Qt.labs.settings
import K7vShared
import K7vViewHelpers
import "qrc:/"
import "FocusWalk.js" as FocusWalk

// Every step by keys that hides, disables, rebuilds or closes the control with the keys, on the
// real stores with a gateway, transmitters and channels in a scene: afterwards the keys are on the
// successor named for the step (the control itself, the entry row's first field, the opener), which
// is drawn inside its window with its ring, and the next Tab goes on to the stop after it in reading
// order (Shift+Tab comes back). A question opens with the ring on its safe answer, and gives the keys
// back to the control that opened it, in its window, however it ends. The rows of a table share one
// main window and session, each looking at a control of its own: the window is made for each test
// function, not for each row (and anew after a row that failed).
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "4300"
    // The main window, and the test function it was made for.
    property var main: null
    property string mainFor: ""
    // The broadcast countdown's length before a test changed it.
    property var savedExpireTime: undefined

    name: "FocusSteps"
    when: windowShown
    visible: true
    width: 200
    height: 100

    Settings {
        id: startupStates

        category: "windowStartupStates"
    }

    LinkedSession {
        id: linkedSession
    }

    function initTestCase() {
        startupStates.setValue("firstInstance", false)
        startupStates.setValue("quickStart", AppStore.VersionFull)
        verify(TestDevices.addGateway(gatewayId, "Stage right", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1)
        verify(TestDevices.relayHeartbeat("17", gatewayId, -60, { "name": "Vox", "linkId": 0 }))
        verify(TestDevices.relayHeartbeat("23", gatewayId, -60, { "name": "Gtr" }))
        verify(TestDevices.addReceiver("axientReceiver", "rx-steps", "AX-2", 2))
        // Both channels are in the receiver pickers' lists.
        for (const channel of ["1", "2"])
            verify(TestDevices.reportReceiver("axientReceiver", "rx-steps", channel, { "active": true }))
    }

    function cleanupTestCase() {
        dropMain()
        verify(TestDevices.removeReceiver("axientReceiver", "rx-steps"))
        verify(TestDevices.removeGateway(gatewayId))
    }

    // A session with two frequencies and a scene holding the first two channels; channel 1 has
    // transmitter 17. Then the main window, the whole of a 1024 × 576 screen. The next row of a
    // table has the window of the row before, its tool windows closed, active again.
    function init() {
        if (main !== null && mainFor === qtest_results.functionName) {
            main.requestActivate()
            tryCompare(main, "active", true)
            return
        }
        dropMain()
        verify(linkedSession.start())
        AppActions.AddSceneToInventory({ "name": "Act 1" })
        const scene = ChannelStore.FindScene(Scenes.indexKey, 0)
        for (const frequency of [512.05, 530.1])
            AppActions.AddFreqToInventory({ [Frequencies.freqKey]: frequency })
        for (let slot = 1; slot <= 4; ++slot)
            AppActions.AddChannelToInventory({ "slotIndex": slot, "name": "Ch " + slot, "group": 1,
                                               "txId": slot === 1 ? "17" : "" }, slot <= 2 ? [scene] : [])
        makeMain()
        mainFor = qtest_results.functionName
        main.width = 1024
        main.height = 576
        main.requestActivate()
        tryCompare(main, "active", true)
        tryVerify(() => FocusWalk.findItem(main.contentItem, "powerSwitch", item => item.enabled) !== null, 30000,
                  "the linked transmitter's controls take the keys")
        waitForRendering(main.contentItem)
    }

    function makeMain() {
        const component = Qt.createComponent("qrc:/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = component.createObject(testCase)
        verify(main)
    }

    // The main window goes, with its middleware chain: a session started afterwards reaches the
    // stores directly.
    function dropMain() {
        if (main === null)
            return
        const gone = main
        main.destroy()
        main = null
        mainFor = ""
        tryVerify(() => gone.objectName === undefined, undefined, "the main window is gone")
    }

    function cleanup() {
        for (const name of main.windowRowNames())
            main.closeWindow(main.windows[name])
        // A row that failed may have left anything open: the next row gets a window of its own.
        if (qtest_results.failed)
            mainFor = ""
        // No group command outlives its test, nor the countdown length it set.
        if (Utils.isValueValid(broadcastValue(Stores.transmitter.mivoBroadcastCountdownKey)))
            Devices.setConfigRequest(Devices.tx.mivoTransmitterFamily, Devices.tx.getMivoGroupAddress(2),
                                     Devices.tx.stopBroadcastKey, undefined)
        tryVerify(() => !Utils.isValueValid(broadcastValue(Stores.transmitter.mivoBroadcastCountdownKey)))
        if (savedExpireTime !== undefined) {
            Stores.transmitter.setConfigRequest(Stores.transmitter.mivoBroadcastExpireTimeKey, savedExpireTime)
            savedExpireTime = undefined
        }
    }

    function broadcastValue(key) {
        return Attributes.getValue(Stores.transmitter.attributes[key])
    }

    function openTool(row) {
        main.showWindow(main.windows[row])
        const window = main.windows[row].window
        verify(window, row)
        tryCompare(window, "active", true)
        tryVerify(() => window.activeFocusItem !== null && window.activeFocusItem !== window.contentItem,
                  undefined, row + ": a control has the keys once the window opens")
        waitForRendering(window.contentItem)
        return window
    }

    // The items named `name` below `root` that `accepts` takes, in tree order.
    function findAll(root, name, accepts) {
        const found = []
        const visit = item => {
            for (let i = 0; item && i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === name && (!accepts || accepts(child)))
                    found.push(child)
                visit(child)
            }
        }
        visit(root)
        return found
    }

    // The channel strip of slot `slot` in the grid: the item that holds its name field.
    function strip(slot) {
        const names = findAll(main.contentItem, "nameField", item => item.displayText === "Ch " + slot)
        verify(names.length === 1, "the strip of slot " + slot)
        let level = names[0]
        while (level.parent && level.parent.objectName !== "grid" && typeof level.channelId === "undefined")
            level = level.parent
        return level
    }

    // Whether `item` has the keys: it is the window's item with them, or a control holding them in
    // its own field (an editable box's text, which is no stop of its own).
    function hasKeys(window, item) {
        const focused = window.activeFocusItem
        return item !== null && focused !== null
                && (focused === item || (item.activeFocus && FocusWalk.isInside(focused, item) && !focused.activeFocusOnTab))
    }

    // After a step: `successor()` (the control named for it, found anew: it may have been rebuilt)
    // has the keys, is drawn inside its window with its ring, the next Tab goes to a stop after it in
    // reading order, and Shift+Tab comes back to it.
    function checkSuccessor(window, successor, what) {
        tryVerify(() => hasKeys(window, successor()), undefined,
                  `${what}: the keys are on ${FocusWalk.describe(successor())}, not on ${FocusWalk.describe(window.activeFocusItem)}`)
        const item = successor()
        verify(FocusWalk.drawn(item), `${what}: the successor is drawn`)
        tryVerify(() => FocusWalk.hiddenBy(window, item) === "", undefined,
                  `${what}: the successor lies inside its window (${FocusWalk.hiddenBy(window, item)})`)
        tryVerify(() => FocusWalk.showsRing(item) || FocusWalk.showsRing(window.activeFocusItem), undefined,
                  `${what}: the successor shows its ring`)
        const place = FocusWalk.placeOf(window, item)
        keyClick(Qt.Key_Tab)
        const next = window.activeFocusItem
        verify(next !== null && !hasKeys(window, item), `${what}: Tab moves on from the successor`)
        verify(FocusWalk.readsAfter(place, FocusWalk.placeOf(window, next)),
               `${what}: Tab goes to ${FocusWalk.keyOf(window, next)}, which reads after the successor`)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        // A stop inside the successor is the first one back: a transmitter box's Identify button,
        // which shows once the chosen transmitter reports (maybe only between the two keys).
        tryVerify(() => hasKeys(window, successor())
                        || (window.activeFocusItem !== null && FocusWalk.isInside(window.activeFocusItem, successor())),
                  undefined,
                  `${what}: Shift+Tab comes back to the successor (${FocusWalk.describe(successor())}), not to `
                  + `${FocusWalk.describe(window.activeFocusItem)} (Tab went to ${FocusWalk.describe(next)})`)
    }

    // The window and the picker (found anew each time: a row may be rebuilt) a table row names: a
    // box of the strip of `slot`, of Show Configuration's row of `slot`, or of transmitter 17's row in
    // Connected Transmitters.
    function picker(data) {
        if (data.tool === "")
            return { "window": main, "box": () => FocusWalk.findItem(strip(data.slot), data.box) }
        const window = openTool(data.tool)
        const row = data.tool === "channel"
                ? () => (findAll(window.contentItem, "slotDelegate",
                                 item => item.visible && item.displayText === String(data.slot))[0] ?? null)
                : () => (findAll(window.contentItem, "deviceIdText", item => item.visible && item.text === "17")[0]
                         ?? null)
        const box = () => row() !== null ? FocusWalk.findItem(row().parent.parent, data.box) : null
        tryVerify(() => box() !== null && box().enabled, undefined, data.box + " is there to take the keys")
        return { "window": window, "box": box }
    }

    // A picker's list opened by keys, an entry chosen from it by keys (Enter).
    function test_pickerChoiceByKeys_data() {
        return [
            { "tag": "strip's TX S/N", "tool": "", "box": "txBox", "slot": 2 },
            { "tag": "strip's frequency", "tool": "", "box": "frequencyBox", "slot": 2 },
            { "tag": "row's TX S/N", "tool": "channel", "box": "transmitterComboBox", "slot": 3 },
            { "tag": "row's frequency", "tool": "channel", "box": "frequencyComboBox", "slot": 3 },
            { "tag": "row's group", "tool": "channel", "box": "groupComboBox", "slot": 3 }
        ]
    }

    function test_pickerChoiceByKeys(data) {
        // A choice changes the session (a channel's transmitter, which then takes requests): the next
        // row starts from a window and session of its own.
        mainFor = ""
        const { window, box } = picker(data)
        const shown = box().displayText
        box().forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down, Qt.AltModifier)
        tryCompare(box().popup, "opened", true)
        tryVerify(() => FocusWalk.showsRing(box()), undefined, "the box shows its ring while its list is open")
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryCompare(box().popup, "visible", false)
        tryVerify(() => box().displayText !== shown, undefined, "the channel has what was chosen")
        checkSuccessor(window, box, "a choice by keys")
    }

    // A picker's list opened by keys, text typed into a box that takes it, Escape: the list closes,
    // the typed text is dropped, and the box keeps the keys with its ring.
    function test_pickerEscape_data() {
        return [
            { "tag": "strip's RX", "tool": "", "box": "rxBox", "slot": 2, "typed": "12" },
            { "tag": "strip's TX S/N", "tool": "", "box": "txBox", "slot": 2, "typed": "46" },
            { "tag": "strip's frequency", "tool": "", "box": "frequencyBox", "slot": 2, "typed": "5" },
            { "tag": "row's TX S/N", "tool": "channel", "box": "transmitterComboBox", "slot": 3, "typed": "46" },
            { "tag": "row's RX", "tool": "channel", "box": "receiverChannelComboBox", "slot": 3, "typed": "12" },
            { "tag": "row's frequency", "tool": "channel", "box": "frequencyComboBox", "slot": 3, "typed": "5" },
            { "tag": "row's group", "tool": "channel", "box": "groupComboBox", "slot": 3, "typed": "" },
            { "tag": "transmitter's mode", "tool": "connectedTransmitters", "box": "modeBox", "typed": "" },
            { "tag": "transmitter's group", "tool": "connectedTransmitters", "box": "groupBox", "typed": "" }
        ]
    }

    function test_pickerEscape(data) {
        const { window, box } = picker(data)
        const shown = box().displayText
        box().forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down, Qt.AltModifier)
        tryCompare(box().popup, "opened", true)
        if (data.typed !== "") {
            textInput.type(data.typed)
            verify(box().inputText.text.endsWith(data.typed), "the field takes the typed text")
        }
        keyClick(Qt.Key_Escape)
        tryCompare(box().popup, "visible", false)
        compare(box().displayText, shown, "nothing was chosen")
        if (box().editable)
            compare(box().inputText.text, box().fieldText, "the typed text is dropped")
        checkSuccessor(window, box, "the picker's list closed by Escape")
    }

    // WCAG's relative luminance of a colour and the contrast ratio of two.
    function luminance(colour) {
        const linear = c => c <= 0.04045 ? c / 12.92 : Math.pow((c + 0.055) / 1.055, 2.4)
        return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b)
    }

    function contrast(a, b) {
        const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x)
        return (light + 0.05) / (dark + 0.05)
    }

    // The colour most of `image`'s pixels within `box` have, as drawn (text covers the rest).
    function mostCommonColour(image, box) {
        const counts = {}
        let best = null
        for (let y = Math.ceil(box.y); y < Math.floor(box.y + box.height); ++y) {
            for (let x = Math.ceil(box.x); x < Math.floor(box.x + box.width); ++x) {
                const pixel = image.pixel(x, y)
                const key = String(pixel)
                counts[key] = (counts[key] || 0) + 1
                if (best === null || counts[key] > counts[String(best)])
                    best = pixel
            }
        }
        return best
    }

    function test_pickerHighlightContrast_data() {
        return test_pickerEscape_data()
    }

    // A picker's list opened by keys, its highlight moved by a key: the highlighted row, as drawn,
    // stands out from the rows around it at a contrast of 3:1 at least, and its text from it at
    // 4.5:1.
    function test_pickerHighlightContrast(data) {
        const { window, box } = picker(data)
        box().forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down, Qt.AltModifier)
        tryCompare(box().popup, "opened", true)
        const list = box().popup.contentItem.children[0].item
        tryVerify(() => list !== null && list.count >= 2, undefined, "the list has two rows at least")
        if (box().highlightedIndex < 0)
            keyClick(Qt.Key_Down)
        tryVerify(() => box().highlightedIndex >= 0)
        const highlighted = box().highlightedIndex
        // A row beside it that the list shows (it opens with the highlighted row at its top where it
        // can).
        let other = -1
        tryVerify(() => {
            other = [highlighted + 1, highlighted - 1].find(index => list.itemAtIndex(index) !== null) ?? -1
            return list.itemAtIndex(highlighted) !== null && other >= 0
        })
        // The whole list as drawn: its background and its rows.
        const frame = box().popup.background.parent
        waitForRendering(frame)
        const image = grabImage(frame)
        const rowBox = index => {
            const row = list.itemAtIndex(index)
            return row.mapToItem(frame, 2, 2, row.width - 4 - list.rightMargin, row.height - 4)
        }
        const shown = mostCommonColour(image, rowBox(highlighted))
        const around = mostCommonColour(image, rowBox(other))
        const ratio = contrast(shown, around)
        verify(ratio >= 3, `the highlighted row ${shown} against the others' ${around}: ${ratio.toFixed(2)}:1`)
        const text = FocusWalk.findItem(list.itemAtIndex(highlighted), "rowText")
                     ?? FocusWalk.findItem(list.itemAtIndex(highlighted), "receiverChannelText")
        verify(text !== null, "the row's text")
        const textRatio = contrast(text.color, shown)
        verify(textRatio >= 4.5, `the highlighted row's text ${text.color} on ${shown}: ${textRatio.toFixed(2)}:1`)
        keyClick(Qt.Key_Escape)
        tryCompare(box().popup, "visible", false)
    }

    function test_pickerReachedAgainByTab_data() {
        return test_pickerEscape_data()
    }

    // A picker's list opened by Return and closed by Escape, Shift+Tab away from the box and Tab back
    // to it: the box has the keys with its ring, as on any other arrival by Tab.
    function test_pickerReachedAgainByTab(data) {
        const { window, box } = picker(data)
        box().forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        tryCompare(box().popup, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(box().popup, "visible", false)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        tryVerify(() => !hasKeys(window, box()), undefined, "Shift+Tab leaves the box")
        keyClick(Qt.Key_Tab)
        tryVerify(() => hasKeys(window, box()), undefined,
                  `Tab comes back to the box, not to ${FocusWalk.describe(window.activeFocusItem)}`)
        tryVerify(() => FocusWalk.showsRing(box()), undefined, "the box reached again by Tab shows its ring")
        verify(!box().popup.visible, "Tab opens nothing")
    }

    // Show Configuration's entry row: a name typed and Enter makes the channel; the keys go to the
    // row's first field for the next channel.
    function test_entryRowEnter() {
        const window = openTool("channel")
        const name = findChild(window.contentItem, "nameEntry")
        name.forceActiveFocus(Qt.TabFocusReason)
        textInput.type("Gtr")
        keyClick(Qt.Key_Return)
        tryCompare(ChannelStore.channelInventory, "count", 5)
        checkSuccessor(window, () => findChild(window.contentItem, "slotEntry"), "a channel made by Enter")
        textInput.type("7")
        compare(findChild(window.contentItem, "slotEntry").text, "7", "typing goes on into the slot field")
    }

    // Show Configuration: a slot typed into a row's slot cell and Enter; the table, in slot order,
    // moves the channel's row to its new place: the keys go with the channel's slot cell.
    function test_rowMovedBySlot() {
        const window = openTool("channel")
        const cellOf = (name) => findAll(window.contentItem, "slotDelegate",
                                         item => item.displayText === name && item.visible)[0] ?? null
        const cell = () => cellOf("9")
        tryVerify(() => cellOf("1") !== null)
        cellOf("1").forceActiveFocus(Qt.TabFocusReason)
        textInput.type("9")
        keyClick(Qt.Key_Return)
        tryVerify(() => cell() !== null, undefined, "the channel has slot 9")
        checkSuccessor(window, cell, "a row moved by its slot")
    }

    // Show Configuration: a row's remove button pressed by Space and the question answered by keys;
    // the row goes, and the keys go to the list's successor, the entry row's first field (never to a
    // control of the row now in its place).
    function test_rowRemovedByKeys() {
        const window = openTool("channel")
        const button = (slot) => {
            const cells = findAll(window.contentItem, "slotDelegate", item => item.displayText === String(slot))
            return cells.length === 1 ? FocusWalk.findItem(cells[0].parent, "delegateDeleteButton") : null
        }
        tryVerify(() => button(3) !== null)
        button(3).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        // The question opens on its safe answer, No; Shift+Tab goes to Yes, Enter answers.
        tryVerify(() => window.activeFocusItem === null, undefined, "the question has the keys")
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        keyClick(Qt.Key_Return)
        tryCompare(ChannelStore.channelInventory, "count", 3)
        // The question makes the window active again by itself.
        tryVerify(() => FocusKeeper.keysWindow === window)
        checkSuccessor(window, () => findAll(window.contentItem, "slotEntry")[0] ?? null, "a row removed by keys")
    }

    function test_receiverRowRemoved_data() {
        return [
            { "tag": "the only row", "others": [] },
            { "tag": "a row above another", "others": ["AX-9"] }
        ]
    }

    // Connected Receivers: the keys on a receiver's ID, by Tab, and the receiver goes offline, its row
    // with it: the keys go to the list's named successor, the header's first control (the Device ID
    // sort), with its ring, which Tab goes on from; never to the row now in its place.
    function test_receiverRowRemoved(data) {
        for (const [index, deviceId] of data.others.entries())
            verify(TestDevices.addReceiver("axientReceiver", "rx-other-" + index, deviceId, 1))
        verify(TestDevices.addReceiver("axientReceiver", "rx-gone", "AX-0", 1))
        // The receivers take new IDs, as loaded ones do.
        for (const uuid of data.others.map((id, index) => "rx-other-" + index).concat(["rx-gone"]))
            verify(TestDevices.reportReceiver("axientReceiver", uuid, "", { "deviceId:lengthMax": 8 }))
        const window = openTool("connectedReceivers")
        const cell = text => findAll(window.contentItem, "devideIdDelegate",
                                     item => item.visible && item.displayText === text)[0] ?? null
        tryVerify(() => cell("AX-0") !== null, undefined, "the receiver is listed")
        cell("AX-0").forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => FocusWalk.showsRing(cell("AX-0")))
        verify(TestDevices.removeReceiver("axientReceiver", "rx-gone"))
        tryVerify(() => cell("AX-0") === null, undefined, "the row goes with its receiver")
        const successor = () => FocusWalk.findItem(window.contentItem, "deviceIdHeader")
        checkSuccessor(window, successor, "a row gone with its receiver")
        for (const index of data.others.keys())
            verify(TestDevices.removeReceiver("axientReceiver", "rx-other-" + index))
    }

    // Show Configuration: the name of a channel whose transmitter is in range, edited by keys twice.
    // The cell waits for the transmitter while it takes the name; then it has the keys and its ring,
    // and F2 and typing edit it again.
    function test_nameCellOfALinkedChannelEditsAgain() {
        const window = openTool("channel")
        const cell = () => findAll(window.contentItem, "channelNameDelegate",
                                   item => item.displayText.startsWith("Vox") || item.displayText === "Ch 1"
                                           || item.displayText === "Lead")[0] ?? null
        tryVerify(() => cell() !== null)
        for (const name of ["Vox", "Lead"]) {
            cell().forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_F2)
            compare(cell().state, "editable", "F2 opens the editor for " + name)
            textInput.type(name)
            keyClick(Qt.Key_Return)
            // The transmitter reports the name it took.
            verify(TestDevices.relayHeartbeat("17", gatewayId, -60, { "name": name }))
            tryVerify(() => cell() !== null && cell().enabled && cell().displayText === name, undefined,
                      "the cell shows " + name)
            checkSuccessor(window, cell, "a name the transmitter took")
        }
    }

    // Show Configuration: a click on the name of a channel whose transmitter is in range, a name
    // typed and Enter; while the transmitter has not yet reported that name, a click and F2 open the
    // cell again and the name typed then is the channel's.
    function test_nameCellOpensWhileItsTransmitterWaits() {
        const window = openTool("channel")
        const cell = () => findAll(window.contentItem, "channelNameDelegate",
                                   item => item.visible && FocusWalk.findItem(item.parent, "slotDelegate").displayText === "1")[0]
                           ?? null
        const waiting = () => Attributes.isRequestPending(cell().parent.parent.txLiveData.deviceAttributes[Devices.tx.nameKey])
        tryVerify(() => cell() !== null && cell().parent.parent.txInRange, undefined, "the channel's transmitter is in range")
        mouseClick(cell())
        textInput.type("Horn")
        keyClick(Qt.Key_Return)
        tryVerify(waiting, undefined, "the transmitter is asked to take the name")
        mouseClick(cell())
        verify(hasKeys(window, cell()), `a click gives the cell the keys, not ${FocusWalk.describe(window.activeFocusItem)}`)
        keyClick(Qt.Key_F2)
        compare(cell().state, "editable", "F2 opens the editor")
        textInput.type("Bass")
        keyClick(Qt.Key_Return)
        tryCompare(cell(), "displayText", "Bass")
        verify(hasKeys(window, cell()), "the cell keeps the keys")
        // The transmitter reports the name it took; the names differ, as the row shows.
        verify(TestDevices.relayHeartbeat("17", gatewayId, -60, { "name": "Horn" }))
        tryVerify(() => !waiting(), undefined, "the transmitter took the first name")
        compare(cell().displayText, "Bass")
    }

    // Show Configuration's name cell of a row with rows below it: a name typed and Enter keeps the
    // keys on that cell (an Enter the editor took is not the cell's too, which would go to the next
    // row), and the next key types into it.
    function test_nameCellKeepsTheKeysAfterEnter() {
        const window = openTool("channel")
        const cellOf = slot => findAll(window.contentItem, "channelNameDelegate",
                                       item => item.visible
                                               && FocusWalk.findItem(item.parent, "slotDelegate").displayText === slot)[0]
                               ?? null
        tryVerify(() => cellOf("3") !== null && cellOf("2") !== null, undefined, "rows 3 and 2 are listed")
        mouseClick(cellOf("3"))
        textInput.type("Horn")
        keyClick(Qt.Key_Return)
        tryCompare(cellOf("3"), "displayText", "Horn")
        verify(hasKeys(window, cellOf("3")),
               `the cell keeps the keys, not ${FocusWalk.describe(window.activeFocusItem)}`)
        textInput.type("Tuba")
        keyClick(Qt.Key_Return)
        tryCompare(cellOf("3"), "displayText", "Tuba")
        compare(cellOf("2").displayText, "Ch 2", "the next row's name is untouched")
    }

    // A strip's settings: the transmitter linked by keys ("Link"), which it then reports: the
    // button, now "Unlink", has the keys and its ring.
    function test_linkRequestEnds() {
        const settingsTab = () => FocusWalk.findItem(strip(1), "tabButton1")
        settingsTab().forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        const button = () => FocusWalk.findItem(strip(1), "securityButton")
        tryVerify(() => button() !== null && button().enabled && button().text === "Link")
        button().forceActiveFocus(Qt.TabFocusReason)
        // A person's next key comes once the event loop has run what the focus change queued: the
        // button scrolled into view.
        tryVerify(() => FocusWalk.hiddenBy(main, button()) === "", undefined, "the button is in view")
        keyClick(Qt.Key_Space)
        verify(TestDevices.relayHeartbeat("17", gatewayId, -60, { "linkId": Number(linkedSession.linkId) }))
        tryVerify(() => button() !== null && button().text === "Unlink", undefined, "the transmitter is linked")
        checkSuccessor(main, button, "the link the transmitter took")
    }

    // The Save As dialog opened by keys and cancelled: the keys are back where they were.
    function test_saveDialogCancelled() {
        const opener = FocusWalk.findItem(main.contentItem, "gatewayButton")
        opener.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_S, Qt.ControlModifier | Qt.ShiftModifier)
        const middleware = findChild(main, "applicationMiddleware")
        tryVerify(() => middleware.saveFileDialog !== null)
        const dialog = middleware.saveFileDialog
        tryVerify(() => dialog.box.visible, undefined, "the dialog is on screen")
        tryVerify(() => dialog.box.nameField().focused === true, undefined, "the name field has the keyboard")
        verify(widgetInput.key(Qt.Key_Escape))
        tryVerify(() => middleware.saveFileDialog === null)
        main.requestActivate()
        tryCompare(main, "active", true)
        checkSuccessor(main, () => opener, "the Save As dialog cancelled")
    }

    // A scene named by keys: Enter keeps the keys and the ring on the name, Tab then moves on and the
    // name stays; renamed and Enter again, the next Escape closes the window.
    function test_sceneNameEnterThenTab() {
        const window = openTool("sceneConfig")
        const scene = ChannelStore.FindScene(Scenes.indexKey, 0)
        window.sceneId = scene
        const name = () => findChild(window.contentItem, "sceneNameInput")
        const named = () => {
            const record = ChannelStore.sceneInventory
            for (let row = 0; row < record.count; ++row) {
                const entry = record.get(row)
                if (entry[Scenes.idKey] === scene)
                    return Attributes.getValue(entry[Scenes.nameKey])
            }
            return undefined
        }
        name().forceActiveFocus(Qt.TabFocusReason)
        textInput.type("Drums")
        keyClick(Qt.Key_Return)
        checkSuccessor(window, name, "a scene named by Enter")
        compare(named(), "Drums")
        textInput.type("Bass")
        keyClick(Qt.Key_Return)
        compare(named(), "Bass")
        keyClick(Qt.Key_Escape)
        tryCompare(main.windows.sceneConfig, "window", null)
        compare(named(), "Bass")
    }

    // The mode of a transmitter chosen by keys in Connected Transmitters: the box waits for the
    // transmitter, disabled, which then takes the mode; the box has the keys and its ring again.
    function test_modeRequestEnds() {
        const window = openTool("connectedTransmitters")
        const box = () => {
            const rows = findAll(window.contentItem, "modeBox",
                                 item => FocusWalk.findItem(item.parent.parent, "deviceIdText").text === "17")
            return rows.length > 0 ? rows[0] : null
        }
        tryVerify(() => box() !== null && box().enabled)
        const shown = box().displayText
        box().forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Down)
        tryCompare(box().popup, "opened", true)
        keyClick(box().highlightedIndex > 0 ? Qt.Key_Up : Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryCompare(box().popup, "visible", false)
        tryVerify(() => !box().enabled, undefined, "the box waits for the transmitter")
        const requested = Devices.tx.powerModeSettableLookup.find(entry => entry.display === box().displayText)
        verify(requested !== undefined && box().displayText !== shown, "another mode was asked for: " + box().displayText)
        // The transmitter reports the mode it took.
        verify(TestDevices.relayHeartbeat("17", gatewayId, -60, { "powerMode": requested.mode }))
        tryVerify(() => box().enabled, undefined, "the transmitter took the mode")
        checkSuccessor(window, box, "a mode the transmitter took")
    }

    // Tab while no control of a window holds the keys (Connected Transmitters before its first control
    // took them) starts at the window's first control in reading order, Shift+Tab at its last.
    function test_tabFromNoControl_data() {
        return [
            { "tag": "Tab", "key": Qt.Key_Tab, "modifiers": Qt.NoModifier, "first": "searchField" },
            { "tag": "Shift+Tab", "key": Qt.Key_Backtab, "modifiers": Qt.ShiftModifier, "first": "closeButton" }
        ]
    }

    function test_tabFromNoControl(data) {
        allowFocusFault("the keys on no control", "the test takes the keys off every control to see where Tab starts")
        main.showWindow(main.windows.connectedTransmitters, false)
        const window = main.windows.connectedTransmitters.window
        window.requestActivate()
        tryCompare(window, "active", true)
        waitForRendering(window.contentItem)
        // The window gave its first control the keys; they are taken off it and off every scope
        // around it, up to the window's own content.
        tryVerify(() => window.activeFocusItem !== null && window.activeFocusItem.activeFocusOnTab)
        for (let level = 0; level < 20 && window.activeFocusItem !== null
                            && window.activeFocusItem !== window.contentItem; ++level)
            window.activeFocusItem.focus = false
        verify(window.activeFocusItem === null || !window.activeFocusItem.activeFocusOnTab, "no control has the keys")
        keyClick(data.key, data.modifiers)
        compare(window.activeFocusItem.objectName, data.first)
    }

    // A tool window opened by its button and closed by Escape: the keys are back on the button.
    function test_toolWindowCloses() {
        const button = FocusWalk.findItem(main.contentItem, "transmittersButton")
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        const window = main.windows.connectedTransmitters.window
        verify(window)
        tryCompare(window, "active", true)
        keyClick(Qt.Key_Escape)
        tryCompare(main.windows.connectedTransmitters, "window", null)
        main.requestActivate()
        tryCompare(main, "active", true)
        checkSuccessor(main, () => button, "a tool window closed")
    }

    function test_popupCloses_data() {
        return [
            { "tag": "link ID popup", "opener": "linkButton", "popup": "linkIdPopup" },
            { "tag": "file menu", "opener": "menuButton", "popup": "fileMenu" }
        ]
    }

    // A popup opened by keys from its button and closed by Escape: the keys are back on the button.
    function test_popupCloses(data) {
        const opener = FocusWalk.findItem(main.contentItem, data.opener)
        opener.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        const popup = findChild(main, data.popup)
        tryCompare(popup, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
        checkSuccessor(main, () => opener, data.tag + " closed")
    }

    // The quit question opens with the keys and the ring on its safe answer, Save; cancelled by
    // Escape, it gives the keys back to the control that had them.
    function test_quitQuestion() {
        const opener = FocusWalk.findItem(main.contentItem, "gatewayButton")
        opener.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(opener.activeFocus)
        AppActions.AddChannelToInventory({ "slotIndex": 9, "name": "Late" }, [])
        verify(AppStore.isSessionOutOfDate)
        main.close()
        const middleware = findChild(main, "applicationMiddleware")
        const dialog = middleware.saveConfirmationPopup
        verify(dialog)
        tryCompare(dialog, "active", true)
        tryVerify(() => dialog.activeFocusItem !== null && dialog.activeFocusItem.objectName === "acceptButton",
                  undefined, "the question opens on Save")
        tryVerify(() => FocusWalk.showsRing(dialog.activeFocusItem), undefined, "Save shows its ring")
        keyClick(Qt.Key_Escape)
        tryVerify(() => middleware.saveConfirmationPopup === null)
        tryVerify(() => FocusKeeper.keysWindow === main)
        checkSuccessor(main, () => opener, "the quit question cancelled")
    }

    // A new scene's window, opened by "+" and closed by Escape: the keys are back on "+".
    function test_newSceneWindowCloses() {
        const add = FocusWalk.findItem(main.contentItem, "addSceneButton")
        add.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        const window = main.windows.sceneConfig.window
        verify(window)
        tryCompare(window, "active", true)
        keyClick(Qt.Key_Escape)
        tryCompare(main.windows.sceneConfig, "window", null)
        main.requestActivate()
        tryCompare(main, "active", true)
        checkSuccessor(main, () => FocusWalk.findItem(main.contentItem, "addSceneButton"), "a new scene's window closed")
    }

    // The question that has the keys now; null while none has them.
    function question() {
        const window = FocusKeeper.keysWindow
        return window !== null && window.defaultButton !== undefined ? window : null
    }

    // The control that opens a question by keys: a row's remove button in Show Configuration, group
    // 2's ON button in Group Commands.
    function questionOpener(data) {
        const window = openTool(data.tool)
        const opener = () => {
            if (data.tool === "channel") {
                const cells = findAll(window.contentItem, "slotDelegate", item => item.displayText === "3")
                return cells.length === 1 ? FocusWalk.findItem(cells[0].parent, "delegateDeleteButton") : null
            }
            const cell = FocusWalk.findItem(window.contentItem, "groupRow2")
            const button = cell !== null ? FocusWalk.findItem(FocusWalk.findItem(cell, "onCell"), "commandButton") : null
            return button !== null && button.enabled ? button : null
        }
        tryVerify(() => opener() !== null, undefined, "the control that asks is there")
        return { "window": window, "opener": opener }
    }

    // A question opened by Space, ended by a key or a click: nothing but the question makes the window
    // it stood over active again; the control that opened it has the keys there, with its ring when a
    // key ended the question, and the next key acts on it (Space asks again).
    function test_questionGivesTheKeysBack_data() {
        return [
            { "tag": "remove, Escape", "tool": "channel", "end": "escape", "ring": true },
            { "tag": "remove, Enter on No", "tool": "channel", "end": "return", "ring": true },
            { "tag": "remove, No clicked", "tool": "channel", "end": "click", "ring": false },
            { "tag": "group command, Escape", "tool": "groupControl", "end": "escape", "ring": true },
            { "tag": "group command, Cancel clicked", "tool": "groupControl", "end": "click", "ring": false }
        ]
    }

    function test_questionGivesTheKeysBack(data) {
        const { window, opener } = questionOpener(data)
        opener().forceActiveFocus(Qt.TabFocusReason)
        const channels = ChannelStore.channelInventory.count
        const scenes = ChannelStore.sceneInventory.count
        keyClick(Qt.Key_Space)
        tryVerify(() => question() !== null, undefined, "the question has the keys")
        const asked = question()
        compare(asked.transientParent, window, "the question stands over the window it was asked in")
        tryVerify(() => asked.activeFocusItem === asked.defaultButton && FocusWalk.showsRing(asked.defaultButton),
                  undefined, "the question opens with the ring on its default answer")
        switch (data.end) {
        case "escape": keyClick(Qt.Key_Escape); break
        case "return": keyClick(Qt.Key_Return); break
        case "click": mouseClick(findChild(asked, "rejectButton")); break
        }
        // Used once, the question is destroyed as it closes.
        tryVerify(() => asked.visible !== true, undefined, "the question closes")
        tryVerify(() => FocusKeeper.keysWindow === window, undefined,
                  `the keys go back to ${data.tool}, not to ${FocusKeeper.keysWindow}`)
        tryVerify(() => hasKeys(window, opener()), undefined,
                  `the keys are on the control that asked, not on ${FocusWalk.describe(window.activeFocusItem)}`)
        if (data.ring) {
            tryVerify(() => FocusWalk.showsRing(opener()), undefined, "the control that asked shows its ring")
        } else {
            wait(50)
            verify(!FocusWalk.showsRing(opener()), "a click gives the keys back without the ring")
        }
        compare(ChannelStore.channelInventory.count, channels, "nothing was removed")
        keyClick(Qt.Key_Space)
        tryVerify(() => question() !== null && question() !== asked, undefined, "Space asks again")
        compare(question().transientParent, window)
        keyClick(Qt.Key_Escape)
        tryVerify(() => FocusKeeper.keysWindow === window)
        compare(ChannelStore.sceneInventory.count, scenes, "no scene was made")
    }

    // Group Commands: group 2's ON asked by Space and confirmed by Enter on Confirm. The command
    // runs and the button turns into its countdown, which has the keys with its ring, Tab going on
    // from it; stopped, the command gives them back to ON, with its ring.
    function test_groupCommandConfirmedByEnter() {
        // The longest countdown the store takes: it still runs while the keys are looked at.
        savedExpireTime = broadcastValue(Stores.transmitter.mivoBroadcastExpireTimeKey)
        Stores.transmitter.setConfigRequest(Stores.transmitter.mivoBroadcastExpireTimeKey, 30)
        const { window, opener } = questionOpener({ "tool": "groupControl" })
        const countdown = () => FocusWalk.findItem(FocusWalk.findItem(FocusWalk.findItem(window.contentItem, "groupRow2"),
                                                                      "onCell"), "activeCommandButton")
        const stop = () => Devices.setConfigRequest(Devices.tx.mivoTransmitterFamily, Devices.tx.getMivoGroupAddress(2),
                                                    Devices.tx.stopBroadcastKey, undefined)
        opener().forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryVerify(() => question() !== null, undefined, "the question has the keys")
        const asked = question()
        for (let presses = 0; presses < 4 && asked.activeFocusItem.objectName !== "acceptButton"; ++presses)
            keyClick(Qt.Key_Tab)
        compare(asked.activeFocusItem.objectName, "acceptButton", "Tab reaches Confirm")
        keyClick(Qt.Key_Return)
        tryVerify(() => countdown() !== null && countdown().visible, undefined, "the command runs")
        tryVerify(() => FocusKeeper.keysWindow === window)
        checkSuccessor(window, countdown, "a group command confirmed by Enter")
        verify(countdown().visible, "the command still runs")
        stop()
        checkSuccessor(window, opener, "a group command stopped")
        verify(!Utils.isValueValid(broadcastValue(Stores.transmitter.mivoBroadcastCountdownKey)))
    }

    // The "Do not ask again" box of a question shows its ring when Tab gives it the keys.
    function test_askAgainBoxShowsItsRing() {
        const { window, opener } = questionOpener({ "tool": "channel" })
        opener().forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryVerify(() => question() !== null, undefined, "the question has the keys")
        const asked = question()
        const box = findChild(asked, "askAgainBox")
        verify(box.visible, "the question offers not to ask again")
        for (let presses = 0; presses < 4 && !box.activeFocus; ++presses)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(box.activeFocus, "Shift+Tab reaches the box")
        verify(FocusWalk.showsRing(box), "the box shows its ring")
        keyClick(Qt.Key_Escape)
        tryVerify(() => FocusKeeper.keysWindow === window)
    }

    // At the first start the link ID question opens by itself; a link ID typed and Enter close it,
    // and the keys go to the link button, with its ring.
    function test_firstStartLinkIdEnter() {
        dropMain()
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, Devices.tx.linkIdUnsecured)
        makeMain()
        main.requestActivate()
        tryCompare(main, "active", true)
        const field = findChild(main, "linkIdField")
        tryCompare(main, "activeFocusItem", field)
        textInput.type("77")
        keyClick(Qt.Key_Return)
        const popup = findChild(main, "linkIdPopup")
        tryCompare(popup, "visible", false)
        checkSuccessor(main, () => findChild(main, "linkButton"), "the link ID given at the first start")
    }

    // A side-bar button clicked opens its window, which Escape closes: the button, which the click
    // gave the keys, shows its ring as its window is active again.
    function test_toolWindowOpenedByClickClosedByEscape() {
        const button = FocusWalk.findItem(main.contentItem, "transmittersButton")
        mouseClick(button)
        const window = main.windows.connectedTransmitters.window
        verify(window)
        tryVerify(() => FocusKeeper.keysWindow === window)
        keyClick(Qt.Key_Escape)
        tryCompare(main.windows.connectedTransmitters, "window", null)
        main.requestActivate()
        tryCompare(main, "active", true)
        verify(hasKeys(main, button), `the keys are on the button, not on ${FocusWalk.describe(main.activeFocusItem)}`)
        tryVerify(() => FocusWalk.showsRing(button), undefined, "the button shows its ring")
    }
}
