import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// The scene tab bar over the real channel store, in a fresh session per test: the tabs by index and
// "All Channels" last, their labels, colours and sizes, selecting, adding a scene (with a stand-in
// main window whose window table counts what it shows), the edit button and the scroll bar.
K7vTestCase {
    id: testCase

    name: "SceneSelectionTabBar"
    when: windowShown
    visible: true
    width: 1000
    height: 200

    // The part of the main window the bar uses: the scene configuration row and showWindow.
    QtObject {
        id: fakeMain

        property int shown: 0
        readonly property var windows: ({ "windowKey": "window", "sceneConfig": sceneConfigRow })

        function showWindow(row) {
            ++shown
            if (row.window === null)
                row.window = sceneWindowComponent.createObject(testCase)
        }
    }

    QtObject {
        id: sceneConfigRow

        property QtObject window: null
    }

    Component {
        id: sceneWindowComponent

        QtObject {
            property string sceneId: ""
        }
    }

    // A control before the bar in the Tab order, as the top bar's are in the main window.
    K7vButton {
        id: beforeBar

        objectName: "beforeBar"
        y: 150
        width: 60
        height: 30
        text: "Before"
    }

    Component {
        id: barComponent

        SceneSelectionTabBar {
            width: 1000
            rootWindow: fakeMain
        }
    }

    // Everything that reached the stores, in order.
    SignalSpy {
        id: dispatchedSpy

        target: AppActions.dispatcher
        signalName: "dispatched"
    }

    function init() {
        AppActions.NewSession()
        compare(ChannelStore.sceneInventory.count, 1)
        compare(Stores.channel.activeScene, Scenes.allChannelsUuid)
        if (sceneConfigRow.window !== null)
            sceneConfigRow.window.destroy()
        sceneConfigRow.window = null
        fakeMain.shown = 0
        dispatchedSpy.clear()
    }

    function createBar(properties) {
        const bar = createTemporaryObject(barComponent, testCase, properties === undefined ? {} : properties)
        verify(bar)
        waitForRendering(bar)
        return bar
    }

    function addScene(data) {
        AppActions.AddSceneToInventory(data)
        return ChannelStore.FindScene(Scenes.indexKey, ChannelStore.sceneInventory.count - 2)
    }

    function select(uuid) {
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, uuid)
        compare(Stores.channel.activeScene, uuid)
    }

    // The tabs' labels from left to right.
    function tabLabels(bar) {
        const list = findChild(bar, "tabList")
        const tabs = []
        const children = list.contentItem.children
        for (let i = 0; i < children.length; ++i) {
            if (String(children[i].objectName).startsWith("sceneTab_"))
                tabs.push(children[i])
        }
        tabs.sort((a, b) => a.x - b.x)
        return tabs.map(tab => findChild(tab, "tabLabel").text)
    }

    function tab(bar, uuid) {
        const found = findChild(bar, "sceneTab_" + uuid)
        verify(found !== null, "tab " + uuid)
        return found
    }

    function dispatchedTypes() {
        const types = []
        for (let i = 0; i < dispatchedSpy.count; ++i)
            types.push(dispatchedSpy.signalArguments[i][0])
        return types
    }

    function test_defaults() {
        const bar = createBar()
        compare(bar.tabWidth, 140)
        compare(bar.tabHeight, 50)
        compare(bar.selectedTabWidth, 180)
        compare(bar.selectedTabHeight, 55)
        compare(bar.tabRadius, 8)
        compare(bar.tabSpacing, 3)
        compare(bar.defaultTabColor, "#989798")
        compare(bar.allChannelsTabColor, "#00AFEF")
        compare(bar.scrollBarThickness, 15)
        compare(bar.scrollBar.scrollbarWidth, 15)
        compare(bar.font.family, Style.headingFont)
        compare(bar.font.pixelSize, 20)
        compare(bar.separatorHeight, 5)
        compare(bar.leftTabMargin, 5)
        compare(bar.rightTabMargin, 5)
        compare(bar.implicitHeight, 5 + 55 + 5)
        compare(bar.isAllChannelsScene("allChannels"), true)
        compare(bar.isAllChannelsScene("allchannels"), false)
    }

    function test_tabsByIndexThenAllChannels() {
        const bar = createBar()
        compare(tabLabels(bar), ["All Channels"])
        const first = addScene({ "name": "Front" })
        addScene({})
        addScene({ "name": "" })
        addScene({ "name": "<b>Band</b>" })
        tryCompare(findChild(bar, "tabList"), "count", 5)
        waitForRendering(bar)
        compare(tabLabels(bar), ["Front", "Scene 1", "", "<b>Band</b>", "All Channels"])
        compare(findChild(tab(bar, first), "tabLabel").textFormat, Text.PlainText)
        // Removing the first scene renumbers the others; their tabs follow.
        AppActions.RemoveSceneFromInventory(first)
        tryVerify(() => tabLabels(bar).join("|") === ["Scene 0", "", "<b>Band</b>", "All Channels"].join("|"))
    }

    function test_selectedTabShapeAndColours() {
        const plain = addScene({})
        const red = addScene({ "name": "Red", "color": "#aa2020" })
        const bar = createBar()
        const separator = findChild(bar, "separator")
        const cases = [
            { uuid: Scenes.allChannelsUuid, colour: "#00AFEF", editable: false },
            { uuid: plain, colour: "#989798", editable: true },
            { uuid: red, colour: "#aa2020", editable: true }
        ]
        for (const selected of cases) {
            select(selected.uuid)
            compare(separator.color, Qt.color(selected.colour), selected.uuid)
            for (const other of cases) {
                const item = tab(bar, other.uuid)
                const isSelected = other.uuid === selected.uuid
                compare(findChild(item, "tabBody").color, Qt.color(other.colour), other.uuid)
                compare(item.width, isSelected ? 180 : 140)
                compare(item.height, isSelected ? 60 : 55)
                compare(item.z, isSelected ? 3 : item.index)
                const label = findChild(item, "tabLabel")
                const leftAligned = isSelected && other.editable
                compare(label.horizontalAlignment, leftAligned ? Text.AlignLeft : Text.AlignHCenter)
                compare(label.leftPadding, leftAligned ? 13 : 0)
                compare(findChild(item, "editButton").visible, leftAligned)
            }
        }
        const edit = findChild(tab(bar, red), "editButton")
        compare([edit.width, edit.height, edit.radius, edit.raised], [26, 26, 26, true])
        compare(edit.text, "\uf304")
        compare(edit.font.family, Style.iconFont)
        compare(edit.font.pixelSize, 10)
        compare(edit.toolTip, "Edit scene")
    }

    function test_clickSelects() {
        const stage = addScene({ "name": "Stage" })
        const bar = createBar()
        mouseClick(findChild(tab(bar, stage), "tabMouseArea"))
        compare(Stores.channel.activeScene, stage)
        const selection = dispatchedSpy.signalArguments[dispatchedSpy.count - 1]
        compare(selection[0], "SetStoreConfigRequest")
        compare(selection[1].szStoreId, "channelStore")
        compare(selection[1].szItem, "selectedScene")
        compare(selection[1].value, stage)
        // Clicking the selected tab asks again.
        waitForRendering(bar)
        const before = dispatchedSpy.count
        mouseClick(findChild(tab(bar, stage), "tabMouseArea"))
        compare(dispatchedSpy.count, before + 1)
        mouseClick(findChild(tab(bar, Scenes.allChannelsUuid), "tabMouseArea"))
        compare(Stores.channel.activeScene, Scenes.allChannelsUuid)
    }

    function test_addSelectsAndOpensTheScene() {
        const bar = createBar()
        const add = findChild(bar, "addSceneButton")
        compare(add.toolTip, "Add new scene")
        compare(add.text, "\uf0fe")
        compare(add.font.pixelSize, 12)
        compare(add.height, 26)
        compare(add.width, 26)
        compare(add.raised, true)
        mouseClick(add)
        compare(dispatchedTypes(), ["AddSceneToInventory", "SetStoreConfigRequest"])
        compare(dispatchedSpy.signalArguments[0][1].sceneData, {})
        const uuid = ChannelStore.FindScene(Scenes.indexKey, 0)
        verify(uuid !== "")
        const selection = dispatchedSpy.signalArguments[1][1]
        compare([selection.szStoreId, selection.nestedItems, selection.szItem, selection.value],
                ["channelStore", {}, "selectedScene", uuid])
        compare(fakeMain.shown, 1)
        compare(sceneConfigRow.window.sceneId, uuid)
        waitForRendering(bar)
        compare(tabLabels(bar), ["Scene 0", "All Channels"])
        compare(findChild(tab(bar, uuid), "tabBody").color, Qt.color("#989798"))

        // The next one gets index 1; the same window follows it.
        const window = sceneConfigRow.window
        mouseClick(add)
        const second = ChannelStore.FindScene(Scenes.indexKey, 1)
        compare(Stores.channel.activeScene, second)
        compare(sceneConfigRow.window, window)
        compare(window.sceneId, second)

        // The edit button points the window at its own scene.
        window.sceneId = ""
        waitForRendering(bar)
        mouseClick(findChild(tab(bar, second), "editButton"))
        compare(fakeMain.shown, 3)
        compare(window.sceneId, second)
    }

    function test_scrollBarWhenTabsOverflow() {
        const bar = createBar({ "width": 500, "scrollBarThickness": 8 })
        const scrollBar = bar.scrollBar
        compare(scrollBar.policy, ScrollBar.AlwaysOff)
        compare(scrollBar.visible, false)
        compare(bar.implicitHeight, 65)
        for (let i = 0; i < 5; ++i)
            addScene({})
        tryCompare(scrollBar, "policy", ScrollBar.AlwaysOn)
        tryCompare(scrollBar, "visible", true)
        compare(bar.implicitHeight, 65 + 8)
        compare(scrollBar.scrollbarWidth, 8)
        // The "+" button stays at the right end of the visible list.
        const footer = findChild(bar, "addFooter")
        const list = findChild(bar, "tabList")
        compare(footer.mapToItem(list, 0, 0).x + footer.width, list.width)
        AppActions.NewSession()
        tryCompare(scrollBar, "visible", false)
        compare(bar.implicitHeight, 65)
    }

    // The ring's box, its dark edges included, in the coordinates of `item`.
    function ringBox(ring, item) {
        return ring.mapToItem(item, -1, -1, ring.width + 2, ring.height + 2)
    }

    function test_tabReadsLeftToRightWithItsRingInSight_data() {
        return [
            { tag: "a scene", selected: 0, edit: true },
            { tag: "All Channels", selected: -1, edit: false },
            // Its tab is built after the others.
            { tag: "a scene added last", selected: 2, edit: true }
        ]
    }

    // Tab reads the bar as shown: the selected tab, its edit button, then "+" at the right end; the
    // selected tab's ring lies whole in sight, clear of the separator and of the list's edges.
    function test_tabReadsLeftToRightWithItsRingInSight(data) {
        addScene({ "name": "Drums", "color": "#aa2020" })
        addScene({ "name": "Vocals" })
        const bar = createBar()
        if (data.selected === 2)
            addScene({ "name": "Brass" })
        const uuid = data.selected < 0 ? Scenes.allChannelsUuid : ChannelStore.FindScene(Scenes.indexKey, data.selected)
        select(uuid)
        const list = findChild(bar, "tabList")
        tryCompare(list, "count", data.selected === 2 ? 4 : 3)
        waitForRendering(bar)
        const selectedTab = tab(bar, uuid)
        const expected = [selectedTab].concat(data.edit ? [findChild(selectedTab, "editButton")] : [])
                                      .concat([findChild(bar, "addSceneButton"), beforeBar])
        const name = item => item.objectName
        beforeBar.forceActiveFocus(Qt.TabFocusReason)
        const forward = []
        for (let i = 0; i < expected.length; ++i) {
            keyClick(Qt.Key_Tab)
            forward.push(testCase.Window.window.activeFocusItem)
        }
        compare(forward.map(name), expected.map(name), "Tab")
        const backward = []
        for (let i = 0; i < expected.length; ++i) {
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            backward.push(testCase.Window.window.activeFocusItem)
        }
        compare(backward.map(name), expected.slice(0, -1).reverse().concat([beforeBar]).map(name), "Shift+Tab")

        keyClick(Qt.Key_Tab)
        verify(selectedTab.activeFocus)
        const ring = findChild(selectedTab, "focusMark")
        verify(ring.visible, "the selected tab shows that it has the keys")
        waitForRendering(bar)
        const box = ringBox(ring, list)
        const separator = findChild(bar, "separator")
        const top = separator.mapToItem(list, 0, separator.height).y
        verify(box.x >= 0 && box.x + box.width <= list.width && box.y >= top && box.y + box.height <= list.height,
               `the ring ${box.x},${box.y} ${box.width}×${box.height} lies in the list below the separator `
               + `(${list.width}×${list.height}, from ${top})`)
        // Inside the tab's body, which lies over the tabs beside it.
        const body = findChild(selectedTab, "tabBody")
        const inBody = ringBox(ring, body)
        verify(inBody.x >= 0 && inBody.y >= 0 && inBody.x + inBody.width <= body.width
               && inBody.y + inBody.height <= body.height, "the ring lies on the tab's body")
    }

    function test_sessionLoadSelectsAllChannels() {
        const bar = createBar()
        const stage = addScene({ "name": "Stage" })
        select(stage)
        AppActions.NewSession()
        compare(Stores.channel.activeScene, Scenes.allChannelsUuid)
        compare(findChild(bar, "separator").color, Qt.color("#00AFEF"))
        compare(tabLabels(bar), ["All Channels"])
    }
}
