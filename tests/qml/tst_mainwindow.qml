import QtQuick
import QtTest
import Qt.labs.settings
import K7vShared
import "qrc:/"

// The main window as start-up loads it: its title, the window table, the key bindings, the
// confirmation popups it hands to the middlewares and its refusal to close.
K7vTestCase {
    id: testCase

    property var main: null
    property int frequencyCount: 0
    // Reads null once the popup it holds is destroyed.
    property QtObject guardedPopup: null

    name: "MainWindow"
    when: windowShown
    visible: true
    width: 200
    height: 100

    // The start-up states as the main window keeps them; the first run is tested in processes of
    // its own, so here the application has run before, at this version.
    Settings {
        id: startupStates

        category: "windowStartupStates"
    }

    // What the main window raised: one action type at a time.
    SignalSpy {
        id: actionSpy

        target: AppActions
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

    // A fresh, saved session with a link ID, then a main window.
    function init() {
        verify(linkedSession.start())
        const component = Qt.createComponent("qrc:/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = createTemporaryObject(component, testCase)
        verify(main)
        waitForRendering(main.contentItem)
        passedSpy.clear()
    }

    // Tool windows have no parent: they outlive the main window unless closed.
    function cleanup() {
        for (const name of main.windowRowNames())
            main.closeWindow(main.windows[name])
    }

    function raisedSpy(type) {
        actionSpy.signalName = type
        actionSpy.clear()
        return actionSpy
    }

    function passedTypes() {
        const types = []
        for (let i = 0; i < passedSpy.count; ++i)
            types.push(passedSpy.signalArguments[i][0])
        return types
    }

    function makeSessionOutOfDate() {
        AppActions.AddFreqToInventory({ "frequency": 520 + 0.025 * ++frequencyCount })
        verify(AppStore.isSessionOutOfDate)
    }

    function applicationMiddleware() {
        const middleware = findChild(main, "applicationMiddleware")
        verify(middleware)
        return middleware
    }

    function test_startsAsARunAfterTheFirst() {
        compare(main.visible, true)
        verify(main.visibility !== Window.Maximized)
        compare(main.windows.quickStart.window, null)
        compare(main.minimumWidth, 660)
        compare(main.minimumHeight, 520)
        compare(main.settingsCategory, "MainWindow")
        compare(findChild(main, "toastMessage").isEnabled, true)
        // The session has a link ID, so the top bar does not ask for one.
        compare(findChild(main, "topBar").linkIdPopup.visible, false)
    }

    // Drawn and active, the main window gives its first control the keyboard, as a tool window
    // does: no window leaves the keys on nothing.
    function test_firstControlHasTheKeys() {
        main.requestActivate()
        tryVerify(() => main.active)
        tryVerify(() => main.activeFocusItem !== null && main.activeFocusItem !== main.contentItem, undefined,
                  "a control of the main window has the keys")
        verify(main.activeFocusItem.activeFocusOnTab, "a control that Tab reaches has the keys")
    }

    function test_windowTable() {
        const expected = {
            "connectedTransmitters": "Views/ConnectedTransmitterList.qml",
            "connectedReceivers": "Views/ConnectedReceiversList.qml",
            "gateway": "Views/GatewayList.qml",
            "groupControl": "Views/GroupControlWindow.qml",
            "channel": "Views/ChannelList.qml",
            "mivoRssiMonitor": "Views/TransmitterMivoRssiMonitor.qml",
            "sceneConfig": "Views/SceneConfigurationWindow.qml",
            "quickStart": "Views/QuickStartWindow.qml"
        }
        compare(main.windowRowNames(), Object.keys(expected))
        compare([main.windows.windowKey, main.windows.sourceKey, main.windows.saveOnCloseKey,
                 main.windows.quickStartWindowKey], ["window", "source", "saveOnClose", "quickStart"])
        for (const name in expected) {
            const row = main.windows[name]
            compare(row.source, expected[name], name)
            compare(row.saveOnClose, false, name)
            compare(row.window, null, name)
        }
    }

    function test_sessionName_data() {
        return [
            { tag: "absent", value: undefined, name: "Untitled" },
            { tag: "empty", value: "", name: "Untitled" },
            { tag: "drive path", value: "D:/Shows/Gala.tps", name: "Gala.tps" },
            { tag: "no folder", value: "Gala.tps", name: "Gala.tps" },
            { tag: "folder with spaces", value: "/home/show/Spring Tour/Night 1.tps", name: "Night 1.tps" }
        ]
    }

    function test_sessionName(data) {
        const model = AppStore.storeAttributeModel
        const saved = model.sessionFileName
        model.sessionFileName = data.value === undefined ? undefined : { "attributeType": "property", "value": data.value }
        compare(main.getSessionName(), data.name)
        compare(main.title, data.name)
        model.sessionFileName = saved
        compare(main.title, "Untitled")
    }

    // A real session file: saved through the Save As dialog of the chain.
    function test_titleFollowsTheSession() {
        compare(main.title, "Untitled")
        makeSessionOutOfDate()
        compare(main.title, "Untitled*")
        passedSpy.clear()
        AppActions.SaveSession()
        const dialog = applicationMiddleware().saveFileDialog
        verify(dialog)
        const home = String(applicationMiddleware().appSettings.homeFolder).replace(/\/+$/, "")
        dialog.currentFolder = home
        dialog.selectedFile = home + "/Gala.tps"
        dialog.accepted()
        compare(passedTypes(), ["SaveAsSession"])
        tryCompare(main, "title", "Gala.tps")
        makeSessionOutOfDate()
        compare(main.title, "Gala.tps*")
        // With a session file, Save passes straight on.
        AppActions.SaveSession()
        compare(passedTypes().slice(-1), ["SaveSession"])
        tryCompare(main, "title", "Gala.tps")
        AppActions.NewSession()
        tryCompare(main, "title", "Untitled")
    }

    function test_showWindow_data() {
        return ["connectedTransmitters", "connectedReceivers", "gateway", "groupControl", "channel",
                "mivoRssiMonitor", "sceneConfig", "quickStart"].map(name => ({ tag: name, row: name }))
    }

    function test_showWindow(data) {
        const row = main.windows[data.row]
        main.showWindow(row)
        const window = row.window
        verify(window)
        tryCompare(window, "visible", true)
        // Asked again: the same window, brought forward.
        main.showWindow(row)
        verify(row.window === window)
        // Closed by its title bar button: gone, and the next request builds a fresh one.
        window.close()
        tryCompare(row, "window", null)
        main.showWindow(row)
        verify(row.window)
        tryCompare(row.window, "visible", true)
        main.closeWindow(row)
        tryCompare(row, "window", null)
        // Closing an empty row does nothing.
        main.closeWindow(row)
        compare(row.window, null)
    }

    function test_raiseWindow_data() {
        return [
            { tag: "minimised", visibility: Window.Minimized, calls: ["showNormal"] },
            { tag: "windowed", visibility: Window.Windowed, calls: ["activateWithKeys"] },
            { tag: "maximised", visibility: Window.Maximized, calls: ["activateWithKeys"] },
            { tag: "full screen", visibility: Window.FullScreen, calls: ["activateWithKeys"] }
        ]
    }

    function test_raiseWindow(data) {
        const calls = []
        const window = {
            "visibility": data.visibility,
            "showNormal": () => calls.push("showNormal"),
            "activateWithKeys": () => calls.push("activateWithKeys")
        }
        main.raiseWindow(window)
        compare(calls, data.calls)
        // showWindow on an open row raises the window the same way.
        calls.length = 0
        main.showWindow({ "window": window, "source": "Views/GatewayList.qml" })
        compare(calls, data.calls)
    }

    function test_showWindowWithABrokenSource() {
        const row = { "window": null, "source": "Views/NoSuchWindow.qml" }
        ignoreWarning(new RegExp("Unable to open the window Views/NoSuchWindow.qml"))
        main.showWindow(row)
        compare(row.window, null)
    }

    function test_shortcuts_data() {
        return [
            { tag: "Ctrl+N", keys: "Ctrl+N", type: "NewSession", args: [], passes: true },
            { tag: "Ctrl+O", keys: "Ctrl+O", type: "LoadSession", args: [""], passes: false },
            { tag: "Ctrl+S", keys: "Ctrl+S", type: "SaveSession", args: [], passes: false },
            { tag: "Ctrl+Shift+S", keys: "Ctrl+Shift+S", type: "SaveAsSession", args: [""], passes: false },
            { tag: "Ctrl++", keys: "Ctrl++", type: "IncreaseScaleFactor", args: [], passes: true },
            { tag: "Ctrl+=", keys: "Ctrl+=", type: "IncreaseScaleFactor", args: [], passes: true },
            { tag: "Ctrl+-", keys: "Ctrl+-", type: "DecreaseScaleFactor", args: [], passes: true },
            { tag: "Ctrl+1", keys: "Ctrl+1", type: "ChannelConfigSetRequestAll", args: ["uiTabIndex", 0], passes: true },
            { tag: "Ctrl+2", keys: "Ctrl+2", type: "ChannelConfigSetRequestAll", args: ["uiTabIndex", 1], passes: true },
            { tag: "Ctrl+3", keys: "Ctrl+3", type: "ChannelConfigSetRequestAll", args: ["uiTabIndex", 2], passes: true },
            { tag: "Ctrl+4", keys: "Ctrl+4", type: "ChannelConfigSetRequestAll", args: ["uiTabIndex", 3], passes: true },
            { tag: "Ctrl+L", keys: "Ctrl+L", type: "ChannelConfigSetRequestAll", args: ["settingsLock", true], passes: true },
            { tag: "Ctrl+U", keys: "Ctrl+U", type: "ChannelConfigSetRequestAll", args: ["settingsLock", false], passes: true }
        ]
    }

    function test_shortcuts(data) {
        const spy = raisedSpy(data.type)
        keySequence(data.keys)
        compare(spy.count, 1)
        for (let i = 0; i < data.args.length; ++i)
            compare(spy.signalArguments[0][i], data.args[i])
        compare(passedTypes(), data.passes ? [data.type] : [])
        if (data.type === "IncreaseScaleFactor")
            AppActions.DecreaseScaleFactor()
        if (data.type === "DecreaseScaleFactor")
            AppActions.IncreaseScaleFactor()
    }

    // The bindings act while another window of the application is active.
    function test_shortcutsActInToolWindows() {
        main.showWindow(main.windows.channel)
        const window = main.windows.channel.window
        window.requestActivate()
        tryCompare(window, "active", true)
        const spy = raisedSpy("ChannelConfigSetRequestAll")
        keySequence("Ctrl+3")
        compare(spy.count, 1)
        compare(spy.signalArguments[0][1], 2)
    }

    function test_lockUnlockSettingsTab() {
        const before = VolatileSettings.configLocked
        keySequence("Ctrl+9")
        compare(VolatileSettings.configLocked, !before)
        keySequence("Ctrl+9")
        compare(VolatileSettings.configLocked, before)
    }

    function test_menuActions_data() {
        return [
            { tag: "New", action: "newSessionAction", text: "New", keys: "Ctrl+N" },
            { tag: "Open", action: "loadSessionAction", text: "Open", keys: "Ctrl+O" },
            { tag: "Save", action: "saveSessionAction", text: "Save", keys: "Ctrl+S" },
            { tag: "Save As", action: "saveAsSessionAction", text: "Save As", keys: "Ctrl+Shift+S" },
            { tag: "Import All", action: "importAllAction", text: "Import All", keys: "" },
            { tag: "Export All", action: "exportAllAction", text: "Export All", keys: "" },
            { tag: "Quit", action: "applicationQuitAction", text: "Quit", keys: "" }
        ]
    }

    function test_menuActions(data) {
        const action = main[data.action]
        compare(action.text, data.text)
        compare(action.enabled, true)
        if (data.keys === "")
            compare(action.shortcut, "")
        else
            compare(action.shortcut.nativeText, data.keys)
    }

    function test_closeRaisesCloseApplication() {
        const spy = raisedSpy("CloseApplication")
        main.close()
        compare(spy.count, 1)
        compare(main.visible, true)
        compare(passedTypes(), ["CloseApplication"])
    }

    // Out of date, the close asks first; Discard lets the end of the run through.
    function test_closeWhileOutOfDateAsks() {
        makeSessionOutOfDate()
        passedSpy.clear()
        main.close()
        compare(passedTypes(), [])
        compare(main.visible, true)
        const middleware = applicationMiddleware()
        const popup = middleware.saveConfirmationPopup
        verify(popup)
        compare(popup.message.text, "Do you want to save changes to session: 'Untitled'?")
        popup.reject()
        compare(passedTypes(), ["CloseApplication"])
    }

    function test_confirmationPopup() {
        const popup = main.createConfirmationPopup()
        verify(popup)
        compare(popup.visible, false)
        // It belongs to the window the person acts in, and stands over its middle, inside the screen.
        const owner = AppStore.AskingWindow(main)
        verify(owner !== null)
        compare(popup.transientParent, owner)
        const area = owner.screen
        const wantedX = Math.max(area.virtualX, Math.min(owner.x + owner.width / 2 - popup.width / 2,
                                                         area.virtualX + area.width - popup.width))
        verify(Math.abs(popup.x - wantedX) <= 1)
        const second = main.createConfirmationPopup()
        verify(second !== popup)
        second.destroy()
        // Used once: closing it destroys it.
        guardedPopup = popup
        popup.show()
        tryCompare(popup, "visible", true)
        popup.reject()
        tryCompare(testCase, "guardedPopup", null)
    }
}
