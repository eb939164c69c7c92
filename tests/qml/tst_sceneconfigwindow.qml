import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// The scene configuration window over the real channel and group stores, in a fresh session per
// test, with the middleware chain in front of the stores (its window table holds this window):
// name, colour and count, the tab moves, the colour picker, membership, add by group, search and
// sort across a retarget, and deleting through the confirmation.
K7vTestCase {
    id: testCase

    readonly property Component windowComponent: Qt.createComponent("qrc:/Views/SceneConfigurationWindow.qml")
    property var host: null
    property var window: null

    name: "SceneConfigurationWindow"
    when: windowShown
    visible: true
    width: 200
    height: 100

    SignalSpy {
        id: closingSpy

        signalName: "closing"
    }

    Component {
        id: hostComponent

        MiddlewareHost {}
    }

    function createWindow(sceneId) {
        const created = createTemporaryObject(windowComponent, null)
        verify(created, windowComponent.errorString())
        created.height = 700
        created.show()
        tryCompare(created, "visible", true)
        created.requestActivate()
        tryCompare(created, "active", true)
        host.windows.sceneConfig.window = created
        if (sceneId !== undefined)
            created.sceneId = sceneId
        waitForRendering(created.contentItem)
        return created
    }

    // Adds a scene and returns its uuid; scenes take the next index.
    function addScene(sceneData) {
        const before = ChannelStore.sceneInventory.count
        AppActions.AddSceneToInventory(sceneData)
        compare(ChannelStore.sceneInventory.count, before + 1)
        return ChannelStore.FindScene(Scenes.indexKey, before - 1)
    }

    function addChannel(channelData, scenes) {
        AppActions.AddChannelToInventory(channelData, scenes === undefined ? [] : scenes)
        return ChannelStore.FindChannels(Channels.slotIndexKey, channelData.slotIndex)[0]
    }

    function item(name) {
        const found = findChild(window.contentItem, name)
        verify(found, name)
        return found
    }

    function channelView() {
        return item("channelListView")
    }

    function rowOf(uuid) {
        const view = channelView().view
        let found = null
        tryVerify(() => {
                      for (let i = 0; i < view.count; ++i) {
                          const row = view.itemAtIndex(i)
                          if (row !== null && row.uuid === uuid)
                              found = row
                      }
                      return found !== null
                  }, 30000, "row of " + uuid)
        return found
    }

    // The slot numbers of the table's rows, top to bottom.
    function shownSlots() {
        const proxy = channelView().proxyModel
        const slots = []
        for (let i = 0; i < proxy.count; ++i)
            slots.push(Attributes.getValue(proxy.get(i)[Channels.slotIndexKey]))
        return slots
    }

    function recorded(type) {
        return host.recorded.filter(entry => entry.type === type).map(entry => entry.message)
    }

    function sceneValue(uuid, key) {
        for (let i = 0; i < ChannelStore.sceneInventory.count; ++i) {
            const scene = ChannelStore.sceneInventory.get(i)
            if (scene[Scenes.idKey] === uuid)
                return key === Scenes.channelsKey ? scene[key] : Attributes.getValue(scene[key])
        }
        return undefined
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character)
    }

    function init() {
        AppActions.NewSession()
        tryVerify(() => Groups.model.count === 17, 30000, "the group store holds its seventeen groups")
        host = createTemporaryObject(hostComponent, testCase)
        host.recorded = []
        closingSpy.clear()
    }

    function cleanup() {
        window = null
    }

    function test_withoutScene() {
        addChannel({ "slotIndex": 1, "name": "Lead" })
        window = createWindow()
        compare(window.title, "Scene Configuration")
        compare(item("titleText").text, "Scene Configuration")
        compare(window.sceneId, "")
        // At its default size, or as much of it as the screen holds.
        compare([window.width >= Math.min(1200, window.roomWidth), window.height >= Math.min(500, window.roomHeight)],
                [true, true])
        const name = item("sceneNameInput")
        compare(name.displayText, "")
        compare(findChild(name, "shownText").text, "Scene Name")
        compare(item("sceneColorSquare").color, Qt.color("#989798"))
        compare(item("channelCountText").text, "0")
        compare(findChild(rowOf(ChannelStore.FindChannels(Channels.slotIndexKey, 1)[0]), "membershipBox").checked,
                false)
        compare(item("selectAllBox").checkState, Qt.Unchecked)
        host.recorded = []
        mouseClick(item("leftButton"))
        mouseClick(item("rightButton"))
        compare(host.recorded.length, 0)
    }

    // A scene's name, colour and count; an unnamed scene shows its index, an unreadable colour the
    // default one.
    function test_sceneValues_data() {
        return [
            { tag: "named", scenes: [{ "name": "Stage", "color": "#BB0000" }], index: 0, text: "Stage",
              color: "#BB0000", members: 2 },
            { tag: "unnamed at 2", scenes: [{}, {}, {}], index: 2, text: "Scene 2", color: "#989798", members: 0 },
            { tag: "colour name", scenes: [{ "color": "teal" }], index: 0, text: "Scene 0", color: "teal",
              members: 1 },
            { tag: "not a colour", scenes: [{ "name": "X", "color": "notacolour" }], index: 0, text: "X",
              color: "#989798", members: 0 }
        ]
    }

    function test_sceneValues(data) {
        const uuids = data.scenes.map(scene => addScene(scene))
        const uuid = uuids[data.index]
        for (let i = 0; i < data.members; ++i)
            addChannel({ "slotIndex": i + 1 }, [uuid])
        addChannel({ "slotIndex": 10 })
        window = createWindow(uuid)
        compare(item("sceneNameInput").displayText, data.text)
        compare(findChild(item("sceneNameInput"), "shownText").text, data.text)
        compare(item("sceneColorSquare").color, Qt.color(data.color))
        compare(item("channelCountText").text, String(data.members))
    }

    function test_acceptedName() {
        const uuid = addScene({})
        addScene({})
        const second = addScene({})
        window = createWindow(second)
        const name = item("sceneNameInput")
        mouseDoubleClickSequence(findChild(name, "textArea"))
        compare(name.state, "editable")
        compare(findChild(name, "editor").text, "Scene 2")
        keySequence(StandardKey.SelectAll)
        typeText("Drums")
        keyClick(Qt.Key_Return)
        // The name keeps the keys, selected.
        compare(name.state, "selected")
        verify(name.activeFocus)
        const requests = recorded("SceneConfigSetRequest")
        compare(requests.length, 1)
        compare([requests[0].szId, requests[0].nestedItems, requests[0].szItem, requests[0].value],
                [second, {}, "name", "Drums"])
        compare(name.displayText, "Drums")
        // An empty name is stored as such and shows the index again.
        mouseDoubleClickSequence(findChild(name, "textArea"))
        keySequence(StandardKey.SelectAll)
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Return)
        compare(sceneValue(second, Scenes.nameKey), "")
        compare(name.displayText, "Scene 2")
        verify(uuid !== second)
    }

    function test_tabMoves_data() {
        return [
            { tag: "left on the first", index: 0, button: "leftButton", sent: -1, order: [0, 1, 2] },
            { tag: "right on the last", index: 2, button: "rightButton", sent: 3, order: [0, 1, 2] },
            { tag: "left on the last", index: 2, button: "leftButton", sent: 1, order: [0, 2, 1] },
            { tag: "right on the first", index: 0, button: "rightButton", sent: 1, order: [1, 0, 2] }
        ]
    }

    // `order`: the new index of each of the three scenes.
    function test_tabMoves(data) {
        const uuids = [addScene({}), addScene({}), addScene({})]
        window = createWindow(uuids[data.index])
        mouseClick(item(data.button))
        const requests = recorded("SceneConfigSetRequest")
        compare(requests.length, 1)
        compare([requests[0].szId, requests[0].szItem, requests[0].value], [uuids[data.index], "sceneIndex", data.sent])
        compare(uuids.map(uuid => sceneValue(uuid, Scenes.indexKey)), data.order)
        compare(window.sceneIndex, data.order[data.index])
    }

    // A scene removed while the window stays open on it (the window table does not hold it here, so
    // the removal does not close it): the window shows no scene, and left and right send nothing.
    function test_tabMovesOfAGoneScene() {
        const uuid = addScene({ "name": "Gone", "color": "#BB0000" })
        addChannel({ "slotIndex": 1 }, [uuid])
        window = createWindow(uuid)
        host.windows.sceneConfig.window = null
        compare(item("sceneNameInput").displayText, "Gone")
        compare(item("channelCountText").text, "1")
        AppActions.RemoveSceneFromInventory(uuid)
        tryVerify(() => host.popups.length === 1 && host.popups[0] !== null && host.popups[0].visible)
        host.popups[0].accept()
        tryCompare(item("sceneNameInput"), "displayText", "")
        compare(window.sceneId, uuid)
        compare(item("sceneColorSquare").color, Qt.color("#989798"))
        compare(item("channelCountText").text, "0")
        host.recorded = []
        mouseClick(item("leftButton"))
        mouseClick(item("rightButton"))
        compare(host.recorded.length, 0)
    }

    function test_colorPicker_data() {
        return [
            { tag: "first", swatch: 1, value: "#00AFEF", shown: "#00AFEF" },
            { tag: "teal", swatch: 15, value: "teal", shown: "teal" },
            { tag: "none", swatch: 16, value: undefined, shown: "#989798" }
        ]
    }

    function test_colorPicker(data) {
        const uuid = addScene({ "color": "#0069B1" })
        window = createWindow(uuid)
        const picker = item("colorPicker")
        mouseClick(item("sceneColorSelector"))
        tryCompare(picker, "opened", true)
        compare([picker.width, picker.height], [210, 210])
        // The selector lies in the upper half: the picker opens below it, left edges aligned.
        const selector = item("sceneColorSelector")
        const corner = selector.mapToItem(picker.parent, 0, selector.height)
        compare([picker.x, picker.y], [corner.x, corner.y])
        const swatch = findChild(picker.contentItem, "swatch" + data.swatch)
        verify(swatch)
        mouseClick(swatch)
        tryCompare(picker, "visible", false)
        const requests = recorded("SceneConfigSetRequest")
        compare(requests.length, 1)
        compare([requests[0].szId, requests[0].szItem], [uuid, "color"])
        verify("value" in requests[0])
        compare(requests[0].value, data.value)
        compare(item("sceneColorSquare").color, Qt.color(data.shown))
    }

    function test_membership() {
        const uuid = addScene({})
        const inScene = addChannel({ "slotIndex": 1, "name": "A" }, [uuid])
        const outside = addChannel({ "slotIndex": 2, "name": "B" })
        window = createWindow(uuid)
        const inBox = findChild(rowOf(inScene), "membershipBox")
        const outBox = findChild(rowOf(outside), "membershipBox")
        compare([inBox.checked, outBox.checked], [true, false])
        compare(item("selectAllBox").checkState, Qt.PartiallyChecked)
        compare(findChild(item("selectAllBox"), "checkMark").visible, true)

        mouseClick(outBox)
        compare(recorded("AddSceneChannels")[0].channelIds, [outside])
        compare(recorded("AddSceneChannels")[0].szSceneUuid, uuid)
        tryCompare(outBox, "checked", true)
        compare(item("channelCountText").text, "2")
        tryCompare(item("selectAllBox"), "checkState", Qt.Checked)

        mouseClick(inBox)
        compare(recorded("RemoveSceneChannels")[0].channelIds, [inScene])
        tryCompare(inBox, "checked", false)
        compare(item("channelCountText").text, "1")

        // Some checked: the select-all box adds every channel; all checked: it removes them all,
        // also a channel hidden by the search.
        mouseClick(item("selectAllBox"))
        compare(recorded("AddSceneChannels")[1].channelIds, [])
        tryCompare(item("channelCountText"), "text", "2")
        findChild(window.contentItem, "searchBox").searchString = "A"
        tryCompare(channelView(), "count", 1)
        tryCompare(item("selectAllBox"), "checkState", Qt.Checked)
        mouseClick(item("selectAllBox"))
        compare(recorded("RemoveSceneChannels")[1].channelIds, [])
        compare(recorded("RemoveSceneChannels")[1].szSceneUuid, uuid)
        tryCompare(item("channelCountText"), "text", "0")
        compare(sceneValue(uuid, Scenes.channelsKey).length, 0)
    }

    function test_selectAllWithoutRows() {
        const uuid = addScene({})
        window = createWindow(uuid)
        compare(item("selectAllBox").checkState, Qt.Unchecked)
        mouseClick(item("selectAllBox"))
        compare(recorded("AddSceneChannels").length, 1)
        compare(recorded("AddSceneChannels")[0].channelIds, [])
    }

    // The group cells read the group's record; an unreadable colour shows the default one.
    function test_groupCells() {
        AppActions.GroupConfigSetRequest("3", {}, Groups.colorKey, "notacolour")
        AppActions.GroupConfigSetRequest("4", {}, Groups.colorKey, "#087829")
        AppActions.GroupConfigSetRequest("4", {}, Groups.nameKey, "Band")
        const none = addChannel({ "slotIndex": 1, "name": "<b>bold</b>" })
        const third = addChannel({ "slotIndex": 2, "group": 3 })
        const fourth = addChannel({ "slotIndex": 3, "group": 4, "txId": "17" })
        window = createWindow()
        const cells = (uuid) => {
            const row = rowOf(uuid)
            return [findChild(row, "groupCell").text, findChild(row, "groupColorCell").color,
                    findChild(findChild(row, "groupColorCell"), "numberText").text]
        }
        compare(cells(none), ["None", Qt.color("#989798"), "0"])
        compare(cells(third), ["Group 3", Qt.color("#989798"), "3"])
        compare(cells(fourth), ["Band", Qt.color("#087829"), "4"])
        compare(findChild(rowOf(none), "nameCell").textFormat, Text.PlainText)
        compare(findChild(rowOf(none), "nameCell").text, "<b>bold</b>")
        compare(findChild(rowOf(fourth), "serialNumberCell").text, "17")
        compare(findChild(rowOf(third), "serialNumberCell").text, "")
        const groupRow = findChild(item("groupListView"), "groupRow_3")
        verify(groupRow)
        compare(findChild(groupRow, "groupNumberCell").color, Qt.color("#989798"))
        compare(findChild(groupRow, "groupNameCell").text, "Group 3")
        compare(findChild(findChild(item("groupListView"), "groupRow_0"), "groupNameCell").text, "None")
        AppActions.GroupConfigSetRequest("3", {}, Groups.colorKey, undefined)
    }

    function test_addByGroup_data() {
        return [
            { tag: "group 2", group: 2, added: [2, 4] },
            { tag: "none", group: 0, added: [1] },
            { tag: "group without channels", group: 5, added: null }
        ]
    }

    // `added`: the slots of the channels sent, or null for no action.
    function test_addByGroup(data) {
        const uuid = addScene({})
        const slots = { 1: 0, 2: 2, 3: 3, 4: 2 }
        const bySlot = {}
        for (const slot in slots)
            bySlot[slot] = addChannel({ "slotIndex": Number(slot), "group": slots[slot] })
        window = createWindow(uuid)
        const row = findChild(item("groupListView"), "groupRow_" + data.group)
        verify(row)
        const button = findChild(row, "addButton")
        compare(button.toolTip, "Add to Tab")
        compare(button.text, "\uf0fe")
        mouseClick(button)
        const requests = recorded("AddSceneChannels")
        if (data.added === null) {
            compare(requests.length, 0)
            return
        }
        compare(requests.length, 1)
        compare(Array.from(requests[0].channelIds).sort(), data.added.map(slot => bySlot[slot]).sort())
        compare(requests[0].szSceneUuid, uuid)
        tryCompare(item("channelCountText"), "text", String(data.added.length))
    }

    function test_search_data() {
        return [
            { tag: "empty", text: "", slots: [1, 2, 3, 4] },
            { tag: "slot, name, tx or group", text: "1", slots: [1, 3, 4] },
            { tag: "frequency", text: "470.2", slots: [2] },
            { tag: "case", text: "LEAD", slots: [3] },
            { tag: "invalid expression", text: "(", slots: [] }
        ]
    }

    function test_search(data) {
        addChannel({ "slotIndex": 1 })
        addChannel({ "slotIndex": 2, "frequency": 470.225 })
        addChannel({ "slotIndex": 3, "name": "lead", "txId": "12" })
        addChannel({ "slotIndex": 4, "group": 11 })
        window = createWindow()
        tryCompare(channelView(), "count", 4)
        findChild(window.contentItem, "searchBox").searchString = data.text
        tryCompare(channelView(), "count", data.slots.length)
        compare(shownSlots(), data.slots)
    }

    // A new scene switches name, colour, count and marks; search and sort stay.
    function test_retargetKeepsSearchAndSort() {
        const first = addScene({ "name": "One", "color": "#BB0000" })
        const second = addScene({ "name": "Two" })
        for (let slot = 1; slot <= 4; ++slot)
            addChannel({ "slotIndex": slot, "name": "Ch" + slot }, slot % 2 === 0 ? [first] : [second])
        addChannel({ "slotIndex": 5, "name": "Other" })
        window = createWindow(first)
        tryCompare(channelView(), "count", 5)
        compare(shownSlots(), [1, 2, 3, 4, 5])
        const slotHeader = item("slotHeader")
        mouseClick(slotHeader)
        tryCompare(slotHeader, "canSort", true)
        mouseClick(slotHeader)
        tryCompare(channelView().proxyModel, "canSort", true)
        findChild(window.contentItem, "searchBox").searchString = "Ch"
        tryVerify(() => shownSlots().join() === "4,3,2,1")
        const marks = () => shownSlots().map(slot => findChild(rowOf(ChannelStore.FindChannels(
                                                                              Channels.slotIndexKey, slot)[0]),
                                                                     "membershipBox").checked)
        compare(marks(), [true, false, true, false])

        window.sceneId = second
        compare(item("sceneNameInput").displayText, "Two")
        compare(item("sceneColorSquare").color, Qt.color("#989798"))
        compare(item("channelCountText").text, "2")
        compare(marks(), [false, true, false, true])
        compare(findChild(window.contentItem, "searchBox").searchString, "Ch")
        compare(shownSlots(), [4, 3, 2, 1])
        compare(findChild(slotHeader, "levelText").text, "1")

        mouseClick(item("clearSortButton"))
        tryVerify(() => shownSlots().join() === "1,2,3,4")
        compare(findChild(slotHeader, "levelText").text, "")
    }

    function test_geometry_data() {
        return [
            { tag: "wide", width: 1300 },
            // The whole width of a 1280 × 720 screen at 125 %, less the window's frame.
            { tag: "small screen", width: 1012 }
        ]
    }

    function test_geometry(data) {
        const channel = addChannel({ "slotIndex": 1, "group": 1 })
        window = createWindow()
        window.width = data.width
        const geometry = window.channelListProperties
        const view = channelView()
        tryCompare(geometry, "rowWidth", view.availableDelegateWidth)
        const variable = geometry.rowWidth - 165
        compare([geometry.selectColumnWidth, geometry.groupColorColumnWidth, geometry.lastColumnWidth,
                 geometry.headerHeight], [55, 40, 110, 40])
        compare(geometry.slotColumnWidth, Math.min(Math.floor(variable * 0.2), 200))
        compare(geometry.groupColumnWidth, Math.min(Math.floor(variable * 0.2), 400))
        const header = item("channelHeaderRow")
        compare(header.width, geometry.rowWidth)
        compare(header.childrenRect.width, geometry.rowWidth)
        const clear = item("clearSortButton")
        compare([clear.width, clear.height, clear.toolTip], [100, 30, "Clear channels list sort"])
        compare(clear.mapToItem(header, clear.width, 0).x, header.width)
        // "Clear Sort" leaves the "Group" header whole, with room for either one's focus ring.
        const group = findChild(header, "groupHeader")
        verify(!findChild(group, "headerText").truncated, "the Group header shows its whole text")
        const gap = clear.mapToItem(header, 0, 0).x - group.mapToItem(header, group.width, 0).x
        verify(gap >= 8, "Clear Sort starts " + gap + " px after the Group header")
        // The rows' swatch keeps the right end, under "Clear Sort".
        const swatch = findChild(rowOf(channel), "groupColorCell")
        compare([swatch.width, swatch.mapToItem(header, swatch.width, 0).x], [40, header.width])
        const sceneRow = item("sceneRow")
        compare(sceneRow.mapToItem(null, 0, 0).x, view.view.mapToItem(null, 0, 0).x)
        compare(sceneRow.width, geometry.rowWidth)
        // The name box leaves room for its ring before the colour selector.
        const nameBox = item("nameBox")
        const selector = item("sceneColorSelector")
        verify(selector.mapToItem(sceneRow, 0, 0).x - nameBox.mapToItem(sceneRow, nameBox.width, 0).x >= 4,
               "room for the name's ring before the colour selector")
        compare([item("leftButton").toolTip, item("rightButton").toolTip], ["Left", "Right"])
        compare(item("tabPositionGroup").width, 200)
        compare(item("closeButton").width, 100)
        const groupList = item("groupListView")
        compare(groupList.width, Math.floor(item("channelListView").parent.width * 0.3))
    }

    function test_close() {
        window = createWindow(addScene({}))
        closingSpy.target = window
        mouseClick(item("closeButton"))
        compare(closingSpy.count, 1)
        tryCompare(window, "visible", false)
    }

    function test_deleteScene_data() {
        return [
            { tag: "yes", answer: "accept", removed: true },
            { tag: "no", answer: "reject", removed: false }
        ]
    }

    function test_deleteScene(data) {
        const keep = addScene({ "name": "Keep" })
        const uuid = addScene({ "name": "Drop" })
        window = createWindow(uuid)
        compare(item("deleteSceneButton").text, "Delete Scene")
        mouseClick(item("deleteSceneButton"))
        tryVerify(() => host.popups.length === 1 && host.popups[0] !== null && host.popups[0].visible)
        const popup = host.popups[0]
        if (data.answer === "accept")
            popup.accept()
        else
            popup.reject()
        if (data.removed) {
            tryVerify(() => !Utils.isValueValid(host.windows.sceneConfig.window))
            const removals = recorded("RemoveSceneFromInventory")
            compare(removals.length, 1)
            compare(removals[0].szUuid, uuid)
            compare(ChannelStore.FindScene(Scenes.nameKey, "Drop"), "")
            compare(sceneValue(keep, Scenes.indexKey), 0)
            window = null
        } else {
            compare(recorded("RemoveSceneFromInventory").length, 0)
            compare(host.windows.sceneConfig.window, window)
            compare(sceneValue(uuid, Scenes.nameKey), "Drop")
        }
    }
}
