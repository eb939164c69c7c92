import QtQuick
import QtQuick.Controls
import QtTest
import Qt.labs.platform as Platform
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// The channel strip's menu, opened from a menu button as the strip opens it, over channels of the
// real channel store and transmitters that a test gateway relays: its entries in and outside a
// scene, when the heartbeat entry may start a log, stop one, or neither, and the actions it raises.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "91"
    readonly property int sessionLinkId: 1234
    // The run's own home folder.
    readonly property string logFolderUrl: String(Platform.StandardPaths.writableLocation(
                                                      Platform.StandardPaths.HomeLocation)).replace(/\/+$/, "")
    property string sceneId: ""
    // The menu last opened; null once it is destroyed.
    property QtObject openMenu: null

    name: "ChannelStripMenu"
    when: windowShown
    visible: true
    width: 400
    height: 300

    K7vIconButton {
        id: menuButton

        x: 10
        y: 10
        text: Style.icons.ellipsisV
        font.family: Style.iconFont
        font.pixelSize: 10
    }

    Component {
        id: channelComponent

        UiModelLiveData {
            vault: ChannelStore.channelLiveDataVault
        }
    }

    SignalSpy {
        id: startSpy

        target: AppActions
        signalName: "StartTransmitterHeartbeatLogRequest"
    }

    SignalSpy {
        id: stopSpy

        target: AppActions
        signalName: "StopTransmitterHeartbeatLogRequest"
    }

    SignalSpy {
        id: removeChannelSpy

        target: AppActions
        signalName: "RemoveChannelFromInventory"
    }

    SignalSpy {
        id: removeSceneChannelsSpy

        target: AppActions
        signalName: "RemoveSceneChannels"
    }

    function init() {
        selectScene(Scenes.allChannelsUuid)
        for (const spy of [startSpy, stopSpy, removeChannelSpy, removeSceneChannelsSpy])
            spy.clear()
    }

    function cleanup() {
        if (openMenu !== null)
            openMenu.close()
        tryCompare(testCase, "openMenu", null)
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        AppActions.AddSceneToInventory({ "name": "Menu Stage" })
        sceneId = ChannelStore.FindScene(Scenes.nameKey, "Menu Stage")
        verify(sceneId !== "")
        verify(TestDevices.addGateway(gatewayId, "Menu gateway", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
    }

    function cleanupTestCase() {
        TestDevices.removeGateway(gatewayId)
        tryCompare(TransmitterStore.connectedGateways, "count", 0)
    }

    function selectScene(scene) {
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, scene)
        tryCompare(Stores.channel, "activeScene", scene)
    }

    function channelRow(uuid) {
        for (let row = 0; row < ChannelStore.channelInventory.count; ++row) {
            const channel = ChannelStore.channelInventory.get(row)
            if (channel[Channels.idKey] === uuid)
                return channel
        }
        return null
    }

    // A new channel of that transmitter, in the test scene; its live object.
    function createChannel(txId) {
        const before = ChannelStore.channelInventory.count
        AppActions.AddChannelToInventory({ "name": "Menu " + before, "txId": txId }, [sceneId])
        compare(ChannelStore.channelInventory.count, before + 1)
        let uuid = ""
        for (let row = 0; row < ChannelStore.channelInventory.count; ++row) {
            const channel = ChannelStore.channelInventory.get(row)
            if (Attributes.getValue(channel[Channels.nameKey]) === "Menu " + before)
                uuid = channel[Channels.idKey]
        }
        verify(uuid !== "")
        return createTemporaryObject(channelComponent, testCase, { "uuid": uuid })
    }

    function relay(txId, fields) {
        verify(TestDevices.relayHeartbeat(txId, gatewayId, -60, fields))
        tryVerify(() => {
            const live = Transmitters.model
            for (let row = 0; row < live.count; ++row) {
                const entry = live.get(row)
                if (entry.modelUuid === txId)
                    return Attributes.getValue(entry[Devices.tx.inMivoRangeKey]) === true
            }
            return false
        }, 30000)
    }

    // Opens the menu as the strip's menu button does: a new one beside the button, destroyed when it
    // closes.
    function openStripMenu(channelLiveData) {
        const component = Qt.createComponent("qrc:/Views/ChannelStripMenu.qml")
        compare(component.status, Component.Ready, component.errorString())
        const menu = component.createObject(menuButton, { "x": menuButton.width, "channelLiveData": channelLiveData })
        verify(menu !== null)
        menu.closed.connect(menu.destroy)
        openMenu = menu
        menu.open()
        tryCompare(menu, "opened", true)
        return menu
    }

    function entryTexts(menu) {
        const texts = []
        for (let index = 0; index < menu.count; ++index)
            texts.push(menu.itemAt(index).text)
        return texts
    }

    function heartbeatEntry(menu) {
        return menu.itemAt(1)
    }

    function test_entriesAndLook_data() {
        return [
            { tag: "all channels", inScene: false, entries: ["Delete Channel", "Log Heartbeats"] },
            { tag: "a scene", inScene: true, entries: ["Delete Channel", "Log Heartbeats", "Remove from Scene"] }
        ]
    }

    function test_entriesAndLook(data) {
        const channel = createChannel("")
        if (data.inScene)
            selectScene(sceneId)
        const menu = openStripMenu(channel)
        compare(entryTexts(menu), data.entries)
        compare(menu.x, menuButton.width)
        compare(menu.implicitWidth, 175)
        compare(menu.radius, 5)
        compare(menu.font.family, Style.buttonFont)
        compare(menu.font.pixelSize, 13)
        for (let index = 0; index < menu.count; ++index) {
            const entry = menu.itemAt(index)
            compare(entry.height, 35)
            compare(entry.horizontalAlignment, Text.AlignHCenter)
            compare(entry.radius, 4)
            compare(entry.font.pixelSize, 13)
        }
        // Level with the button's top, at its right edge.
        const corner = menu.contentItem.parent.mapToItem(testCase, 0, 0)
        compare(corner.x, menuButton.x + menuButton.width)
        compare(corner.y, menuButton.y)
    }

    // "Log Heartbeats" starts a log only for a transmitter that could be commanded now.
    function test_logHeartbeatsEnabled_data() {
        return [
            { tag: "no transmitter", txId: "", enabled: false },
            { tag: "never heard", txId: "4000", enabled: false },
            { tag: "in range", txId: "601", fields: {}, enabled: true },
            { tag: "out of range", txId: "602", fields: {}, outOfRange: true, enabled: false },
            { tag: "linked to the session", txId: "603", fields: { "linkId": 1234, "isSecured": true }, enabled: true },
            { tag: "linked elsewhere", txId: "604", fields: { "linkId": 999, "isSecured": true }, enabled: false }
        ]
    }

    function test_logHeartbeatsEnabled(data) {
        if (data.fields !== undefined)
            relay(data.txId, data.fields)
        if (data.outOfRange)
            verify(TestDevices.setTransmitterAttributes(data.txId, { "inMivoRange": false }))
        const menu = openStripMenu(createChannel(data.txId))
        if (data.outOfRange)
            tryCompare(menu.txLiveData, "inRange", false)
        const entry = heartbeatEntry(menu)
        compare(entry.text, "Log Heartbeats")
        compare(entry.enabled, data.enabled)
        // Without the middleware that asks for a file, the store gets none.
        if (data.enabled)
            ignoreWarning(new RegExp("Heartbeat log refused: not a local file"))
        mouseClick(entry)
        if (data.enabled) {
            compare(startSpy.count, 1)
            compare(Array.from(startSpy.signalArguments[0]), [data.txId, ""])
            tryCompare(testCase, "openMenu", null)
        } else {
            compare(startSpy.count, 0)
            verify(menu.opened)
        }
        // The other entries work without a transmitter too.
        if (data.txId === "") {
            const uuid = menu.channelLiveData.uuid
            mouseClick(menu.itemAt(0))
            compare(removeChannelSpy.count, 1)
            compare(removeChannelSpy.signalArguments[0][0], uuid)
            compare(channelRow(uuid), null)
            tryCompare(testCase, "openMenu", null)
        }
    }

    // While a request on the log flag is pending nothing starts a log; the request settles when the
    // store starts one.
    function test_pendingRequestDisablesLogHeartbeats() {
        relay("611", {})
        const menu = openStripMenu(createChannel("611"))
        const entry = heartbeatEntry(menu)
        tryCompare(entry, "enabled", true)
        Devices.setConfigRequest(Devices.tx.mivoTransmitterFamily, "611", Devices.tx.heartbeatLogEnabledKey, true)
        tryCompare(entry, "enabled", false)
        compare(entry.text, "Log Heartbeats")

        AppActions.StartTransmitterHeartbeatLogRequest("611", logFolderUrl + "/pending.csv")
        tryCompare(entry, "text", "Stop Logging")
        compare(entry.enabled, true)
        mouseClick(entry)
        compare(stopSpy.count, 1)
        compare(stopSpy.signalArguments[0][0], "611")
    }

    // The entry follows the transmitter while the menu is open; a running log can be stopped also
    // out of range.
    function test_stopLogging() {
        relay("621", {})
        const channel = createChannel("621")
        const menu = openStripMenu(channel)
        const entry = heartbeatEntry(menu)
        compare(entry.text, "Log Heartbeats")
        AppActions.StartTransmitterHeartbeatLogRequest("621", logFolderUrl + "/stop.csv")
        startSpy.clear()
        tryCompare(entry, "text", "Stop Logging")
        compare(menu.heartbeatLogEnabled, true)

        verify(TestDevices.setTransmitterAttributes("621", { "inMivoRange": false }))
        tryCompare(menu.txLiveData, "inRange", false)
        compare(entry.enabled, true)
        mouseClick(entry)
        compare(stopSpy.count, 1)
        compare(stopSpy.signalArguments[0][0], "621")
        compare(startSpy.count, 0)
        tryCompare(testCase, "openMenu", null)

        const reopened = openStripMenu(channel)
        tryCompare(heartbeatEntry(reopened), "text", "Log Heartbeats")
        compare(heartbeatEntry(reopened).enabled, false)
    }

    // A menu opened while the transmitter's heartbeat log runs offers to stop it, and no binding
    // of the menu loops on the way.
    function test_openedWhileLogging() {
        failOnWarning(/Binding loop detected/)
        relay("631", {})
        const channel = createChannel("631")
        AppActions.StartTransmitterHeartbeatLogRequest("631", logFolderUrl + "/running.csv")
        startSpy.clear()
        tryVerify(() => {
            const live = Transmitters.model
            for (let row = 0; row < live.count; ++row) {
                const entry = live.get(row)
                if (entry.modelUuid === "631")
                    return Attributes.getValue(entry[Devices.tx.heartbeatLogEnabledKey]) === true
            }
            return false
        }, 30000)
        for (let round = 0; round < 3; ++round) {
            const menu = openStripMenu(channel)
            const entry = heartbeatEntry(menu)
            compare(entry.text, "Stop Logging")
            compare(entry.enabled, true)
            relay("631", {})
            menu.close()
            tryCompare(testCase, "openMenu", null)
        }
        AppActions.StopTransmitterHeartbeatLogRequest("631")
    }

    function test_removeFromScene() {
        const channel = createChannel("")
        const uuid = channel.uuid
        const scenesOf = () => Array.from(channelRow(uuid)[Channels.scenesKey])
        verify(scenesOf().indexOf(sceneId) >= 0)
        selectScene(sceneId)
        const menu = openStripMenu(channel)
        mouseClick(menu.itemAt(2))
        compare(removeSceneChannelsSpy.count, 1)
        compare(Array.from(removeSceneChannelsSpy.signalArguments[0][0]), [uuid])
        compare(removeSceneChannelsSpy.signalArguments[0][1], sceneId)
        compare(scenesOf().indexOf(sceneId), -1)
        tryCompare(testCase, "openMenu", null)
    }

    // The scene shown becomes "All Channels" while the menu is open: the entry stays and raises
    // nothing.
    function test_removeFromAllChannelsRaisesNothing() {
        const channel = createChannel("")
        selectScene(sceneId)
        const menu = openStripMenu(channel)
        selectScene(Scenes.allChannelsUuid)
        compare(menu.count, 3)
        mouseClick(menu.itemAt(2))
        compare(removeSceneChannelsSpy.count, 0)
        tryCompare(testCase, "openMenu", null)
    }
}
