import QtQuick
import QtTest
import Qt.labs.settings
import K7vShared
import "qrc:/"
import "FocusWalk.js" as FocusWalk

// Every window of the application by keys alone, on the real stores with a gateway, a transmitter, a
// receiver, channels in a scene and a group: Tab and Shift+Tab visit the same controls in opposite
// orders, each drawn inside the window's visible area (a list scrolled to it) with its focus ring,
// and one Escape closes a tool window from any of them.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "4200"
    property var main: null

    name: "FocusWalk"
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
        verify(TestDevices.addGateway(gatewayId, "Stage left", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1)
        verify(TestDevices.relayHeartbeat("17", gatewayId, -60, { "name": "Vox" }))
        verify(TestDevices.addReceiver("axientReceiver", "rx-walk", "AX-1", 2))
    }

    function cleanupTestCase() {
        verify(TestDevices.removeReceiver("axientReceiver", "rx-walk"))
        verify(TestDevices.removeGateway(gatewayId))
    }

    // A session with a scene holding some of the channels, then the main window.
    function init() {
        verify(linkedSession.start())
        AppActions.AddSceneToInventory({ "name": "Act 1" })
        const scene = ChannelStore.FindScene(Scenes.indexKey, 0)
        for (let slot = 1; slot <= 4; ++slot)
            AppActions.AddChannelToInventory({ "slotIndex": slot, "name": "Ch " + slot, "group": slot % 2 + 1,
                                               "txId": slot === 1 ? "17" : "" }, slot <= 2 ? [scene] : [])
        const component = Qt.createComponent("qrc:/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = createTemporaryObject(component, testCase)
        verify(main)
        main.width = 1280
        main.height = 720
        main.requestActivate()
        tryCompare(main, "active", true)
        waitForRendering(main.contentItem)
    }

    // Tool windows have no parent: they outlive the main window unless closed.
    function cleanup() {
        for (const name of main.windowRowNames())
            main.closeWindow(main.windows[name])
    }

    function openTool(row) {
        main.showWindow(main.windows[row])
        const window = main.windows[row].window
        verify(window, row)
        tryCompare(window, "active", true)
        // The window hands the keyboard to its first control once it has been drawn.
        tryVerify(() => window.activeFocusItem !== null && window.activeFocusItem !== window.contentItem,
                  undefined, row + ": a control has the keys once the window opens")
        return window
    }

    function test_mainWindow() {
        main.focusFirstControl()
        const walked = FocusWalk.walkBothWays(testCase, main, 2000)
        for (const line of walked.faults)
            console.warn(line)
        verify(walked.faults.length === 0, walked.faults.join("\n"))
    }

    function test_toolWindow_data() {
        return ["connectedTransmitters", "connectedReceivers", "gateway", "groupControl", "channel",
                "mivoRssiMonitor", "sceneConfig", "quickStart"].map(row => ({ "tag": row, "row": row }))
    }

    function test_toolWindow(data) {
        const walked = FocusWalk.walkBothWays(testCase, openTool(data.row), 2000)
        for (const line of walked.faults)
            console.warn(line)
        verify(walked.faults.length === 0, walked.faults.join("\n"))
        // One Escape closes the window, whichever control has the keys.
        const open = () => {
            const row = main.windows[data.row]
            if (row.window !== null) {
                if (row.window.visible)
                    main.closeWindow(row)
                tryCompare(row, "window", null)
            }
            return openTool(data.row)
        }
        const kept = FocusWalk.stopsEscapeKeepsOpen(testCase, open, walked.stops)
        verify(kept.length === 0, "Escape leaves the window open on " + kept.join(", "))
    }
}
