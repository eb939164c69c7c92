import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// The three EM373x receiver channel views as a channel strip loads them, over rows of the receiver
// store's own unit and channel models, read through the strip's live objects. Requests are read as
// the dispatcher hands them on.
K7vTestCase {
    id: testCase

    readonly property string unitUuid: "em-unit-1"
    readonly property string channelId: "1"
    readonly property string rowId: unitUuid + "|" + channelId
    readonly property var unitModel: ReceiverStore.unitModel
    readonly property var channelModel: ReceiverStore.channelModel
    readonly property var squelchAvailable: [0, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30]
    property var dispatched: []

    name: "Em373xViews"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": Object.assign({}, message) })
        }
    }

    // A channel strip's receiver panel: its two live objects and the view loaded with them, at the
    // panel's size.
    Component {
        id: hostComponent

        Item {
            id: host

            property string source: ""
            readonly property alias view: viewLoader.item
            readonly property alias rxChannelLiveData: rxChannelLive

            x: 10
            y: 10
            width: 90
            height: 111

            RxChannelLiveData {
                id: rxChannelLive

                unitUuid: testCase.unitUuid
                channel: testCase.channelId
            }

            RxUnitLiveData {
                id: rxUnitLive

                uuid: testCase.unitUuid
            }

            Loader {
                id: viewLoader

                width: host.width
                height: host.height
            }

            Component.onCompleted: viewLoader.setSource(source, { "rxChannelLiveData": rxChannelLive,
                                                                 "rxUnitLiveData": rxUnitLive })
        }
    }

    function attribute(value, type) {
        return { "attributeType": type || "status", "value": value }
    }

    function antenna(id, rssi) {
        return { "id": attribute(id, "property"), "rssi": attribute(rssi) }
    }

    // The channel row as the receiver store publishes an EM373x channel, with the items of `values`
    // (attribute maps, or undefined to leave an item out) over it.
    function channelRow(values) {
        const row = {
            "modelUuid": rowId, "id": attribute(channelId, "property"), "deviceId": attribute("EM373-ABC123", "property"),
            "deviceUuid": attribute(unitUuid, "property"), "family": attribute("em373xReceiver", "property"),
            "active": attribute(true), "antennas": [antenna("A", 25), antenna("B", 10)],
            "antennaDiversity": attribute("A"), "squelchValue": attribute(6, "config"),
            "squelchValueIndex": attribute(4, "config"), "squelchAvailable": attribute(squelchAvailable, "property"),
            "audioLevelRms": attribute(80), "audioMute": attribute(0, "config"), "peakWarning": attribute(0),
            "commandStatusAf": attribute(0), "commandStatusCom": attribute(0),
            "channelName": { "attributeType": "config", "value": "VOX", "lengthMax": 6 },
            "audioGain": { "attributeType": "config", "value": 0, "valueMin": -10, "valueMax": 18, "valueStep": 1 }
        }
        for (const key in values) {
            if (values[key] === undefined)
                delete row[key]
            else
                row[key] = values[key]
        }
        return row
    }

    function addRows(channelValues, unitValues) {
        const unit = { "modelUuid": unitUuid, "deviceId": attribute("EM373-ABC123", "config"),
                       "family": attribute("em373xReceiver", "property"),
                       "deviceModel": attribute("EM 3732-II", "property"),
                       "firmwareVersion": attribute("3.0.4", "property") }
        for (const key in unitValues) {
            if (unitValues[key] === undefined)
                delete unit[key]
            else
                unit[key] = unitValues[key]
        }
        unitModel.append(unit)
        channelModel.append(channelRow(channelValues))
    }

    function updateChannel(values) {
        channelModel.setProperties(channelModel.indexOf("modelUuid", rowId), values)
    }

    function createView(name, channelValues, unitValues) {
        addRows(channelValues, unitValues)
        const host = createTemporaryObject(hostComponent, testCase, { "source": "qrc:/Views/" + name + ".qml" })
        verify(host)
        tryVerify(() => host.view !== null)
        return host.view
    }

    function child(view, name) {
        const item = findChild(view, name)
        verify(item !== null, name)
        return item
    }

    function deviceRequests() {
        return dispatched.filter(entry => entry.type === "SetDeviceConfigRequest")
                         .map(entry => [entry.message.szFamily, entry.message.szDeviceId,
                                        JSON.stringify(entry.message.nestedItems), entry.message.szItemKey,
                                        entry.message.value])
    }

    function channelRequest(key, value) {
        return ["em373xReceiver", unitUuid, JSON.stringify({ "channels": channelId }), key, value]
    }

    function init() {
        dispatched = []
    }

    function cleanup() {
        const channelRowIndex = channelModel.indexOf("modelUuid", rowId)
        if (channelRowIndex >= 0)
            channelModel.remove(channelRowIndex, 1)
        const unitRowIndex = unitModel.indexOf("modelUuid", unitUuid)
        if (unitRowIndex >= 0)
            unitModel.remove(unitRowIndex, 1)
    }

    // Monitor view.

    // What the monitor shows: meter inputs, lit boxes, banners, antenna letter colours.
    function monitorState(view) {
        const rfBars = child(view, "rfBars")
        const colourOf = name => child(view, name).color.toString().toUpperCase()
        return {
            "rssi": [rfBars.rssiAntenna1, rfBars.rssiAntenna2], "squelch": rfBars.squelch,
            "markers": rfBars.enabled, "audio": child(view, "audiobars").value,
            "af": child(view, "afBox").lit, "com": child(view, "comBox").lit,
            "muted": child(view, "muteNotification").visible, "peak": child(view, "peakNotification").visible,
            "letters": [colourOf("antennaAText"), colourOf("antennaBText")],
            "diversity": child(view, "rfHeader").antennaDiversity
        }
    }

    function test_monitorValues_data() {
        const white = "#FFFFFF"
        const blue = "#00AFEF"
        const base = { "rssi": [25, 10], "squelch": 6, "markers": true, "audio": 80, "af": false, "com": false,
                       "muted": false, "peak": false, "letters": [blue, white], "diversity": "A" }
        const expect = changes => Object.assign({}, base, changes)
        return [
            { tag: "active", values: {}, shown: base },
            { tag: "flags on", values: { "commandStatusAf": attribute(1), "commandStatusCom": attribute(true),
                                         "audioMute": attribute(1, "config"), "peakWarning": attribute(1) },
              shown: expect({ "af": true, "com": true, "muted": true, "peak": true }) },
            { tag: "diversity B", values: { "antennaDiversity": attribute("B") },
              shown: expect({ "letters": [white, blue], "diversity": "B" }) },
            { tag: "one antenna", values: { "antennas": [antenna("A", 40)] }, shown: expect({ "rssi": [40, 0] }) },
            { tag: "fractions and non-numbers", values: { "antennas": [antenna("A", 30.9), antenna("B", "strong")] },
              shown: expect({ "rssi": [30, 0] }) },
            { tag: "rssi missing", values: { "antennas": [{ "id": attribute("A", "property") }, antenna("B", null)] },
              shown: expect({ "rssi": [0, 0] }) },
            { tag: "values missing", values: { "antennas": undefined, "antennaDiversity": undefined,
                                               "squelchValue": undefined, "audioLevelRms": undefined },
              shown: expect({ "rssi": [0, 0], "squelch": 0, "audio": 0, "letters": [white, white], "diversity": "" }) },
            { tag: "inactive", values: { "active": attribute(false), "commandStatusAf": attribute(1),
                                         "audioMute": attribute(1, "config"), "peakWarning": attribute(1) },
              shown: { "rssi": [0, 0], "squelch": 0, "markers": false, "audio": 0, "af": false, "com": false,
                       "muted": false, "peak": false, "letters": [white, white], "diversity": "" } },
            { tag: "no active value", values: { "active": undefined },
              shown: { "rssi": [0, 0], "squelch": 0, "markers": false, "audio": 0, "af": false, "com": false,
                       "muted": false, "peak": false, "letters": [white, white], "diversity": "" } }
        ]
    }

    function test_monitorValues(data) {
        const view = createView("SennheiserReceiverMonitorWidget", data.values)
        compare(monitorState(view), data.shown)
        compare(view.enabled, data.shown.markers)
        compare(view.rxIsActive, data.shown.markers)
        compare(child(view, "rfText").color.toString().toUpperCase(), "#FFFFFF")
    }

    // A channel that turns inactive goes dark at once, although its values are still stored; it
    // lights again when it comes back.
    function test_monitorFollowsTheChannel() {
        const view = createView("SennheiserReceiverMonitorWidget", { "audioMute": attribute(1, "config"),
                                                                     "peakWarning": attribute(1),
                                                                     "commandStatusAf": attribute(1) })
        compare([monitorState(view).muted, monitorState(view).peak, monitorState(view).af], [true, true, true])
        updateChannel({ "active": attribute(false) })
        compare(monitorState(view).rssi, [0, 0])
        compare([monitorState(view).muted, monitorState(view).peak, monitorState(view).af], [false, false, false])
        compare(child(view, "peakTimer").running, false)
        compare(view.enabled, false)
        updateChannel({ "active": attribute(true), "antennas": [antenna("A", 100), antenna("B", 3)],
                        "audioLevelRms": attribute(120) })
        compare(monitorState(view).rssi, [100, 3])
        compare(monitorState(view).audio, 120)
        compare([monitorState(view).muted, monitorState(view).peak], [true, true])
    }

    // The box borders and texts: the highlight colour and white when lit, the axis colour when not.
    function test_monitorBoxColours() {
        const view = createView("SennheiserReceiverMonitorWidget", { "commandStatusAf": attribute(1) })
        const af = child(view, "afBox")
        const com = child(view, "comBox")
        verify(Qt.colorEqual(af.border.color, Style.colors.highlightColor))
        verify(Qt.colorEqual(com.border.color, Style.colors.chartAxisColor))
        verify(Qt.colorEqual(af.children[0].color, Style.colors.textColor))
        verify(Qt.colorEqual(com.children[0].color, Style.colors.chartAxisColor))
        compare(view.axisColor, Style.colors.chartAxisColor)
    }

    // The layout in the strip's 90 x 111 panel: meters 60 high, 8 below their headers, the control
    // row's boxes side by side, the banners over them in the same place.
    function test_monitorLayout() {
        const view = createView("SennheiserReceiverMonitorWidget", {})
        waitForRendering(view)
        const rfBars = child(view, "rfBars")
        const audiobars = child(view, "audiobars")
        const rfHeader = child(view, "rfHeader")
        compare([rfBars.width, rfBars.height, audiobars.width, audiobars.height], [40, 60, 28, 60])
        compare(rfBars.y, rfHeader.height + 8)
        compare(rfHeader.height, child(view, "rfText").implicitHeight)
        compare(rfBars.mapToItem(view, 0, 0).x, 5)
        compare(audiobars.mapToItem(view, audiobars.width, 0).x, 85)
        const control = child(view, "control")
        compare(control.mapToItem(view, 0, 0).y, 86 + 1 + 2)
        compare(control.height, 111 - 89)
        const af = child(view, "afBox")
        const com = child(view, "comBox")
        compare(af.height, 14)
        compare(com.mapToItem(view, 0, 0).x - af.mapToItem(view, af.width, 0).x, 7)
        compare(af.width, com.width)
        const mute = child(view, "muteNotification")
        const peak = child(view, "peakNotification")
        compare([mute.x, mute.y, mute.width, mute.height], [peak.x, peak.y, peak.width, peak.height])
        compare(mute.width, control.width)
        compare(mute.height, 14)
    }

    // Driven tick by tick: the banner shows at once, inverts at each 2-second tick and hides when the
    // warning ends. A warning of 5 s: shown 0-2 s, hidden 2-4 s, shown 4-5 s, hidden at 5 s.
    function test_peakBannerBlinks() {
        const view = createView("SennheiserReceiverMonitorWidget", { "audioMute": attribute(1, "config") })
        const timer = child(view, "peakTimer")
        const peak = child(view, "peakNotification")
        const mute = child(view, "muteNotification")
        compare([timer.interval, timer.repeat, timer.triggeredOnStart, timer.running], [2000, true, false, false])
        compare(peak.visible, false)
        updateChannel({ "peakWarning": attribute(1) })
        compare([timer.running, peak.visible, mute.visible], [true, true, true])
        timer.triggered()
        compare([peak.visible, mute.visible], [false, true])
        timer.triggered()
        compare(peak.visible, true)
        updateChannel({ "peakWarning": attribute(0) })
        compare([timer.running, peak.visible, mute.visible], [false, false, true])
        // A new warning starts shown again, whatever phase the last one ended in.
        updateChannel({ "peakWarning": attribute(1) })
        timer.triggered()
        compare(peak.visible, false)
        updateChannel({ "peakWarning": attribute(0) })
        updateChannel({ "peakWarning": attribute(1) })
        compare(peak.visible, true)
    }

    // The same on the clock, with room for a loaded machine: hidden no sooner than about 2 s after
    // the warning began, shown again later.
    function test_peakBannerBlinksOnTheClock() {
        const view = createView("SennheiserReceiverMonitorWidget", {})
        const peak = child(view, "peakNotification")
        // Read before the warning starts the timer: the time measured is never shorter than the timer's.
        const started = Date.now()
        updateChannel({ "peakWarning": attribute(1) })
        compare(peak.visible, true)
        tryCompare(peak, "visible", false, 60000)
        verify(Date.now() - started >= 1800, "hidden after " + (Date.now() - started) + " ms")
        tryCompare(peak, "visible", true, 60000)
        verify(Date.now() - started >= 3600, "shown again after " + (Date.now() - started) + " ms")
        updateChannel({ "peakWarning": attribute(0) })
        compare(peak.visible, false)
    }

    // Settings view.

    function test_settingsShows_data() {
        return [
            { tag: "values", values: {}, name: "VOX", nameLength: 6, gain: [-10, 18, 1, 0], squelch: "6 uV",
              choices: 13 },
            { tag: "values missing", values: { "channelName": undefined, "audioGain": undefined,
                                               "squelchValue": undefined, "squelchAvailable": undefined },
              name: "-", nameLength: 8, gain: undefined, squelch: "-", choices: 0 },
            { tag: "no length limit", values: { "channelName": attribute("LEAD", "config") }, name: "LEAD",
              nameLength: 8, gain: [-10, 18, 1, 0], squelch: "6 uV", choices: 13 },
            { tag: "pending requests", values: {
                    "channelName": { "attributeType": "config", "value": "VOX", "requestedValue": "LEAD", "lengthMax": 6 },
                    "audioGain": { "attributeType": "config", "value": 0, "requestedValue": 5, "valueMin": -10,
                                   "valueMax": 18, "valueStep": 1 },
                    "squelchValueIndex": { "attributeType": "config", "value": 4, "requestedValue": 2 } },
              name: "LEAD", nameLength: 6, gain: [-10, 18, 1, 5], squelch: "6 uV", choices: 13, pending: true }
        ]
    }

    function test_settingsShows(data) {
        const view = createView("SennheiserReceiverSettingsWidget", data.values)
        const name = child(view, "channelNameText")
        const gain = child(view, "gainSlider")
        const squelch = child(view, "squelchDelegate")
        compare(name.displayText, data.name)
        compare(name.placeHolderText, "Channel Name")
        compare(name.maximumLength, data.nameLength)
        compare(gain.valueKnown, data.gain !== undefined)
        if (data.gain !== undefined)
            compare([gain.from, gain.to, gain.stepSize, gain.value], data.gain)
        compare(squelch.displayText, data.squelch)
        compare(squelch.count, data.choices)
        // Pending: the name and squelch disabled until the receiver answers, the gain slider still
        // takes keys (it holds them until then). Missing: disabled, as nothing is known.
        const usable = data.pending !== true && data.gain !== undefined
        compare([name.enabled, gain.enabled, squelch.enabled], [usable, data.gain !== undefined, usable])
        compare(view.enabled, true)
        // The sections in order, each caption at the left of its rule.
        const captions = ["nameHeader", "gainHeader", "squelchHeader"].map(header => child(view, header))
        compare(captions.map(caption => caption.text), ["Channel Name", "Gain", "Squelch"])
        verify(captions[0].y < captions[1].y && captions[1].y < captions[2].y)
        compare(captions[0].textAlign, Qt.AlignLeft)
        compare([gain.width, gain.height, gain.handleSize, gain.railWidth],
                [Math.round(gain.parent.width * 0.9 * 1000) / 1000, 12, 12, 3])
        compare(gain.parent.height, 15)
    }

    // An inactive channel: every control disabled, the stored values still shown.
    function test_settingsOfAnInactiveChannel() {
        const view = createView("SennheiserReceiverSettingsWidget", { "active": attribute(false) })
        compare(view.enabled, false)
        for (const name of ["channelNameText", "gainSlider", "squelchDelegate"])
            compare(child(view, name).enabled, false, name)
        compare(child(view, "channelNameText").displayText, "VOX")
        compare(child(view, "squelchDelegate").displayText, "6 uV")
        updateChannel({ "active": attribute(true) })
        compare(view.enabled, true)
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character)
    }

    // Enter sends the text as the field shows it, also an empty one or the current name; the field
    // shows letters in capitals as they are typed, as the receiver shows and reports them. The field
    // returns to its display state with the focus.
    function test_nameSentAsTyped_data() {
        return [
            { tag: "lower case", keys: "mic1", sent: "MIC1" },
            { tag: "the current name", keys: "VOX", sent: "VOX" },
            { tag: "empty", keys: "", sent: "" }
        ]
    }

    function test_nameSentAsTyped(data) {
        const view = createView("SennheiserReceiverSettingsWidget", {})
        const name = child(view, "channelNameText")
        mouseDoubleClickSequence(name)
        compare(name.state, "editable")
        const editor = child(name, "editor")
        tryCompare(editor, "activeFocus", true)
        editor.selectAll()
        keyClick(Qt.Key_Delete)
        typeText(data.keys)
        compare(editor.text, data.sent)
        keyClick(Qt.Key_Return)
        compare(deviceRequests(), [channelRequest("channelName", data.sent)])
        compare(name.state, "selected")
        compare(name.activeFocus, true)
    }

    function test_nameTheReceiverTakesNotIsRefusedAtTheField_data() {
        return [
            { tag: "euro sign", text: "5€", reason: "Not \"€\" (U+20AC)" },
            { tag: "omega", text: "A\u03A9", reason: "Not \"\u03A9\" (U+03A9)" },
            { tag: "smiley", text: "A\u263A", reason: "Not \"\u263A\" (U+263A)" },
            { tag: "emoji", text: "A\uD83D\uDE00", reason: "(U+1F600)" },
            { tag: "combining accent on a letter without a Latin-1 form", text: "Q\u0301", reason: "Not U+0301" },
            { tag: "the label's filler", text: "A?", reason: "Not \"?\" (U+003F)" }
        ]
    }

    // A name a label cannot show (the rule the receivers apply before they send): Enter keeps the
    // editor with the text and tells why at the field, nothing is asked of the receiver, and Escape
    // shows the old name again. Latin-1 letters ("Ü") are taken.
    function test_nameTheReceiverTakesNotIsRefusedAtTheField(data) {
        const view = createView("SennheiserReceiverSettingsWidget", {})
        const name = child(view, "channelNameText")
        mouseDoubleClickSequence(name)
        const editor = child(name, "editor")
        tryCompare(editor, "activeFocus", true)
        editor.selectAll()
        keyClick(Qt.Key_Delete)
        textInput.type(data.text)
        keyClick(Qt.Key_Return)
        compare(deviceRequests(), [], "nothing is asked of the receiver")
        compare(name.state, "editable")
        compare(editor.text, data.text)
        verify(name.refusal.indexOf(data.reason) >= 0, `the reason at the field: "${name.refusal}"`)
        verify(child(name, "refusalMark").visible)
        keyClick(Qt.Key_Escape)
        compare(name.refusal, "")
        compare(child(name, "shownText").text, "VOX", "the old name stays")
        keyClick(Qt.Key_F2)
        tryCompare(editor, "activeFocus", true)
        editor.selectAll()
        textInput.type("Über")
        compare(editor.text, "ÜBER", "shown as the receiver shows it")
        keyClick(Qt.Key_Return)
        compare(deviceRequests(), [channelRequest("channelName", "ÜBER")], "a Latin-1 name is sent")
    }

    // The EM373x receiver takes names of up to 6 characters.
    function test_nameLength() {
        const view = createView("SennheiserReceiverSettingsWidget", {})
        const name = child(view, "channelNameText")
        mouseDoubleClickSequence(name)
        const editor = child(name, "editor")
        tryCompare(editor, "activeFocus", true)
        editor.selectAll()
        typeText("LONGNAME")
        compare(editor.text, "LONGNA")
    }

    // x of a gain value within the slider's range.
    function sliderX(slider, value) {
        return slider.handleSize / 2 + (slider.width - slider.handleSize) * (value - slider.from) / (slider.to - slider.from)
    }

    function test_gainSendsOnceOnRelease_data() {
        return [
            { tag: "0 to 6", path: [2, 4, 6], sent: [6] },
            { tag: "back to the start", path: [3, -4, 0], sent: [] }
        ]
    }

    function test_gainSendsOnceOnRelease(data) {
        const view = createView("SennheiserReceiverSettingsWidget", {})
        const slider = child(view, "gainSlider")
        const y = slider.height / 2
        mousePress(slider, sliderX(slider, 0), y)
        for (const value of data.path) {
            mouseMove(slider, sliderX(slider, value), y, -1, Qt.LeftButton)
            compare(slider.value, value)
        }
        compare(deviceRequests(), [])
        mouseRelease(slider, sliderX(slider, data.path[data.path.length - 1]), y)
        compare(deviceRequests(), data.sent.map(value => channelRequest("audioGain", value)))
    }

    function test_gainToolTip() {
        const view = createView("SennheiserReceiverSettingsWidget",
                                { "audioGain": { "attributeType": "config", "value": 6, "valueMin": -10,
                                                 "valueMax": 18, "valueStep": 1 } })
        const slider = child(view, "gainSlider")
        compare(slider.ToolTip.text, "6dB")
        mouseMove(slider, slider.width / 2, slider.height / 2)
        tryCompare(slider.ToolTip, "visible", true)
    }

    function test_gainKeySendsAtOnce() {
        const view = createView("SennheiserReceiverSettingsWidget", {})
        const slider = child(view, "gainSlider")
        slider.forceActiveFocus()
        keyClick(Qt.Key_Left)
        compare(deviceRequests(), [channelRequest("audioGain", -1)])
    }

    function openList(box) {
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        return findChild(box.popup.contentItem, "rowList")
    }

    // The list shows the thresholds without unit; opening it marks the current index.
    function test_squelchList() {
        const view = createView("SennheiserReceiverSettingsWidget", {})
        const box = child(view, "squelchDelegate")
        compare(box.textAt(4), "6")
        compare(box.textAt(12), "30")
        openList(box)
        compare(box.currentIndex, 4)
        box.popup.close()
        tryCompare(box.popup, "visible", false)
    }

    function test_squelchSendsTheIndex_data() {
        return [
            { tag: "fifth row while another is current", current: 2, row: 4, sent: [4] },
            { tag: "the current row", current: 4, row: 4, sent: [] },
            { tag: "first row", current: 4, row: 0, sent: [0] }
        ]
    }

    function test_squelchSendsTheIndex(data) {
        const view = createView("SennheiserReceiverSettingsWidget",
                                { "squelchValueIndex": attribute(data.current, "config") })
        const box = child(view, "squelchDelegate")
        const list = openList(box)
        list.positionViewAtIndex(data.row, ListView.Contain)
        mouseClick(list.itemAtIndex(data.row))
        tryCompare(box.popup, "visible", false)
        compare(deviceRequests(), data.sent.map(index => channelRequest("squelchValueIndex", index)))
        // The box keeps the receiver's threshold until the receiver reports the new one.
        compare(box.displayText, "6 uV")
    }

    // Info view.

    function infoRows(view) {
        const rows = []
        for (const label of ["Model", "Firmware"]) {
            const row = child(view, "infoRow_" + label)
            rows.push([label, findChild(row, "valueText").text, row.visible])
        }
        return rows
    }

    function test_info_data() {
        return [
            { tag: "reported", unit: {}, rows: [["Model", "EM 3732-II", true], ["Firmware", "3.0.4", true]] },
            { tag: "missing", unit: { "deviceModel": undefined, "firmwareVersion": undefined },
              rows: [["Model", "-", true], ["Firmware", "-", true]] },
            { tag: "markup stays text", unit: { "deviceModel": attribute("<b>EM</b>", "property") },
              rows: [["Model", "<b>EM</b>", true], ["Firmware", "3.0.4", true]] }
        ]
    }

    function test_info(data) {
        const view = createView("SennheiserReceiverInfoWidget", { "active": attribute(false) }, data.unit)
        compare(infoRows(view), data.rows)
        compare(findChild(child(view, "infoRow_Model"), "valueText").textFormat, Text.PlainText)
        compare(view.enabled, true)
    }
}
