import QtQuick
import QtQuick.Controls
import QtTest
import Qt.labs.settings
import K7vStyle
import K7vShared
import "qrc:/"

// The scene tabs and the sort button in the main window's header: the sizes the window gives the
// tab bar, "+" through the middleware chain to the scene configuration window, and the sort button
// that opens the sort panel and stays disabled while it is open.
K7vTestCase {
    id: testCase

    property var main: null

    name: "MainWindowScenes"
    when: windowShown
    visible: true
    width: 200
    height: 100

    Settings {
        id: startupStates

        category: "windowStartupStates"
    }

    // What left the middleware chain, in order.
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

    function init() {
        verify(linkedSession.start())
        const component = Qt.createComponent("qrc:/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = createTemporaryObject(component, testCase)
        verify(main)
        main.width = 1000
        waitForRendering(main.contentItem)
        passedSpy.clear()
    }

    // Tool windows have no parent: they outlive the main window unless closed.
    function cleanup() {
        for (const name of main.windowRowNames())
            main.closeWindow(main.windows[name])
    }

    function test_headerSizes() {
        const bar = findChild(main, "sceneSelector")
        verify(bar)
        compare([bar.tabWidth, bar.selectedTabWidth, bar.tabHeight, bar.selectedTabHeight, bar.tabSpacing,
                 bar.scrollBarThickness, bar.separatorHeight], [150, 160, 37, 45, 5, 8, 8])
        compare(bar.leftTabMargin, findChild(main, "sidebar").width + 10)
        const controls = findChild(main, "applicationHeaderTabAndControls")
        compare(bar.rightTabMargin, controls.width)
        const header = findChild(main, "applicationHeader")
        compare(header.height, bar.implicitHeight)
        compare(header.height, 8 + 45 + 5)
        compare(controls.buttonHeight, 45 + 5)
        compare(header.color, Qt.color(Style.colors.backgroudColor))
        compare(bar.rootWindow, main)
    }

    function test_addSceneOpensItsWindow() {
        const bar = findChild(main, "sceneSelector")
        mouseClick(findChild(bar, "addSceneButton"))
        const types = []
        for (let i = 0; i < passedSpy.count; ++i)
            types.push(passedSpy.signalArguments[i][0])
        compare(types, ["AddSceneToInventory", "SetStoreConfigRequest"])
        const uuid = ChannelStore.FindScene(Scenes.indexKey, 0)
        verify(uuid !== "")
        compare(passedSpy.signalArguments[1][1].value, uuid)
        compare(Stores.channel.activeScene, uuid)
        const window = main.windows.sceneConfig.window
        verify(window !== null)
        compare(window.sceneId, uuid)
        const tab = findChild(bar, "sceneTab_" + uuid)
        verify(tab)
        compare(findChild(tab, "tabLabel").text, "Scene 0")
        compare(findChild(bar, "separator").color, Qt.color("#989798"))
    }

    // The desktop's tab keys step through the scene tabs, round from the last ("All Channels") to
    // the first and back; the selected tab is a Tab stop, and the arrows move along from it
    // without going round, the keyboard staying on the selected tab.
    function test_keysStepThroughTheScenes_data() {
        return [
            { tag: "Ctrl+Tab", key: Qt.Key_Tab, modifiers: Qt.ControlModifier, steps: [1, 2, 0, 1] },
            { tag: "Ctrl+PgDown", key: Qt.Key_PageDown, modifiers: Qt.ControlModifier, steps: [1, 2, 0, 1] },
            { tag: "Ctrl+Shift+Tab", key: Qt.Key_Tab, modifiers: Qt.ControlModifier | Qt.ShiftModifier,
              steps: [2, 1, 0, 2] },
            { tag: "Ctrl+PgUp", key: Qt.Key_PageUp, modifiers: Qt.ControlModifier, steps: [2, 1, 0, 2] },
            { tag: "Right on the tab", key: Qt.Key_Right, modifiers: Qt.NoModifier, focusTab: true,
              steps: [2, 2] },
            { tag: "Left on the tab", key: Qt.Key_Left, modifiers: Qt.NoModifier, focusTab: true, steps: [0, 0] },
            { tag: "Left on the edit button", key: Qt.Key_Left, modifiers: Qt.NoModifier, focusEdit: true,
              steps: [0] }
        ]
    }

    function test_keysStepThroughTheScenes(data) {
        const bar = findChild(main, "sceneSelector")
        const tabs = findChild(bar, "tabList")
        AppActions.AddSceneToInventory({})
        AppActions.AddSceneToInventory({})
        tryCompare(tabs, "count", 3)
        const order = [0, 1, 2].map(index => bar.sceneAt(index))
        compare(order[2], Scenes.allChannelsUuid)
        bar.selectScene(order[data.focusTab || data.focusEdit ? 1 : 0])
        compare(Stores.channel.activeScene, data.focusTab || data.focusEdit ? order[1] : order[0])
        main.requestActivate()
        tryCompare(main, "active", true)
        if (data.focusTab || data.focusEdit) {
            const tab = tabs.itemAtIndex(1)
            const target = data.focusEdit ? findChild(tab, "editButton") : tab
            target.forceActiveFocus(Qt.TabFocusReason)
            verify(target.activeFocus)
        }
        for (const step of data.steps) {
            keyClick(data.key, data.modifiers)
            compare(Stores.channel.activeScene, order[step], data.tag)
            if (data.focusTab || data.focusEdit) {
                const tab = tabs.itemAtIndex(step)
                verify(tab.activeFocus, "the selected tab has the keyboard")
                compare(tab.activeFocusOnTab, true)
                verify(findChild(tab, "focusMark").visible)
            }
        }
    }

    function test_sortButtonOpensThePanel() {
        const button = findChild(main, "sortChannelsButton")
        const panel = findChild(main, "channelStripSortPanel")
        verify(button && panel)
        compare(panel.visible, false)
        compare(button.enabled, true)
        compare(button.text, Style.icons.panelSort)
        compare(button.toolTip, "Sort Channel Grid")
        compare([button.width, button.height], [70, 50])
        compare(button.tabBackground.color, Qt.color(Style.colors.tabButtonColor))
        compare(button.tabBackground.radiusAlignment, Qt.AlignBottom)
        compare(button.disabledColor, Style.colors.iconColor)
        mouseClick(button)
        tryCompare(panel, "opened", true)
        compare(button.enabled, false)
        compare(panel.x, button.width - panel.width)
        compare(panel.y, button.height + 20)
        compare(panel.proxyModel, Channels.channelGridProxyModel)
        panel.close()
        tryCompare(panel, "opened", false)
        compare(button.enabled, true)
    }

    // A session with scenes, loaded before the window is made (as at start-up, which loads the last
    // session first) or into the open window: the tabs appear and the tab bar settles its scroll bar
    // without a binding loop, also when the tabs do not fit and the bar grows.
    function test_sessionWithScenes_data() {
        return [
            { tag: "one scene, window made after the load", scenes: 1, reopen: true, scrollBar: false },
            { tag: "eight scenes, window made after the load", scenes: 8, reopen: true, scrollBar: true },
            { tag: "one scene loaded into the window", scenes: 1, reopen: false, scrollBar: false },
            { tag: "eight scenes loaded into the window", scenes: 8, reopen: false, scrollBar: true }
        ]
    }

    function test_sessionWithScenes(data) {
        failOnWarning(/Binding loop/)
        let application = findChild(main, "applicationMiddleware")
        for (let i = 0; i < data.scenes; ++i)
            AppActions.AddSceneToInventory({})
        const url = linkedSession.sessionUrl.replace(/\.tps$/, "-scenes.tps")
        application.next(ActionTypes.SaveAsSession, { "fileUrlString": url })
        application.next(ActionTypes.NewSession, {})
        if (data.reopen) {
            // Without a window the actions reach the stores directly.
            cleanup()
            main.destroy()
            // A wait delivers the deferred deletion.
            wait(0)
            AppActions.LoadSession(url)
            main = createTemporaryObject(Qt.createComponent("qrc:/Main.qml"), testCase)
            verify(main)
            main.width = 1000
        } else {
            waitForRendering(main.contentItem)
            application.next(ActionTypes.LoadSession, { "fileUrlString": url })
        }
        const bar = findChild(main, "sceneSelector")
        tryCompare(findChild(bar, "tabList"), "count", data.scenes + 1)
        waitForRendering(main.contentItem)
        tryCompare(bar.scrollBar, "visible", data.scrollBar)
        compare(bar.scrollBar.policy, data.scrollBar ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff)
        compare(findChild(main, "applicationHeader").height, 8 + 45 + 5 + (data.scrollBar ? 8 : 0))
    }
}
