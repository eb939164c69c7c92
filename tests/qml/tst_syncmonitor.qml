import QtQuick
import QtTest
import QtQuick.Controls
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "FocusWalk.js" as FocusWalk

// The channel and device sync monitor over the real stores: a channel of the channel store, a
// transmitter relayed by a test gateway and a receiver channel row of the receiver store, compared
// as a channel strip hosts them; "Keep" writes are read as the dispatcher hands them on.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "4712"
    readonly property int sessionLinkId: 1234
    readonly property string rxUnit: "sm-unit"
    readonly property string rxChannel: "1"
    readonly property string rxRowId: rxUnit + "|" + rxChannel
    // Transmitter rows stay for the run: every case takes a transmitter of its own.
    property int nextTxId: 500
    property var dispatched: []
    property var channelIds: []
    // Reads null once the popup it holds is destroyed.
    property QtObject guardedPopup: null

    name: "SyncMonitor"
    when: windowShown
    visible: true
    width: 500
    height: 400

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": message })
        }
    }

    // A channel strip's share: the live objects of the channel, its transmitter and its receiver
    // channel, and the monitor over them.
    Component {
        id: hostComponent

        Item {
            id: host

            property string channelUuid: ""
            property string txId: ""
            property string unitUuid: ""
            property string channel: ""
            // Off: the host has no frequency for the channel.
            property bool withFrequency: true
            readonly property alias monitor: syncMonitor
            readonly property alias txLiveData: txLive

            x: 20
            y: 20

            UiModelLiveData {
                id: channelLive

                vault: ChannelStore.channelLiveDataVault
                uuid: host.channelUuid
            }

            TxLiveData {
                id: txLive

                uuid: host.txId
            }

            RxChannelLiveData {
                id: rxLive

                unitUuid: host.unitUuid
                channel: host.channel
            }

            ChannelDeviceSyncMonitor {
                id: syncMonitor

                txLiveData: txLive
                rxChannelLiveData: rxLive
                uuid: host.channelUuid
                nameAttribute: channelLive.deviceAttributes[Channels.nameKey]
                groupAttribute: channelLive.deviceAttributes[Channels.groupKey]
                frequencyAttribute: host.withFrequency ? channelLive.deviceAttributes[Channels.freqKey] : undefined
            }
        }
    }

    Component {
        id: inventoryPanelComponent

        InventoryDeviceIdSyncNotificationPanel {
            width: 210
            messageWidth: 210
        }
    }

    // An item of the kind the inventory panel shows; it records which side was kept.
    Component {
        id: deviceIdItemComponent

        QtObject {
            property string display: "TX S/N"
            property var inventoryValueDisplay: "<i>258</i>"
            property var deviceValueDisplay: undefined
            property var kept: []

            function syncFromInventory() {
                kept.push("inventory")
            }

            function syncFromDevice() {
                kept.push("device")
            }
        }
    }

    function attribute(value, type) {
        return { "attributeType": type || "status", "value": value }
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        compare(Attributes.getValue(Stores.transmitter.attributes[Stores.transmitter.linkIdKey]), sessionLinkId)
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
    }

    function cleanupTestCase() {
        verify(TestDevices.removeGateway(gatewayId))
    }

    function init() {
        dispatched = []
        guardedPopup = null
    }

    function cleanup() {
        for (const id of channelIds)
            AppActions.RemoveChannelFromInventory(id)
        channelIds = []
        const row = ReceiverStore.channelModel.indexOf("modelUuid", rxRowId)
        if (row >= 0)
            ReceiverStore.channelModel.remove(row, 1)
    }

    // A channel of the channel store with those values; its uuid.
    function addChannel(values) {
        const before = new Set()
        const inventory = ChannelStore.channelInventory
        for (let row = 0; row < inventory.count; ++row)
            before.add(inventory.get(row).modelUuid)
        AppActions.AddChannelToInventory(values, [])
        for (let row = 0; row < inventory.count; ++row) {
            const uuid = inventory.get(row).modelUuid
            if (!before.has(uuid)) {
                channelIds.push(uuid)
                return uuid
            }
        }
        fail("no channel added")
    }

    // A transmitter heard through the test gateway with those heartbeat fields (the session's link
    // ID unless they name one); its id, once the live object shows every field.
    function addTransmitter(fields) {
        const txId = String(nextTxId++)
        const heartbeat = Object.assign({ "linkId": sessionLinkId, "isSecured": true }, fields)
        verify(TestDevices.relayHeartbeat(txId, gatewayId, -50, heartbeat))
        return { "id": txId, "fields": heartbeat }
    }

    // The receiver channel row the receiver store publishes for an Axient channel.
    function addReceiverChannel(frequency, active) {
        ReceiverStore.channelModel.append({ "modelUuid": rxRowId, "id": attribute(rxChannel, "property"),
                                            "deviceId": attribute("R1", "property"),
                                            "deviceUuid": attribute(rxUnit, "property"),
                                            "family": attribute("axientReceiver", "property"),
                                            "active": attribute(active),
                                            "frequency": attribute(frequency, "config") })
    }

    // Channel, transmitter and receiver channel as a case describes them, and the host over them.
    function createHost(data) {
        const channel = addChannel(data.channel)
        const tx = data.tx === undefined ? null : addTransmitter(data.tx)
        if (data.rx !== undefined)
            addReceiverChannel(data.rx.frequency, data.rx.active)
        const host = createTemporaryObject(hostComponent, testCase, {
            "channelUuid": channel, "txId": tx === null ? "" : tx.id,
            "unitUuid": data.rx === undefined ? "" : rxUnit, "channel": data.rx === undefined ? "" : rxChannel,
            "withFrequency": data.withFrequency !== false })
        verify(host)
        if (tx !== null) {
            const shows = key => Attributes.getValue(host.txLiveData.deviceAttributes[key]) === tx.fields[key]
            tryVerify(() => host.txLiveData.inRange && Object.keys(tx.fields).every(shows), 30000)
            if (data.inRange === false) {
                verify(TestDevices.setTransmitterAttributes(tx.id, { "inMivoRange": false }))
                tryCompare(host.txLiveData, "inRange", false)
            }
        }
        return host
    }

    function openPopup(monitor) {
        mouseClick(findChild(monitor, "indicator"))
        const popup = monitor.notificationMenu
        verify(popup)
        tryCompare(popup, "opened", true)
        return popup
    }

    function panel(popup, objectName) {
        const found = findChild(popup.contentItem, objectName)
        verify(found, objectName)
        return found
    }

    // The rows a sync panel shows: each row's value text, or null for a hidden row.
    function rows(syncPanel) {
        const shown = label => findChild(syncPanel, label + "Value")
        return ["channel", "tx", "rx"].map(label => {
            const value = shown(label)
            return value.visible ? value.text : null
        })
    }

    function test_comparison_data() {
        const vocal = { "name": "Vocal", "groupMask": 2, "frequency": 607250 }
        const vox = { "name": "Vocal", "group": 2, "frequency": 607.25 }
        return [
            { tag: "all in step", tx: vocal, channel: vox, panels: [] },
            { tag: "name differs", tx: vocal, channel: { "name": "Vox", "group": 2, "frequency": 607.25 },
              panels: ["namePanel"], namePanel: ["Vox", "Vocal", null] },
            { tag: "groups 2 and 5 against group 2", tx: { "name": "Vocal", "groupMask": 18, "frequency": 607250 },
              channel: { "name": "Vocal", "group": 2, "frequency": 607.25 }, panels: [] },
            { tag: "no group on either side", tx: { "name": "Vocal", "groupMask": 0, "frequency": 607250 },
              channel: { "name": "Vocal", "frequency": 607.25 }, panels: [] },
            { tag: "group 3 against none", tx: { "name": "Vocal", "groupMask": 4, "frequency": 607250 },
              channel: { "name": "Vocal", "group": 0, "frequency": 607.25 },
              panels: ["groupPanel"], groupPanel: ["None", "Group 3", null] },
            { tag: "607250 kHz against 607.25 MHz", tx: vocal, channel: vox, panels: [] },
            { tag: "470150 kHz against a typed 470.15", tx: { "name": "Vocal", "groupMask": 2, "frequency": 470150 },
              channel: { "name": "Vocal", "group": 2, "frequency": 470.15000000000003 }, panels: [] },
            { tag: "frequency differs", tx: vocal, channel: { "name": "Vocal", "group": 2, "frequency": 512.05 },
              panels: ["frequencyPanel"], frequencyPanel: ["512.050 MHz", "607.250 MHz", null] },
            { tag: "channel without frequency", tx: vocal, channel: vox, withFrequency: false,
              panels: ["frequencyPanel"], frequencyPanel: ["?", "607.250 MHz", null] },
            { tag: "active receiver differs", tx: vocal, channel: vox, rx: { "frequency": 512050, "active": true },
              panels: ["frequencyPanel"], frequencyPanel: ["607.250 MHz", null, "512.050 MHz"] },
            { tag: "inactive receiver differs", tx: vocal, channel: vox, rx: { "frequency": 512050, "active": false },
              panels: [] },
            { tag: "no transmitter, inactive receiver", channel: vox, rx: { "frequency": 512050, "active": false },
              panels: [] },
            { tag: "out of range", tx: vocal, inRange: false, channel: { "name": "Vox", "frequency": 512.05 },
              panels: [] },
            { tag: "linked elsewhere", tx: { "name": "Vocal", "groupMask": 4, "linkId": 999 },
              channel: { "name": "Vox", "frequency": 512.05 }, panels: ["linkStatusPanel"] },
            { tag: "unlinked in range", tx: { "name": "Vocal", "groupMask": 2, "frequency": 607250, "linkId": 0 },
              channel: vox, panels: ["linkStatusPanel"] },
            // Markup in a name is the user's text.
            { tag: "name with markup", tx: { "name": "<b>Lead</b>", "groupMask": 2, "frequency": 607250 },
              channel: vox, panels: ["namePanel"], namePanel: ["Vocal", "<b>Lead</b>", null] }
        ]
    }

    // The icon shows while anything differs; its popup shows one panel per difference, with the
    // transmitter and receiver rows only for the side that differs.
    function test_comparison(data) {
        const host = createHost(data)
        const monitor = host.monitor
        compare(monitor.visible, data.panels.length > 0)
        compare(monitor.syncable.inSync, data.panels.length === 0)
        if (data.panels.length === 0)
            return
        const popup = openPopup(monitor)
        const panels = ["linkStatusPanel", "namePanel", "frequencyPanel", "groupPanel"]
        compare(Array.from(popup.contentItem.children, child => child.objectName), panels)
        compare(panels.filter(name => panel(popup, name).visible), data.panels)
        for (const name of panels.slice(1)) {
            const syncPanel = panel(popup, name)
            compare(syncPanel.width, popup.contentItem.width)
            compare(syncPanel.messageWidth, popup.contentItem.width)
            if (name !== "frequencyPanel")
                compare(syncPanel.rxRowVisible, false, "a receiver row in " + name)
            if (data[name] !== undefined) {
                compare(rows(syncPanel), data[name])
                compare(findChild(syncPanel, "txValue").textFormat, Text.PlainText)
                compare(findChild(syncPanel, "channelValue").textFormat, Text.PlainText)
            }
        }
        popup.close()
    }

    function test_panelMessage() {
        const host = createHost({ tx: { "name": "Vocal" }, channel: { "name": "Vox" } })
        const syncPanel = panel(openPopup(host.monitor), "namePanel")
        compare(syncPanel.message.text, "Channel <font color=\"" + Style.colors.highlightColor
                + "\">name</font> mismatch detected.")
        compare(syncPanel.message.textFormat, Text.RichText)
        compare(syncPanel.controlsLayout.columns, 3)
        compare(syncPanel.radius, Style.smallMargin)
        const keep = findChild(syncPanel, "keepChannelButton")
        compare([keep.text, keep.font.pixelSize], ["Keep", 11])
        host.monitor.notificationMenu.close()
    }

    // Built for device id notices though nothing creates it yet: both rows, both buttons.
    function test_inventoryDeviceIdPanel() {
        const item = createTemporaryObject(deviceIdItemComponent, testCase)
        const idPanel = createTemporaryObject(inventoryPanelComponent, testCase, { "syncable": item })
        compare(idPanel.message.text, "<font color=\"" + Style.colors.highlightColor + "\">TX S/N</font> mismatch detected.")
        compare(idPanel.controlsLayout.columns, 3)
        const inventoryValue = findChild(idPanel, "inventoryValue")
        compare([inventoryValue.text, inventoryValue.textFormat], ["<i>258</i>", Text.PlainText])
        compare(findChild(idPanel, "deviceValue").text, "")
        mouseClick(findChild(idPanel, "keepDeviceButton"))
        mouseClick(findChild(idPanel, "keepInventoryButton"))
        compare(item.kept, ["device", "inventory"])
    }

    // A write as the dispatcher hands it on, in the form of the expectations below.
    function written(entry) {
        const message = entry.message
        if (entry.type === "ChannelConfigSetRequest")
            return ["channel", message.szItem, message.value]
        if (message.szFamily === Devices.tx.mivoTransmitterFamily)
            return ["tx", message.szItemKey, message.value]
        return ["rx", message.szFamily === "" ? "no family" : message.szFamily,
                JSON.stringify(message.nestedItems), message.szItemKey, message.value]
    }

    function test_keep_data() {
        const vocal = { "name": "Vocal", "groupMask": 18, "frequency": 607250 }
        const inStep = { "name": "Vocal", "group": 2, "frequency": 607.25 }
        const rxAt = frequency => ({ "frequency": frequency, "active": true })
        const rxWrite = value => ["rx", "axientReceiver", "{\"channels\":\"1\"}", "frequency", value]
        return [
            { tag: "name, keep channel", tx: vocal, channel: { "name": "Vox", "group": 2, "frequency": 607.25 },
              panel: "namePanel", button: "keepChannelButton", writes: [["tx", "name", "Vox"]] },
            { tag: "name, keep TX", tx: vocal, channel: { "name": "Vox", "group": 2, "frequency": 607.25 },
              panel: "namePanel", button: "keepTxButton", writes: [["channel", "name", "Vocal"]] },
            { tag: "group, keep channel", tx: vocal, channel: { "name": "Vocal", "group": 3, "frequency": 607.25 },
              panel: "groupPanel", button: "keepChannelButton", writes: [["tx", "groupMask", 4]] },
            { tag: "group, keep TX", tx: vocal, channel: { "name": "Vocal", "group": 3, "frequency": 607.25 },
              panel: "groupPanel", button: "keepTxButton", writes: [["channel", "group", 2]] },
            { tag: "frequency, keep channel", tx: vocal, rx: rxAt(607250),
              channel: { "name": "Vocal", "group": 2, "frequency": 470.15000000000003 },
              panel: "frequencyPanel", button: "keepChannelButton",
              writes: [["tx", "frequency", 470150], rxWrite(470150)] },
            { tag: "frequency, keep channel without receiver channel", tx: vocal,
              channel: { "name": "Vocal", "group": 2, "frequency": 512.05 },
              panel: "frequencyPanel", button: "keepChannelButton",
              writes: [["tx", "frequency", 512050], ["rx", "no family", "{\"channels\":\"\"}", "frequency", 512050]] },
            { tag: "frequency, keep TX", tx: vocal, rx: rxAt(512050),
              channel: { "name": "Vocal", "group": 2, "frequency": 512.05 },
              panel: "frequencyPanel", button: "keepTxButton",
              writes: [rxWrite(607250), ["channel", "frequency", 607.25]] },
            { tag: "frequency, keep TX, receiver already there", tx: vocal, rx: rxAt(607250),
              channel: { "name": "Vocal", "group": 2, "frequency": 512.05 },
              panel: "frequencyPanel", button: "keepTxButton", writes: [["channel", "frequency", 607.25]] },
            { tag: "frequency, keep RX", tx: vocal, rx: rxAt(512050), channel: inStep,
              panel: "frequencyPanel", button: "keepRxButton",
              writes: [["tx", "frequency", 512050], ["channel", "frequency", 512.05]] },
            { tag: "frequency, keep a channel without frequency", tx: vocal, channel: inStep, withFrequency: false,
              panel: "frequencyPanel", button: "keepChannelButton", writes: [] }
        ]
    }

    // Each "Keep" writes the kept value to the sides that differ, the devices first; a transmitter
    // write shows as its pending value.
    function test_keep(data) {
        const host = createHost(data)
        const popup = openPopup(host.monitor)
        const syncPanel = panel(popup, data.panel)
        verify(syncPanel.visible)
        const signalled = []
        for (const signalName of ["syncToChannel", "syncToTransmitter", "syncToReceiver"])
            syncPanel[signalName].connect(() => signalled.push(signalName))
        const side = { "keepChannelButton": "syncToChannel", "keepTxButton": "syncToTransmitter",
                       "keepRxButton": "syncToReceiver" }[data.button]
        if (data.writes.some(write => write[1] === "no family"))
            ignoreWarning(/Unsupported device family/)
        dispatched = []
        mouseClick(findChild(syncPanel, data.button))
        compare(dispatched.map(written), data.writes)
        compare(signalled, [side])
        // The receiver channel takes what it was sent.
        const rxWritten = data.writes.filter(write => write[0] === "rx" && data.rx !== undefined)
        if (rxWritten.length > 0) {
            ReceiverStore.channelModel.setProperties(ReceiverStore.channelModel.indexOf("modelUuid", rxRowId),
                                                     { "frequency": attribute(rxWritten[0][4], "config") })
        }
        // In step on every side, or, with nothing written, still out of step.
        tryCompare(host.monitor, "visible", data.writes.length === 0)
        if (data.writes.length === 0)
            verify(syncPanel.visible)
    }

    // The popup stays while anything differs; when the last difference is kept it closes with the
    // icon. Confirmed by the transmitter, the kept values stay.
    function test_popupClosesOnceEverythingMatches() {
        const host = createHost({ tx: { "name": "Vocal", "groupMask": 2, "frequency": 607250 },
                                  channel: { "name": "Vox", "group": 2, "frequency": 512.05 } })
        guardedPopup = openPopup(host.monitor)
        mouseClick(findChild(panel(guardedPopup, "namePanel"), "keepChannelButton"))
        tryCompare(panel(guardedPopup, "namePanel"), "visible", false)
        // The panel that had the keys went: the next panel's first control has them.
        tryVerify(() => FocusWalk.isInside(testCase.Window.window.activeFocusItem, panel(guardedPopup, "frequencyPanel")),
                  undefined, "the frequency panel has the keys")
        // The channel has no receiver channel: its write names no family.
        ignoreWarning(/Unsupported device family/)
        verify(host.monitor.visible)
        verify(guardedPopup.opened)
        mouseClick(findChild(panel(guardedPopup, "frequencyPanel"), "keepTxButton"))
        tryCompare(host.monitor, "visible", false)
        tryCompare(testCase, "guardedPopup", null)
        verify(TestDevices.relayHeartbeat(host.txLiveData.uuid, gatewayId, -50, { "name": "Vox" }))
        tryVerify(() => !Attributes.isRequestPending(host.txLiveData.deviceAttributes[Devices.tx.nameKey]), 30000)
        compare(host.monitor.syncable.inSync, true)
    }

    // The open popup shows in the overlay but goes with the monitor's host, as a strip's does when
    // its channel leaves the grid.
    function test_popupGoesWithTheMonitor() {
        const host = createHost({ tx: { "name": "Vocal" }, channel: { "name": "Vox" } })
        guardedPopup = openPopup(host.monitor)
        verify(guardedPopup.parent === Overlay.overlay)
        host.destroy()
        tryCompare(testCase, "guardedPopup", null)
    }
}
