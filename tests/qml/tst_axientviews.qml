import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// The three views of an Axient receiver channel over rows of the real receiver store, as a channel
// strip hosts them: the monitor's meters read back from their pixels, the settings' requests as the
// dispatcher hands them on, the info rows as shown.
K7vTestCase {
    id: testCase

    readonly property string unitUuid: "av-unit"
    readonly property string channelId: "2"
    readonly property string rowId: unitUuid + "|" + channelId
    readonly property var channelModel: ReceiverStore.channelModel
    readonly property var unitModel: ReceiverStore.unitModel
    property var dispatched: []

    name: "AxientViews"
    when: windowShown
    visible: true
    width: 500
    height: 300

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": message })
        }
    }

    Component {
        id: channelLiveComponent

        RxChannelLiveData {
            unitUuid: testCase.unitUuid
            channel: testCase.channelId
        }
    }

    Component {
        id: unitLiveComponent

        RxUnitLiveData {
            uuid: testCase.unitUuid
        }
    }

    Component {
        id: panelComponent

        Rectangle {
            width: 90
            height: 111
            color: "#3D3D3D"
        }
    }

    function attribute(value, type, extra) {
        const map = { "attributeType": type || "status", "value": value }
        for (const key in extra)
            map[key] = extra[key]
        return map
    }

    function antennas(bitmaps) {
        return bitmaps.map((bitmap, index) => ({ "id": attribute(String(index + 1), "property"),
                                                  "rssiLedBitmap": attribute(bitmap) }))
    }

    // A receiver channel row with every key the views read; `values` overrides them.
    function channelRow(values) {
        const row = { "modelUuid": rowId, "id": attribute(channelId, "property"),
                      "deviceId": attribute("AV1", "property"), "deviceUuid": attribute(unitUuid, "property"),
                      "family": attribute("axientReceiver", "property"), "active": attribute(true),
                      "antennaStatus": attribute("BBBB"), "antennas": antennas([63, 63, 63, 63]),
                      "audioLedBitmap": attribute(255), "channelQuality": attribute(5),
                      "channelName": attribute("VOX", "config", { "lengthMax": 8 }),
                      "audioGain": attribute(0, "config", { "valueMin": -18, "valueMax": 42, "valueStep": 1 }) }
        for (const key in values)
            row[key] = values[key]
        return row
    }

    function unitRow(values) {
        const row = { "modelUuid": unitUuid, "family": attribute("axientReceiver", "property"),
                      "deviceId": attribute("AV1", "config", { "lengthMax": 8 }),
                      "deviceModel": attribute("AD4Q", "property"), "firmwareVersion": attribute("2.1.14", "property"),
                      "rfBand": attribute("G56", "status"), "encryptionMode": attribute("AES256", "status"),
                      "quadversityMode": attribute("ON", "status"), "transmissionMode": attribute("STD", "status") }
        for (const key in values)
            row[key] = values[key]
        return row
    }

    function removeRows() {
        for (const [model, id] of [[channelModel, rowId], [unitModel, unitUuid]]) {
            const row = model.indexOf("modelUuid", id)
            if (row >= 0)
                model.remove(row, 1)
        }
    }

    function setRows(channelValues, unitValues) {
        removeRows()
        channelModel.append(channelRow(channelValues))
        unitModel.append(unitRow(unitValues))
    }

    function updateChannel(values) {
        channelModel.setProperties(channelModel.indexOf("modelUuid", rowId), values)
    }

    // One view in a panel of the receiver panel's size, with live objects of its own.
    // Views side by side stand `x` apart: the grabbed pixels are the window's.
    function createView(name, width, x) {
        const panel = createTemporaryObject(panelComponent, testCase, { "width": width || 90, "x": x || 0 })
        const channelLive = createTemporaryObject(channelLiveComponent, testCase)
        const unitLive = createTemporaryObject(unitLiveComponent, testCase)
        const component = Qt.createComponent("qrc:/Views/" + name + ".qml")
        verify(component.status === Component.Ready, component.errorString())
        const view = component.createObject(panel, { "rxChannelLiveData": channelLive, "rxUnitLiveData": unitLive,
                                                     "width": panel.width, "height": panel.height })
        verify(view !== null)
        return { "panel": panel, "view": view, "channel": channelLive }
    }

    function sameColour(pixel, expected) {
        const wanted = Qt.color(expected)
        return Math.abs(pixel.r - wanted.r) <= 0.02 && Math.abs(pixel.g - wanted.g) <= 0.02
                && Math.abs(pixel.b - wanted.b) <= 0.02
    }

    function describe(pixel) {
        return "rgb(" + Math.round(pixel.r * 255) + ", " + Math.round(pixel.g * 255) + ", "
                + Math.round(pixel.b * 255) + ")"
    }

    function colourOf(image, hosted, item) {
        const centre = item.mapToItem(hosted.panel, item.width / 2, item.height / 2)
        return image.pixel(Math.floor(centre.x), Math.floor(centre.y))
    }

    function verifyColour(image, hosted, item, expected, what) {
        const pixel = colourOf(image, hosted, item)
        verify(sameColour(pixel, expected), what + ": " + describe(pixel) + ", expected " + expected)
    }

    // Bar `index` of a quality meter, as drawn.
    function verifyBarColour(image, hosted, meter, index, expected, what) {
        const bars = findChild(meter, "bars")
        const rect = bars.barRect(index)
        const centre = bars.mapToItem(hosted.panel, rect.x + rect.width / 2, rect.y + rect.height / 2)
        const pixel = image.pixel(Math.floor(centre.x), Math.floor(centre.y))
        verify(sameColour(pixel, expected), what + ": " + describe(pixel) + ", expected " + expected)
    }

    // LED `index` of a LED meter, as drawn.
    function verifyLedColour(image, hosted, meter, index, expected, what) {
        const leds = findChild(meter, "leds")
        const centre = leds.mapToItem(hosted.panel, leds.ledCentre(index))
        const pixel = image.pixel(Math.floor(centre.x), Math.floor(centre.y))
        verify(sameColour(pixel, expected), what + ": " + describe(pixel) + ", expected " + expected)
    }

    function antennaColumn(hosted, letter) {
        return findChild(findChild(hosted.view, "rfBars"), "antenna" + letter)
    }

    function init() {
        dispatched = []
    }

    function cleanup() {
        removeRows()
    }

    // Monitor.

    function test_monitorLayout() {
        setRows({}, {})
        const hosted = createView("AxientReceiverMonitorWidget")
        const view = hosted.view
        const rfBars = findChild(view, "rfBars")
        compare([rfBars.ledSize, rfBars.ledSpacing, rfBars.horizontalSpacing, rfBars.showOlLabel],
                [5, 3, 3, true])
        const audio = findChild(view, "audiobars")
        compare([audio.ledWidth, audio.ledHeight, audio.ledSpacing, audio.implicitHeight], [16, 5, 3, 61])
        const quality = findChild(view, "qualityMeter")
        compare([quality.width, quality.height, quality.barWidth, quality.spacing, quality.firstBarHeight],
                [32, 13, 4, 3, 4])
        compare(findChild(view, "qualityRow").height, 24)
        const heights = []
        for (let index = 0; index < 5; ++index)
            heights.push(findChild(quality, "bars").barRect(index).height)
        compare(heights, [4, 6, 8, 10, 12])
        // The quality meter 4 from the right edge, within the 5-pixel side margins.
        const right = quality.mapToItem(view, quality.width, 0).x
        compare(right, 90 - 5 - 4)
        compare(findChild(view, "meterRow").height, 86)
    }

    function test_monitorAntennaColumns_data() {
        return [
            { tag: "ON: four", quadversity: "ON", shown: ["A", "B", "C", "D"], label: "quadversityOlLabel" },
            { tag: "OFF: two", quadversity: "OFF", shown: ["A", "B"], label: "diversityOlLabel" },
            { tag: "missing: two", quadversity: undefined, shown: ["A", "B"], label: "diversityOlLabel" }
        ]
    }

    function test_monitorAntennaColumns(data) {
        setRows({ "antennaStatus": attribute("BBBB") },
                { "quadversityMode": data.quadversity === undefined ? undefined : attribute(data.quadversity) })
        const hosted = createView("AxientReceiverMonitorWidget")
        const shown = ["A", "B", "C", "D"].filter(letter => antennaColumn(hosted, letter).visible)
        compare(shown, data.shown)
        verify(findChild(hosted.view, data.label).visible)
        const image = grabImage(hosted.panel)
        for (const letter of shown)
            verifyColour(image, hosted, findChild(antennaColumn(hosted, letter), "statusDot"), "#00AFEF",
                         "dot " + letter)
    }

    function test_monitorStatusDotsAndLeds_data() {
        return [
            { tag: "BR in quadversity", status: "BR", bitmaps: [63, 1, 63, 63],
              dots: ["#00AFEF", "#FF0000", "#808080", "#808080"], lit: [6, 1, 6, 6] },
            { tag: "RBBR, two antennas listed", status: "RBBR", bitmaps: [0, 3],
              dots: ["#FF0000", "#00AFEF", "#00AFEF", "#FF0000"], lit: [0, 2, 0, 0] },
            { tag: "bitmaps as text", status: "BBBB", bitmaps: ["7", "3abc", "x", null],
              dots: ["#00AFEF", "#00AFEF", "#00AFEF", "#00AFEF"], lit: [3, 2, 0, 0] }
        ]
    }

    function test_monitorStatusDotsAndLeds(data) {
        setRows({ "antennaStatus": attribute(data.status), "antennas": antennas(data.bitmaps) }, {})
        const hosted = createView("AxientReceiverMonitorWidget")
        const image = grabImage(hosted.panel)
        const letters = ["A", "B", "C", "D"]
        for (let index = 0; index < 4; ++index) {
            const column = antennaColumn(hosted, letters[index])
            verifyColour(image, hosted, findChild(column, "statusDot"), data.dots[index], "dot " + letters[index])
            const leds = findChild(column, "rssiLeds")
            for (let led = 0; led < 6; ++led)
                verifyLedColour(image, hosted, leds, led, led < data.lit[index] ? "#E98F09" : "#808080",
                             "antenna " + letters[index] + " LED " + led)
        }
    }

    function test_monitorAudioAndQuality_data() {
        return [
            { tag: "all lit", audio: 255, quality: 5, audioLit: 8, bars: 5 },
            { tag: "quality 3", audio: 15, quality: 3, audioLit: 4, bars: 3 },
            { tag: "quality unknown", audio: 0, quality: 255, audioLit: 0, bars: 0 },
            { tag: "values missing", audio: undefined, quality: undefined, audioLit: 0, bars: 0 }
        ]
    }

    function test_monitorAudioAndQuality(data) {
        setRows({ "audioLedBitmap": data.audio === undefined ? undefined : attribute(data.audio),
                  "channelQuality": data.quality === undefined ? undefined : attribute(data.quality) }, {})
        const hosted = createView("AxientReceiverMonitorWidget")
        const image = grabImage(hosted.panel)
        const audio = findChild(hosted.view, "audiobars")
        const colours = ["#36D936", "#36D936", "#36D936", "#36D936", "#FFE500", "#FFE500", "#FFE500", "#FF0000"]
        for (let led = 0; led < 8; ++led)
            verifyLedColour(image, hosted, audio, led, led < data.audioLit ? colours[led] : "#808080",
                         "audio LED " + led)
        const quality = findChild(hosted.view, "qualityMeter")
        for (let bar = 0; bar < 5; ++bar)
            verifyBarColour(image, hosted, quality, bar, bar < data.bars ? "#00AFEF" : "#808080",
                         "quality bar " + bar)
    }

    // The values stay stored; only the drawing goes dark, and the view itself stays enabled.
    function test_inactiveChannelGoesDarkAtOnce() {
        setRows({}, {})
        const monitor = createView("AxientReceiverMonitorWidget")
        const settings = createView("AxientReceiverSettingsWidget", 90, 100)
        verify(monitor.view.rxIsActive)
        verify(settings.view.enabled)
        updateChannel({ "active": attribute(false) })
        compare(monitor.view.rxIsActive, false)
        verify(monitor.view.enabled)
        compare(settings.view.enabled, false)
        compare(findChild(monitor.view, "rfBars").antennaStatus, "BBBB")
        const image = grabImage(monitor.panel)
        for (const letter of ["A", "B", "C", "D"]) {
            const column = antennaColumn(monitor, letter)
            verifyColour(image, monitor, findChild(column, "statusDot"), "#808080", "dot " + letter)
            for (let led = 0; led < 6; ++led)
                verifyLedColour(image, monitor, findChild(column, "rssiLeds"), led, "#808080",
                             "antenna " + letter + " LED " + led)
        }
        for (let led = 0; led < 8; ++led)
            verifyLedColour(image, monitor, findChild(monitor.view, "audiobars"), led, "#808080",
                         "audio LED " + led)
        for (let bar = 0; bar < 5; ++bar)
            verifyBarColour(image, monitor, findChild(monitor.view, "qualityMeter"), bar, "#808080", "quality bar " + bar)
        // The settings keep showing the stored values.
        compare(findChild(settings.view, "channelNameText").displayText, "VOX")
        compare(findChild(settings.view, "gainSlider").value, 0)
    }

    function test_monitorWithoutRow() {
        removeRows()
        const hosted = createView("AxientReceiverMonitorWidget")
        compare(hosted.view.rxIsActive, false)
        compare(findChild(hosted.view, "rfBars").antennaStatus, "XXXX")
        compare(findChild(hosted.view, "rfBars").statusAntenna1, "X")
        compare(findChild(hosted.view, "audiobars").levelBarInput, 0)
        compare(findChild(hosted.view, "qualityMeter").quality, 0)
    }

    // Settings.

    function gainRequests() {
        return dispatched.filter(action => action.type === "SetDeviceConfigRequest")
    }

    // The pointer's x for a slider value: the handle's centre at that value.
    function sliderX(slider, value) {
        const handle = slider.handle.width
        return slider.leftPadding + handle / 2 + (value - slider.from) / (slider.to - slider.from)
                * (slider.availableWidth - handle)
    }

    function test_gainSendsOnRelease_data() {
        return [
            { tag: "0 to 6", to: 6, sent: [6] },
            { tag: "released back at 0", to: 0, sent: [] },
            { tag: "0 to -6", to: -6, sent: [-6] }
        ]
    }

    function test_gainSendsOnRelease(data) {
        setRows({}, {})
        const hosted = createView("AxientReceiverSettingsWidget", 400)
        const slider = findChild(hosted.view, "gainSlider")
        compare([slider.from, slider.to, slider.stepSize, slider.value], [-18, 42, 1, 0])
        const y = slider.height / 2
        mousePress(slider, sliderX(slider, 0), y)
        for (const value of [2, 4, 8, 10, data.to])
            mouseMove(slider, sliderX(slider, value), y)
        compare(slider.pressed, true)
        compare(slider.value, data.to)
        compare(gainRequests().length, 0, "nothing sent while pressed")
        mouseRelease(slider, sliderX(slider, data.to), y)
        const requests = gainRequests()
        compare(requests.length, data.sent.length)
        if (data.sent.length === 0)
            return
        const message = requests[0].message
        compare([message.szFamily, message.szDeviceId, JSON.stringify(message.nestedItems), message.szItemKey,
                 message.value], ["axientReceiver", unitUuid, JSON.stringify({ "channels": channelId }), "audioGain",
                                  data.sent[0]])
    }

    // A receiver that comes back reports its gain before its limits: the slider shows nothing until
    // both are there, and a click on it then, or on the handle later, sends nothing.
    function test_gainBeforeItsLimitsSendsNothing() {
        setRows({ "audioGain": attribute(12, "config") }, {})
        const hosted = createView("AxientReceiverSettingsWidget", 400)
        const slider = findChild(hosted.view, "gainSlider")
        verify(!slider.valueKnown)
        verify(!slider.enabled)
        mouseClick(slider, slider.width / 2, slider.height / 2)
        updateChannel({ "audioGain": attribute(12, "config", { "valueMin": -18, "valueMax": 42, "valueStep": 1 }) })
        verify(slider.valueKnown)
        compare([slider.from, slider.to, slider.value], [-18, 42, 12])
        mouseClick(slider, sliderX(slider, 12), slider.height / 2)
        compare(gainRequests().length, 0)
        compare(slider.value, 12)
    }

    function test_gainToolTip() {
        setRows({ "audioGain": attribute(-6, "config", { "valueMin": -18, "valueMax": 42, "valueStep": 1 }) }, {})
        const hosted = createView("AxientReceiverSettingsWidget", 400)
        const slider = findChild(hosted.view, "gainSlider")
        compare(slider.value, -6)
        compare(slider.ToolTip.text, "-6dB")
        compare(slider.ToolTip.visible, false)
        mouseMove(slider, sliderX(slider, -6), slider.height / 2)
        tryCompare(slider.ToolTip, "visible", true)
    }

    function test_gainRange_data() {
        return [
            { tag: "Axient", gain: attribute(3, "config", { "valueMin": -18, "valueMax": 42, "valueStep": 1 }),
              range: [-18, 42, 1, 3] },
            // Without its limits the value is not known: a made-up range would clamp it.
            { tag: "no range", gain: attribute(3, "config"), range: undefined },
            { tag: "missing", gain: undefined, range: undefined }
        ]
    }

    function test_gainRange(data) {
        setRows({ "audioGain": data.gain }, {})
        const slider = findChild(createView("AxientReceiverSettingsWidget").view, "gainSlider")
        compare(slider.valueKnown, data.range !== undefined)
        compare(slider.enabled, data.range !== undefined)
        if (data.range !== undefined)
            compare([slider.from, slider.to, slider.stepSize, slider.value], data.range)
        else
            compare(slider.ToolTip.text, "-")
        compare(slider.key, "audioGain")
        compare([slider.handleSize, slider.height], [12, 12])
    }

    function test_gainKeyStepSendsOnRelease() {
        setRows({}, {})
        const slider = findChild(createView("AxientReceiverSettingsWidget", 400).view, "gainSlider")
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        const requests = gainRequests()
        compare(requests.length, 1)
        compare(requests[0].message.value, 1)
    }

    // The gain slider stays enabled: it takes keys while its request is pending and holds them.
    function test_pendingRequestDisablesItsControl_data() {
        return [
            { tag: "gain", key: "audioGain", control: "gainSlider",
              value: attribute(0, "config", { "valueMin": -18, "valueMax": 42, "requestedValue": 12 }),
              shown: ["value", 12], enabled: true },
            { tag: "name", key: "channelName", control: "channelNameText",
              value: attribute("VOX", "config", { "lengthMax": 8, "requestedValue": "LEAD" }),
              shown: ["displayText", "LEAD"], enabled: false }
        ]
    }

    function test_pendingRequestDisablesItsControl(data) {
        setRows({}, {})
        const view = createView("AxientReceiverSettingsWidget").view
        const control = findChild(view, data.control)
        verify(control.enabled)
        const values = {}
        values[data.key] = data.value
        updateChannel(values)
        compare(control.enabled, data.enabled)
        compare(control[data.shown[0]], data.shown[1])
        verify(view.enabled)
    }

    function typeName(field, text) {
        mouseDoubleClickSequence(field)
        tryCompare(field, "state", "editable")
        const editor = findChild(field, "editor")
        editor.selectAll()
        keyClick(Qt.Key_Delete)
        for (const character of text)
            keyClick(character)
        return editor
    }

    function test_nameSentAsTyped_data() {
        return [
            { tag: "a new name", text: "Lead", sent: "Lead" },
            { tag: "the same name", text: "VOX", sent: "VOX" },
            { tag: "punctuation and a space", text: "Mic 1/2", sent: "Mic 1/2" },
            { tag: "longer than 8", text: "ABCDEFGHIJ", sent: "ABCDEFGH" }
        ]
    }

    function test_nameSentAsTyped(data) {
        setRows({}, {})
        const view = createView("AxientReceiverSettingsWidget", 200).view
        const field = findChild(view, "channelNameText")
        compare([field.key, field.maximumLength, field.placeHolderText, field.pixelSize, field.bold],
                ["channelName", 8, "Channel Name", 8, false])
        typeName(field, data.text)
        keyClick(Qt.Key_Return)
        const requests = gainRequests()
        compare(requests.length, 1)
        const message = requests[0].message
        compare([message.szItemKey, message.value, JSON.stringify(message.nestedItems)],
                ["channelName", data.sent, JSON.stringify({ "channels": channelId })])
        compare(field.state, "selected")
        verify(field.activeFocus)
    }

    // `shown` is the text as the field shows it: an accent typed after its letter is one character
    // with it, as the wire would carry it.
    function test_nameTheReceiverTakesNotIsRefusedAtTheField_data() {
        return [
            { tag: "umlaut", text: "Über", shown: "Über", reason: "Not \"Ü\" (U+00DC)" },
            { tag: "accent at the end", text: "Cafe\u0301", shown: "Caf\u00e9", reason: "Not \"\u00e9\" (U+00E9)" },
            { tag: "emoji", text: "A\uD83D\uDE00", shown: "A\uD83D\uDE00", reason: "(U+1F600)" },
            { tag: "brace", text: "a{b", shown: "a{b", reason: "Not \"{\"" },
            { tag: "angle bracket", text: "x>", shown: "x>", reason: "Not \">\"" },
            { tag: "space at the end", text: "Vox ", shown: "Vox ", reason: "No space at the start or the end" },
            { tag: "empty", text: "", shown: "", reason: "one character" }
        ]
    }

    // A name the receiver would not be sent (by the rule its receivers apply before they send): Enter
    // keeps the editor with the text and tells why at the field; nothing is asked of the receiver;
    // Escape shows the old name again.
    function test_nameTheReceiverTakesNotIsRefusedAtTheField(data) {
        setRows({}, {})
        const view = createView("AxientReceiverSettingsWidget", 200).view
        const field = findChild(view, "channelNameText")
        const editor = typeName(field, "")
        textInput.type(data.text)
        compare(editor.text, data.shown)
        keyClick(Qt.Key_Return)
        compare(gainRequests().length, 0, "nothing is asked of the receiver")
        compare(field.state, "editable", "the editor stays")
        compare(editor.text, data.shown, "with the text typed")
        verify(field.refusal.indexOf(data.reason) >= 0, `the reason at the field: "${field.refusal}"`)
        verify(findChild(field, "refusalMark").visible, "the field is marked")
        tryCompare(findChild(field, "refusalText"), "opened", true)
        keyClick(Qt.Key_Escape)
        compare(field.state, "selected")
        compare(field.refusal, "")
        compare(findChild(field, "shownText").text, "VOX", "the old name stays")
        compare(gainRequests().length, 0)
    }

    function test_nameLengthWithoutLimit() {
        setRows({ "channelName": attribute("", "config") }, {})
        const field = findChild(createView("AxientReceiverSettingsWidget").view, "channelNameText")
        compare(field.maximumLength, 8)
        compare(findChild(field, "shownText").text, "Channel Name")
    }

    // Info.

    function infoRows(view) {
        const rows = []
        for (const label of ["Model", "Firmware", "RF band", "Encryption", "Quadversity", "Mode"]) {
            const row = findChild(view, "infoRow_" + label)
            verify(row !== null, label)
            verify(row.visible, label)
            rows.push(findChild(row, "valueText").text)
        }
        return rows
    }

    function test_infoRows_data() {
        return [
            { tag: "reported", unit: {}, values: ["AD4Q", "2.1.14", "G56", "AES256", "ON", "STD"] },
            { tag: "no RF band", unit: { "rfBand": undefined }, values: ["AD4Q", "2.1.14", "-", "AES256", "ON", "STD"] },
            { tag: "markup stays text", unit: { "deviceModel": attribute("<b>AD4D</b>", "property") },
              values: ["<b>AD4D</b>", "2.1.14", "G56", "AES256", "ON", "STD"] }
        ]
    }

    function test_infoRows(data) {
        setRows({}, data.unit)
        const view = createView("AxientReceiverInfoWidget").view
        compare(infoRows(view), data.values)
        compare(findChild(findChild(view, "infoRow_Model"), "valueText").textFormat, Text.PlainText)
    }

    function test_infoWithoutUnit() {
        removeRows()
        const view = createView("AxientReceiverInfoWidget").view
        compare(infoRows(view), ["-", "-", "-", "-", "-", "-"])
        verify(view.enabled)
    }
}
