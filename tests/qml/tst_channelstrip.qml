import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// The channel strip over the real stores: which view each panel loads by tab and device family, the
// remembered families, colours, footer and the receiver panel's visibility, and the actions its
// edits raise, in order. Devices are rows of the stores' own models (a transmitter relayed by a test
// gateway where a request has to reach it); the receiver link the channel store keeps is written
// into the channel's row, as no receiver is found in this run.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "91"
    readonly property string sessionLinkId: "4321"
    property var dispatched: []
    property var addedTxRows: []
    property var addedUnitRows: []
    property var addedRxChannelRows: []
    // Receivers entered through TestDevices, as [family, uuid].
    property var addedReceivers: []

    name: "ChannelStrip"
    when: windowShown
    visible: true
    width: 300
    height: 420

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": message })
        }
    }

    Component {
        id: stripComponent

        ChannelStrip {}
    }

    SignalSpy {
        id: rssiSpy

        signalName: "mivoRssiMonitorRequested"
    }

    function attribute(value, type) {
        return { "attributeType": type || "status", "value": value }
    }

    function rowIndex(model, id) {
        return model.indexOf(Stores.modelIdKey, id)
    }

    // A channel with these items; its uuid.
    function addChannel(fields) {
        const name = "Strip " + Math.random()
        AppActions.AddChannelToInventory(Object.assign({ "name": name }, fields), [])
        const found = ChannelStore.FindChannels(Channels.nameKey, name)
        compare(found.length, 1, "channel " + name)
        return found[0]
    }

    function removeChannels() {
        for (let row = ChannelStore.channelInventory.count - 1; row >= 0; --row)
            AppActions.RemoveChannelFromInventory(ChannelStore.channelInventory.get(row)[Stores.modelIdKey])
        compare(ChannelStore.channelInventory.count, 0)
    }

    // The link to a receiver unit that the channel store keeps: null for none.
    function linkReceiver(channelUuid, unitUuid) {
        ChannelStore.channelInventory.setProperties(rowIndex(ChannelStore.channelInventory, channelUuid),
                                                    { [Channels.rxUuidKey]: attribute(unitUuid) })
    }

    function addTxRow(id, values) {
        const row = { "modelUuid": id, "id": attribute(id, "property") }
        for (const key in values)
            row[key] = attribute(values[key], key === Devices.familyKey ? "property" : "status")
        TransmitterStore.connectedTransmitters.append(row)
        addedTxRows.push(id)
    }

    function setTxRow(id, values) {
        const changed = {}
        for (const key in values)
            changed[key] = attribute(values[key])
        TransmitterStore.connectedTransmitters.setProperties(rowIndex(TransmitterStore.connectedTransmitters, id),
                                                            changed)
    }

    function addUnit(uuid, family) {
        const row = { "modelUuid": uuid, "deviceId": attribute(uuid, "property") }
        if (family !== undefined)
            row[Devices.familyKey] = attribute(family, "property")
        ReceiverStore.unitModel.append(row)
        addedUnitRows.push(uuid)
    }

    function addRxChannel(unitUuid, channel, family, active) {
        const uuid = ReceiverStore.GetChannelId(unitUuid, channel)
        ReceiverStore.channelModel.append({ "modelUuid": uuid, "id": attribute(channel, "property"),
                                            "deviceUuid": attribute(unitUuid, "property"),
                                            [Devices.familyKey]: attribute(family, "property"),
                                            "active": attribute(active) })
        addedRxChannelRows.push(uuid)
    }

    function removeRow(model, id) {
        const row = rowIndex(model, id)
        if (row >= 0)
            model.remove(row, 1)
    }

    function createStrip(channelUuid) {
        const strip = createTemporaryObject(stripComponent, testCase, { "channelId": channelUuid })
        verify(strip)
        return strip
    }

    function panel(strip, side) {
        return findChild(strip, side === "tx" ? "txPanel" : "rxPanel")
    }

    function loadedView(strip, side) {
        return findChild(panel(strip, side), "widgetLoader").item
    }

    function viewName(strip, side) {
        const source = String(panel(strip, side).source)
        return source.replace("qrc:/Views/", "").replace(".qml", "")
    }

    function setTab(channelUuid, tab) {
        AppActions.ChannelConfigSetRequest(channelUuid, Channels.uiTabIndexKey, tab)
    }

    // The device and channel requests since the last clear, as [type, item, value] (with the nested
    // path of a device request).
    function requests() {
        return dispatched.filter(entry => entry.type === "SetDeviceConfigRequest"
                                          || entry.type === "ChannelConfigSetRequest")
                         .map(entry => entry.type === "SetDeviceConfigRequest"
                              ? [entry.message.szDeviceId, JSON.stringify(entry.message.nestedItems),
                                 entry.message.szItemKey, entry.message.value]
                              : ["channel", entry.message.szItem, entry.message.value])
    }

    function txRowValue(txId, key) {
        const row = rowIndex(TransmitterStore.connectedTransmitters, txId)
        return row < 0 ? undefined : Attributes.getValue(TransmitterStore.connectedTransmitters.get(row)[key])
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        verify(TestDevices.addGateway(gatewayId, "Strip gateway", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
    }

    function cleanupTestCase() {
        TestDevices.removeGateway(gatewayId)
    }

    function cleanup() {
        removeChannels()
        for (const id of addedTxRows)
            removeRow(TransmitterStore.connectedTransmitters, id)
        for (const id of addedUnitRows)
            removeRow(ReceiverStore.unitModel, id)
        for (const id of addedRxChannelRows)
            removeRow(ReceiverStore.channelModel, id)
        for (const [family, uuid] of addedReceivers)
            TestDevices.removeReceiver(family, uuid)
        addedTxRows = []
        addedUnitRows = []
        addedReceivers = []
        addedRxChannelRows = []
        Stores.channel.setConfigRequest(Stores.channel.hideReceiverPanelKey, false)
        dispatched = []
    }

    // Views by tab and family. Views of one panel that stay the same from tab to tab are the same
    // objects: a view is created again only when its source changes.
    function test_panels_data() {
        const notSet = ["TransmitterNotSetWidget", "TransmitterNotSetWidget", "TransmitterNotSetWidget"]
        const rxNotSet = ["ReceiverNotSetWidget", "ReceiverNotSetWidget", "ReceiverNotSetWidget"]
        const mivo = ["MivoTransmitterCommandWidget", "MivoTransmitterSettingsWidget", "MivoTransmitterInfoWidget"]
        const axient = ["AxientReceiverMonitorWidget", "AxientReceiverSettingsWidget", "AxientReceiverInfoWidget"]
        const sennheiser = ["SennheiserReceiverMonitorWidget", "SennheiserReceiverSettingsWidget",
                            "SennheiserReceiverInfoWidget"]
        return [
            { tag: "no devices", txId: "", rxId: "", tx: notSet, rx: rxNotSet },
            { tag: "mivo transmitter, axient receiver", txId: "s-1", txFamily: "mivoTransmitter", rxId: "R1",
              rxFamily: "axientReceiver", tx: mivo, rx: axient },
            { tag: "em373x receiver, no transmitter", txId: "", rxId: "R2", rxFamily: "em373xReceiver",
              tx: notSet, rx: sennheiser },
            { tag: "other families", txId: "s-2", txFamily: "mivoSimulatedTransmitter", rxId: "R3",
              rxFamily: "genericDevice", tx: mivo, rx: axient },
            { tag: "devices not heard", txId: "s-3", rxId: "R4", tx: mivo, rx: axient }
        ]
    }

    function test_panels(data) {
        const channel = addChannel({ "txId": data.txId, "rxId": data.rxId, "rxChannelNumber": "1" })
        if (data.txFamily !== undefined)
            addTxRow(data.txId, { [Devices.familyKey]: data.txFamily })
        if (data.rxFamily !== undefined) {
            addUnit("u-" + data.rxId, data.rxFamily)
            linkReceiver(channel, "u-" + data.rxId)
        }
        const strip = createStrip(channel)
        let previous = {}
        for (let tab = 0; tab < 3; ++tab) {
            setTab(channel, tab)
            compare(strip.currentTab, tab)
            for (const side of ["tx", "rx"]) {
                compare(viewName(strip, side), data[side][tab], side + " on tab " + tab)
                const view = loadedView(strip, side)
                verify(view !== null, side + " view on tab " + tab)
                if (tab > 0)
                    compare(view === previous[side], data[side][tab] === data[side][tab - 1],
                            side + " view kept from tab " + (tab - 1))
                previous[side] = view
            }
        }
        // The views get the strip's live objects.
        setTab(channel, 0)
        if (data.tx[0] === "MivoTransmitterCommandWidget")
            verify(loadedView(strip, "tx").txLiveData === strip.txLiveData)
        if (data.rx[0] === "ReceiverNotSetWidget")
            verify(loadedView(strip, "rx").channelLiveData === strip.channelLiveData)
        else {
            verify(loadedView(strip, "rx").rxChannelLiveData === strip.rxChannelLiveData)
            verify(loadedView(strip, "rx").rxUnitLiveData === strip.rxUnitLiveData)
        }
    }

    // The receiver panel keeps the kind of view of the last family it saw, until the id is cleared.
    function test_receiverFamilyIsRemembered() {
        const channel = addChannel({ "rxId": "E1", "rxChannelNumber": "1" })
        addUnit("u-e1", "em373xReceiver")
        addUnit("u-a1", "axientReceiver")
        const strip = createStrip(channel)
        compare(viewName(strip, "rx"), "AxientReceiverMonitorWidget")
        linkReceiver(channel, "u-e1")
        compare(viewName(strip, "rx"), "SennheiserReceiverMonitorWidget")
        const sennheiser = loadedView(strip, "rx")

        // The unit leaves: its family is gone, the view stays.
        removeRow(ReceiverStore.unitModel, "u-e1")
        compare(strip.rxFamily, undefined)
        compare(strip.rxLastValidFamily, "em373xReceiver")
        verify(loadedView(strip, "rx") === sennheiser)

        // Another id: the view stays until the channel follows the new unit.
        AppActions.ChannelConfigSetRequest(channel, Channels.rxIdKey, "A1")
        verify(loadedView(strip, "rx") === sennheiser)
        linkReceiver(channel, "u-a1")
        compare(viewName(strip, "rx"), "AxientReceiverMonitorWidget")

        // Cleared: the not-set view, and the family is forgotten.
        linkReceiver(channel, null)
        AppActions.ChannelConfigSetRequest(channel, Channels.rxIdKey, "")
        compare(viewName(strip, "rx"), "ReceiverNotSetWidget")
        compare(strip.rxLastValidFamily, null)
        setTab(channel, 2)
        compare(viewName(strip, "rx"), "ReceiverNotSetWidget")
        AppActions.ChannelConfigSetRequest(channel, Channels.rxIdKey, "E1")
        compare(viewName(strip, "rx"), "AxientReceiverInfoWidget")
    }

    // An EM373x receiver that goes offline, on the stores' own road: the receiver store drops its
    // rows and the channel store the channel's link. The strip keeps the EM373x views until the
    // receiver is back, and never takes the family of no receiver for one.
    function test_receiverFamilyOutlivesItsReceiver() {
        const channel = addChannel({ "rxId": "EM-OFF", "rxChannelNumber": "1" })
        verify(TestDevices.addReceiver("em373xReceiver", "u-em-off", "EM-OFF", 2))
        addedReceivers.push(["em373xReceiver", "u-em-off"])
        const strip = createStrip(channel)
        tryCompare(strip, "rxUuid", "u-em-off", 30000)
        compare(strip.rxLastValidFamily, "em373xReceiver")
        compare(viewName(strip, "rx"), "SennheiserReceiverMonitorWidget")
        const view = loadedView(strip, "rx")
        const families = []
        const record = () => families.push(strip.rxLastValidFamily)
        strip.rxLastValidFamilyChanged.connect(record)

        verify(TestDevices.removeReceiver("em373xReceiver", "u-em-off"))
        tryVerify(() => !Utils.isValueValid(strip.rxUuid) || strip.rxUuid === "", 30000, "the link is gone")
        compare(strip.rxLastValidFamily, "em373xReceiver")
        verify(loadedView(strip, "rx") === view)
        setTab(channel, 2)
        compare(viewName(strip, "rx"), "SennheiserReceiverInfoWidget")

        verify(TestDevices.addReceiver("em373xReceiver", "u-em-off", "EM-OFF", 2))
        tryCompare(strip, "rxUuid", "u-em-off", 30000)
        compare(viewName(strip, "rx"), "SennheiserReceiverInfoWidget")
        strip.rxLastValidFamilyChanged.disconnect(record)
        compare(families, [])
    }

    function test_transmitterFamilyIsRemembered() {
        const channel = addChannel({ "txId": "s-10" })
        addTxRow("s-10", { [Devices.familyKey]: "mivoTransmitter" })
        const strip = createStrip(channel)
        compare(strip.txLastValidFamily, "mivoTransmitter")
        // A transmitter not heard: the family stays.
        AppActions.ChannelConfigSetRequest(channel, Channels.txIdKey, "s-11")
        compare(strip.txFamily, undefined)
        compare(strip.txLastValidFamily, "mivoTransmitter")
        compare(viewName(strip, "tx"), "MivoTransmitterCommandWidget")
        AppActions.ChannelConfigSetRequest(channel, Channels.txIdKey, "")
        compare(strip.txLastValidFamily, null)
        compare(viewName(strip, "tx"), "TransmitterNotSetWidget")
    }

    function test_getWidgetInfo_data() {
        return [
            { tag: "mivo", tab: 1, key: "txWidgetInfo", family: "mivoTransmitter",
              view: "MivoTransmitterSettingsWidget", properties: ["channelLiveData", "txLiveData"] },
            { tag: "absent family", tab: 2, key: "txWidgetInfo", family: undefined,
              view: "MivoTransmitterInfoWidget", properties: ["txLiveData"] },
            { tag: "empty family", tab: 0, key: "rxWidgetInfo", family: "",
              view: "AxientReceiverMonitorWidget", properties: ["rxChannelLiveData", "rxUnitLiveData"] },
            { tag: "family of an object member", tab: 0, key: "rxWidgetInfo", family: "toString",
              view: "AxientReceiverMonitorWidget", properties: ["rxChannelLiveData", "rxUnitLiveData"] },
            { tag: "em373x", tab: 2, key: "rxWidgetInfo", family: "em373xReceiver",
              view: "SennheiserReceiverInfoWidget", properties: ["rxChannelLiveData", "rxUnitLiveData"] },
            { tag: "tab 3", tab: 3, key: "txWidgetInfo", family: "mivoTransmitter",
              warning: "Invalid tab Index: 3" },
            { tag: "tab -1", tab: -1, key: "rxWidgetInfo", family: "axientReceiver",
              warning: "Invalid tab Index: -1" },
            { tag: "other panel", tab: 0, key: "notesWidgetInfo", family: "mivoTransmitter",
              warning: "Invalid widget key: notesWidgetInfo" }
        ]
    }

    function test_getWidgetInfo(data) {
        const strip = createStrip("")
        compare(strip.viewTabs.model.length, 3)
        compare(strip.viewTabs.model.map(entry => entry.icon), [Style.icons.home, Style.icons.gear,
                                                                 Style.icons.infoCircle])
        if (data.warning !== undefined)
            ignoreWarning(data.warning)
        const entry = strip.getWidgetInfo(data.tab, data.key, data.family)
        if (data.warning !== undefined) {
            compare(entry, undefined)
            return
        }
        compare(entry.source, "qrc:/Views/" + data.view + ".qml")
        compare(Object.keys(entry.properties).sort(), data.properties)
        for (const name of data.properties)
            verify(entry.properties[name] === strip[name], name)
    }

    // A tab beyond the table (the notes shortcut sets 3): the panels with a device keep their views
    // and say why; a strip created on that tab shows only its not-set views.
    function test_tabBeyondTheTable() {
        const channel = addChannel({ "txId": "", "rxId": "R9", "rxChannelNumber": "1" })
        const strip = createStrip(channel)
        const axient = loadedView(strip, "rx")
        const notSet = loadedView(strip, "tx")
        ignoreWarning("Invalid tab Index: 3")
        setTab(channel, Channels.notesTabIndex)
        compare(strip.currentTab, 3)
        verify(loadedView(strip, "rx") === axient)
        verify(loadedView(strip, "tx") === notSet)

        ignoreWarning("Invalid tab Index: 3")
        const late = createStrip(channel)
        compare(viewName(late, "tx"), "TransmitterNotSetWidget")
        compare(String(panel(late, "rx").source), "")
        // Gone before the channel is, which would set the tab back to home.
        strip.destroy()
        late.destroy()
        wait(0)
    }

    function test_noTabValueIsHome() {
        const strip = createStrip("no-such-channel")
        compare(strip.currentTab, 0)
        compare(strip.txId, undefined)
        compare(findChild(strip, "tabBar").currentIndex, 0)
    }

    function test_footerAndBackground_data() {
        return [
            { tag: "no group", group: undefined, footer: "None", color: "#989798" },
            { tag: "group 0", group: 0, footer: "None", color: "#989798" },
            { tag: "group 3 unnamed", group: 3, footer: "Group 3", color: "#989798" },
            { tag: "group 3 named and coloured", group: 3, name: "Drums", groupColor: "#BB0000", footer: "Drums",
              color: "#BB0000" },
            { tag: "group 3 with an empty colour", group: 3, groupColor: "", footer: "Group 3", color: "#989798" },
            { tag: "group 3 with a text that is no colour", group: 3, groupColor: "notacolour", footer: "Group 3",
              color: "#989798" }
        ]
    }

    function test_footerAndBackground(data) {
        AppActions.GroupConfigSetRequest("3", {}, Groups.nameKey, data.name !== undefined ? data.name : "")
        AppActions.GroupConfigSetRequest("3", {}, Groups.colorKey, data.groupColor !== undefined ? data.groupColor : "")
        const channel = addChannel(data.group !== undefined ? { "group": data.group } : {})
        const strip = createStrip(channel)
        compare(findChild(strip, "footer").text, data.footer)
        verify(Qt.colorEqual(strip.background.color, data.color), String(strip.background.color))
        AppActions.GroupConfigSetRequest("3", {}, Groups.colorKey, "")
        AppActions.GroupConfigSetRequest("3", {}, Groups.nameKey, "")
    }

    // A receiver that goes: its panel is covered as offline, opaque, since its values went with it,
    // and takes no input; the settings tab shows no gain at its minimum. Back, the cover goes.
    function test_receiverGoneShowsOffline() {
        const channel = addChannel({ "rxId": "EM-GONE", "rxChannelNumber": "1" })
        setTab(channel, 1)
        verify(TestDevices.addReceiver("em373xReceiver", "u-em-gone", "EM-GONE", 2))
        addedReceivers.push(["em373xReceiver", "u-em-gone"])
        const strip = createStrip(channel)
        tryCompare(strip, "rxUuid", "u-em-gone", 30000)
        const cover = findChild(panel(strip, "rx"), "offlineCover")
        verify(cover)
        tryCompare(strip, "rxOffline", false)
        compare(cover.visible, false)
        compare(viewName(strip, "rx"), "SennheiserReceiverSettingsWidget")
        verify(findChild(panel(strip, "rx"), "widgetLoader").enabled)

        verify(TestDevices.removeReceiver("em373xReceiver", "u-em-gone"))
        tryCompare(strip, "rxOffline", true, 30000)
        compare(cover.visible, true)
        compare(cover.valuesKnown, false)
        compare(cover.color.a, 1)
        compare(findChild(cover, "offlineText").text, "OFFLINE")
        compare(findChild(panel(strip, "rx"), "widgetLoader").enabled, false)
        // The cover lies over the whole widget area below the header.
        const loader = findChild(panel(strip, "rx"), "widgetLoader")
        verify(cover.y <= loader.y && cover.y + cover.height >= loader.y + loader.height)

        verify(TestDevices.addReceiver("em373xReceiver", "u-em-gone", "EM-GONE", 2))
        tryCompare(strip, "rxOffline", false, 30000)
        compare(cover.visible, false)
    }

    // A transmitter out of range keeps its last values, greyed under the cover; one never heard has
    // none to show.
    function test_transmitterNotHeardShowsOffline() {
        const channel = addChannel({ "txId": "s-30" })
        const strip = createStrip(channel)
        const cover = findChild(panel(strip, "tx"), "offlineCover")
        verify(cover)
        tryCompare(cover, "visible", true)
        compare(cover.valuesKnown, false)
        addTxRow("s-30", { [Devices.familyKey]: "mivoTransmitter", "inMivoRange": true })
        tryCompare(cover, "visible", false)
        setTxRow("s-30", { "inMivoRange": false })
        compare(cover.visible, true)
        compare(cover.valuesKnown, true)
        verify(cover.color.a < 1)
        compare(findChild(panel(strip, "tx"), "widgetLoader").enabled, false)
    }

    function test_panelBodies() {
        const channel = addChannel({ "txId": "s-20", "rxId": "B1", "rxChannelNumber": "2" })
        addTxRow("s-20", { [Devices.familyKey]: "mivoTransmitter", "inMivoRange": true })
        addUnit("u-b1", "axientReceiver")
        addRxChannel("u-b1", "2", "axientReceiver", false)
        linkReceiver(channel, "u-b1")
        const strip = createStrip(channel)
        const bodies = () => [panel(strip, "tx").color.toString(), panel(strip, "rx").color.toString()]
        compare(bodies(), ["#3d3d3d", "#252525"])
        setTxRow("s-20", { "inMivoRange": false })
        ReceiverStore.channelModel.setProperties(rowIndex(ReceiverStore.channelModel, "u-b1|2"),
                                                 { "active": attribute(true) })
        compare(bodies(), ["#252525", "#3d3d3d"])
        compare(strip.rxIsActive, true)
        setTxRow("s-20", { "inMivoRange": true })
        compare(bodies(), ["#3d3d3d", "#3d3d3d"])
    }

    // The global switch wins over the channel's own choice; the expander shows only where the
    // channel hid its panel.
    function test_receiverPanelVisibility_data() {
        return [
            { tag: "shown", hideAll: false, visible: true, panel: true, expander: false, height: 361 },
            { tag: "no value", hideAll: false, visible: undefined, panel: true, expander: false, height: 361 },
            { tag: "hidden by the channel", hideAll: false, visible: false, panel: false, expander: true },
            { tag: "all hidden", hideAll: true, visible: true, panel: false, expander: false, height: 219 },
            { tag: "all hidden, channel hid it", hideAll: true, visible: false, panel: false, expander: false,
              height: 219 }
        ]
    }

    function test_receiverPanelVisibility(data) {
        const channel = addChannel({})
        if (data.visible === undefined)
            ChannelStore.channelInventory.setProperties(rowIndex(ChannelStore.channelInventory, channel),
                                                        { [Channels.rxPanelVisibleKey]: attribute(null, "config") })
        else
            AppActions.ChannelConfigSetRequest(channel, Channels.rxPanelVisibleKey, data.visible)
        Stores.channel.setConfigRequest(Stores.channel.hideReceiverPanelKey, data.hideAll)
        compare(Stores.channel.hideReceiverPanel, data.hideAll)
        const strip = createStrip(channel)
        compare(panel(strip, "rx").visible, data.panel)
        compare(findChild(strip, "panelGap").visible, data.panel)
        compare(findChild(strip, "expander").visible, data.expander)
        compare(findChild(strip, "bottomSpacer").visible, !data.expander)
        if (data.height !== undefined)
            compare(strip.height, data.height)
    }

    // Clicking the expander asks for the panel back; the not-set view's button hides it again.
    function test_expanderAndHideButton() {
        const channel = addChannel({ "rxId": "" })
        const strip = createStrip(channel)
        waitForRendering(strip)
        dispatched = []
        mouseClick(findChild(loadedView(strip, "rx"), "hideButton"))
        compare(requests(), [["channel", "rxPanelVisible", false]])
        const expander = findChild(strip, "expander")
        tryCompare(expander, "visible", true)
        compare(expander.text, Style.icons.caretDown)
        dispatched = []
        mouseClick(expander)
        compare(requests(), [["channel", "rxPanelVisible", true]])
        compare(panel(strip, "rx").visible, true)
        compare(expander.visible, false)
    }

    // A click raises the tab, also on the current one; the bar follows the channel's tab.
    function test_tabClick() {
        const channel = addChannel({})
        const strip = createStrip(channel)
        waitForRendering(strip)
        const bar = findChild(strip, "tabBar")
        for (const index of [2, 2, 0]) {
            dispatched = []
            mouseClick(findChild(strip, "tabButton" + index))
            compare(requests(), [["channel", "uiTabIndex", index]])
            compare(strip.currentTab, index)
            compare(bar.currentIndex, index)
        }
        setTab(channel, 1)
        compare(bar.currentIndex, 1)
        verify(findChild(strip, "tabButton1").checked)
    }

    // The view tabs by keys: Tab goes on from the frequency to the tabs in turn, each showing that it
    // has the keyboard whether it is the current tab or not; Enter and Space ask for the tab.
    function test_tabsByKeyboard() {
        const channel = addChannel({})
        const strip = createStrip(channel)
        waitForRendering(strip)
        findChild(strip, "frequencyBox").forceActiveFocus(Qt.TabFocusReason)
        for (const index of [0, 1, 2]) {
            keyClick(Qt.Key_Tab)
            const button = findChild(strip, "tabButton" + index)
            verify(button.activeFocus, "Tab reaches tab " + index)
            compare(button.checked, index === strip.currentTab)
            verify(findChild(button, "focusMark").visible, "tab " + index + " shows that it has the keyboard")
        }
        dispatched = []
        keyClick(Qt.Key_Return)
        compare(requests(), [["channel", "uiTabIndex", 2]])
        compare(strip.currentTab, 2)
        verify(findChild(findChild(strip, "tabButton2"), "focusMark").visible, "the current tab shows the ring too")
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        dispatched = []
        keyClick(Qt.Key_Space)
        compare(requests(), [["channel", "uiTabIndex", 1]])
    }

    // Device requests first, the channel last; only a different frequency is sent, in kHz, and to
    // the receiver channel only while it is active.
    function test_frequencyEdit_data() {
        return [
            { tag: "receiver active", txId: "601", active: true, channel: 470.125,
              expected: [["601", "{}", "frequency", 606125], ["u-f1", "{\"channels\":\"2\"}", "frequency", 606125],
                         ["channel", "frequency", 606.125]] },
            { tag: "receiver not active", txId: "602", active: false, channel: 470.125,
              expected: [["602", "{}", "frequency", 606125], ["channel", "frequency", 606.125]] },
            { tag: "new channel", txId: "603", active: false, channel: undefined,
              expected: [["603", "{}", "frequency", 606125], ["channel", "frequency", 606.125]] },
            { tag: "transmitter out of range", txId: "604", active: true, channel: 470.125, outOfRange: true,
              expected: [["u-f1", "{\"channels\":\"2\"}", "frequency", 606125], ["channel", "frequency", 606.125]] },
            { tag: "same frequency", txId: "605", active: true, channel: 606.125, expected: [] }
        ]
    }

    function test_frequencyEdit(data) {
        for (let row = Frequencies.model.count - 1; row >= 0; --row)
            AppActions.RemoveFreqFromInventory(Frequencies.model.get(row)[Frequencies.idKey])
        for (const frequency of [470.125, 606.125])
            AppActions.AddFreqToInventory({ [Frequencies.freqKey]: frequency })
        tryCompare(Frequencies.model, "count", 2)

        verify(TestDevices.relayHeartbeat(data.txId, gatewayId, -60, { "linkId": Number(sessionLinkId) }))
        tryVerify(() => txRowValue(data.txId, Devices.tx.inMivoRangeKey) === true, 30000)
        if (data.outOfRange) {
            verify(TestDevices.setTransmitterAttributes(data.txId, { "inMivoRange": false }))
            tryVerify(() => txRowValue(data.txId, Devices.tx.inMivoRangeKey) === false)
        }
        const fields = { "txId": data.txId, "rxId": "F1", "rxChannelNumber": "2" }
        if (data.channel !== undefined)
            fields.frequency = data.channel
        const channel = addChannel(fields)
        addUnit("u-f1", "axientReceiver")
        addRxChannel("u-f1", "2", "axientReceiver", data.active)
        linkReceiver(channel, "u-f1")
        const strip = createStrip(channel)
        waitForRendering(strip)

        const box = findChild(strip, "frequencyBox")
        compare(box.displayText, (data.channel !== undefined ? data.channel : 0).toFixed(3) + " MHz")
        dispatched = []
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        const list = findChild(box.popup.contentItem, "rowList")
        const row = list.itemAtIndex(1)
        compare(findChild(row, "rowText").text, "606.125 MHz")
        mouseClick(row, row.width / 2, row.height / 2)
        compare(requests(), data.expected)
        tryCompare(box.popup, "visible", false)
        if (data.expected.length > 0)
            compare(box.displayText, "606.125 MHz")
    }

    // One click on the frequency box opens the list with the listed frequencies; with none listed,
    // the click readies the field for typing instead of opening an empty list.
    function test_frequencyBoxOneClick_data() {
        return [
            { tag: "listed frequencies", listed: [470.125, 606.125] },
            { tag: "no frequencies", listed: [] }
        ]
    }

    function test_frequencyBoxOneClick(data) {
        for (let row = Frequencies.model.count - 1; row >= 0; --row)
            AppActions.RemoveFreqFromInventory(Frequencies.model.get(row)[Frequencies.idKey])
        for (const frequency of data.listed)
            AppActions.AddFreqToInventory({ [Frequencies.freqKey]: frequency })
        tryCompare(Frequencies.model, "count", data.listed.length)
        const strip = createStrip(addChannel({ "frequency": 470.125 }))
        waitForRendering(strip)
        const box = findChild(strip, "frequencyBox")
        mouseClick(box, box.width / 4, box.height / 2)
        verify(box.activeFocus)
        if (data.listed.length > 0) {
            tryCompare(box.popup, "opened", true)
            compare(findChild(box.popup.contentItem, "rowList").count, data.listed.length)
            box.popup.close()
        } else {
            tryVerify(() => box.inputText.activeFocus)
            tryCompare(box.popup, "visible", false)
            compare(box.inputText.text, "470.125")
        }
        tryCompare(box.popup, "visible", false)
    }

    // The name goes to the transmitter and then to the channel, on Enter and on Tab, also unchanged;
    // a transmitter out of range gets nothing.
    function test_nameEdit_data() {
        return [
            { tag: "enter", txId: "611", key: Qt.Key_Return, text: "Vocal",
              expected: [["611", "{}", "name", "Vocal"], ["channel", "name", "Vocal"]] },
            { tag: "tab", txId: "612", key: Qt.Key_Tab, text: "Keys",
              expected: [["612", "{}", "name", "Keys"], ["channel", "name", "Keys"]] },
            { tag: "unchanged", txId: "613", key: Qt.Key_Return, text: "",
              expected: [["613", "{}", "name", "Start"], ["channel", "name", "Start"]] },
            { tag: "out of range", txId: "614", key: Qt.Key_Return, text: "Bass", outOfRange: true,
              expected: [["channel", "name", "Bass"]] }
        ]
    }

    function test_nameEdit(data) {
        verify(TestDevices.relayHeartbeat(data.txId, gatewayId, -60, { "linkId": 0 }))
        tryVerify(() => txRowValue(data.txId, Devices.tx.inMivoRangeKey) === true, 30000)
        if (data.outOfRange) {
            verify(TestDevices.setTransmitterAttributes(data.txId, { "inMivoRange": false }))
            tryVerify(() => txRowValue(data.txId, Devices.tx.inMivoRangeKey) === false)
        }
        const channel = addChannel({ "txId": data.txId })
        AppActions.ChannelConfigSetRequest(channel, Channels.nameKey, "Start")
        const strip = createStrip(channel)
        waitForRendering(strip)
        const field = findChild(strip, "nameField")
        compare(field.displayText, "Start")
        compare(field.maximumLength, 15)
        dispatched = []
        mouseDoubleClickSequence(field)
        compare(field.state, "editable")
        for (const character of data.text)
            keyClick(character)
        keyClick(data.key)
        compare(requests(), data.expected)
        compare(field.state, data.key === Qt.Key_Return ? "selected" : "display")
        // Enter keeps the keys on the field (its claim on them while the transmitter takes the name),
        // with the ring of a key; Tab moves on.
        compare(field.focus, data.key === Qt.Key_Return)
        compare(findChild(field, "focusMark").visible, field.activeFocus && data.key === Qt.Key_Return)
        const name = data.text !== "" ? data.text : "Start"
        compare(field.displayText, name)
    }

    // By the keyboard alone: Tab goes from the menu button to the name, which shows that it has the
    // keyboard, and on to the frequency; F2 on the name opens its editor and Enter renames. After
    // Enter the editor is gone and the name keeps the keys, its ring showing; the transmitter's
    // pending name takes them while it lasts, and they come back once the transmitter confirms.
    function test_nameByKeyboard() {
        verify(TestDevices.relayHeartbeat("631", gatewayId, -60, { "linkId": 0 }))
        tryVerify(() => txRowValue("631", Devices.tx.inMivoRangeKey) === true, 30000)
        const channel = addChannel({ "txId": "631" })
        AppActions.ChannelConfigSetRequest(channel, Channels.nameKey, "Start")
        const strip = createStrip(channel)
        waitForRendering(strip)
        const menuButton = findChild(strip, "menuButton")
        const field = findChild(strip, "nameField")
        menuButton.forceActiveFocus(Qt.TabFocusReason)
        verify(findChild(menuButton, "focusMark").visible, "the menu button shows that it has the keyboard")
        keyClick(Qt.Key_Tab)
        verify(field.activeFocus, "Tab goes from the menu button to the name")
        verify(findChild(field, "focusMark").visible, "the name shows that it has the keyboard")
        keyClick(Qt.Key_Tab)
        verify(findChild(strip, "frequencyBox").activeFocus, "Tab goes on from the name to the frequency")
        keyClick(Qt.Key_Tab, Qt.ShiftModifier)
        verify(field.activeFocus)
        dispatched = []
        keyClick(Qt.Key_F2)
        compare(field.state, "editable")
        compare(field.editor.selectedText, "Start")
        for (const character of "Lead")
            keyClick(character)
        keyClick(Qt.Key_Return)
        compare(requests(), [["631", "{}", "name", "Lead"], ["channel", "name", "Lead"]])
        const ring = findChild(field, "focusMark")
        const shown = () => [field.state, field.activeFocus, ring.visible, field.editor.visible,
                             field.editor.activeFocus]
        compare(shown(), ["selected", true, true, false, false], "the name, not its editor, has the keys")
        tryCompare(field, "enabled", false)
        verify(!ring.visible, "no ring while the name is pending")
        verify(TestDevices.relayHeartbeat("631", gatewayId, -60, { "name": "Lead" }))
        tryCompare(field, "enabled", true, 30000)
        compare(shown(), ["selected", true, true, false, false], "the keys back on the name once confirmed")
        keyClick(Qt.Key_Tab)
        verify(findChild(strip, "frequencyBox").activeFocus, "Tab goes on from the renamed name")
        verify(!ring.visible)
        // Tab and Shift+Tab while the name is pending go on from its place in the strip.
        for (const [key, modifiers, next] of [[Qt.Key_Tab, Qt.NoModifier, "frequencyBox"],
                                              [Qt.Key_Tab, Qt.ShiftModifier, "menuButton"]]) {
            field.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_F2)
            keyClick(Qt.Key_End)
            keyClick("s")
            keyClick(Qt.Key_Return)
            tryCompare(field, "enabled", false)
            keyClick(key, modifiers)
            verify(findChild(strip, next).activeFocus, `${next} has the keys after a Tab from the pending name`)
            verify(TestDevices.relayHeartbeat("631", gatewayId, -60, { "name": field.displayText }))
            tryCompare(field, "enabled", true, 30000)
            verify(findChild(strip, next).activeFocus, "the keys stay where Tab put them")
        }
    }

    // A pending transmitter name disables the name field; a pending frequency on either device the
    // frequency box.
    function test_pendingRequestsDisableEditors() {
        verify(TestDevices.relayHeartbeat("621", gatewayId, -60, { "linkId": 0 }))
        tryVerify(() => txRowValue("621", Devices.tx.inMivoRangeKey) === true, 30000)
        const channel = addChannel({ "txId": "621" })
        const strip = createStrip(channel)
        const field = findChild(strip, "nameField")
        const box = findChild(strip, "frequencyBox")
        verify(field.enabled && box.enabled)
        strip.txLiveData.setConfigRequest(Devices.tx.nameKey, "Pending")
        tryCompare(field, "enabled", false)
        verify(box.enabled)
        strip.txLiveData.setConfigRequest(Devices.tx.freqKey, 520125)
        tryCompare(box, "enabled", false)
        // Confirmed by the transmitter.
        verify(TestDevices.relayHeartbeat("621", gatewayId, -60, { "name": "Pending", "frequency": 520125 }))
        tryCompare(field, "enabled", true, 30000)
        tryCompare(box, "enabled", true, 30000)
    }

    function test_transmitterIdEdit() {
        const channel = addChannel({ "txId": "631" })
        const strip = createStrip(channel)
        waitForRendering(strip)
        const box = findChild(strip, "txBox")
        compare(box.displayText, "631")
        compare(viewName(strip, "tx"), "MivoTransmitterCommandWidget")
        dispatched = []
        box.forceActiveFocus()
        tryVerify(() => box.editable)
        box.inputText.forceActiveFocus()
        box.inputText.selectAll()
        keyClick(Qt.Key_Delete)
        keyClick(Qt.Key_Return)
        compare(requests(), [["channel", "txId", ""]])
        compare(viewName(strip, "tx"), "TransmitterNotSetWidget")
    }

    function test_receiverIdEdit_data() {
        return [
            { tag: "id and channel", text: "7:2", expected: [["channel", "rxId", "7"], ["channel", "rxChannelNumber", "2"]],
              display: "7:2" },
            { tag: "id only", text: "7", expected: [], display: "R5:1" },
            { tag: "cleared", text: "", expected: [["channel", "rxId", ""], ["channel", "rxChannelNumber", ""]],
              display: "" }
        ]
    }

    function test_receiverIdEdit(data) {
        const channel = addChannel({ "rxId": "R5", "rxChannelNumber": "1" })
        const strip = createStrip(channel)
        waitForRendering(strip)
        const box = findChild(strip, "rxBox")
        compare(box.displayText, "R5:1")
        dispatched = []
        box.forceActiveFocus()
        tryVerify(() => box.editable)
        box.inputText.forceActiveFocus()
        box.inputText.selectAll()
        keyClick(Qt.Key_Delete)
        for (const character of data.text)
            keyClick(character)
        keyClick(Qt.Key_Return)
        compare(requests(), data.expected)
        compare(box.displayText, data.display)
        // The box keeps the keys; an accepted text is its new value, which its field then shows, and
        // a text not taken stays to be corrected.
        verify(box.activeFocus)
        compare(box.inputText.text, data.expected.length > 0 ? data.display : data.text)
    }

    function test_rssiMonitorRequest() {
        const channel = addChannel({ "txId": "641" })
        const strip = createStrip(channel)
        rssiSpy.target = strip
        rssiSpy.clear()
        strip.txLiveData.loadRssiMonitorWindow()
        compare(rssiSpy.count, 1)
        compare(rssiSpy.signalArguments[0][0], "641")
    }

    // The menu button pulses while the transmitter's heartbeats are logged, and is whole again after.
    function test_menuButtonPulsesWhileLogging() {
        const channel = addChannel({ "txId": "s-30" })
        addTxRow("s-30", { [Devices.familyKey]: "mivoTransmitter", "heartbeatLogEnabled": false })
        const strip = createStrip(channel)
        const button = findChild(strip, "menuButton")
        compare(button.text, Style.icons.ellipsisV)
        compare(button.opacity, 1)
        setTxRow("s-30", { "heartbeatLogEnabled": true })
        compare(strip.heartbeatLogEnabled, true)
        tryVerify(() => button.opacity < 0.9)
        setTxRow("s-30", { "heartbeatLogEnabled": false })
        compare(button.opacity, 1)
    }

    // Space on the menu button opens the strip's menu with its first entry highlighted and the keys
    // on it. Under "All Channels", with no transmitter, that is the one entry the keys reach: Down
    // passes the disabled heartbeat entry and comes round to it.
    function test_menuByKeys() {
        const strip = createStrip(addChannel({}))
        waitForRendering(strip)
        const button = findChild(strip, "menuButton")
        button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        const window = strip.Window.window
        tryVerify(() => window.activeFocusItem !== null && window.activeFocusItem.text === "Delete Channel")
        verify(window.activeFocusItem.highlighted)
        keyClick(Qt.Key_Down)
        compare(window.activeFocusItem.text, "Delete Channel")
        keyClick(Qt.Key_Escape)
    }
}
