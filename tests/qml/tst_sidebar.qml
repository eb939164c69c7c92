import QtQuick
import QtTest
import Qt.labs.settings
import K7vStyle
import K7vShared
import "qrc:/"

// The side bar of the main window: its buttons, the file menu built from the main window's
// actions, the window buttons and the quick add of a channel.
K7vTestCase {
    id: testCase

    property var main: null
    property var sidebar: null

    name: "SideBar"
    when: windowShown
    visible: true
    width: 200
    height: 100

    Settings {
        id: startupStates

        category: "windowStartupStates"
    }

    SignalSpy {
        id: passedSpy

        target: AppActions.dispatcher
        signalName: "dispatched"
    }

    LinkedSession {
        id: linkedSession
    }

    function initTestCase() {
        startupStates.setValue("firstInstance", false)
        startupStates.setValue("quickStart", AppStore.VersionFull)
    }

    // A fresh, saved session with a link ID, then a main window.
    function init() {
        verify(linkedSession.start())
        const component = Qt.createComponent("qrc:/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = createTemporaryObject(component, testCase)
        verify(main)
        sidebar = findChild(main, "sidebar")
        verify(sidebar)
        waitForRendering(sidebar)
        passedSpy.clear()
    }

    function cleanup() {
        sidebar.fileMenu.close()
        for (const name of main.windowRowNames())
            main.closeWindow(main.windows[name])
    }

    function lastPassed(type) {
        for (let i = passedSpy.count - 1; i >= 0; --i) {
            if (passedSpy.signalArguments[i][0] === type)
                return passedSpy.signalArguments[i][1]
        }
        return undefined
    }

    function test_bar() {
        compare(sidebar.width, 73)
        compare(sidebar.radius, 10)
        compare(sidebar.radiusAlignment, Qt.AlignRight)
        verify(Qt.colorEqual(sidebar.color, Style.colors.textPrimaryBackgroundColor))
        compare(sidebar.x, 0)
        compare(sidebar.y, 52 + 8)
        compare(sidebar.y + sidebar.height, main.contentItem.height)
    }

    function test_buttons_data() {
        return [
            { tag: "menu", name: "menuButton", height: 54, family: Style.iconFont, size: 38,
              text: Style.icons.navicon, toolTip: "" },
            { tag: "gateways", name: "gatewayButton", height: 50, family: Style.titleFont, size: 32, text: "GW",
              toolTip: "Connected Gateways" },
            { tag: "transmitters", name: "transmittersButton", height: 50, family: Style.titleFont, size: 32,
              text: "TX", toolTip: "Connected Transmitters" },
            { tag: "receivers", name: "receiversButton", height: 50, family: Style.titleFont, size: 32, text: "RX",
              toolTip: "Connected Receivers" },
            { tag: "channel configuration", name: "channelConfigButton", height: 76, family: Style.k7vIconFont,
              size: 45, text: Style.icons.showConfig, toolTip: "Show Configuration" },
            { tag: "quick add", name: "quickAddButton", height: 76, family: Style.k7vIconFont, size: 62,
              text: Style.icons.quickAddPanel, toolTip: "Quick add channel" },
            { tag: "group control", name: "groupControlButton", height: 76, family: Style.k7vIconFont, size: 49,
              text: Style.icons.groupControl, toolTip: "Group Commands" },
            { tag: "quick start", name: "quickStartButton", height: 76, family: Style.iconFont, size: 36,
              text: Style.icons.infoCircle, toolTip: "Quick Start" }
        ]
    }

    function test_buttons(data) {
        main.height = 800
        waitForRendering(sidebar)
        const button = findChild(sidebar, data.name)
        verify(button)
        compare(button.height, data.height)
        // Room for its focus ring at either side.
        compare(button.width, sidebar.width - 2 * sidebar.ringRoom)
        compare(button.font.family, data.family)
        compare(button.font.pixelSize, data.size)
        compare(button.text, data.text)
        compare(button.toolTip, data.toolTip)
    }

    // From top to bottom, the quick start button last at the bottom edge; in the smallest window
    // every button keeps at least its smallest height.
    function test_buttonOrder() {
        main.height = main.minimumHeight
        waitForRendering(sidebar)
        const names = ["menuButton", "gatewayButton", "transmittersButton", "receiversButton", "channelConfigButton",
                       "quickAddButton", "groupControlButton", "quickStartButton"]
        const smallest = [sidebar.menuButtonMinimumHeight, ...Array(3).fill(sidebar.textButtonMinimumHeight),
                          ...Array(4).fill(sidebar.iconButtonMinimumHeight)]
        let bottom = 0
        for (let i = 0; i < names.length; ++i) {
            const button = findChild(sidebar, names[i])
            const top = button.mapToItem(sidebar, 0, 0).y
            verify(top >= bottom, names[i])
            verify(button.height >= smallest[i], names[i] + " is " + button.height + " high")
            bottom = top + button.height
        }
        compare(bottom, sidebar.height - sidebar.dividerVerticalMargin)
    }

    function test_fileMenu() {
        const menu = sidebar.fileMenu
        main.height = 800
        menu.open()
        tryCompare(menu, "opened", true)
        compare(menu.x, sidebar.width)
        compare(menu.y, 0)
        verify(menu.width >= 200)
        compare(menu.radius, 10)
        compare(menu.count, 16)
        const expected = [["New", "Ctrl+N"], ["Open", "Ctrl+O"], ["Save", "Ctrl+S"], ["Save As", "Ctrl+Shift+S"],
                          null, ["Import All", ""], ["Export All", ""], null,
                          ["Connected Gateways", "Ctrl+Shift+G"], ["Connected Transmitters", "Ctrl+Shift+T"],
                          ["Connected Receivers", "Ctrl+Shift+R"], ["Show Configuration", "Ctrl+Shift+C"],
                          ["Group Commands", "Ctrl+Shift+M"], ["Quick Start", "F1"], null, ["Quit", ""]]
        let entries = 0
        let separators = 0
        for (let i = 0; i < expected.length; ++i) {
            const item = menu.itemAt(i)
            if (expected[i] === null) {
                compare(item.action, undefined, "separator " + i)
                compare(item.width, menu.width - 40)
                ++separators
                continue
            }
            ++entries
            compare(item.text, expected[i][0])
            compare(item.height, 41)
            compare(item.font.family, Style.buttonFont)
            compare(item.font.pixelSize, 17)
            const shortcut = findChild(item, "shortcutText")
            compare(shortcut.text, expected[i][1], expected[i][0])
            // The whole text, clear of the key binding.
            verify(!item.contentItem.truncated, expected[i][0])
            const textEnd = item.contentItem.mapToItem(item, item.contentItem.contentWidth, 0).x
            verify(shortcut.text === "" || textEnd < shortcut.x, expected[i][0])
            verify(shortcut.x + shortcut.width <= item.width, expected[i][0])
        }
        compare([entries, separators], [13, 3])
    }

    // In the smallest window the whole menu is in the window, Quit included.
    function test_fileMenuInTheSmallestWindow() {
        main.height = main.minimumHeight
        const menu = sidebar.fileMenu
        menu.open()
        tryCompare(menu, "opened", true)
        const top = menu.contentItem.mapToItem(main.contentItem, 0, 0).y
        verify(top >= 0, "the menu's top is in the window: " + top)
        verify(top + menu.contentItem.height <= main.height, "the menu's bottom is in the window")
        compare(menu.contentItem.contentHeight, menu.contentItem.height)
    }

    function test_menuButtonIsDisabledWhileTheMenuShows() {
        const button = findChild(sidebar, "menuButton")
        const menu = sidebar.fileMenu
        compare(button.enabled, true)
        const normalColor = button.contentTextItem.color
        mouseClick(button)
        tryCompare(menu, "opened", true)
        compare(button.enabled, false)
        verify(Qt.colorEqual(button.contentTextItem.color, normalColor))
        verify(Qt.colorEqual(button.contentTextItem.color, Style.colors.iconColor))
        // Choosing an entry triggers the main window's action and closes the menu.
        const quit = menu.itemAt(menu.count - 1)
        compare(quit.text, "Quit")
        mouseClick(quit)
        tryCompare(menu, "visible", false)
        compare(button.enabled, true)
        verify(lastPassed("CloseApplication") !== undefined)
    }

    // Space on the menu button opens the menu on "New", as a desktop's menu opened by keys; the
    // arrows go round its ends and skip the separators, End goes to "Quit".
    function test_fileMenuByKeys() {
        main.height = 800
        main.requestActivate()
        tryVerify(() => main.active)
        const button = findChild(sidebar, "menuButton")
        const menu = sidebar.fileMenu
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        tryCompare(menu, "opened", true)
        const current = () => menu.currentIndex >= 0 ? menu.itemAt(menu.currentIndex).text : ""
        compare(current(), "New")
        verify(menu.itemAt(menu.currentIndex).highlighted)
        keyClick(Qt.Key_Up)
        compare(current(), "Quit")
        keyClick(Qt.Key_Up)
        compare(current(), "Quick Start", "the separator is passed")
        keyClick(Qt.Key_Home)
        compare(current(), "New")
        keyClick(Qt.Key_End)
        compare(current(), "Quit")
        keyClick(Qt.Key_Down)
        compare(current(), "New")
        keyClick(Qt.Key_Escape)
        tryCompare(menu, "visible", false)
    }

    // A button's tool tip shows at its right, clear of the buttons above and below it, and goes
    // with the press that opens its window, until the pointer has left the button.
    function test_toolTipBesideAndGoneOnPress() {
        const button = findChild(sidebar, "transmittersButton")
        const tip = findChild(button, "besideToolTip")
        verify(tip)
        main.requestActivate()
        tryCompare(main, "active", true)
        mouseMove(button, button.width / 2, button.height / 2)
        tryCompare(tip, "opened", true)
        compare(tip.text, "Connected Transmitters")
        const place = tip.contentItem.mapToItem(sidebar, 0, 0)
        verify(place.x >= sidebar.width, "the tip starts right of the bar: " + place.x)
        const top = button.mapToItem(sidebar, 0, 0).y
        verify(place.y >= top && place.y + tip.contentItem.height <= top + button.height)
        mousePress(button, button.width / 2, button.height / 2)
        tryCompare(tip, "visible", false)
        mouseRelease(button, button.width / 2, button.height / 2)
        wait(2 * Style.tooltip.delay)
        compare(tip.visible, false)
        mouseMove(sidebar, sidebar.width / 2, 1)
        mouseMove(button, button.width / 2, button.height / 2)
        tryCompare(tip, "opened", true)
    }

    function test_windowButtons_data() {
        return [
            { tag: "gateways", name: "gatewayButton", row: "gateway" },
            { tag: "transmitters", name: "transmittersButton", row: "connectedTransmitters" },
            { tag: "receivers", name: "receiversButton", row: "connectedReceivers" },
            { tag: "channel configuration", name: "channelConfigButton", row: "channel" },
            { tag: "group control", name: "groupControlButton", row: "groupControl" },
            { tag: "quick start", name: "quickStartButton", row: "quickStart" }
        ]
    }

    function test_windowButtons(data) {
        const row = main.windows[data.row]
        compare(row.window, null)
        mouseClick(findChild(sidebar, data.name))
        const window = row.window
        verify(window)
        tryCompare(window, "visible", true)
        mouseClick(findChild(sidebar, data.name))
        verify(row.window === window)
    }

    function test_windowShortcuts_data() {
        return [
            { tag: "gateways", keys: "Ctrl+Shift+G", row: "gateway", first: "serialNumHeader" },
            { tag: "transmitters", keys: "Ctrl+Shift+T", row: "connectedTransmitters", first: "searchField" },
            { tag: "receivers", keys: "Ctrl+Shift+R", row: "connectedReceivers", first: "searchField" },
            { tag: "channel configuration", keys: "Ctrl+Shift+C", row: "channel", first: "" },
            { tag: "group control", keys: "Ctrl+Shift+M", row: "groupControl", first: "" },
            { tag: "quick start", keys: "F1", row: "quickStart", first: "" }
        ]
    }

    // The window a key binding opens gets the keyboard, on its first control in reading order (a
    // list window's search field, or the first control of its header); an Escape that no control
    // takes closes it, and the main window stays.
    function test_windowShortcuts(data) {
        main.requestActivate()
        tryVerify(() => main.active)
        const row = main.windows[data.row]
        compare(row.window, null)
        keySequence(data.keys)
        const window = row.window
        verify(window, data.keys + " opens the window")
        compare(window.toolWindow, true)
        tryVerify(() => window.active, undefined, "the opened window is active")
        tryVerify(() => window.activeFocusItem !== null && window.activeFocusItem !== window.contentItem,
                  undefined, "a control of the opened window has the keyboard")
        verify(window.activeFocusItem.activeFocusOnTab, "a control that Tab reaches has the keyboard")
        if (data.first !== "")
            compare(window.activeFocusItem.objectName, data.first)
        keyClick(Qt.Key_Escape)
        tryCompare(row, "window", null)
        verify(main.visible)
    }

    function test_quickAdd_data() {
        return [
            { tag: "all channels", scene: "" },
            { tag: "a scene", scene: "Quick Add Stage" }
        ]
    }

    function test_quickAdd(data) {
        let scene = Scenes.allChannelsUuid
        if (data.scene !== "") {
            AppActions.AddSceneToInventory({ "name": data.scene })
            scene = ChannelStore.FindScene(Scenes.nameKey, data.scene)
            verify(scene !== "")
        }
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, scene)
        tryCompare(Stores.channel, "activeScene", scene)
        const channels = ChannelStore.channelInventory.count
        passedSpy.clear()
        mouseClick(findChild(sidebar, "quickAddButton"))
        const message = lastPassed("AddChannelToInventory")
        verify(message !== undefined)
        compare(message.channelData, {})
        compare(message.scenes, data.scene !== "" ? [scene] : [])
        tryCompare(ChannelStore.channelInventory, "count", channels + 1)
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, Scenes.allChannelsUuid)
        tryCompare(Stores.channel, "activeScene", Scenes.allChannelsUuid)
    }
}
