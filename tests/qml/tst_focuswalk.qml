import QtQuick
import QtTest
import Qt.labs.settings
import K7vShared
import K7vViewHelpers
import "qrc:/"
import "FocusWalk.js" as FocusWalk

// Every window of the application by keys alone, on the real stores with a gateway, a transmitter,
// an Axient and an EM373x receiver, channels in a scene (two of them showing their receiver's
// settings: name, gain slider, squelch) and a group: Tab and Shift+Tab visit the same controls in
// opposite orders, each drawn inside the window's visible area (a list scrolled to it) with its focus
// ring, one that nothing it lies in cuts away (a clipped field, a list, the window's edge), and one
// Escape closes a tool window from any of them. The questions a key opens are walked the same way.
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
        verify(TestDevices.addReceiver("em373xReceiver", "rx-walk-em", "EM-1", 1))
        // What the receivers report once loaded: the limits, then the values.
        verify(TestDevices.reportReceiver("axientReceiver", "rx-walk", "1", {
            "channelName:lengthMax": 8, "audioGain:valueMin": -18, "audioGain:valueMax": 42, "audioGain:valueStep": 1,
            "active": true, "channelName": "VOX", "audioGain": 0 }))
        verify(TestDevices.reportReceiver("em373xReceiver", "rx-walk-em", "1", {
            "channelName:lengthMax": 6, "audioGain:valueMin": -10, "audioGain:valueMax": 18, "audioGain:valueStep": 1,
            "active": true, "channelName": "KEYS", "audioGain": 0, "squelchAvailable": [5, 10, 15],
            "squelchValueIndex": 1, "squelchValue": 10 }))
    }

    function cleanupTestCase() {
        verify(TestDevices.removeReceiver("em373xReceiver", "rx-walk-em"))
        verify(TestDevices.removeReceiver("axientReceiver", "rx-walk"))
        verify(TestDevices.removeGateway(gatewayId))
    }

    // A session with a scene holding some of the channels (slots 5 and 6 on the receivers, their
    // strips on the settings tab), then the main window.
    function init() {
        verify(linkedSession.start())
        AppActions.AddSceneToInventory({ "name": "Act 1" })
        const scene = ChannelStore.FindScene(Scenes.indexKey, 0)
        for (let slot = 1; slot <= 6; ++slot)
            AppActions.AddChannelToInventory({ "slotIndex": slot, "name": "Ch " + slot, "group": slot % 2 + 1,
                                               "txId": slot === 1 ? "17" : "",
                                               "rxId": slot === 5 ? "AX-1" : slot === 6 ? "EM-1" : "",
                                               "rxChannelNumber": slot >= 5 ? "1" : "" },
                                             slot <= 2 || slot >= 5 ? [scene] : [])
        for (const channel of ChannelStore.FindChannels(Channels.rxChannelNumberKey, "1"))
            AppActions.ChannelConfigSetRequest(channel, Channels.uiTabIndexKey, Channels.settingsTabIndex)
        const component = Qt.createComponent("qrc:/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = createTemporaryObject(component, testCase)
        verify(main)
        // The whole screen: 1280 × 720 at 125 %.
        main.width = 1024
        main.height = 576
        verify(main.minimumWidth <= main.screen.width && main.minimumHeight <= main.screen.height,
               `the main window's minimum ${main.minimumWidth}×${main.minimumHeight} fits the screen`)
        main.requestActivate()
        tryCompare(main, "active", true)
        // Channel 1's transmitter settings come from the gateway after the window opens, and make
        // its power switch and command button stops of the walk: a walk that began before would
        // meet them in one direction only.
        tryVerify(() => FocusWalk.findItem(main.contentItem, "powerSwitch", item => item.enabled) !== null, 30000,
                  "the linked transmitter's controls take the keys")
        // Both receivers' settings take the keys: names, gain sliders and the squelch.
        for (const [name, count] of [["channelNameText", 2], ["gainSlider", 2], ["squelchDelegate", 1]])
            tryVerify(() => findAll(main.contentItem, name, item => item.enabled && item.visible).length === count,
                      undefined, `the receivers' ${name} take the keys`)
        waitForRendering(main.contentItem)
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
        waitForRendering(window.contentItem)
        verify(window.width <= window.screen.width && window.height <= window.screen.height,
               `${row}: the window, ${window.width}×${window.height}, fits the screen`)
        return window
    }

    // From the first control in reading order, Tab reads the whole window without going round; the
    // receivers' settings are among its stops.
    function test_mainWindow() {
        main.focusFirstControl()
        const walked = FocusWalk.walkBothWays(testCase, main, 2000, undefined, true)
        for (const line of walked.faults)
            console.warn(line)
        verify(walked.faults.length === 0, walked.faults.join("\n"))
        for (const name of ["channelNameText", "gainSlider", "squelchDelegate"])
            verify(walked.stops.some(stop => stop.startsWith(name + " ")), name + " is a stop of the walk")
    }

    // "+" opens the new scene's configuration with the keys on the scene's name, never on
    // "Delete Scene".
    function test_newSceneStartsOnItsName() {
        const add = findChild(findChild(main, "sceneSelector"), "addSceneButton")
        add.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        const window = main.windows.sceneConfig.window
        verify(window)
        tryCompare(window, "active", true)
        const name = findChild(window.contentItem, "sceneNameInput")
        tryCompare(window, "activeFocusItem", name)
        verify(FocusWalk.showsRing(name))
    }

    // At the first start the link ID question opens with the main window, its field with the keys,
    // its caret and its ring.
    function test_firstStartLinkIdFieldShowsItsCaret() {
        main.destroy()
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, Devices.tx.linkIdUnsecured)
        const component = Qt.createComponent("qrc:/Main.qml")
        main = createTemporaryObject(component, testCase)
        main.requestActivate()
        tryCompare(main, "active", true)
        const field = findChild(main, "linkIdField")
        tryCompare(main, "activeFocusItem", field)
        tryCompare(field, "cursorVisible", true)
        verify(FocusWalk.showsRing(field))
    }

    function test_toolWindow_data() {
        return ["connectedTransmitters", "connectedReceivers", "gateway", "groupControl", "channel",
                "mivoRssiMonitor", "sceneConfig", "quickStart"].map(row => ({ "tag": row, "row": row }))
    }

    function test_toolWindow(data) {
        // A window without a control of its own to start on starts on its first one in reading order.
        const window = openTool(data.row)
        const walked = FocusWalk.walkBothWays(testCase, window, 2000, undefined, window.firstControl === null)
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
        const kept = FocusWalk.stopsEscapeKeepsWindowOpen(testCase, open, walked.stops, closeProbe)
        verify(kept.length === 0, "Escape leaves the window open on " + kept.join(", "))
    }

    // A popup of the main window or of a tool window (`row`), opened by keys from the control that
    // opens it. Returns [window, popup].
    function openPopup(row, opener, popupName) {
        const window = row === "" ? main : main.windows[row].window !== null ? main.windows[row].window : openTool(row)
        // The opener shown: a list keeps rows it does not show.
        const shown = item => item.visible
        tryVerify(() => FocusWalk.findItem(window.contentItem, opener, shown) !== null, undefined, opener)
        const button = FocusWalk.findItem(window.contentItem, opener, shown)
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        const popup = findChild(window, popupName)
        verify(popup, popupName)
        tryCompare(popup, "opened", true)
        tryVerify(() => window.activeFocusItem !== null && FocusWalk.isInside(window.activeFocusItem, popup.contentItem),
                  undefined, popupName + " has the keys once it opens")
        return [window, popup]
    }

    function test_popup_data() {
        return [
            { "tag": "sort panel", "row": "", "opener": "sortChannelsButton", "popup": "channelStripSortPanel" },
            { "tag": "link ID", "row": "", "opener": "linkButton", "popup": "linkIdPopup" },
            { "tag": "scene colour", "row": "sceneConfig", "opener": "sceneColorSelector", "popup": "colorPicker" },
            { "tag": "group colour", "row": "groupControl", "opener": "groupColorSelector", "popup": "colorPicker" }
        ]
    }

    // Tab stays in an open popup; Escape closes the popup, and only the popup.
    function test_popup(data) {
        const [window, popup] = openPopup(data.row, data.opener, data.popup)
        const walked = FocusWalk.walkBothWays(testCase, window, 2000, popup.contentItem)
        for (const line of walked.faults)
            console.warn(line)
        verify(walked.faults.length === 0, walked.faults.join("\n"))
        const open = () => {
            if (popup.opened) {
                popup.close()
                tryCompare(popup, "visible", false)
            }
            return openPopup(data.row, data.opener, data.popup)[0]
        }
        const kept = FocusWalk.stopsEscapeKeepsOpen(testCase, open, walked.stops, () => popup.opened)
        verify(kept.length === 0, "Escape leaves the popup open on " + kept.join(", "))
        verify(window.visible)
    }

    function test_question_data() {
        return [
            { "tag": "delete channel", "row": "channel", "opener": "delegateDeleteButton" },
            { "tag": "group command", "row": "groupControl", "opener": "broadcastButton" }
        ]
    }

    // A question opened by Space from a tool window has the keys on its first stop, and Tab and
    // Shift+Tab walk its buttons and its "Do not ask again" box, each with its ring; Escape closes it
    // and its window keeps the keys.
    function test_question(data) {
        const window = openTool(data.row)
        const accepts = item => item.visible && item.enabled
        tryVerify(() => FocusWalk.findItem(window.contentItem, data.opener, accepts) !== null, undefined, data.opener)
        // The opener, or the button inside it.
        const opener = FocusWalk.findItem(window.contentItem, data.opener, accepts)
        if (opener.activeFocusOnTab)
            opener.forceActiveFocus(Qt.TabFocusReason)
        else
            verify(FocusKeeper.focusFirstStop(opener), data.opener + " holds a button")
        keyClick(Qt.Key_Space)
        tryVerify(() => FocusKeeper.keysWindow !== null && FocusKeeper.keysWindow !== window
                        && FocusKeeper.keysWindow.activeFocusItem !== null, undefined, "the question has the keys")
        const question = FocusKeeper.keysWindow
        waitForRendering(question.contentItem)
        const walked = FocusWalk.walkBothWays(testCase, question, 2000)
        for (const line of walked.faults)
            console.warn(line)
        verify(walked.faults.length === 0, walked.faults.join("\n"))
        keyClick(Qt.Key_Escape)
        tryVerify(() => !question.visible, undefined, "Escape closes the question")
    }
}
