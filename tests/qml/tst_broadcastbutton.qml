import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "FocusWalk.js" as FocusWalk

// Group and broadcast command buttons over a test gateway, with the middleware chain in front of the
// stores: a command asks first, then the transmitter store counts it down (5 s here) while the
// gateway repeats it, the other buttons wait, and the running command can be stopped.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "51"
    readonly property string noStopGatewayId: "52"
    readonly property int expireTime: 5
    // The longest countdown the store takes, for a command that must still run after a loaded
    // machine has seen a refused stop.
    readonly property int longExpireTime: 30
    property var host: null
    property var buttons: null
    // The countdown texts shown, in order.
    property var countsSeen: []
    // The store's status entries a test replaced, by key.
    property var savedStatus: null
    property bool noStopGatewayAttached: false

    name: "BroadcastButton"
    when: windowShown
    visible: true
    width: 300
    height: 200

    Component {
        id: hostComponent

        MiddlewareHost {}
    }

    Component {
        id: buttonsComponent

        // Away from the window's edges, which would cut a focus ring.
        Column {
            property alias groupMute: groupMute
            property alias groupLive: groupLive
            property alias allMute: allMute
            property alias successor: successor

            x: 10
            y: 10

            MivoBroadcastButton {
                id: groupMute

                width: 80
                height: 30
                groupAddress: Devices.tx.getMivoGroupAddress(2)
                itemKey: Devices.tx.muteModeKey
                value: Devices.tx.muteModes.mute.mode
                commandButtonText: "MUTE"
            }

            MivoBroadcastButton {
                id: groupLive

                width: 80
                height: 30
                groupAddress: Devices.tx.getMivoGroupAddress(2)
                itemKey: Devices.tx.muteModeKey
                value: Devices.tx.muteModes.live.mode
                commandButtonText: "LIVE"
            }

            K7vButton {
                id: successor

                objectName: "successor"
                text: "Next"
            }

            MivoBroadcastButton {
                id: allMute

                width: 80
                height: 30
                groupAddress: Devices.tx.broadcastAddress
                itemKey: Devices.tx.muteModeKey
                value: Devices.tx.muteModes.mute.mode
                commandButtonText: "MUTE"
            }
        }
    }

    Connections {
        id: countdownWatch

        target: null
        ignoreUnknownSignals: true

        function onTextChanged() {
            if (countdownWatch.target.text !== "")
                testCase.countsSeen = testCase.countsSeen.concat([countdownWatch.target.text])
        }
    }

    function storeValue(key) {
        return Attributes.getValue(Stores.transmitter.attributes[key])
    }

    function commandButtonOf(button) {
        return findChild(button, "commandButton")
    }

    function activeButtonOf(button) {
        return findChild(button, "activeCommandButton")
    }

    function deviceRequests() {
        return host.recorded.filter(entry => entry.type === ActionTypes.SetDeviceConfigRequest)
    }

    // The host's window takes the focus when it is shown, in an event still to come: let that pass
    // before the test window takes it back.
    function pressKeyOn(item, key) {
        testCase.Window.window.requestActivate()
        wait(0)
        tryCompare(testCase.Window.window, "active", true)
        item.forceActiveFocus()
        verify(item.activeFocus)
        keyClick(key)
    }

    // Group 2 MUTE by the space key, confirmed: the command runs.
    function startGroupMute() {
        const button = commandButtonOf(buttons.groupMute)
        tryCompare(button, "enabled", true)
        pressKeyOn(button, Qt.Key_Space)
        tryCompare(host.popups, "length", 1)
        const popup = host.popups[0]
        tryCompare(popup, "visible", true)
        compare(deviceRequests().length, 0)
        popup.accept()
        compare(deviceRequests().length, 1)
        tryCompare(activeButtonOf(buttons.groupMute), "visible", true, 60000)
        return popup
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.mivoBroadcastExpireTimeKey, expireTime)
        compare(storeValue(Stores.transmitter.mivoBroadcastExpireTimeKey), expireTime)
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        tryVerify(() => storeValue(Stores.transmitter.mivoBroadcastCanStopKey) === true, 60000)
    }

    function cleanupTestCase() {
        TestDevices.removeGateway(gatewayId)
        tryVerify(() => storeValue(Stores.transmitter.mivoBroadcastAvailableKey) === false)
    }

    function init() {
        VolatileSettings.showConfirmationBoxGroupCommand = true
        host = createTemporaryObject(hostComponent, testCase)
        host.notPassedOn = host.notPassedOn.filter(type => type !== ActionTypes.SetDeviceConfigRequest)
        buttons = createTemporaryObject(buttonsComponent, testCase)
        countsSeen = []
        countdownWatch.target = findChild(activeButtonOf(buttons.groupMute), "countdownText")
    }

    // No command outlives its test, nor a status, a countdown length or a gateway of the test.
    function cleanup() {
        if (savedStatus !== null) {
            for (const key in savedStatus)
                Stores.transmitter.attributes[key] = savedStatus[key]
            savedStatus = null
        }
        Stores.transmitter.setConfigRequest(Stores.transmitter.mivoBroadcastExpireTimeKey, expireTime)
        if (noStopGatewayAttached) {
            verify(TestDevices.removeGateway(noStopGatewayId))
            noStopGatewayAttached = false
            tryVerify(() => storeValue(Stores.transmitter.mivoBroadcastCanStopKey) === true, 60000)
        }
        if (Utils.isValueValid(storeValue(Stores.transmitter.mivoBroadcastCountdownKey)))
            Devices.setConfigRequest(Devices.tx.mivoTransmitterFamily, Devices.tx.getMivoGroupAddress(2),
                                     Devices.tx.stopBroadcastKey, undefined)
        tryVerify(() => !Utils.isValueValid(storeValue(Stores.transmitter.mivoBroadcastCountdownKey)), 60000)
    }

    // What each button shows follows the store's status alone: the status map is written here as
    // the store would write it, and put back afterwards.
    function test_statusTable_data() {
        const group2 = "65281"
        return [
            { tag: "no gateway", status: { "available": false, "canStop": false }, active: false, enabled: false },
            { tag: "idle", status: { "available": true, "canStop": true }, active: false, enabled: true },
            { tag: "another command runs", status: { "available": true, "canStop": true, "countdown": 3,
              "address": "65535", "item": "muteMode", "value": 1 }, active: false, enabled: false },
            { tag: "another value runs", status: { "available": true, "canStop": true, "countdown": 3,
              "address": group2, "item": "muteMode", "value": 0 }, active: false, enabled: false },
            { tag: "this command runs", status: { "available": true, "canStop": true, "countdown": 3,
              "address": group2, "item": "muteMode", "value": 1 }, active: true, stopIcon: true },
            { tag: "this command runs unstoppable", status: { "available": true, "canStop": false, "countdown": 3,
              "address": group2, "item": "muteMode", "value": "1" }, active: true, stopIcon: false },
            { tag: "no countdown is no running command", status: { "available": true, "canStop": true,
              "address": group2, "item": "muteMode", "value": 1 }, active: false, enabled: true },
            { tag: "the last gateway went", status: { "available": false, "canStop": false, "countdown": 3,
              "address": group2, "item": "muteMode", "value": 1 }, active: false, enabled: false }
        ]
    }

    // The texts of `item` and its descendants that are drawn.
    function drawnTexts(item) {
        if (!item.visible)
            return []
        const own = item.text !== undefined && item.font !== undefined && item.children.length === 0 ? [item.text] : []
        return own.concat(...Array.from(item.children).map(child => drawnTexts(child)))
    }

    // Writes the store's broadcast status as the store would (`status` as in test_statusTable's
    // rows); cleanup() puts back what was there.
    function setStatus(status) {
        const keys = {
            "available": Stores.transmitter.mivoBroadcastAvailableKey,
            "canStop": Stores.transmitter.mivoBroadcastCanStopKey,
            "countdown": Stores.transmitter.mivoBroadcastCountdownKey,
            "address": Stores.transmitter.mivoActiveBroadcastAddressKey,
            "item": Stores.transmitter.mivoActiveBroadcastItemKey,
            "value": Stores.transmitter.mivoActiveBroadcastValueKey
        }
        const attributes = Stores.transmitter.attributes
        if (savedStatus === null) {
            savedStatus = {}
            for (const name in keys)
                savedStatus[keys[name]] = attributes[keys[name]]
        }
        for (const name in keys)
            attributes[keys[name]] = { "attributeType": "status", "value": status[name] }
    }

    function test_statusTable(data) {
        setStatus(data.status)
        const button = buttons.groupMute
        compare(activeButtonOf(button).visible, data.active)
        compare(commandButtonOf(button).visible, !data.active)
        if (data.active) {
            compare(findChild(activeButtonOf(button), "countdownText").text, "3")
            compare(findChild(activeButtonOf(button), "stopIcon").visible, data.stopIcon)
            // The countdown and the stop sign, and no label of the button's own.
            compare(drawnTexts(activeButtonOf(button)), data.stopIcon ? ["3", Style.icons.timesCircle] : ["3"])
        } else {
            compare(commandButtonOf(button).enabled, data.enabled)
        }
    }

    // The button with the keys (given by a key) turns into the countdown as its command starts: the
    // countdown has them with the ring, whether it can stop the command or not; and the command
    // button again as the command ends. Where the button shown cannot take them (the last gateway
    // went), the successor named takes them.
    function test_keysStayWithTheCommand_data() {
        return [
            { tag: "a command that can be stopped", canStop: true, end: "ended" },
            { tag: "a command that cannot be stopped", canStop: false, end: "ended" },
            { tag: "the last gateway went", canStop: true, end: "gone" }
        ]
    }

    function test_keysStayWithTheCommand(data) {
        const button = buttons.groupMute
        button.successor = buttons.successor
        const running = { "available": true, "canStop": data.canStop, "countdown": 3, "address": "65281",
                          "item": "muteMode", "value": 1 }
        const idle = { "available": true, "canStop": true }
        const gone = { "available": false, "canStop": false }
        testCase.Window.window.requestActivate()
        tryCompare(testCase.Window.window, "active", true)
        commandButtonOf(button).forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_A)
        const hasKeysWithRing = item => item.activeFocus && FocusWalk.showsRing(item)
        setStatus(running)
        tryVerify(() => hasKeysWithRing(activeButtonOf(button)), undefined, "the countdown has the keys with the ring")
        setStatus(data.end === "ended" ? idle : gone)
        const next = data.end === "ended" ? commandButtonOf(button) : buttons.successor
        tryVerify(() => hasKeysWithRing(next), undefined, next.objectName + " has the keys with the ring")
    }

    function test_buttonsWaitForAGateway() {
        TestDevices.removeGateway(gatewayId)
        tryVerify(() => storeValue(Stores.transmitter.mivoBroadcastAvailableKey) === false)
        for (const button of [buttons.groupMute, buttons.groupLive, buttons.allMute]) {
            compare(commandButtonOf(button).visible, true)
            compare(commandButtonOf(button).enabled, false)
        }
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        tryCompare(commandButtonOf(buttons.groupMute), "enabled", true, 60000)
        compare(commandButtonOf(buttons.groupMute).text, "MUTE")
    }

    function test_groupCommandCountsDown() {
        const framesBefore = TestDevices.sentFrames(gatewayId).length
        // Return clicks a focused button without pressing it: nothing is sent.
        pressKeyOn(commandButtonOf(buttons.groupMute), Qt.Key_Return)
        wait(50)
        compare(host.popups.length, 0)
        compare(deviceRequests().length, 0)

        // Read before the command starts: the time measured is never shorter than the countdown's.
        const started = Date.now()
        const popup = startGroupMute()
        compare(popup.title.text, "Group Command Confirmation<br><br>Group <font color=\"" + Style.colors.highlightColor
                + "\">2</font> transmitters <font color=\"" + Style.colors.highlightColor + "\">MUTE</font>?")
        compare([popup.acceptButtonText, popup.rejectButtonText], ["Confirm", "Cancel"])
        const message = deviceRequests()[0].message
        compare([message.szFamily, message.szDeviceId, message.szItemKey, message.value],
                ["mivoTransmitter", "65281", "muteMode", 1])
        verify(Utils.isValueValid(message.nestedItems.screen))

        // While it runs: the countdown on this button only, the others disabled.
        const active = activeButtonOf(buttons.groupMute)
        compare(commandButtonOf(buttons.groupMute).visible, false)
        compare(active.toolTip, "Sending command 'MUTE'. Click to Stop")
        compare(findChild(active, "stopIcon").visible, true)
        for (const other of [buttons.groupLive, buttons.allMute]) {
            compare(activeButtonOf(other).visible, false)
            compare(commandButtonOf(other).visible, true)
            compare(commandButtonOf(other).enabled, false)
        }
        // Return on the running button does not stop it.
        pressKeyOn(active, Qt.Key_Return)
        compare(deviceRequests().length, 1)

        // One number a second, each shown: a loaded machine may let the countdown lag, never run ahead.
        tryCompare(commandButtonOf(buttons.groupMute), "visible", true, 60000)
        const elapsed = Date.now() - started
        compare(countsSeen, ["5", "4", "3", "2", "1"])
        verify(elapsed >= expireTime * 1000, "the countdown ended after " + elapsed + " ms")
        for (const button of [buttons.groupMute, buttons.groupLive, buttons.allMute])
            compare(commandButtonOf(button).enabled, true)
        // The gateway was told to drop what it repeated before, then given the group frame.
        const frames = TestDevices.sentFrames(gatewayId).slice(framesBefore)
        compare(frames.length, 2)
        compare(frames[0].kind, "stop")
        compare([frames[1].command, frames[1].destination, frames[1].expireTime, frames[1].payload],
                ["MuteModeSet", 65281, expireTime, [1]])
    }

    function test_cancelledCommandSendsNothing() {
        const framesBefore = TestDevices.sentFrames(gatewayId).length
        pressKeyOn(commandButtonOf(buttons.allMute), Qt.Key_Space)
        tryCompare(host.popups, "length", 1)
        const popup = host.popups[0]
        verify(popup.title.text.indexOf("ALL") >= 0)
        popup.reject()
        compare(deviceRequests().length, 0)
        compare(activeButtonOf(buttons.allMute).visible, false)
        compare(commandButtonOf(buttons.allMute).enabled, true)
        wait(50)
        compare(TestDevices.sentFrames(gatewayId).length, framesBefore)
    }

    function test_stop_data() {
        return [
            { tag: "every gateway can stop", canStop: true },
            { tag: "a gateway cannot stop", canStop: false }
        ]
    }

    function test_stop(data) {
        if (!data.canStop) {
            // The refused stop is followed by more of the countdown, and then by a stop that works:
            // the longest countdown leaves a loaded machine time for both.
            Stores.transmitter.setConfigRequest(Stores.transmitter.mivoBroadcastExpireTimeKey, longExpireTime)
            compare(storeValue(Stores.transmitter.mivoBroadcastExpireTimeKey), longExpireTime)
            verify(TestDevices.addGateway(noStopGatewayId, "Old firmware", false))
            noStopGatewayAttached = true
            tryCompare(TransmitterStore.connectedGateways, "count", 2, 60000)
            tryVerify(() => storeValue(Stores.transmitter.mivoBroadcastCanStopKey) === false, 60000)
        }
        startGroupMute()
        const active = activeButtonOf(buttons.groupMute)
        compare(findChild(active, "stopIcon").visible, data.canStop)
        compare(active.toolTip, data.canStop ? "Sending command 'MUTE'. Click to Stop" : "Sending command 'MUTE'")
        const framesBefore = TestDevices.sentFrames(gatewayId).length
        const countsBeforeStop = countsSeen.length

        if (!data.canStop)
            ignoreWarning("Can not stop MIVO broadcast. Ensure all gateway devices are running the latest firmware.")
        mouseClick(active)
        // Sent as it is, unasked, whether or not it can be done.
        compare(host.popups.length, 1)
        const stop = deviceRequests()[1].message
        compare([stop.szFamily, stop.szDeviceId, stop.szItemKey, stop.value],
                ["mivoTransmitter", "65281", "stopBroadcast", undefined])

        if (data.canStop) {
            compare(commandButtonOf(buttons.groupMute).visible, true)
            tryVerify(() => TestDevices.sentFrames(gatewayId).length > framesBefore, 60000)
            compare(TestDevices.sentFrames(gatewayId)[framesBefore].kind, "stop")
            // Stopped where it stood: the countdown began at its length and went no further.
            compare(countsSeen[0], String(expireTime))
            compare(countsSeen.length, countsBeforeStop)
            return
        }
        // The store refused: the countdown runs on until every gateway can stop it.
        tryVerify(() => countsSeen.length > countsBeforeStop, 60000)
        compare(countsSeen[0], String(longExpireTime))
        compare(active.visible, true)
        verify(TestDevices.removeGateway(noStopGatewayId))
        noStopGatewayAttached = false
        tryCompare(findChild(active, "stopIcon"), "visible", true, 60000)
        mouseClick(active)
        compare(commandButtonOf(buttons.groupMute).visible, true)
    }
}
