import QtQuick
import QtQuick.Controls
import QtTest
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// The transmitter's settings tab over the stores' own lists: the rows that show follow the model,
// the user-interface type and the features; each control shows the transmitter's value and asks for
// a new one only when it differs; the group goes to the transmitter first and then to the channel.
// Requests are read as the dispatcher hands them on. The last tests use a transmitter relayed by a
// test gateway, with the middleware chain in front of the stores.
K7vTestCase {
    id: testCase

    readonly property var txModel: TransmitterStore.connectedTransmitters
    readonly property var sessionAttributes: TransmitterStore.storeAttributeModel
    readonly property var configKeys: ["audioMicGain", "paPowerSelected", "rfModelChannel", "groupMask", "linkId",
        "powerMode", "onOffButtonMode", "heartbeatLedEnabled", "statusLedBrightness", "audioLedsMode",
        "auxButtonMode", "compandingTableSelected", "lowFreqRolloffSelected"]
    readonly property string gatewayId: "61"
    property var dispatched: []
    property var addedIds: []
    property int nextId: 9300
    property string channelId: ""
    property var widget: null
    property var host: null
    property var savedSessionLinkId
    property bool gatewayAttached: false

    name: "TransmitterSettingsWidget"
    when: windowShown
    visible: true
    width: 300
    height: 500

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": Object.assign({}, message) })
        }
    }

    Component {
        id: txComponent

        TxLiveData {}
    }

    Component {
        id: channelComponent

        UiModelLiveData {
            vault: ChannelStore.channelLiveDataVault
        }
    }

    Component {
        id: widgetComponent

        MivoTransmitterSettingsWidget {
            width: 200
            height: 400
        }
    }

    Component {
        id: hostComponent

        MiddlewareHost {}
    }

    Component {
        id: watchComponent

        DeviceRequestWatch {}
    }

    SignalSpy {
        id: watchSpy
    }

    // A map given as a value is the whole attribute map (a pending request, limits).
    function attribute(key, value) {
        if (value !== null && typeof value === "object")
            return value
        return { "attributeType": configKeys.indexOf(key) >= 0 ? "config" : "status", "value": value }
    }

    function pending(value, requestedValue) {
        return { "attributeType": "config", "value": value, "requestedValue": requestedValue }
    }

    // A transmitter row as the store publishes it: in range, securable, not linked, unless the
    // values say otherwise; keys left out are absent.
    function addTransmitter(values) {
        const id = String(nextId++)
        const all = Object.assign({ "inMivoRange": true, "isSecured": true, "linkId": 0 }, values)
        const row = { "modelUuid": id, "id": attribute("id", id), "family": attribute("family", "mivoTransmitter"),
                      "rowSelected": false }
        for (const key in all) {
            if (all[key] !== undefined)
                row[key] = attribute(key, all[key])
        }
        txModel.append(row)
        addedIds.push(id)
        return id
    }

    function updateTransmitter(id, values) {
        const changed = {}
        for (const key in values)
            changed[key] = attribute(key, values[key])
        txModel.setProperties(txModel.indexOf("modelUuid", id), changed)
    }

    function setSessionLinkId(linkId) {
        sessionAttributes.linkId = linkId === undefined ? undefined : { "attributeType": "config", "value": linkId }
    }

    // The widget over a new transmitter row (or the transmitter `txId` the store has) and the test's
    // channel. It goes before its live objects, as in a strip.
    function createWidget(values, txId) {
        const liveData = createTemporaryObject(txComponent, testCase,
                                               { "uuid": txId === undefined ? addTransmitter(values) : txId })
        const channelLiveData = createTemporaryObject(channelComponent, testCase, { "uuid": channelId })
        widget = widgetComponent.createObject(testCase, { "txLiveData": liveData,
                                                          "channelLiveData": channelLiveData })
        verify(widget !== null)
        return widget
    }

    function control(name) {
        const item = findChild(widget, name)
        verify(item !== null, name)
        return item
    }

    // The headers of the shown rows, top to bottom.
    function shownHeaders() {
        const column = findChild(widget, "contentColumn")
        const headers = []
        for (let index = 0; index < column.children.length; ++index) {
            const item = column.children[index]
            if (item.objectName === "rowHeader" && item.visible)
                headers.push(item.text)
        }
        return headers
    }

    function entries(box) {
        const texts = []
        for (let index = 0; index < box.count; ++index)
            texts.push(box.textAt(index))
        return texts
    }

    function deviceRequests() {
        return dispatched.filter(entry => entry.type === "SetDeviceConfigRequest")
                         .map(entry => [entry.message.szItemKey, entry.message.value])
    }

    function openList(box) {
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        return findChild(box.popup.contentItem, "rowList")
    }

    // Opens the box's list and clicks its row `index`.
    function choose(box, index) {
        const list = openList(box)
        list.positionViewAtIndex(index, ListView.Contain)
        mouseClick(list.itemAtIndex(index))
        tryCompare(box.popup, "visible", false)
    }

    function channelGroup() {
        const inventory = ChannelStore.channelInventory
        for (let row = 0; row < inventory.count; ++row) {
            if (inventory.get(row).modelUuid === channelId)
                return Attributes.getValue(inventory.get(row).group)
        }
        return undefined
    }

    function attachGateway() {
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        gatewayAttached = true
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
    }

    function initTestCase() {
        tryVerify(() => Groups.model.count === 17, 30000, "the group store holds its seventeen groups")
    }

    function init() {
        savedSessionLinkId = sessionAttributes.linkId
        AppActions.AddChannelToInventory({}, [])
        channelId = ChannelStore.channelInventory.get(ChannelStore.channelInventory.count - 1).modelUuid
        AppActions.ChannelConfigSetRequest(channelId, "group", 5)
        dispatched = []
    }

    function cleanup() {
        if (widget !== null)
            widget.destroy()
        widget = null
        sessionAttributes.linkId = savedSessionLinkId
        for (const id of addedIds) {
            const row = txModel.indexOf("modelUuid", id)
            if (row >= 0)
                txModel.remove(row, 1)
        }
        addedIds = []
        AppActions.RemoveChannelFromInventory(channelId)
        if (gatewayAttached) {
            gatewayAttached = false
            verify(TestDevices.removeGateway(gatewayId))
            tryCompare(TransmitterStore.connectedGateways, "count", 0)
        }
    }

    function test_rowsFollowModelTypeAndFeatures_data() {
        const basicRows = ["Mic Offset", "Power", "2.4GHz Channel", "Group", "On/Off Button", "Heartbeat LED",
                           "LED Brightness", "Audio LEDs", "Storage Mode", "Security"]
        const bothSupported = { "statusLedBrightnessSupported": true, "audioLedsSupported": true }
        return [
            { tag: "KV-7010 basic", values: Object.assign({ "productId": 0, "uiType": 1 }, bothSupported),
              headers: basicRows },
            { tag: "KV-7010 reference mic", values: Object.assign({ "productId": 0, "uiType": 2 }, bothSupported),
              headers: basicRows.map(header => header === "Audio LEDs" ? "Aux Switch" : header),
              aux: ["Disabled", "Mute Standard", "Mute Reversed", "Talkback Standard", "Talkback Reversed"] },
            { tag: "KV-7010 push mic", values: Object.assign({ "productId": 0, "uiType": 3 }, bothSupported),
              headers: basicRows.map(header => header === "Audio LEDs" ? "Aux Switch" : header),
              aux: ["Disabled", "Push-to-Mute", "Push-to-Talk", "Push-to-Change", "Talkback Momentary",
                    "Talkback Switched"] },
            { tag: "features not supported", values: { "productId": 0, "uiType": 1,
                                                       "statusLedBrightnessSupported": false },
              headers: ["Mic Offset", "Power", "2.4GHz Channel", "Group", "On/Off Button", "Heartbeat LED",
                        "Storage Mode", "Security"] },
            { tag: "features as numbers", values: { "productId": 0, "uiType": 1, "statusLedBrightnessSupported": 1,
                                                    "audioLedsSupported": 1 },
              headers: ["Mic Offset", "Power", "2.4GHz Channel", "Group", "On/Off Button", "Heartbeat LED",
                        "Storage Mode", "Security"] },
            { tag: "unknown type", values: Object.assign({ "productId": 0, "uiType": 0 }, bothSupported),
              headers: ["Mic Offset", "Power", "2.4GHz Channel", "Group", "Storage Mode", "Security"] },
            { tag: "KV-7020 without type", values: { "productId": 1, "lowFreqRolloffAvailable": 1 },
              headers: ["Mic Gain", "Power", "2.4GHz Channel", "Group", "Companding", "Storage Mode", "Security"] },
            { tag: "KV-7020, both filter bits", values: { "productId": 1, "lowFreqRolloffAvailable": 3 },
              headers: ["Mic Gain", "Power", "2.4GHz Channel", "Group", "Companding", "High Pass Filter",
                        "Storage Mode", "Security"] },
            { tag: "no model", values: { "lowFreqRolloffAvailable": 3 },
              headers: ["Mic Offset", "Power", "2.4GHz Channel", "Group", "Storage Mode", "Security"] }
        ]
    }

    function test_rowsFollowModelTypeAndFeatures(data) {
        createWidget(data.values)
        compare(shownHeaders(), data.headers)
        if (data.aux !== undefined)
            compare(entries(control("auxSwitchComboBox")), data.aux)
    }

    // A strip's live objects go before its views: the view reads neither of them once they have gone.
    function test_liveObjectsGoBeforeTheView_data() {
        return [
            { tag: "KV-7010 basic", values: { "productId": 0, "uiType": 1, "statusLedBrightnessSupported": true,
                                              "audioLedsSupported": true } },
            { tag: "KV-7020, both filter bits", values: { "productId": 1, "lowFreqRolloffAvailable": 3 } }
        ]
    }

    function test_liveObjectsGoBeforeTheView(data) {
        failOnWarning(/TypeError/)
        const liveData = txComponent.createObject(testCase, { "uuid": addTransmitter(data.values) })
        const channelLiveData = channelComponent.createObject(testCase, { "uuid": channelId })
        widget = widgetComponent.createObject(testCase, { "txLiveData": liveData, "channelLiveData": channelLiveData })
        verify(widget !== null)
        verify(widget.canRequest)
        const headers = shownHeaders()
        liveData.destroy()
        channelLiveData.destroy()
        tryCompare(widget, "txLiveData", null)
        tryCompare(widget, "channelLiveData", null)
        compare(widget.attributes, undefined)
        compare(widget.canRequest, false)
        compare(control("securityButton").enabled, false)
        compare(control("groupComboBox").groupNumber, 0)
        verify(shownHeaders().length <= headers.length)
    }

    function test_rowsFollowTheTransmitter() {
        createWidget({ "productId": 0 })
        compare(shownHeaders().length, 6)
        updateTransmitter(addedIds[0], { "productId": 1, "uiType": 2, "lowFreqRolloffAvailable": 3 })
        compare(shownHeaders(), ["Mic Gain", "Power", "2.4GHz Channel", "Group", "On/Off Button", "Heartbeat LED",
                                 "Aux Switch", "Companding", "High Pass Filter", "Storage Mode", "Security"])
    }

    function test_modeTexts_data() {
        return [
            { tag: "on/off enabled", box: "onOffButtonComboBox", key: "onOffButtonMode", value: 1, text: "Enabled" },
            { tag: "heartbeat LED off", box: "heartbeatLedComboBox", key: "heartbeatLedEnabled", value: false,
              text: "Disabled" },
            { tag: "heartbeat LED on", box: "heartbeatLedComboBox", key: "heartbeatLedEnabled", value: true,
              text: "Enabled" },
            { tag: "heartbeat LED as number", box: "heartbeatLedComboBox", key: "heartbeatLedEnabled", value: 1,
              text: "-" },
            { tag: "brightness absent", box: "ledBrightnessComboBox", key: "statusLedBrightness", value: undefined,
              text: "-" },
            { tag: "audio LEDs live only", box: "audioLedsComboBox", key: "audioLedsMode", value: 3,
              text: "Live Only" },
            { tag: "audio LEDs unknown", box: "audioLedsComboBox", key: "audioLedsMode", value: 7, text: "-" },
            { tag: "aux with a gap", box: "auxSwitchComboBox", key: "auxButtonMode", value: 4,
              text: "Talkback Standard" },
            { tag: "pending shows the request", box: "onOffButtonComboBox", key: "onOffButtonMode",
              value: pending(0, 1), text: "Enabled" }
        ]
    }

    function test_modeTexts(data) {
        const values = { "productId": 0, "uiType": 1, "statusLedBrightnessSupported": true,
                         "audioLedsSupported": true }
        if (data.box === "auxSwitchComboBox")
            values.uiType = 2
        values[data.key] = data.value
        createWidget(values)
        compare(control(data.box).displayText, data.text)
    }

    function test_modeChoice_data() {
        return [
            { tag: "another mode", box: "onOffButtonComboBox", key: "onOffButtonMode", value: 1, index: 0,
              current: 1, sent: [["onOffButtonMode", 0]] },
            { tag: "the shown mode", box: "onOffButtonComboBox", key: "onOffButtonMode", value: 1, index: 1,
              current: 1, sent: [] },
            { tag: "a Boolean mode", box: "heartbeatLedComboBox", key: "heartbeatLedEnabled", value: false, index: 1,
              current: 0, sent: [["heartbeatLedEnabled", true]] },
            { tag: "after a gap", box: "auxSwitchComboBox", key: "auxButtonMode", value: 0, index: 4, current: 0,
              sent: [["auxButtonMode", 5]] },
            { tag: "from an unknown mode", box: "auxSwitchComboBox", key: "auxButtonMode", value: 3, index: 0,
              current: -1, sent: [["auxButtonMode", 0]] }
        ]
    }

    function test_modeChoice(data) {
        const values = { "productId": 0, "uiType": data.box === "auxSwitchComboBox" ? 2 : 1 }
        values[data.key] = data.value
        createWidget(values)
        const box = control(data.box)
        openList(box)
        compare(box.currentIndex, data.current)
        box.popup.close()
        tryCompare(box.popup, "visible", false)
        choose(box, data.index)
        compare(deviceRequests(), data.sent)
    }

    function test_compandingListFollowsTheTables() {
        createWidget({ "productId": 1, "compandingTableSelected": 2 })
        const box = control("compandingComboBox")
        compare(entries(box), [])
        compare(box.displayText, "-")
        updateTransmitter(addedIds[0], { "compandingTableAvailable": 0x05 })
        compare(entries(box), ["1", "3"])
        compare(box.displayText, "3")
        updateTransmitter(addedIds[0], { "compandingTableAvailable": 0x03 })
        compare(entries(box), ["1", "2"])
        compare(box.displayText, "-")
        choose(box, 1)
        compare(deviceRequests(), [["compandingTableSelected", 1]])
    }

    function test_highPassFilter() {
        createWidget({ "productId": 1, "lowFreqRolloffAvailable": 3, "lowFreqRolloffSelected": 1 })
        const box = control("highPassFilterComboBox")
        compare(entries(box), ["80Hz", "OFF"])
        compare(box.displayText, "OFF")
        choose(box, 0)
        compare(deviceRequests(), [["lowFreqRolloffSelected", 0]])
    }

    function test_powerLevels_data() {
        return [
            { tag: "three levels", count: 3, levels: [10, 25, 50], selected: 2, entries: ["10", "25", "50"],
              text: "25 mW", current: 1 },
            { tag: "level beyond the count", count: 3, levels: [10, 25, 50], selected: 4,
              entries: ["10", "25", "50"], text: "-", current: -1 },
            { tag: "no selection", count: 3, levels: [10, 25, 50], selected: undefined,
              entries: ["10", "25", "50"], text: "-", current: -1 },
            { tag: "count above five", count: 7, levels: [1, 2, 5, 10, 20], selected: 5,
              entries: ["1", "2", "5", "10", "20"], text: "20 mW", current: 4 },
            { tag: "no levels", count: 0, levels: [10, 25, 50], selected: 1, entries: [], text: "-", current: -1 },
            { tag: "equal levels mark the first", count: 3, levels: [10, 25, 25], selected: 3,
              entries: ["10", "25", "25"], text: "25 mW", current: 1 }
        ]
    }

    function test_powerLevels(data) {
        const values = { "paPowerCount": data.count, "paPowerSelected": data.selected }
        data.levels.forEach((level, index) => values["paPowerLevel" + (index + 1)] = level)
        createWidget(values)
        const box = control("powerComboBox")
        compare(entries(box), data.entries)
        compare(box.displayText, data.text)
        openList(box)
        compare(box.currentIndex, data.current)
    }

    function test_powerChoiceSendsTheLevelNumber() {
        createWidget({ "paPowerCount": 3, "paPowerLevel1": 10, "paPowerLevel2": 25, "paPowerLevel3": 50,
                       "paPowerSelected": 2 })
        const box = control("powerComboBox")
        choose(box, 1)
        compare(deviceRequests(), [])
        choose(box, 2)
        compare(deviceRequests(), [["paPowerSelected", 3]])
        // The text follows a changed level at once.
        updateTransmitter(addedIds[0], { "paPowerLevel2": 30 })
        compare(box.displayText, "30 mW")
    }

    function test_controlChannel_data() {
        return [
            { tag: "0", value: 0, text: "11", current: 0 },
            { tag: "15", value: 15, text: "26", current: 15 },
            { tag: "16", value: 16, text: "-", current: -1 },
            { tag: "negative", value: -1, text: "-", current: -1 },
            { tag: "absent", value: undefined, text: "-", current: -1 }
        ]
    }

    function test_controlChannel(data) {
        createWidget({ "rfModelChannel": data.value })
        const box = control("rfChannelComboBox")
        compare(box.count, 16)
        compare(box.displayText, data.text)
        openList(box)
        compare(box.currentIndex, data.current)
    }

    function test_controlChannelChoice() {
        createWidget({ "rfModelChannel": 0 })
        const box = control("rfChannelComboBox")
        choose(box, 0)
        compare(deviceRequests(), [])
        choose(box, 9)
        compare(box.textAt(9), "20")
        compare(deviceRequests(), [["rfModelChannel", 9]])
    }

    // The transmitter is asked first, then the channel; out of range only the channel changes.
    function test_groupGoesToTransmitterThenChannel_data() {
        return [
            { tag: "in range", inRange: true, index: 3, sent: [["SetDeviceConfigRequest", "groupMask", 4],
                                                                ["ChannelConfigSetRequest", "group", 3]] },
            { tag: "out of range", inRange: false, index: 3, sent: [["ChannelConfigSetRequest", "group", 3]] },
            { tag: "none", inRange: true, index: 0, sent: [["SetDeviceConfigRequest", "groupMask", 0],
                                                           ["ChannelConfigSetRequest", "group", 0]] }
        ]
    }

    function test_groupGoesToTransmitterThenChannel(data) {
        createWidget({ "inMivoRange": data.inRange, "groupMask": 16 })
        const box = control("groupComboBox")
        tryCompare(box, "displayText", "Group 5")
        compare(box.enabled, true)
        choose(box, data.index)
        compare(dispatched.map(entry => [entry.type, entry.message.szItemKey || entry.message.szItem,
                                         entry.message.value]), data.sent)
        compare(channelGroup(), data.index)
        compare(box.groupNumber, data.index)
    }

    function test_pendingGroupMaskDisablesTheGroup() {
        createWidget({ "groupMask": pending(16, 4) })
        compare(control("groupComboBox").enabled, false)
        updateTransmitter(addedIds[0], { "groupMask": 4 })
        compare(control("groupComboBox").enabled, true)
    }

    // Rows 1 to 3 and 5 to 12 need the transmitter in range and authorised, and no request of their
    // own pending.
    function test_commonEnablingRule_data() {
        return [
            { tag: "in range", values: {}, session: 7, enabled: true },
            { tag: "out of range", values: { "inMivoRange": false }, session: 7, enabled: false },
            { tag: "linked elsewhere", values: { "linkId": 5 }, session: 7, enabled: false },
            { tag: "linked here", values: { "linkId": 7 }, session: 7, enabled: true },
            { tag: "all pending", values: { "audioMicGain": Object.assign(pending(2, 3), { "valueMin": -12,
                                                                           "valueMax": 21 }),
                                            "paPowerSelected": pending(1, 2),
                                            "rfModelChannel": pending(0, 1), "onOffButtonMode": pending(0, 1),
                                            "heartbeatLedEnabled": pending(false, true),
                                            "statusLedBrightness": pending(0, 1), "audioLedsMode": pending(0, 1),
                                            "powerMode": pending(1, 2) }, session: 7, enabled: false }
        ]
    }

    function test_commonEnablingRule(data) {
        setSessionLinkId(data.session)
        createWidget(Object.assign({ "productId": 0, "uiType": 1, "statusLedBrightnessSupported": true,
                                     "audioLedsSupported": true,
                                     "audioMicGain": { "attributeType": "config", "value": 0, "valueMin": -12,
                                                       "valueMax": 21 },
                                     "paPowerCount": 1, "paPowerLevel1": 10, "paPowerSelected": 1,
                                     "rfModelChannel": 0, "onOffButtonMode": 0, "heartbeatLedEnabled": true,
                                     "statusLedBrightness": 0, "audioLedsMode": 0 }, data.values))
        for (const name of ["micGainSlider", "powerComboBox", "rfChannelComboBox", "onOffButtonComboBox",
                            "heartbeatLedComboBox", "ledBrightnessComboBox", "audioLedsComboBox", "storageButton"]) {
            // The slider takes keys while its request is pending, and holds them until it ends.
            const enabled = name === "micGainSlider" ? data.enabled || data.tag === "all pending" : data.enabled
            compare(control(name).enabled, enabled, name)
        }
    }

    function test_pendingRequestDisablesOnlyItsRow() {
        createWidget({ "rfModelChannel": pending(0, 9), "paPowerCount": 1, "paPowerLevel1": 10,
                       "paPowerSelected": 1 })
        compare(control("rfChannelComboBox").enabled, false)
        compare(control("rfChannelComboBox").displayText, "20")
        compare(control("powerComboBox").enabled, true)
        updateTransmitter(addedIds[0], { "rfModelChannel": 9 })
        compare(control("rfChannelComboBox").enabled, true)
    }

    function test_sliderRange_data() {
        return [
            // Not known: disabled, with a dash, whatever the rail's own range.
            { tag: "missing", attribute: undefined, known: false },
            { tag: "no limits", attribute: { "attributeType": "config", "value": 8 }, known: false },
            { tag: "outside its limits", attribute: { "attributeType": "config", "value": 30, "valueMin": -12,
                                                      "valueMax": 21 }, known: false },
            { tag: "limits", attribute: { "attributeType": "config", "value": 8, "valueMin": -12, "valueMax": 21,
                                          "valueStep": 3 }, known: true, from: -12, to: 21, step: 3, value: 8 }
        ]
    }

    function test_sliderRange(data) {
        createWidget({ "audioMicGain": data.attribute })
        const slider = control("micGainSlider")
        compare([slider.valueKnown, slider.enabled], [data.known, data.known])
        if (data.known)
            compare([slider.from, slider.to, slider.stepSize, slider.value], [data.from, data.to, data.step, data.value])
        compare(slider.handleSize, 12)
        compare(slider.railWidth, 3)
    }

    function test_sliderToolTip_data() {
        return [
            { tag: "gain in percent", productId: 1, text: "50%" },
            { tag: "offset in dB", productId: 0, text: "5dB" }
        ]
    }

    function test_sliderToolTip(data) {
        createWidget({ "productId": data.productId,
                       "audioMicGain": { "attributeType": "config", "value": 5, "valueMin": 0, "valueMax": 10 } })
        const slider = control("micGainSlider")
        compare(slider.ToolTip.text, data.text)
        mouseMove(slider, slider.width / 2, slider.height / 2)
        tryCompare(slider.ToolTip, "visible", true)
    }

    // x of the value within the slider's 0 to 10 range.
    function sliderX(slider, value) {
        return slider.handleSize / 2 + (slider.width - slider.handleSize) * value / 10
    }

    function test_sliderSendsOnceOnRelease_data() {
        return [
            { tag: "2 to 6", path: [3, 4, 5, 6], sent: [["audioMicGain", 6]] },
            { tag: "back to the start", path: [4, 6, 3, 2], sent: [] }
        ]
    }

    function test_sliderSendsOnceOnRelease(data) {
        createWidget({ "audioMicGain": { "attributeType": "config", "value": 2, "valueMin": 0, "valueMax": 10,
                                         "valueStep": 1 } })
        const slider = control("micGainSlider")
        const y = slider.height / 2
        mousePress(slider, sliderX(slider, 2), y)
        for (const value of data.path) {
            mouseMove(slider, sliderX(slider, value), y, -1, Qt.LeftButton)
            compare(slider.value, value)
        }
        compare(deviceRequests(), [])
        mouseRelease(slider, sliderX(slider, data.path[data.path.length - 1]), y)
        compare(deviceRequests(), data.sent)
    }

    function test_sliderKeySendsAtOnce() {
        createWidget({ "audioMicGain": { "attributeType": "config", "value": 2, "valueMin": 0, "valueMax": 10,
                                         "valueStep": 1 } })
        const slider = control("micGainSlider")
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(deviceRequests(), [["audioMicGain", 3]])
    }

    function test_security_data() {
        return [
            { tag: "not linked", values: { "linkId": 0 }, session: 7, text: "Link", toolTip: "Click to link",
              enabled: true, sent: [["linkId", 7]] },
            { tag: "not linked, no session link ID", values: { "linkId": 0 }, session: undefined, text: "Link",
              toolTip: "Click to link", enabled: true, sent: [] },
            { tag: "not linked, session link ID 0", values: { "linkId": 0 }, session: 0, text: "Link",
              toolTip: "Click to link", enabled: true, sent: [["linkId", 0]] },
            { tag: "linked here", values: { "linkId": 7 }, session: 7, text: "Unlink", toolTip: "Click to unlink",
              enabled: true, sent: [["linkId", 0]] },
            { tag: "linked elsewhere", values: { "linkId": 5 }, session: 7, text: "Unauthorized",
              toolTip: "Link ID mismatch", enabled: false, sent: [] },
            { tag: "cannot link", values: { "linkId": 0, "isSecured": false }, session: 7, text: "Link",
              toolTip: "Click to link", enabled: false, sent: [] },
            { tag: "security unknown", values: { "linkId": 7, "isSecured": undefined }, session: 7, text: "Unlink",
              toolTip: "Click to unlink", enabled: false, sent: [] },
            { tag: "out of range", values: { "linkId": 0, "inMivoRange": false }, session: 7, text: "Link",
              toolTip: "Click to link", enabled: false, sent: [] }
        ]
    }

    function test_security(data) {
        setSessionLinkId(data.session)
        createWidget(data.values)
        const button = control("securityButton")
        compare(button.text, data.text)
        compare(button.toolTip, data.toolTip)
        compare(button.enabled, data.enabled)
        mouseClick(button)
        compare(deviceRequests(), data.sent)
    }

    function storeValue(key) {
        return Attributes.getValue(Stores.transmitter.attributes[key])
    }

    function rowValue(txId, key) {
        const row = txModel.indexOf("modelUuid", txId)
        return row < 0 ? undefined : Attributes.getValue(txModel.get(row)[key])
    }

    function framesSince(before) {
        return TestDevices.sentFrames(gatewayId).slice(before)
    }

    // A transmitter a test gateway relays: the widget shows what it reports, and a choice leaves
    // as a frame.
    function test_relayedTransmitter() {
        attachGateway()
        verify(TestDevices.relayHeartbeat("3401", gatewayId, -50, { "uiType": 1, "rfModelChannel": 14 }))
        tryVerify(() => rowValue("3401", Devices.tx.cntrlChnlKey) === 14, 30000)
        createWidget({}, "3401")
        const box = control("rfChannelComboBox")
        compare(box.displayText, "25")
        compare(shownHeaders().indexOf("On/Off Button"), 4)
        const before = TestDevices.sentFrames(gatewayId).length
        choose(box, 9)
        tryVerify(() => framesSince(before).length > 0, 60000)
        compare(framesSince(before)[0].command, "ConfigSet")
        compare(framesSince(before)[0].destination, 3401)
        // The frame leaves on the controller's side; the pending request reaches the widget by the
        // store, on a later pass.
        tryCompare(box, "displayText", "20")
        tryCompare(box, "enabled", false)
        verify(TestDevices.relayHeartbeat("3401", gatewayId, -50, { "rfModelChannel": 9 }))
        tryCompare(box, "enabled", true, 30000)
        compare(box.displayText, "20")
    }

    // The 2.4 GHz channel box by keys: typed text highlights the entry that is the number typed,
    // arrows open the list and move the highlight; only Enter sends.
    function test_controlChannelByKeys_data() {
        return [
            { tag: "12 and Enter", keys: ["1", "2", Qt.Key_Return], sent: [["rfModelChannel", 1]] },
            { tag: "Down on the closed box", keys: [Qt.Key_Down], sent: [] },
            { tag: "Down, Down and Enter", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Return],
              sent: [["rfModelChannel", 5]] },
            { tag: "typed and left by Escape", keys: ["2", "0", Qt.Key_Escape], sent: [] }
        ]
    }

    function test_controlChannelByKeys(data) {
        createWidget({ "rfModelChannel": 4 })
        const box = control("rfChannelComboBox")
        compare(box.displayText, "15")
        // One search however slowly the keys arrive.
        box.typingIntervalMs = 3600000
        box.forceActiveFocus()
        for (const key of data.keys)
            keyClick(key)
        tryCompare(box, "popupVisible", data.keys[data.keys.length - 1] === Qt.Key_Down)
        compare(deviceRequests(), data.sent)
    }

    function micGainsSent(before) {
        return framesSince(before).filter(frame => frame.command === "ConfigSet")
                                  .map(frame => frame.payload[frame.payload.length - 1])
    }

    // Three quick presses on the mic gain of a relayed transmitter, made before its first request
    // shows up as pending or while it is pending: the transmitter gets the first value, and the
    // third once the first is confirmed at its next heartbeat; the second is never sent.
    function test_quickKeysSendTheLatestGain_data() {
        return [
            { tag: "before the request shows pending", txId: "3404", seenPending: false },
            { tag: "while the request is pending", txId: "3405", seenPending: true }
        ]
    }

    function test_quickKeysSendTheLatestGain(data) {
        attachGateway()
        verify(TestDevices.relayHeartbeat(data.txId, gatewayId, -50, { "audioMicGain": 2 }))
        tryVerify(() => rowValue(data.txId, Devices.tx.micGainKey) === 2, 30000)
        createWidget({}, data.txId)
        const slider = control("micGainSlider")
        tryCompare(slider, "valueKnown", true)
        compare(slider.value, 2)
        const before = TestDevices.sentFrames(gatewayId).length
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        if (data.seenPending)
            tryCompare(slider, "requestPending", true)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        compare(slider.value, 5, "the handle follows every key")
        tryVerify(() => micGainsSent(before).length > 0, 60000)
        tryCompare(slider, "requestPending", true)
        compare(micGainsSent(before), [3])
        verify(TestDevices.relayHeartbeat(data.txId, gatewayId, -50, { "audioMicGain": 3 }))
        tryVerify(() => micGainsSent(before).length > 1, 60000)
        verify(TestDevices.relayHeartbeat(data.txId, gatewayId, -50, { "audioMicGain": 5 }))
        tryCompare(slider, "requestUnderWay", false, 60000)
        compare(slider.value, 5)
        compare(micGainsSent(before), [3, 5])
        compare(deviceRequests(), [["audioMicGain", 3], ["audioMicGain", 5]])
    }

    // Storage passes the transmitter middleware's prompt; only a confirmed request leaves.
    function test_storageIsConfirmedFirst_data() {
        return [
            { tag: "confirmed", txId: "3402", accept: true },
            { tag: "refused", txId: "3403", accept: false }
        ]
    }

    function test_storageIsConfirmedFirst(data) {
        attachGateway()
        verify(TestDevices.relayHeartbeat(data.txId, gatewayId, -50, { "powerMode": 1 }))
        tryVerify(() => rowValue(data.txId, Devices.tx.powerModeKey) === 1, 30000)
        host = createTemporaryObject(hostComponent, testCase)
        host.notPassedOn = host.notPassedOn.filter(type => type !== ActionTypes.SetDeviceConfigRequest)
        createWidget({}, data.txId)
        const button = control("storageButton")
        compare(button.enabled, true)
        const before = TestDevices.sentFrames(gatewayId).length
        mouseClick(button)
        tryCompare(host.popups, "length", 1)
        const popup = host.popups[0]
        tryCompare(popup, "visible", true)
        compare([popup.acceptButtonText, popup.rejectButtonText], ["Yes", "No"])
        compare(deviceRequests(), [])
        if (data.accept)
            popup.accept()
        else
            popup.reject()
        compare(deviceRequests(), data.accept ? [["powerMode", 2]] : [])
        if (data.accept) {
            tryVerify(() => framesSince(before).length > 0, 60000)
            compare(framesSince(before)[0].command, "PowerModeSet")
            compare(framesSince(before)[0].payload, [2])
        }
        wait(0)
        compare(framesSince(before).length, data.accept ? 1 : 0)
    }

    // A person's move of a slider, as a key makes it: one step up, sent at once.
    function stepUp(slider) {
        slider.increase()
        slider.moved()
    }

    // A second settings widget over the transmitter `txId`, beside the first (a strip's view and
    // the settings window's, each over its own live row); its mic gain slider.
    function secondGainSlider(txId) {
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": txId })
        const channel = createTemporaryObject(channelComponent, testCase, { "uuid": channelId })
        const other = createTemporaryObject(widgetComponent, testCase,
                                            { "txLiveData": liveData, "channelLiveData": channel, "x": 200 })
        verify(other !== null)
        return findChild(other, "micGainSlider")
    }

    // Records the value `view` shows each time its request under way ends; stop() ends the record.
    function recordEnds(view) {
        const record = { "shown": [] }
        const note = () => {
            if (!view.requestUnderWay)
                record.shown.push(view.shownValue)
        }
        view.requestUnderWayChanged.connect(note)
        record.stop = () => view.requestUnderWayChanged.disconnect(note)
        return record
    }

    // Two views of one transmitter's mic gain, each over its own live row (a strip's and the
    // settings window's): the second asks before the request of the first has ended, and its
    // request takes the place of the first one. Neither is kept waiting: both ask again afterwards,
    // and the transmitter gets each value once. A request ends only once the view's row shows the
    // value the transmitter reported, so a step right after it starts from that value.
    function test_twoViewsOfOneGain() {
        attachGateway()
        verify(TestDevices.relayHeartbeat("3406", gatewayId, -50, { "audioMicGain": 2 }))
        tryVerify(() => rowValue("3406", Devices.tx.micGainKey) === 2, 30000)
        createWidget({}, "3406")
        const first = control("micGainSlider")
        const second = secondGainSlider("3406")
        tryCompare(first, "valueKnown", true)
        tryCompare(second, "valueKnown", true)
        const before = TestDevices.sentFrames(gatewayId).length
        // One after the other, before the transmitter has answered or the row shows the first pending.
        stepUp(first)
        stepUp(second)
        compare(deviceRequests(), [["audioMicGain", 3], ["audioMicGain", 3]])
        const views = [first, second]
        for (const [index, gain] of [[-1, 3], [0, 4], [1, 5]]) {
            if (index >= 0) {
                stepUp(views[index])
                tryVerify(() => micGainsSent(before).length === index + 2, 60000)
            }
            // The view whose request is under way (the first one's was replaced by the second's).
            const ends = recordEnds(views[index < 0 ? 1 : index])
            verify(TestDevices.relayHeartbeat("3406", gatewayId, -50, { "audioMicGain": gain }))
            for (const view of views) {
                tryCompare(view, "requestUnderWay", false, 60000)
                tryCompare(view, "shownValue", gain, 60000)
                compare(view.value, gain)
            }
            ends.stop()
            compare(ends.shown, [gain], "the row shows the value when the request ends")
        }
        compare(micGainsSent(before), [3, 4, 5])
        compare(deviceRequests().slice(2), [["audioMicGain", 4], ["audioMicGain", 5]])
    }

    // Two views of one transmitter's mic gain ask for different values, the second before the
    // transmitter has confirmed the first: the transmitter's leaf takes the first and refuses the
    // second, which ends refused with its reason and is never confirmed by the first one's report.
    // Both views then show what the transmitter reports, and the second asks again.
    function test_anotherValueWhileTheFirstIsPendingIsRefused() {
        attachGateway()
        verify(TestDevices.relayHeartbeat("3409", gatewayId, -50, { "audioMicGain": 2 }))
        tryVerify(() => rowValue("3409", Devices.tx.micGainKey) === 2, 30000)
        createWidget({}, "3409")
        const first = control("micGainSlider")
        const second = secondGainSlider("3409")
        tryCompare(first, "valueKnown", true)
        tryCompare(second, "valueKnown", true)
        watchSpy.clear()
        watchSpy.target = second.requestWatch
        watchSpy.signalName = "ended"
        const before = TestDevices.sentFrames(gatewayId).length
        stepUp(first)
        second.increase()
        stepUp(second)
        compare(deviceRequests(), [["audioMicGain", 3], ["audioMicGain", 4]])
        tryCompare(watchSpy, "count", 1, 60000)
        compare(watchSpy.signalArguments[0][0].outcome, "refused")
        compare(watchSpy.signalArguments[0][0].notice,
                "The change was not sent: the device has not confirmed an earlier change of this setting yet.")
        verify(TestDevices.relayHeartbeat("3409", gatewayId, -50, { "audioMicGain": 3 }))
        for (const view of [first, second]) {
            tryCompare(view, "requestUnderWay", false, 60000)
            tryCompare(view, "shownValue", 3, 60000)
            compare(view.value, 3)
        }
        compare(watchSpy.count, 1, "the first value's confirmation confirms nothing of the second")
        compare(micGainsSent(before), [3])

        stepUp(second)
        tryVerify(() => micGainsSent(before).length === 2, 60000)
        verify(TestDevices.relayHeartbeat("3409", gatewayId, -50, { "audioMicGain": 4 }))
        tryCompare(watchSpy, "count", 2, 60000)
        compare(watchSpy.signalArguments[1][0].outcome, "confirmed")
        compare(micGainsSent(before), [3, 4])
    }

    // A view's claim names its device: another transmitter's request of the same item and value
    // is not its own. A claim no request takes (a request dropped on its way) ends at the request
    // time-out, as a change not applied.
    function test_aClaimIsTakenOnlyByItsOwnDevice() {
        attachGateway()
        verify(TestDevices.relayHeartbeat("3407", gatewayId, -50, { "audioMicGain": 2 }))
        verify(TestDevices.relayHeartbeat("3408", gatewayId, -50, { "audioMicGain": 2 }))
        tryVerify(() => rowValue("3407", Devices.tx.micGainKey) === 2 && rowValue("3408", Devices.tx.micGainKey) === 2,
                  30000)
        const watch = createTemporaryObject(watchComponent, testCase)
        watchSpy.clear()
        watchSpy.target = watch
        watchSpy.signalName = "notApplied"
        verify(watch.claim("mivoTransmitter", "3407", {}, Devices.tx.micGainKey, 3) !== 0)
        createWidget({}, "3408")
        const slider = control("micGainSlider")
        tryCompare(slider, "valueKnown", true)
        stepUp(slider)
        compare(deviceRequests(), [["audioMicGain", 3]])
        compare(watch.claimCount, 1)
        compare(Object.keys(watch.requests), [])
        verify(TestDevices.relayHeartbeat("3408", gatewayId, -50, { "audioMicGain": 3 }))
        tryCompare(slider, "requestUnderWay", false, 60000)
        verify(watch.awaiting)
        compare(watchSpy.count, 0)

        // The request time-out is the tracker's, on the tests' clock.
        TestDevices.advanceClock(9999)
        verify(watch.awaiting)
        TestDevices.advanceClock(1)
        verify(!watch.awaiting)
        compare(watchSpy.count, 1)
        compare(watchSpy.signalArguments[0][0], 3)
    }
}
