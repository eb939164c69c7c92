import QtQuick
import QtTest
import SortFilterProxyModel 0.2
import K7vShared
import K7vViewHelpers
import "qrc:/"
import "qrc:/Components"
import "FocusWalk.js" as FocusWalk

// Every list with controls in its rows (Connected Transmitters, Receivers and Gateways, Show
// Configuration, Scene Configuration's channels), over the real stores, 40 rows each, each window
// made and shown once for all the cases. A list holds its order only while something is under way
// in a row: a control's list open, its editor open, a pointer or a key pressed on it.
// - Under way: the list is sorted anew as one layout change (every row reversed), by a move (the row
//   to the list's end, out of sight) or by the clock (Last Seen, two days on): the control stays on
//   its row, shown by the same delegate, and the request it then sends names the device (the
//   channel, and the channel's transmitter) the use began on; the re-sort comes once the use ends.
// - Keys that merely rest on a row's control (after a click, a Tab or a pick from its list) hold
//   nothing: the rows take their order at once, also while the window is not active, the keys follow
//   their row to its new place (with the ring when they came by a key), and the next key acts on
//   that row's device.
// - A key meant for a control out of sight (the person scrolled its row away, or it shows only in
//   part) first brings it into view whole.
// - Rows that go and come elsewhere in the list (the first row among them) leave an open editor or
//   list be: it keeps its text and the keys, and its request reaches its own device.
// - A use ends however it ends: a pointer let go outside the row or the window (nothing is clicked),
//   a list closed as another window is made active, a press in a window that is no longer active,
//   an editor in a window that closes. The rows then take their order.
// - A row held while its ID is edited takes its new place as Tab ends the edit, and the next Tab
//   reaches the row shown below it.
// - A row filtered out while its control is in use ends the use: the list or editor goes, the keys
//   go to the list's successor with the ring, nothing is sent.
// The Last Seen clock is the window's present, which the test moves; no case waits for time to pass.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "4520"
    readonly property int sessionLinkId: 3456
    readonly property int rowCount: 40
    // The present the transmitters' ages are told against: the last one was heard a second before.
    property real present: 0
    property var dispatched: []
    property var windows: ({})
    // The order the test's sorter gives: a rank by row id.
    property var ranks: ({})
    property string rankKey: ""
    property var addedSorters: []
    property var counts: ({ "layout": 0, "moves": 0 })
    // What a case added to the stores, taken away again after it.
    property var leftovers: []
    // The devices and channels the cases asked something, by id.
    property var asked: ({})

    name: "ListRowUse"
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

    Component {
        id: sorterComponent

        ExpressionSorter {
            expression: testCase.ranks[modelLeft[testCase.rankKey]] < testCase.ranks[modelRight[testCase.rankKey]]
        }
    }

    // The lists: the window, the key of a row's id, the ids of the test's rows, the pattern that
    // shows one of them alone.
    readonly property var lists: ({
        "transmitters": { "url": "qrc:/Views/ConnectedTransmitterList.qml", "idKey": "modelUuid",
                          "idOf": (n) => String(900 + n), "pattern": (n) => String(900 + n) },
        "receivers": { "url": "qrc:/Views/ConnectedReceiversList.qml", "idKey": "modelUuid",
                       "idOf": (n) => "rx-use-" + (100 + n), "pattern": (n) => "R" + (100 + n) },
        "gateways": { "url": "qrc:/Views/GatewayList.qml", "idKey": "modelUuid",
                      "idOf": (n) => "gw-use-" + (100 + n), "pattern": (n) => "GW " + (100 + n) },
        "channels": { "url": "qrc:/Views/ChannelList.qml", "idKey": Channels.idKey,
                      "idOf": (n) => channelIds[n], "pattern": (n) => "Ch " + (100 + n) },
        "scene": { "url": "qrc:/Views/SceneConfigurationWindow.qml", "idKey": Channels.idKey,
                   "idOf": (n) => channelIds[n] }
    })
    property var channelIds: []
    property string sceneId: ""

    function attribute(value, type) {
        return { "attributeType": type || "property", "value": value }
    }

    function storeTransmitter(txId) {
        const transmitters = TransmitterStore.connectedTransmitters
        const row = transmitters.indexOf("modelUuid", txId)
        return row >= 0 ? transmitters.get(row) : null
    }

    function gatewayRecord(number) {
        return { "modelUuid": "gw-use-" + number, "id": attribute(number), "family": attribute("mivoGateway"),
                 "name": attribute("GW " + number, "config"), "rfChannel": attribute(3, "config"),
                 "firmwareVersion": attribute("1.10.4"), "connectorProtocol": attribute("tcp"),
                 "ethernetIpAddress": attribute("127.0.0.2") }
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1)
        // Heard a minute apart, 900 first: by Last Seen the newest (939) leads; two days later all
        // are "2 days" old and go by their IDs, the other way round.
        const start = new Date()
        TestDevices.setManualClock(start)
        for (let n = 0; n < rowCount; ++n) {
            const txId = lists.transmitters.idOf(n)
            verify(TestDevices.relayHeartbeat(txId, gatewayId, -50, { "name": "Tx " + txId, "powerMode": 1,
                                                                      "linkId": sessionLinkId, "groupMask": 1 }))
        }
        tryVerify(() => {
            for (let n = 0; n < rowCount; ++n) {
                const entry = storeTransmitter(lists.transmitters.idOf(n))
                if (entry === null || !Utils.isValueValid(Attributes.getValue(entry[Devices.tx.groupKey])))
                    return false
            }
            return true
        }, undefined, "the transmitters are known with their groups")
        let heard = start.getTime()
        for (let n = 0; n < rowCount; ++n) {
            TestDevices.advanceClock(60 * 1000)
            heard += 60 * 1000
            const txId = lists.transmitters.idOf(n)
            const before = JSON.stringify(storeTransmitter(txId)[Devices.tx.lastHeartbeatKey])
            verify(TestDevices.relayHeartbeat(txId, gatewayId, -50, {}))
            tryVerify(() => JSON.stringify(storeTransmitter(txId)[Devices.tx.lastHeartbeatKey]) !== before, undefined,
                      "heard " + txId)
        }
        present = heard + 1000
        // In range again (their windows ran out as the clock went on), heard when they were.
        for (let n = 0; n < rowCount; ++n)
            verify(TestDevices.setTransmitterAttributes(lists.transmitters.idOf(n), { "inMivoRange": true }))
        tryVerify(() => {
            for (let n = 0; n < rowCount; ++n) {
                if (Attributes.getValue(storeTransmitter(lists.transmitters.idOf(n))[Devices.tx.inMivoRangeKey]) !== true)
                    return false
            }
            return true
        }, undefined, "the transmitters are in range")
        for (let n = 0; n < rowCount; ++n) {
            const number = 100 + n
            ReceiverStore.unitModel.append({ "modelUuid": lists.receivers.idOf(n),
                                             "deviceId": Object.assign(attribute("R" + number, "config"),
                                                                       { "lengthMax": 8 }),
                                             "deviceModel": attribute("AD4Q"), "firmwareVersion": attribute("2.1"),
                                             "family": attribute("axientReceiver") })
            TransmitterStore.connectedGateways.append(gatewayRecord(number))
            // Each channel on a transmitter of its own: a channel's request has a transmitter half.
            AppActions.AddChannelToInventory({ "slotIndex": n + 1, "name": "Ch " + number, "group": 1,
                                               "txId": lists.transmitters.idOf(n) }, [])
            const found = ChannelStore.FindChannels(Channels.nameKey, "Ch " + number)
            compare(found.length, 1)
            channelIds.push(found[0])
        }
        AppActions.AddSceneToInventory({ "name": "Act" })
        sceneId = ChannelStore.FindScene(Scenes.indexKey, 0)
        verify(sceneId !== "")
        // Every window made and shown once, for all the cases.
        const made = {}
        for (const name in lists) {
            const component = Qt.createComponent(lists[name].url)
            compare(component.status, Component.Ready, component.errorString())
            const window = component.createObject(null)
            verify(window !== null)
            window.width = 1400
            window.height = 450
            if (name === "scene")
                window.sceneId = sceneId
            if (name === "transmitters") {
                // The ages are told against a present the test moves.
                window.ageClock.running = false
                window.now = window.sortedNow = present
            }
            window.show()
            made[name] = window
        }
        windows = made
        for (const name in lists) {
            // The gateway list shows the test devices' gateway too.
            tryVerify(() => listOf(windows[name]).proxyModel.count >= rowCount, undefined, name + ": the rows are shown")
        }
    }

    function cleanupTestCase() {
        for (const name in windows)
            windows[name].destroy()
        for (let n = 0; n < rowCount; ++n) {
            for (const model of [ReceiverStore.unitModel, TransmitterStore.connectedGateways]) {
                const row = model.indexOf("modelUuid", model === ReceiverStore.unitModel ? lists.receivers.idOf(n)
                                                                                          : lists.gateways.idOf(n))
                if (row >= 0)
                    model.remove(row, 1)
            }
        }
        verify(TestDevices.removeGateway(gatewayId))
    }

    // The window of the list, made active.
    function windowOf(name) {
        const window = windows[name]
        window.requestActivate()
        tryCompare(window, "active", true)
        return window
    }

    function listOf(window) {
        // Scene Configuration's channel list, else the window's one list.
        const list = findChild(window.contentItem, "channelListView") ?? findChild(window.contentItem, "listView")
        verify(list !== null && list.proxyModel !== undefined, "the store list")
        return list
    }

    // Lets the delayed proxy do its pass, the view lay out its rows and the focus keeper take its
    // steps: each is a posted event or a layout the view is asked for.
    function settle(list) {
        wait(0)
        wait(0)
        list.view.forceLayout()
        wait(0)
    }

    function rowIdOf(name, delegate) {
        const value = delegate.model[lists[name].idKey]
        return Utils.isValueValid(value) ? String(value) : ""
    }

    // The delegate that shows the row of `id`; null when the view has none.
    function delegateOf(name, list, id) {
        const rows = list.view.contentItem.children
        for (let i = 0; i < rows.length; ++i) {
            const delegate = rows[i]
            if (delegate.model !== undefined && delegate.visible && rowIdOf(name, delegate) === id)
                return delegate
        }
        return null
    }

    // The delegate that holds `item`; null when it lies in no row.
    function delegateHolding(list, item) {
        for (let level = item; level !== null; level = level.parent) {
            if (level.parent === list.view.contentItem)
                return level
        }
        return null
    }

    // The requests sent, each by the device or channel it names.
    function requests() {
        const named = {
            "SetDeviceConfigRequest": message => String(message.szDeviceId),
            "ChannelConfigSetRequest": message => String(message.szUuid),
            "AddSceneChannels": message => String(message.channelIds[0]),
            "RemoveSceneChannels": message => String(message.channelIds[0]),
            "ToggleTransmitterSelection": message => String(message.szDeviceId)
        }
        return dispatched.filter(entry => named[entry.type] !== undefined)
                         .map(entry => ({ "type": entry.type, "id": named[entry.type](entry.message) }))
    }

    // What a request of the row the use began on may name: the row's device, a gateway by its
    // number, a channel and the channel's transmitter.
    function targetsOf(name, use) {
        if (name === "gateways")
            return [String(use.number)]
        if (name === "channels")
            return [use.id, use.transmitter]
        return [use.id]
    }

    function type(text) {
        for (const character of text)
            keyClick(character)
    }

    // Takes the keys out of the rows: the window's Close button has them.
    function keysAway(window) {
        const close = findChild(window.contentItem, "closeButton")
        if (close !== null)
            close.forceActiveFocus(Qt.TabFocusReason)
        else
            window.contentItem.forceActiveFocus()
    }

    // The control `controlName` of the first row from the list's third on whose device no earlier
    // case asked anything (a control waits while a request is on its way, which may reach the device
    // a moment after the case that sent it): { delegate, control, id }.
    function usableRow(name, list, controlName) {
        settle(list)
        for (let row = 2; row < list.proxyModel.count; ++row) {
            const entry = list.proxyModel.get(row)
            const id = String(entry[lists[name].idKey])
            const devices = [id, String(Attributes.getValue(entry[Channels.txIdKey])),
                             String(Attributes.getValue(entry["id"]))]
            if (devices.some(device => asked[device] === true))
                continue
            list.view.positionViewAtIndex(row, ListView.Center)
            settle(list)
            const delegate = delegateOf(name, list, id)
            verify(delegate !== null, "row " + id + " shown")
            const control = findChild(delegate, controlName)
            verify(control !== null, controlName)
            tryVerify(() => control.enabled, undefined, controlName + " of " + id + " enabled")
            return { "delegate": delegate, "control": control, "id": id }
        }
        fail("every row's device was asked something")
    }

    // Puts the control `controlName` of a row in use: "popup" opens its list by
    // a click, "editor" types into its editor, "press" holds a pointer pressed on it, "key" holds
    // Space pressed on it.
    function startUse(name, window, controlName, use) {
        const list = listOf(window)
        const { delegate, control, id } = usableRow(name, list, controlName)
        if (use === "popup") {
            mouseClick(control)
            tryVerify(() => control.popup.opened, undefined, "the pop-up opened")
        } else if (use === "editor") {
            mouseClick(control)
            type("Zed")
            tryVerify(() => control.editor !== null && control.editor.activeFocus, undefined, "the editor has the keys")
        } else if (use === "press") {
            mousePress(control)
        } else {
            control.forceActiveFocus(Qt.TabFocusReason)
            keyPress(Qt.Key_Space)
        }
        compare(list.rowInUse, delegate, "the row is in use")
        return { "list": list, "delegate": delegate, "control": control, "id": id,
                 "number": name === "gateways" ? Attributes.getValue(delegate.model["id"]) : undefined,
                 "transmitter": name === "channels" ? String(Attributes.getValue(delegate.model[Channels.txIdKey]))
                                                    : undefined }
    }

    // Ends the use `use` began the way a person does: a choice from the list, Enter in the editor, the
    // pointer or the key let go on the control.
    function endUse(use, how) {
        if (how === "popup") {
            // Another group than the row has.
            keyClick(use.control.groupNumber === 4 ? Qt.Key_5 : Qt.Key_4)
            keyClick(Qt.Key_Return)
            // The row may go out of sight as the rows take their order once the list closed.
            tryVerify(() => use.control.popup?.visible !== true, undefined, "the list closed")
        } else if (how === "editor") {
            keyClick(Qt.Key_Return)
        } else if (how === "press") {
            mouseRelease(use.control)
        } else {
            keyRelease(Qt.Key_Space)
        }
    }

    // Sorts the list anew by the test's sorter: every row the other way round, or the row `id` moved
    // to the end.
    function reSort(name, list, way, id) {
        const proxy = list.proxyModel
        const ids = []
        for (let row = 0; row < proxy.count; ++row)
            ids.push(String(proxy.get(row)[lists[name].idKey]))
        const order = way === "layout" ? ids.slice().reverse() : ids.filter(each => each !== id).concat([id])
        const newRanks = {}
        order.forEach((each, place) => newRanks[each] = place)
        ranks = newRanks
        rankKey = lists[name].idKey
        const sorter = sorterComponent.createObject(testCase)
        addedSorters.push({ "proxy": proxy, "sorter": sorter })
        proxy.addSorters([sorter])
    }

    // Sorts the list by the way of the case: the test's sorter, or Last Seen moved on two days.
    function sortAnew(name, window, list, way, id) {
        if (way === "clock")
            window.sortedNow = present + 2 * 24 * 3600 * 1000
        else
            reSort(name, list, way, id)
    }

    // Sorts Connected Transmitters by Last Seen.
    function sortByLastSeen(window) {
        const header = findChild(window.contentItem, "lastSeenHeader")
        for (let click = 0; click < 3 && !header.isActive; ++click) {
            tryVerify(() => header.enabled)
            mouseClick(header)
            settle(listOf(window))
        }
        verify(header.isActive, "sorted by Last Seen")
    }

    function countWays() {
        counts.layout += 1
    }

    function countMoves() {
        counts.moves += 1
    }

    // Follows the re-sorts of the list from now on.
    function countReSorts(list) {
        list.proxyModel.layoutChanged.connect(countWays)
        list.proxyModel.rowsMoved.connect(countMoves)
    }

    // Waits until the rows took their order the way they were sorted.
    function expectReSorted(way) {
        if (way === "moves")
            tryVerify(() => counts.moves > 0, undefined, "the row moved")
        else
            tryVerify(() => counts.layout > 0, undefined, "the rows took their order")
    }

    function init() {
        dispatched = []
        counts = { "layout": 0, "moves": 0 }
    }

    function cleanup() {
        for (const request of requests())
            asked[request.id] = true
        for (const entry of addedSorters) {
            entry.proxy.removeSorters([entry.sorter])
            entry.sorter.destroy()
        }
        addedSorters = []
        for (const undo of leftovers)
            undo()
        leftovers = []
        for (const name in windows) {
            const window = windows[name]
            // A case may have closed it.
            if (!window.visible)
                window.show()
            const list = listOf(window)
            list.proxyModel.layoutChanged.disconnect(countWays)
            list.proxyModel.rowsMoved.disconnect(countMoves)
            const page = findChild(window.contentItem, "searchablePage")
            if (page !== null)
                page.searchString = ""
            if (name === "transmitters") {
                window.now = window.sortedNow = present
                // Back to the default order: by Device ID.
                list.proxyModel.clearSorters()
                list.sortOrderTracker.clearSorters()
            }
        }
    }

    // The cases of the lists named: each control and use with each way of a re-sort.
    function keepCases(names) {
        const rows = []
        const controls = [
            ["transmitters", "groupBox", "popup"], ["transmitters", "nameDelegate", "editor"],
            ["transmitters", "selectBox", "press"],
            ["receivers", "devideIdDelegate", "editor"], ["receivers", "flashButton", "press"],
            ["receivers", "flashButton", "key"],
            ["gateways", "nameDelegate", "editor"],
            ["channels", "groupComboBox", "popup"], ["channels", "channelNameDelegate", "editor"],
            ["scene", "membershipBox", "press"], ["scene", "membershipBox", "key"]
        ]
        for (const [list, control, use] of controls) {
            if (names.indexOf(list) < 0)
                continue
            const ways = list === "transmitters" ? ["layout", "moves", "clock"] : ["layout", "moves"]
            for (const way of ways)
                rows.push({ "tag": `${list} ${control} ${use} ${way}`, "list": list, "control": control, "use": use,
                            "way": way })
        }
        return rows
    }

    function test_transmitterUseKeepsItsRow_data() {
        return keepCases(["transmitters"])
    }

    function test_transmitterUseKeepsItsRow(data) {
        checkUseKeepsItsRow(data)
    }

    function test_useKeepsItsRow_data() {
        return keepCases(["receivers", "gateways", "channels", "scene"])
    }

    function test_useKeepsItsRow(data) {
        checkUseKeepsItsRow(data)
    }

    function checkUseKeepsItsRow(data) {
        const window = windowOf(data.list)
        keysAway(window)
        if (data.way === "clock")
            sortByLastSeen(window)
        const use = startUse(data.list, window, data.control, data.use)
        countReSorts(use.list)
        sortAnew(data.list, window, use.list, data.way, use.id)
        settle(use.list)
        // The control is still in use, on its row, in the same delegate, which the proxy still
        // gives that row.
        compare(use.list.rowInUse, use.delegate, "the row is still in use")
        compare(rowIdOf(data.list, use.delegate), use.id, "the delegate still shows its row")
        compare(String(use.list.proxyModel.get(use.delegate.index)[lists[data.list].idKey]), use.id,
                "the proxy holds the row there")
        if (data.use === "popup")
            verify(use.control.popup.opened, "the pop-up is still open")
        if (data.use === "editor")
            verify(use.control.editor.activeFocus, "the editor still has the keys")
        compare(counts.layout + counts.moves, 0, "nothing moved while the row was in use")
        // Its request names the row's device.
        endUse(use, data.use)
        tryVerify(() => requests().length > 0, undefined, "a request was sent")
        const targets = targetsOf(data.list, use)
        compare(requests().map(request => request.id).filter(id => targets.indexOf(id) < 0), [],
                "every request names " + targets + ": " + JSON.stringify(requests()))
        if (data.list === "channels")
            verify(requests().some(request => request.type === "SetDeviceConfigRequest"),
                   "the channel's transmitter is asked too")
        // The re-sort comes once the use ends, the way it was meant to.
        tryCompare(use.list, "rowInUse", null)
        expectReSorted(data.way)
    }

    // The stop in the list's row that has the keys in the window: { delegate, stop }.
    function keysIn(list, window) {
        const focused = window.activeFocusItem
        const delegate = focused !== null ? delegateHolding(list, focused) : null
        let stop = focused
        while (stop !== null && !stop.activeFocusOnTab)
            stop = stop.parent
        return { "delegate": delegate, "stop": stop }
    }

    // Whether the row's delegate shows whole within the list's view.
    function shownWhole(list, delegate) {
        const box = delegate.mapToItem(list.view, 0, 0, delegate.width, delegate.height)
        return box.y >= 0 && box.y + box.height <= list.view.height
    }

    // Acts on the control with the keys by keys alone: Space on a button or box, a new text in a
    // name (F2, typed, Enter), another group from a box's list (Space, a number, Enter).
    function actByKeys(control) {
        if (control.editor !== undefined) {
            keyClick(Qt.Key_F2)
            type("Q")
            keyClick(Qt.Key_Return)
        } else if (control.popup !== undefined) {
            keyClick(Qt.Key_Space)
            tryVerify(() => control.popup.opened, undefined, "the list opened")
            keyClick(control.groupNumber === 4 ? Qt.Key_5 : Qt.Key_4)
            keyClick(Qt.Key_Return)
            tryVerify(() => !control.popup.visible, undefined, "the list closed")
        } else {
            keyClick(Qt.Key_Space)
        }
    }

    // Keys that rest on a row's control hold nothing: the rows take their order at once, the keys
    // follow their row, and a key then acts on that row's device.
    function test_restingKeysFollowTheirRow_data() {
        const rows = []
        const controls = [
            ["transmitters", "selectBox", "click", ["layout", "moves", "clock"]],
            ["transmitters", "selectBox", "click, another window active", ["clock"]],
            ["transmitters", "groupBox", "pick", ["layout", "clock"]],
            ["transmitters", "nameDelegate", "tab", ["layout", "moves"]],
            ["receivers", "flashButton", "click", ["layout", "moves"]],
            ["receivers", "devideIdDelegate", "tab", ["layout"]],
            ["gateways", "nameDelegate", "click", ["layout"]],
            ["channels", "groupComboBox", "pick", ["layout", "moves"]],
            ["channels", "channelNameDelegate", "tab", ["layout"]],
            ["scene", "membershipBox", "click", ["layout", "moves"]]
        ]
        for (const [list, control, how, ways] of controls) {
            for (const way of ways)
                rows.push({ "tag": `${list} ${control} ${how} ${way}`, "list": list, "control": control, "how": how,
                            "way": way })
        }
        return rows
    }

    function test_restingKeysFollowTheirRow(data) {
        const window = windowOf(data.list)
        keysAway(window)
        if (data.way === "clock")
            sortByLastSeen(window)
        const list = listOf(window)
        const { delegate, control, id } = usableRow(data.list, list, data.control)
        const number = data.list === "gateways" ? String(Attributes.getValue(delegate.model["id"])) : undefined
        const transmitter = data.list === "channels" ? String(Attributes.getValue(delegate.model[Channels.txIdKey]))
                                                     : undefined
        const byKeys = data.how === "tab" || data.how === "pick"
        if (data.how === "tab") {
            control.forceActiveFocus(Qt.TabFocusReason)
        } else if (data.how === "pick") {
            mouseClick(control)
            tryVerify(() => control.popup.opened, undefined, "the list opened")
            // The value it has, picked again: nothing is sent.
            keyClick(Qt.Key_Return)
            tryVerify(() => !control.popup.visible, undefined, "the list closed")
        } else {
            mouseClick(control)
        }
        tryVerify(() => keysIn(list, window).stop === control, undefined, "the control has the keys")
        tryCompare(list, "rowInUse", null, undefined, "keys that rest on a control hold nothing")
        if (data.how.indexOf("another window") >= 0)
            windowOf("receivers")
        for (const request of requests())
            asked[request.id] = true
        dispatched = []
        countReSorts(list)
        sortAnew(data.list, window, list, data.way, id)
        expectReSorted(data.way)
        windowOf(data.list)
        // The keys are on the same control of their row, wherever the row is now, in sight.
        tryVerify(() => {
            const keys = keysIn(list, window)
            return keys.delegate !== null && rowIdOf(data.list, keys.delegate) === id && keys.stop !== null
                    && keys.stop.objectName === data.control && shownWhole(list, keys.delegate)
        }, undefined, "the keys followed row " + id + ", not to " + FocusWalk.describe(window.activeFocusItem))
        const followed = keysIn(list, window).stop
        // After a key the ring shows; after a click, ring or not, as on every desktop.
        if (byKeys)
            verify(FocusWalk.showsRing(followed), "the ring shows")
        // A key acts on that row's device.
        actByKeys(followed)
        tryVerify(() => requests().length > 0, undefined, "a request was sent")
        const targets = data.list === "gateways" ? [number] : data.list === "channels" ? [id, transmitter] : [id]
        compare(requests().map(request => request.id).filter(each => targets.indexOf(each) < 0), [],
                "every request names " + targets + ": " + JSON.stringify(requests()))
    }

    // A key meant for a control out of sight first brings it into view, whole.
    function test_keyRevealsItsControl_data() {
        return [
            { "tag": "receivers flashButton, row scrolled away", "list": "receivers", "control": "flashButton",
              "away": "wheel" },
            { "tag": "transmitters selectBox, row scrolled away", "list": "transmitters", "control": "selectBox",
              "away": "wheel" },
            { "tag": "channels channelNameDelegate, row half out of sight", "list": "channels",
              "control": "channelNameDelegate", "away": "half" },
            { "tag": "gateways nameDelegate, row half out of sight", "list": "gateways", "control": "nameDelegate",
              "away": "half" }
        ]
    }

    function test_keyRevealsItsControl(data) {
        const window = windowOf(data.list)
        keysAway(window)
        const list = listOf(window)
        const { delegate, control, id } = usableRow(data.list, list, data.control)
        control.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => keysIn(list, window).stop === control, undefined, "the control has the keys")
        const view = list.view
        if (data.away === "wheel") {
            // Turned by the person until the row is far behind the view's top.
            for (let notch = 0; notch < 40 && delegateOf(data.list, list, id) !== null; ++notch) {
                mouseWheel(view, view.width / 2, view.height / 2, 0, -120)
                wait(0)
            }
            tryVerify(() => !view.moving && delegateOf(data.list, list, id) === null, undefined, "the row is out of sight")
            verify(FocusWalk.isInside(window.activeFocusItem, list), "the list holds the keys for its row, not "
                   + FocusWalk.describe(window.activeFocusItem))
        } else {
            // Half of the row above the view's top.
            settle(list)
            view.contentY += delegate.mapToItem(view, 0, 0).y + delegate.height / 2
            settle(list)
            verify(!shownWhole(list, delegate), "the row shows in part")
            verify(control.activeFocus, "the control keeps the keys")
        }
        actByKeys(keysIn(list, window).stop ?? control)
        tryVerify(() => requests().length > 0, undefined, "a request was sent")
        const shown = delegateOf(data.list, list, id)
        verify(shown !== null && shownWhole(list, shown), "the row is in view, whole")
        const number = data.list === "gateways" ? String(Attributes.getValue(shown.model["id"])) : undefined
        const transmitter = data.list === "channels" ? String(Attributes.getValue(shown.model[Channels.txIdKey]))
                                                     : undefined
        const targets = data.list === "gateways" ? [number] : data.list === "channels" ? [id, transmitter] : [id]
        compare(requests().map(request => request.id).filter(each => targets.indexOf(each) < 0), [],
                "every request names " + targets + ": " + JSON.stringify(requests()))
    }

    // A row held in its place while its ID is edited takes its new place once Tab ends the edit; the
    // keys go with it, and the next Tab reaches the row now below it, as the list shows them.
    function test_tabGoesOnInTheOrderShown() {
        const window = windowOf("receivers")
        keysAway(window)
        const list = listOf(window)
        const use = startUse("receivers", window, "devideIdDelegate", "editor")
        const row = ReceiverStore.unitModel.indexOf("modelUuid", use.id)
        const before = ReceiverStore.unitModel.get(row)["deviceId"]
        leftovers.push(() => ReceiverStore.unitModel.setProperty(ReceiverStore.unitModel.indexOf("modelUuid", use.id),
                                                                 "deviceId", before))
        // The receiver takes a new ID that sorts first, while the editor is still open.
        ReceiverStore.unitModel.setProperty(row, "deviceId", Object.assign(attribute("A000", "config"),
                                                                          { "lengthMax": 8 }))
        countReSorts(list)
        settle(list)
        compare(counts.layout + counts.moves, 0, "the row keeps its place while its ID is edited")
        keyClick(Qt.Key_Tab)
        tryVerify(() => String(list.proxyModel.get(0)[lists.receivers.idKey]) === use.id, undefined,
                  "the row took its place at the top")
        tryVerify(() => {
            const keys = keysIn(list, window)
            return keys.delegate !== null && rowIdOf("receivers", keys.delegate) === use.id
                    && keys.stop.objectName === "flashButton"
        }, undefined, "the keys went on to the row's flash button and with the row")
        const second = String(list.proxyModel.get(1)[lists.receivers.idKey])
        // The rows are put in reading order once per pass of the event loop after they move.
        const placeOf = (id) => Array.prototype.indexOf.call(list.view.contentItem.children,
                                                            delegateOf("receivers", list, id))
        tryVerify(() => placeOf(use.id) >= 0 && placeOf(use.id) < placeOf(second), undefined,
                  "the rows in the order they are shown")
        keyClick(Qt.Key_Tab)
        tryVerify(() => {
            const keys = keysIn(list, window)
            return keys.delegate !== null && rowIdOf("receivers", keys.delegate) === second
                    && keys.stop.objectName === "devideIdDelegate"
        }, undefined, "Tab reaches the ID of the row now second, " + second + ", not the one of "
           + rowIdOf("receivers", keysIn(list, window).delegate))
    }

    // Rows that go and come elsewhere leave the use be, the first row of the list among them.
    function test_useSurvivesOtherRows_data() {
        return [
            { "tag": "receivers devideIdDelegate editor, the first row's receiver goes", "list": "receivers",
              "control": "devideIdDelegate", "use": "editor", "change": "first goes" },
            { "tag": "receivers devideIdDelegate editor, a receiver comes first", "list": "receivers",
              "control": "devideIdDelegate", "use": "editor", "change": "first comes" },
            { "tag": "transmitters nameDelegate editor, the first row filtered out", "list": "transmitters",
              "control": "nameDelegate", "use": "editor", "change": "first goes" },
            { "tag": "transmitters groupBox popup, the first row filtered out", "list": "transmitters",
              "control": "groupBox", "use": "popup", "change": "first goes" },
            { "tag": "gateways nameDelegate editor, the first gateway goes", "list": "gateways",
              "control": "nameDelegate", "use": "editor", "change": "first goes" },
            { "tag": "channels channelNameDelegate editor, the first channel goes", "list": "channels",
              "control": "channelNameDelegate", "use": "editor", "change": "first goes" },
            { "tag": "channels groupComboBox popup, a channel comes first", "list": "channels",
              "control": "groupComboBox", "use": "popup", "change": "first comes" }
        ]
    }

    function test_useSurvivesOtherRows(data) {
        const window = windowOf(data.list)
        keysAway(window)
        // A row the case takes away is there first.
        const extra = data.change === "first goes" ? firstRowAdded(data.list, window) : null
        const use = startUse(data.list, window, data.control, data.use)
        if (data.change === "first goes")
            extra.remove()
        else
            firstRowAdded(data.list, window)
        settle(use.list)
        compare(use.list.rowInUse, use.delegate, "the row is still in use")
        compare(rowIdOf(data.list, use.delegate), use.id, "the delegate still shows its row")
        if (data.use === "popup") {
            verify(use.control.popup.opened, "the pop-up is still open")
        } else {
            verify(use.control.editor.activeFocus, "the editor still has the keys")
            compare(use.control.editor.text.toLowerCase(), "zed", "the typed text is still there")
        }
        endUse(use, data.use)
        tryVerify(() => requests().length > 0, undefined, "a request was sent")
        const targets = targetsOf(data.list, use)
        compare(requests().map(request => request.id).filter(id => targets.indexOf(id) < 0), [],
                "every request names " + targets + ": " + JSON.stringify(requests()))
    }

    // Adds a row that the list shows first, taken away again after the case; returns { remove }.
    function firstRowAdded(name, window) {
        const list = listOf(window)
        const count = list.proxyModel.count
        let remove = null
        if (name === "receivers") {
            // Found as discovery finds one, "A…" before every "R…".
            const uuid = "rx-use-first-" + count
            verify(TestDevices.addReceiver("axientReceiver", uuid, "A" + count, 1))
            let held = true
            remove = () => {
                if (held)
                    verify(TestDevices.removeReceiver("axientReceiver", uuid))
                held = false
            }
        } else if (name === "transmitters") {
            // No transmitter leaves the list: the first one is filtered out, every other one stays.
            const first = String(list.proxyModel.get(0)[lists.transmitters.idKey])
            const page = findChild(window.contentItem, "searchablePage")
            remove = () => page.searchString = "^(?!(Tx )?" + first + "$)"
            return { "remove": () => { remove(); tryCompare(list.proxyModel, "count", count - 1) } }
        } else if (name === "gateways") {
            TransmitterStore.connectedGateways.append(gatewayRecord(99))
            remove = () => {
                const row = TransmitterStore.connectedGateways.indexOf("modelUuid", "gw-use-99")
                if (row >= 0)
                    TransmitterStore.connectedGateways.remove(row, 1)
            }
        } else {
            // The highest slot is listed first.
            const name = "Ch first " + count
            AppActions.AddChannelToInventory({ "slotIndex": 1000 + count, "name": name, "group": 1 }, [])
            const found = ChannelStore.FindChannels(Channels.nameKey, name)
            compare(found.length, 1)
            remove = () => {
                if (ChannelStore.FindChannels(Channels.nameKey, name).length > 0)
                    AppActions.RemoveChannelFromInventory(found[0])
            }
        }
        leftovers.push(remove)
        tryCompare(list.proxyModel, "count", count + 1)
        return { "remove": () => { remove(); tryCompare(list.proxyModel, "count", count) } }
    }

    // However a use ends, it ends: the rows take their order, and nothing is clicked or chosen.
    function test_useEnds_data() {
        return [
            { "tag": "transmitters selectBox, pointer let go outside the window", "list": "transmitters",
              "control": "selectBox", "use": "press", "end": "release outside the window" },
            { "tag": "receivers flashButton, pointer let go outside the row", "list": "receivers",
              "control": "flashButton", "use": "press", "end": "release outside the row" },
            { "tag": "channels groupComboBox, list closed as another window is made active", "list": "channels",
              "control": "groupComboBox", "use": "popup", "end": "another window" },
            { "tag": "transmitters groupBox, list closed as another window is made active", "list": "transmitters",
              "control": "groupBox", "use": "popup", "end": "another window" },
            { "tag": "scene membershipBox, pressed as another window is made active", "list": "scene",
              "control": "membershipBox", "use": "press", "end": "another window" },
            { "tag": "gateways nameDelegate, editor open as its window closes", "list": "gateways",
              "control": "nameDelegate", "use": "editor", "end": "window closed" }
        ]
    }

    function test_useEnds(data) {
        const window = windowOf(data.list)
        keysAway(window)
        const use = startUse(data.list, window, data.control, data.use)
        countReSorts(use.list)
        reSort(data.list, use.list, "layout", use.id)
        settle(use.list)
        compare(counts.layout + counts.moves, 0, "nothing moved while the row was in use")
        if (data.end === "release outside the window") {
            mouseMove(window.contentItem, -20, -20)
            mouseRelease(window.contentItem, -20, -20)
        } else if (data.end === "release outside the row") {
            const header = findChild(window.contentItem, "deviceIdHeader")
            mouseMove(header)
            mouseRelease(header)
        } else if (data.end === "window closed") {
            window.close()
            tryCompare(window, "visible", false)
        } else {
            windowOf(data.list === "transmitters" ? "receivers" : "transmitters")
            if (data.use === "press")
                mouseRelease(use.control)
        }
        if (data.use === "popup")
            // The row may go out of sight as the rows take their order once the list closed.
            tryVerify(() => use.control.popup?.visible !== true, undefined, "the list closed")
        tryCompare(use.list, "rowInUse", null)
        expectReSorted("layout")
        settle(use.list)
        compare(requests(), [], "nothing was clicked or chosen")
    }

    function test_rowGoneEndsTheUse_data() {
        return [
            { "tag": "transmitters groupBox", "list": "transmitters", "control": "groupBox", "use": "popup" },
            { "tag": "transmitters nameDelegate", "list": "transmitters", "control": "nameDelegate", "use": "editor" },
            { "tag": "receivers flashButton", "list": "receivers", "control": "flashButton", "use": "key" },
            { "tag": "gateways nameDelegate", "list": "gateways", "control": "nameDelegate", "use": "editor" },
            { "tag": "channels groupComboBox", "list": "channels", "control": "groupComboBox", "use": "popup" }
        ]
    }

    function test_rowGoneEndsTheUse(data) {
        const window = windowOf(data.list)
        keysAway(window)
        const use = startUse(data.list, window, data.control, data.use)
        // Another row alone passes the search: the row in use is filtered out.
        findChild(window.contentItem, "searchablePage").searchString = lists[data.list].pattern(5)
        tryCompare(use.list.proxyModel, "count", 1)
        verify(String(use.list.proxyModel.get(0)[lists[data.list].idKey]) !== use.id)
        settle(use.list)
        tryVerify(() => delegateOf(data.list, use.list, use.id) === null, undefined, "the row went")
        if (data.use === "key")
            keyRelease(Qt.Key_Space)
        // The keys are on the list's successor, outside the rows, with the ring.
        tryVerify(() => {
            const focused = window.activeFocusItem
            const row = focused !== null ? delegateHolding(use.list, focused) : null
            return focused !== null && FocusWalk.isInside(focused, use.list)
                    && (row === null || row === use.list.view.footerItem) && FocusWalk.showsRing(focused)
        }, undefined, "the keys went to the list's successor with the ring, not to "
           + FocusWalk.describe(window.activeFocusItem))
        compare(use.list.rowInUse, null, "no row is in use")
        compare(requests(), [], "nothing was sent")
    }
}
