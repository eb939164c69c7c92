import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"

// The grid element's home, info and settings tabs as the element loads them, over rows of the real
// stores, with the requests read at the end of the middleware chain: what each control shows and
// enables for the transmitter's and receiver channel's states, and which requests a click, a choice
// or a drag raises, in which order.
K7vTestCase {
    id: testCase

    readonly property int sessionLinkId: 1234

    name: "GridElementTabs"
    when: windowShown
    visible: true
    width: 100
    height: 100

    GridElementFixture {
        id: fixture

        testCase: testCase
    }

    SignalSpy {
        id: monitorSpy

        signalName: "mivoRssiMonitorRequested"
    }

    function init() {
        fixture.begin()
        fixture.setSessionLinkId(sessionLinkId)
    }

    function cleanup() {
        monitorSpy.clear()
        fixture.release()
    }

    // The view of tab `tab` for a channel with those values, a transmitter with `tx` (none when
    // null) and, when `rx` is given, a receiver channel of that family with those values.
    function openTab(tab, tx, rx, channelValues) {
        const values = Object.assign({ "uiTabIndex": tab }, channelValues || {})
        if (tx !== null)
            values.txId = fixture.addTransmitter(tx)
        if (rx !== undefined) {
            fixture.addReceiverChannel(rx.family || "axientReceiver", rx.values || {})
            values.rxUuid = fixture.rxUnit
            values.rxChannelNumber = fixture.rxChannel
        }
        const channel = fixture.addChannel(values)
        const element = fixture.createElement(channel)
        monitorSpy.target = element
        fixture.clearRecorded()
        return { "element": element, "view": fixture.find(element, "tabLoader").item, "channel": channel,
                 "txId": values.txId }
    }

    function rx(value, type, extra) {
        return fixture.rxAttribute(value, type, extra)
    }

    function openList(box) {
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        return findChild(box.popup.contentItem, "rowList")
    }

    function choose(box, index) {
        const list = openList(box)
        list.positionViewAtIndex(index, ListView.Contain)
        mouseClick(list.itemAtIndex(index))
        tryCompare(box.popup, "visible", false)
    }

    // Home

    function test_switches_data() {
        const live = { "powerMode": 1, "muteMode": 0 }
        return [
            { tag: "no transmitter", tx: null, power: [false, false], audio: [false, false] },
            { tag: "out of range", tx: Object.assign({ "inMivoRange": false }, live), power: [true, false],
              audio: [true, false] },
            { tag: "linked to another session", tx: Object.assign({ "linkId": 99 }, live), power: [true, false],
              audio: [true, false] },
            { tag: "in range", tx: live, power: [true, true], audio: [true, true] },
            { tag: "power on pending", tx: { "muteMode": 0, "powerMode": { "attributeType": "config", "value": 0,
                                                                            "requestedValue": 1 } },
              power: [true, false], audio: [false, false] }
        ]
    }

    function test_switches(data) {
        const view = openTab(0, data.tx).view
        const power = fixture.find(view, "powerSwitch")
        const audio = fixture.find(view, "audioSwitch")
        compare([power.checked, power.enabled], data.power, "power")
        compare([audio.checked, audio.enabled], data.audio, "audio")
    }

    function test_storageShowsStandby() {
        const view = openTab(0, { "powerMode": 2, "muteMode": 0 }).view
        const power = fixture.find(view, "powerSwitch")
        compare(power.checked, false)
        compare(fixture.find(power, "offLabel").text, "STBY")
        mouseClick(power)
        compare(fixture.deviceRequests(), [["powerMode", 1]])
        const audio = fixture.find(view, "audioSwitch")
        compare(audio.enabled, false)
    }

    function test_receiverValues() {
        const antennas = [{ "rssiLedBitmap": rx("12") }, { "rssiLedBitmap": rx("twelve") }]
        const view = openTab(0, {}, { "values": { "antennas": antennas, "antennaStatus": rx("BR"),
                                                  "audioLedBitmap": rx(255), "channelQuality": rx(5) } }).view
        const rfMeter = fixture.find(view, "rfMeter")
        const audioMeter = fixture.find(view, "audioMeter")
        const qualityMeter = fixture.find(view, "qualityMeter")
        compare([rfMeter.rssiLedBitmapAntenna1, rfMeter.rssiLedBitmapAntenna2], [12, 0])
        compare([rfMeter.statusAntenna1, rfMeter.statusAntenna2, rfMeter.statusAntenna3], ["B", "R", "X"])
        compare([audioMeter.levelBarInput, qualityMeter.quality, qualityMeter.enabled], [255, 5, true])
        fixture.updateReceiverChannel({ "active": rx(false) })
        compare([rfMeter.rssiLedBitmapAntenna1, rfMeter.statusAntenna1], [0, "X"])
        compare([audioMeter.levelBarInput, qualityMeter.enabled], [0, false])
    }

    // A receiver that goes takes its channel's row with it: every tab covers what it showed of the
    // receiver as offline, whole, and uncovers it when the row is back.
    function test_receiverGoneIsCoveredAsOffline_data() {
        return [
            { tag: "home", tab: 0, covers: ["qualityOfflineCover", "rfOfflineCover", "audioOfflineCover"] },
            { tag: "settings", tab: 1, covers: ["rxGainOfflineCover"] },
            { tag: "info", tab: 2, covers: ["channelNameOfflineCover"] }
        ]
    }

    function test_receiverGoneIsCoveredAsOffline(data) {
        const view = openTab(data.tab, {}, { "values": { "name": rx("VOX") } }, { "rxId": "EM-1" }).view
        const covers = data.covers.map(name => fixture.find(view, name))
        compare(covers.map(cover => cover.visible), covers.map(() => false))
        const row = ReceiverStore.channelModel.indexOf("modelUuid", fixture.rxRowId)
        verify(row >= 0)
        ReceiverStore.channelModel.remove(row, 1)
        compare(covers.map(cover => cover.visible), covers.map(() => true))
        compare(covers.map(cover => cover.color.a), covers.map(() => 1))
        ReceiverStore.channelModel.append({ "modelUuid": fixture.rxRowId, "id": rx(fixture.rxChannel, "property"),
                                            "deviceUuid": rx(fixture.rxUnit, "property"),
                                            "family": rx("axientReceiver", "property"), "active": rx(true) })
        compare(covers.map(cover => cover.visible), covers.map(() => false))
    }

    // A transmitter out of range keeps its last switches, greyed under the cover.
    function test_transmitterOutOfRangeIsCoveredAsOffline() {
        const opened = openTab(0, { "powerMode": 1, "muteMode": 0 })
        const covers = ["powerOfflineCover", "audioSwitchOfflineCover"].map(name => fixture.find(opened.view, name))
        compare(covers.map(cover => cover.visible), [false, false])
        fixture.updateTransmitter(opened.txId, { "inMivoRange": false })
        compare(covers.map(cover => cover.visible), [true, true])
        compare(covers.map(cover => cover.valuesKnown), [true, true])
    }

    function test_chargeBolt_data() {
        return [
            { tag: "failed, in range", tx: { "chargeState": 3 }, colour: "#DD3131" },
            { tag: "failed, out of range", tx: { "chargeState": 3, "inMivoRange": false }, colour: "#808080" },
            { tag: "charging", tx: { "chargeState": 1 }, colour: "#E4D020" },
            { tag: "unplugged", tx: { "chargeState": 0 }, colour: "#808080" },
            { tag: "outside the two bits", tx: { "chargeState": 7 }, colour: "#808080" },
            { tag: "no transmitter", tx: null, colour: "#808080" }
        ]
    }

    function test_chargeBolt(data) {
        const view = openTab(0, data.tx).view
        const bolt = fixture.find(view, "chargeBolt")
        verify(Qt.colorEqual(bolt.color, data.colour), String(bolt.color))
        compare(fixture.find(view, "battery").percentage, 255)
    }

    function test_gatewayPanelAsksForTheMonitor_data() {
        return [
            { tag: "home tab", tab: 0, control: "gatewayArea" },
            { tag: "info tab", tab: 2, control: "rssiButton" }
        ]
    }

    function test_gatewayPanelAsksForTheMonitor(data) {
        const tab = openTab(data.tab, {})
        mouseClick(fixture.find(tab.view, data.control))
        compare(monitorSpy.count, 1)
        compare(monitorSpy.signalArguments[0][0], tab.txId)
    }

    // Info

    function test_series_data() {
        return [
            { tag: "KV-MN30", productId: 3, text: "KV-MN30" },
            { tag: "simulated", productId: 98, text: "-" },
            { tag: "none", productId: undefined, text: "-" }
        ]
    }

    function test_series(data) {
        const view = openTab(2, { "productId": data.productId }, undefined, { "rxId": "" }).view
        compare(fixture.find(view, "seriesValue").text, data.text)
        compare(fixture.find(view, "deviceIdValue").text, "-")
    }

    function test_linkButton_data() {
        return [
            { tag: "unlinked", linkId: 0, session: 1234, requests: [["linkId", 1234]], toolTip: "Click to link" },
            { tag: "unlinked, session 0", linkId: 0, session: 0, requests: [["linkId", 0]], toolTip: "Click to link" },
            { tag: "unlinked, no session", linkId: 0, session: undefined, requests: [], toolTip: "Click to link" },
            { tag: "matched", linkId: 1234, session: 1234, requests: [["linkId", 0]], toolTip: "Click to unlink" },
            { tag: "mismatch", linkId: 99, session: 1234, requests: [], toolTip: "Link ID mismatch" }
        ]
    }

    function test_linkButton(data) {
        const view = openTab(2, { "linkId": data.linkId }).view
        if (data.session === undefined)
            TransmitterStore.storeAttributeModel.linkId = undefined
        else
            fixture.setSessionLinkId(data.session)
        const button = fixture.find(view, "linkButton")
        compare(button.toolTip, data.toolTip)
        mouseClick(button)
        compare(fixture.deviceRequests(), data.requests)
    }

    function test_controlChannel() {
        const view = openTab(2, { "rfModelChannel": 3 }).view
        const box = fixture.find(view, "controlChannelBox")
        compare(box.displayText, "14")
        choose(box, 3)
        compare(fixture.deviceRequests(), [])
        choose(box, 15)
        compare(fixture.deviceRequests(), [["rfModelChannel", 15]])
    }

    function test_storageAsksFirst_data() {
        return [
            { tag: "yes", accept: true, requests: [["powerMode", 2]] },
            { tag: "no", accept: false, requests: [] }
        ]
    }

    function test_storageAsksFirst(data) {
        const view = openTab(2, { "powerMode": 1 }).view
        mouseClick(fixture.find(view, "storageButton"))
        tryCompare(fixture.host.popups, "length", 1)
        const popup = fixture.host.popups[0]
        tryCompare(popup, "visible", true)
        compare(fixture.deviceRequests(), [])
        if (data.accept)
            popup.accept()
        else
            popup.reject()
        compare(fixture.deviceRequests(), data.requests)
    }

    // The field takes eight characters at most, fewer where the receiver's wire carries fewer: an
    // EM373x label holds six, in capitals.
    function test_channelNameTakesEight_data() {
        return [
            { tag: "Axient", family: "axientReceiver", sent: "abcdefgh" },
            { tag: "EM373x", family: "em373xReceiver", sent: "ABCDEF" }
        ]
    }

    function test_channelNameTakesEight(data) {
        const view = openTab(2, {}, { "family": data.family,
                                      "values": { "channelName": rx("VOX", "config", { "lengthMax": 6 }) } }).view
        const field = fixture.find(view, "channelNameField")
        compare(fixture.find(field, "shownText").text, "VOX")
        mouseDoubleClickSequence(fixture.find(field, "textArea"))
        tryCompare(field, "state", "editable")
        for (const letter of "abcdefghij")
            keyClick(letter)
        keyClick(Qt.Key_Return)
        compare(fixture.deviceRequests(), [["channelName", data.sent]])
        compare(fixture.recorded("SetDeviceConfigRequest")[0].message.nestedItems, { "channels": fixture.rxChannel })
    }

    function test_flash() {
        const view = openTab(2, {}, { "values": {} }).view
        const button = fixture.find(view, "flashButton")
        compare(button.enabled, true)
        mouseClick(button)
        mouseClick(button)
        compare(fixture.deviceRequests(), [["flash", "ON"], ["flash", "ON"]])
        fixture.updateReceiverChannel({ "active": rx(false) })
        compare(button.enabled, false)
    }

    // Settings

    function test_lock() {
        const tab = openTab(1, { "audioMicGain": { "attributeType": "config", "value": 0, "valueMin": -12, "valueMax": 21 },
                                 "paPowerCount": 1, "paPowerLevel1": 10, "paPowerSelected": 1 },
                            { "values": { "audioGain": rx(0, "config", { "valueMin": -18, "valueMax": 42 }) } })
        const lockButton = fixture.find(tab.view, "lockButton")
        compare(tab.view.localLock, true)
        compare(lockButton.text, Style.icons.lock)
        const editors = ["rxGainSlider", "micOffsetSlider", "frequencyBox", "powerBox", "groupBox"]
        compare(editors.map(name => fixture.find(tab.view, name).enabled), [false, false, false, false, false])
        mouseClick(lockButton)
        compare(fixture.channelRequests(), [["settingsLock", false]])
        compare(lockButton.text, Style.icons.lockOpen)
        compare(editors.map(name => fixture.find(tab.view, name).enabled), [true, true, true, true, true])
    }

    function test_absentLockIsLocked() {
        const element = fixture.createElement("no such channel")
        AppActions.ChannelConfigSetRequest("no such channel", "uiTabIndex", 1)
        compare(fixture.shownView(element), "GridElementHomeTab")
        fixture.find(element, "tabLoader").loadTab(1)
        const view = fixture.find(element, "tabLoader").item
        compare(view.localLock, true)
        fixture.clearRecorded()
        mouseClick(fixture.find(view, "lockButton"))
        compare(fixture.channelRequests(), [["settingsLock", false]])
    }

    function test_frequency_data() {
        return [
            { tag: "every side", tx: {}, rxActive: true, frequency: 512.05,
              requests: [["SetDeviceConfigRequest", "frequency", 512050, "mivoTransmitter"],
                         ["SetDeviceConfigRequest", "frequency", 512050, "axientReceiver"],
                         ["ChannelConfigSetRequest", "frequency", 512.05, undefined]] },
            { tag: "receiver channel inactive", tx: {}, rxActive: false, frequency: 512.05,
              requests: [["SetDeviceConfigRequest", "frequency", 512050, "mivoTransmitter"],
                         ["ChannelConfigSetRequest", "frequency", 512.05, undefined]] },
            { tag: "transmitter out of range", tx: { "inMivoRange": false }, rxActive: true, frequency: 470.2,
              requests: [["SetDeviceConfigRequest", "frequency", 470200, "axientReceiver"],
                         ["ChannelConfigSetRequest", "frequency", 470.2, undefined]] },
            { tag: "the current frequency", tx: {}, rxActive: true, frequency: 600.125, requests: [] }
        ]
    }

    function test_frequency(data) {
        const tab = openTab(1, data.tx, { "values": { "active": rx(data.rxActive) } },
                            { "settingsLock": false, "frequency": 600.125 })
        fixture.clearRecorded()
        fixture.find(tab.view, "frequencyBox").frequencyRequested(data.frequency)
        compare(fixture.recorded().map(entry => [entry.type, entry.message.szItemKey || entry.message.szItem,
                                                 entry.message.value, entry.message.szFamily]), data.requests)
    }

    function test_group_data() {
        return [
            { tag: "none", group: 0, mask: 0 },
            { tag: "group 1", group: 1, mask: 1 },
            { tag: "group 16", group: 16, mask: 32768 }
        ]
    }

    function test_group(data) {
        const tab = openTab(1, {}, undefined, { "settingsLock": false, "group": 5 })
        fixture.find(tab.view, "groupBox").groupRequested(data.group)
        compare(fixture.deviceRequests(), [["groupMask", data.mask]])
        compare(fixture.channelRequests(), [["group", data.group]])
        compare(fixture.channelValue(tab.channel, "group"), data.group)
    }

    function test_sliderDragSendsOnceAtRelease() {
        const gain = { "attributeType": "config", "value": 0, "valueMin": -12, "valueMax": 21, "valueStep": 1 }
        const tab = openTab(1, { "audioMicGain": gain }, undefined, { "settingsLock": false })
        const slider = fixture.find(tab.view, "micOffsetSlider")
        compare([slider.from, slider.to, slider.value], [-12, 21, 0])
        const y = slider.height / 2
        mousePress(slider, slider.leftPadding + slider.visualPosition * slider.availableWidth, y)
        for (let step = 1; step <= 5; ++step)
            mouseMove(slider, slider.width * (0.4 + step * 0.1), y)
        compare(fixture.deviceRequests(), [])
        mouseRelease(slider, slider.width * 0.9, y)
        const requests = fixture.deviceRequests()
        compare(requests.length, 1)
        compare(requests[0][0], "audioMicGain")
        verify(requests[0][1] > 10, String(requests[0][1]))
    }

    function test_rxGainRange_data() {
        return [
            { tag: "Axient", family: "axientReceiver", range: [-18, 42] },
            { tag: "EM373x", family: "em373xReceiver", range: [-10, 18] }
        ]
    }

    function test_rxGainRange(data) {
        const gain = rx(0, "config", { "valueMin": data.range[0], "valueMax": data.range[1], "valueStep": 1 })
        const view = openTab(1, {}, { "family": data.family, "values": { "audioGain": gain } },
                             { "settingsLock": false }).view
        const slider = fixture.find(view, "rxGainSlider")
        compare([slider.from, slider.to, slider.stepSize, slider.enabled], [data.range[0], data.range[1], 1, true])
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(fixture.deviceRequests(), [["audioGain", 1]])
    }
}
