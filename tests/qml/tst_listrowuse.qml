import QtQuick
import QtTest
import SortFilterProxyModel 0.2
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "FocusWalk.js" as FocusWalk

// Every list with controls in its rows (Connected Transmitters, Receivers and Gateways, Show
// Configuration, Scene Configuration's channels), over the real stores, 40 rows each: a control of a row is
// put in use (its pop-up opened by a click, its text typed into its editor, the keys on its button),
// and then the list is sorted anew, as one layout change (every row reversed), by a move (the row in
// use to the list's end, out of sight) or by the clock (Last Seen, two days on). The control stays on
// its row, shown by the same delegate, and the request it then sends names the device the use began
// on; the re-sort comes once the use ends. A row filtered out while its control is in use ends the
// use: the pop-up or editor goes, the keys go to the list's successor with the ring, nothing is sent.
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

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1)
        // Heard a minute apart, 900 first: by Last Seen the newest (939) leads; two days later all
        // are "2 days" old and go by their IDs, the other way round.
        const start = new Date()
        TestDevices.setManualClock(start)
        const transmitters = TransmitterStore.connectedTransmitters
        const storeRow = (txId) => {
            const row = transmitters.indexOf("modelUuid", txId)
            return row >= 0 ? transmitters.get(row) : null
        }
        for (let n = 0; n < rowCount; ++n) {
            const txId = lists.transmitters.idOf(n)
            verify(TestDevices.relayHeartbeat(txId, gatewayId, -50, { "name": "Tx " + txId, "powerMode": 1,
                                                                      "linkId": sessionLinkId, "groupMask": 1 }))
        }
        tryVerify(() => {
            for (let n = 0; n < rowCount; ++n) {
                const entry = storeRow(lists.transmitters.idOf(n))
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
            const before = JSON.stringify(storeRow(txId)[Devices.tx.lastHeartbeatKey])
            verify(TestDevices.relayHeartbeat(txId, gatewayId, -50, {}))
            tryVerify(() => JSON.stringify(storeRow(txId)[Devices.tx.lastHeartbeatKey]) !== before, undefined,
                      "heard " + txId)
        }
        present = heard + 1000
        // In range again (their windows ran out as the clock went on), heard when they were.
        for (let n = 0; n < rowCount; ++n)
            verify(TestDevices.setTransmitterAttributes(lists.transmitters.idOf(n), { "inMivoRange": true }))
        tryVerify(() => {
            for (let n = 0; n < rowCount; ++n) {
                if (Attributes.getValue(storeRow(lists.transmitters.idOf(n))[Devices.tx.inMivoRangeKey]) !== true)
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
            TransmitterStore.connectedGateways.append({
                "modelUuid": lists.gateways.idOf(n), "id": attribute(number), "family": attribute("mivoGateway"),
                "name": attribute("GW " + number, "config"), "rfChannel": attribute(3, "config"),
                "firmwareVersion": attribute("1.10.4"), "connectorProtocol": attribute("tcp"),
                "ethernetIpAddress": attribute("127.0.0.2") })
            AppActions.AddChannelToInventory({ "slotIndex": n + 1, "name": "Ch " + number, "group": 1 }, [])
            const found = ChannelStore.FindChannels(Channels.nameKey, "Ch " + number)
            compare(found.length, 1)
            channelIds.push(found[0])
        }
        AppActions.AddSceneToInventory({ "name": "Act" })
        sceneId = ChannelStore.FindScene(Scenes.indexKey, 0)
        verify(sceneId !== "")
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

    function windowOf(name) {
        if (windows[name] === undefined) {
            const component = Qt.createComponent(lists[name].url)
            compare(component.status, Component.Ready, component.errorString())
            const window = component.createObject(null)
            verify(window !== null)
            window.width = 1400
            window.height = 700
            if (name === "scene")
                window.sceneId = sceneId
            if (name === "transmitters") {
                // The ages are told against a present the test moves.
                window.ageClock.running = false
                window.now = window.sortedNow = present
            }
            const added = windows
            added[name] = window
            windows = added
        }
        const window = windows[name]
        window.show()
        window.requestActivate()
        tryCompare(window, "active", true)
        // The gateway list shows the test devices' gateway too.
        tryVerify(() => listOf(window).proxyModel.count >= rowCount, undefined, "the rows are shown")
        return window
    }

    function listOf(window) {
        // Scene Configuration's channel list, else the window's one list.
        const list = findChild(window.contentItem, "channelListView") ?? findChild(window.contentItem, "listView")
        verify(list !== null && list.proxyModel !== undefined, "the store list")
        return list
    }

    // Lets the delayed proxy do its pass, the focus keeper its steps and the view draw.
    function settle(window) {
        for (let pass = 0; pass < 3; ++pass) {
            wait(20)
            waitForRendering(window.contentItem)
        }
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
            "RemoveSceneChannels": message => String(message.channelIds[0])
        }
        return dispatched.filter(entry => named[entry.type] !== undefined)
                         .map(entry => ({ "type": entry.type, "id": named[entry.type](entry.message) }))
    }

    function type(text) {
        for (const character of text)
            keyClick(character)
    }

    // Puts the control `controlName` of the list's third row in use, the list shown from its start.
    function startUse(name, window, controlName, use) {
        const list = listOf(window)
        list.view.positionViewAtBeginning()
        settle(window)
        const id = String(list.proxyModel.get(2)[lists[name].idKey])
        const delegate = delegateOf(name, list, id)
        verify(delegate !== null, "row " + id + " shown")
        const control = findChild(delegate, controlName)
        verify(control !== null, controlName)
        tryVerify(() => control.enabled, undefined, controlName + " enabled")
        if (use === "popup") {
            mouseClick(control)
            tryVerify(() => control.popup.opened, undefined, "the pop-up opened")
        } else if (use === "editor") {
            mouseClick(control)
            type("Zed")
            tryVerify(() => control.editor !== null && control.editor.activeFocus, undefined, "the editor has the keys")
        } else {
            control.forceActiveFocus(Qt.TabFocusReason)
        }
        if (use !== "editor")
            tryVerify(() => control.activeFocus, undefined, controlName + " has the keys")
        compare(list.rowInUse, delegate, "the row is in use")
        return { "list": list, "delegate": delegate, "control": control, "id": id,
                 "number": name === "gateways" ? Attributes.getValue(delegate.model["id"]) : undefined }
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

    function countWays() {
        counts.layout += 1
    }

    function countMoves() {
        counts.moves += 1
    }

    function init() {
        dispatched = []
        counts = { "layout": 0, "moves": 0 }
    }

    function cleanup() {
        for (const entry of addedSorters) {
            entry.proxy.removeSorters([entry.sorter])
            entry.sorter.destroy()
        }
        addedSorters = []
        for (const name in windows) {
            const window = windows[name]
            const proxy = listOf(window).proxyModel
            proxy.layoutChanged.disconnect(countWays)
            proxy.rowsMoved.disconnect(countMoves)
            const page = findChild(window.contentItem, "searchablePage")
            if (page !== null)
                page.searchString = ""
            if (name === "transmitters") {
                window.now = window.sortedNow = present
                const header = findChild(window.contentItem, "lastSeenHeader")
                for (let click = 0; click < 3 && header.isActive; ++click) {
                    tryVerify(() => header.enabled)
                    mouseClick(header)
                    settle(window)
                }
            }
            window.hide()
        }
    }

    // The cases of the lists named, each control of theirs with each way of a re-sort.
    function keepCases(names) {
        const rows = []
        const controls = [
            ["transmitters", "groupBox", "popup"], ["transmitters", "nameDelegate", "editor"],
            ["receivers", "devideIdDelegate", "editor"], ["receivers", "flashButton", "keys"],
            ["gateways", "nameDelegate", "editor"],
            ["channels", "groupComboBox", "popup"], ["channels", "channelNameDelegate", "editor"],
            ["scene", "membershipBox", "keys"]
        ]
        for (const [list, control, use] of controls) {
            if (names.indexOf(list) < 0)
                continue
            const ways = list === "transmitters" ? ["layout", "moves", "clock"] : ["layout", "moves"]
            for (const way of ways)
                rows.push({ "tag": `${list} ${control} ${way}`, "list": list, "control": control, "use": use,
                            "way": way })
        }
        return rows
    }

    function test_transmitterControlKeepsItsRow_data() {
        return keepCases(["transmitters"])
    }

    function test_transmitterControlKeepsItsRow(data) {
        checkControlKeepsItsRow(data)
    }

    function test_controlKeepsItsRow_data() {
        return keepCases(["receivers", "gateways", "channels", "scene"])
    }

    function test_controlKeepsItsRow(data) {
        checkControlKeepsItsRow(data)
    }

    function checkControlKeepsItsRow(data) {
        const window = windowOf(data.list)
        if (data.way === "clock") {
            const header = findChild(window.contentItem, "lastSeenHeader")
            for (let click = 0; click < 3 && !header.isActive; ++click) {
                tryVerify(() => header.enabled)
                mouseClick(header)
                settle(window)
            }
            verify(header.isActive, "sorted by Last Seen")
        }
        const use = startUse(data.list, window, data.control, data.use)
        const proxy = use.list.proxyModel
        proxy.layoutChanged.connect(countWays)
        proxy.rowsMoved.connect(countMoves)
        if (data.way === "clock")
            window.sortedNow = present + 2 * 24 * 3600 * 1000
        else
            reSort(data.list, use.list, data.way, use.id)
        settle(window)
        // The control is still in use, on its row, in the same delegate, which the proxy still
        // gives that row.
        const delegate = delegateHolding(use.list, window.activeFocusItem)
        verify(delegate === use.delegate, "the keys stay in the delegate of " + use.id)
        compare(rowIdOf(data.list, delegate), use.id, "the delegate still shows its row")
        compare(String(proxy.get(delegate.index)[lists[data.list].idKey]), use.id, "the proxy holds the row there")
        if (data.use === "popup")
            verify(use.control.popup.opened, "the pop-up is still open")
        // Its request names the row's device.
        if (data.use === "popup") {
            // Another group than the row has.
            keyClick(use.control.groupNumber === 4 ? Qt.Key_5 : Qt.Key_4)
            keyClick(Qt.Key_Return)
        } else if (data.use === "editor") {
            keyClick(Qt.Key_Return)
        } else {
            keyClick(Qt.Key_Space)
        }
        tryVerify(() => requests().length > 0, undefined, "a request was sent")
        // A gateway's request names it by its ID, the others by the row's id.
        const target = data.list === "gateways" ? String(use.number) : use.id
        compare(requests().map(request => request.id).filter(id => id !== target), [], "every request names " + target)
        // The re-sort comes once the use ends, the way it was meant to.
        compare(counts.layout + counts.moves, 0, "nothing moved while the row was in use")
        findChild(window.contentItem, "closeButton").forceActiveFocus(Qt.TabFocusReason)
        if (data.way === "moves")
            tryVerify(() => counts.moves > 0, undefined, "the row moved once the use ended")
        else
            tryVerify(() => counts.layout > 0, undefined, "the rows took their order once the use ended")
    }

    function test_rowGoneEndsTheUse_data() {
        return [
            { "tag": "transmitters groupBox", "list": "transmitters", "control": "groupBox", "use": "popup" },
            { "tag": "transmitters nameDelegate", "list": "transmitters", "control": "nameDelegate", "use": "editor" },
            { "tag": "receivers flashButton", "list": "receivers", "control": "flashButton", "use": "keys" },
            { "tag": "gateways nameDelegate", "list": "gateways", "control": "nameDelegate", "use": "editor" },
            { "tag": "channels groupComboBox", "list": "channels", "control": "groupComboBox", "use": "popup" }
        ]
    }

    function test_rowGoneEndsTheUse(data) {
        const window = windowOf(data.list)
        const use = startUse(data.list, window, data.control, data.use)
        // Another row alone passes the search: the row in use is filtered out.
        findChild(window.contentItem, "searchablePage").searchString = lists[data.list].pattern(5)
        tryCompare(use.list.proxyModel, "count", 1)
        verify(String(use.list.proxyModel.get(0)[lists[data.list].idKey]) !== use.id)
        settle(window)
        tryVerify(() => delegateOf(data.list, use.list, use.id) === null, undefined, "the row went")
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
