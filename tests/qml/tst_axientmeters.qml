import QtQuick
import QtTest
import K7vStyle
import "qrc:/Components"

// The LED level meter and the Axient front-panel meters, read back from their rendered pixels. Each
// sits on a white backdrop; an LED or bar is sampled at the centre of its drawn rectangle, mapped
// through the meter's turn.
K7vTestCase {
    id: testCase

    name: "AxientMeters"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: backdropComponent

        Rectangle {
            width: 160
            height: 120
            color: "#ffffff"
        }
    }

    Component {
        id: ledComponent

        LedLevelMeter {
            x: 40
            y: 10
        }
    }

    Component {
        id: audioComponent

        AxientRxFrontPanelAudioMeter {
            x: 10
            y: 10
        }
    }

    Component {
        id: rfComponent

        AxientRxFrontPanelRfMeter {
            x: 10
            y: 10
        }
    }

    Component {
        id: qualityComponent

        AxientRxChannelQualityMeter {
            x: 10
            y: 10
        }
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

    // A white backdrop holding one meter; `enabled` false disables the backdrop, so the meter is
    // disabled through an ancestor.
    function place(component, properties, enabled) {
        const backdrop = createTemporaryObject(backdropComponent, testCase, { "enabled": enabled !== false })
        const meter = component.createObject(backdrop, properties)
        verify(meter !== null)
        return { "backdrop": backdrop, "meter": meter }
    }

    // The drawn centre of an item, in backdrop pixels.
    function centreOf(placed, item) {
        return item.mapToItem(placed.backdrop, item.width / 2, item.height / 2)
    }

    function pixelAt(image, point) {
        return image.pixel(Math.floor(point.x), Math.floor(point.y))
    }

    // The drawn centre of LED `index` of a LED meter, in backdrop pixels.
    function ledCentreOf(placed, meter, index) {
        const leds = findChild(meter, "leds")
        const centre = leds.ledCentre(index)
        return leds.mapToItem(placed.backdrop, centre.x, centre.y)
    }

    // Bar `index` of a quality meter as drawn, in the meter's coordinates, and its centre in
    // backdrop pixels.
    function qualityBarRect(meter, index) {
        return findChild(meter, "bars").barRect(index)
    }

    function qualityBarCentre(placed, meter, index) {
        const bars = findChild(meter, "bars")
        const rect = bars.barRect(index)
        return bars.mapToItem(placed.backdrop, rect.x + rect.width / 2, rect.y + rect.height / 2)
    }

    // The colours of LEDs 0 to count - 1 of a LED meter, as drawn.
    function ledColours(placed, meter, count) {
        const image = grabImage(placed.backdrop)
        const colours = []
        for (let index = 0; index < count; ++index)
            colours.push(pixelAt(image, ledCentreOf(placed, meter, index)))
        return colours
    }

    function verifyColours(colours, expected) {
        for (let index = 0; index < expected.length; ++index)
            verify(sameColour(colours[index], expected[index]),
                   "LED " + index + ": " + describe(colours[index]) + ", expected " + expected[index])
    }

    function test_ledMeterDefaults() {
        const placed = place(ledComponent, {})
        const meter = placed.meter
        compare(meter.levelBarInput, 0)
        compare(meter.ledCount, 8)
        compare(meter.offColor, "grey")
        compare([meter.ledSize, meter.ledHeight, meter.ledWidth, meter.ledSpacing, meter.rotationAngle],
                [5, 5, 5, 3, 0])
        compare([meter.implicitWidth, meter.implicitHeight], [5, 61])
        // Round LEDs: the corner pixel of the bottom one is mostly backdrop, its centre grey.
        const image = grabImage(placed.backdrop)
        verify(pixelAt(image, { "x": 40, "y": 10 + 56 }).r > 0.6)
        verify(sameColour(pixelAt(image, ledCentreOf(placed, meter, 0)), "grey"))
    }

    function test_ledMeterLightsEachBit_data() {
        const green = "#008000"
        const grey = "#808080"
        return [
            { tag: "5: LEDs 0 and 2", input: 5, expected: [green, grey, green, grey, grey, grey, grey, grey] },
            { tag: "128: the top LED", input: 128, expected: [grey, grey, grey, grey, grey, grey, grey, green] },
            { tag: "256: beyond the LEDs", input: 256, expected: [grey, grey, grey, grey, grey, grey, grey, grey] },
            { tag: "0: none", input: 0, expected: [grey, grey, grey, grey, grey, grey, grey, grey] }
        ]
    }

    function test_ledMeterLightsEachBit(data) {
        const placed = place(ledComponent, { "levelBarInput": data.input })
        verifyColours(ledColours(placed, placed.meter, 8), data.expected)
    }

    // The upright meter in a zoomed-out strip: Qt's software renderer crashed drawing its LEDs under
    // the half turn in a scaled-down item.
    function test_ledMeterScaledDown() {
        const placed = place(ledComponent, { "levelBarInput": 5 })
        placed.backdrop.scale = 0.4
        const image = grabImage(placed.backdrop)
        verify(image.width > 0)
        const first = ledCentreOf(placed, placed.meter, 0)
        const last = ledCentreOf(placed, placed.meter, 7)
        verify(first.y > last.y, "LED 0 at the bottom")
    }

    function test_ledMeterTurns_data() {
        return [
            // LED 0 at the bottom, the last at the top.
            { tag: "upright", angle: 0, first: [42.5, 68.5], last: [42.5, 12.5] },
            // A row with LED 0 at the right end.
            { tag: "270", angle: 270, first: [70.5, 40.5], last: [14.5, 40.5] }
        ]
    }

    function test_ledMeterTurns(data) {
        const placed = place(ledComponent, { "levelBarInput": 1, "rotationAngle": data.angle })
        const first = ledCentreOf(placed, placed.meter, 0)
        const last = ledCentreOf(placed, placed.meter, 7)
        compare([first.x, first.y], data.first)
        compare([last.x, last.y], data.last)
        // The turn leaves the meter's own size.
        compare([placed.meter.width, placed.meter.height], [5, 61])
        verify(sameColour(pixelAt(grabImage(placed.backdrop), first), "green"))
    }

    function test_audioMeterDefaults() {
        const meter = place(audioComponent, {}).meter
        compare([meter.implicitWidth, meter.implicitHeight], [15, 69])
        compare([meter.ledWidth, meter.ledHeight, meter.ledSpacing, meter.rotationAngle], [15, 6, 3, 0])
        compare(meter.offColor, "#808080")
        compare([String(meter.greenAudio), String(meter.yellowAudio), String(meter.peakAudio)],
                ["#36d936", "#ffe500", "#ff0000"])
    }

    function test_audioMeterColours_data() {
        const g = "#36D936"
        const y = "#FFE500"
        const r = "#FF0000"
        const o = "#808080"
        return [
            { tag: "255: all", input: 255, expected: [g, g, g, g, y, y, y, r] },
            { tag: "128: the red top LED", input: 128, expected: [o, o, o, o, o, o, o, r] },
            { tag: "256: none", input: 256, expected: [o, o, o, o, o, o, o, o] },
            { tag: "0x31: bits 0 4 5", input: 0x31, expected: [g, o, o, o, y, y, o, o] }
        ]
    }

    function test_audioMeterColours(data) {
        const placed = place(audioComponent, { "levelBarInput": data.input })
        verifyColours(ledColours(placed, placed.meter, 8), data.expected)
        // Bit 0 lights the bottom LED.
        const bottom = ledCentreOf(placed, placed.meter, 0)
        compare(bottom.y, 10 + 69 - 3)
    }

    function test_rfMeterLayout_data() {
        return [
            { tag: "two antennas", quadversity: false, label: true,
              shown: ["antennaA", "diversityOlLabel", "antennaB"] },
            { tag: "four antennas", quadversity: true, label: true,
              shown: ["antennaA", "spacerAB", "antennaB", "quadversityOlLabel", "antennaC", "spacerCD", "antennaD"] },
            { tag: "two without label", quadversity: false, label: false, shown: ["antennaA", "spacerAB", "antennaB"] },
            { tag: "four without label", quadversity: true, label: false,
              shown: ["antennaA", "spacerAB", "antennaB", "spacerBC", "antennaC", "spacerCD", "antennaD"] }
        ]
    }

    function test_rfMeterLayout(data) {
        const meter = place(rfComponent, { "quadversity": data.quadversity, "showOlLabel": data.label }).meter
        const all = ["antennaA", "spacerAB", "diversityOlLabel", "antennaB", "spacerBC", "quadversityOlLabel",
                     "antennaC", "spacerCD", "antennaD"]
        const shown = all.filter(name => findChild(meter, name).visible)
        compare(shown, data.shown)
        // Placed from the left, without gaps.
        let x = 0
        for (const name of shown) {
            const item = findChild(meter, name)
            compare(item.x, x, name)
            x += item.width
        }
        const label = findChild(meter, "diversityOlLabel")
        const n = data.quadversity ? 4 : 2
        compare(label.labelWidth, Math.trunc(label.implicitWidth + (data.quadversity ? 5 : 10)))
        compare(findChild(meter, "quadversityOlLabel").width, label.labelWidth)
        compare(meter.implicitWidth, 5 * n + 2 * (n - 1) + (data.label ? label.labelWidth : 5))
        compare(meter.implicitHeight, 75)
        compare(label.topPadding, 13)
    }

    function test_rfMeterStatusColours_data() {
        return [
            { tag: "B", status: "B", colour: "#00AFEF" },
            { tag: "R", status: "R", colour: "#FF0000" },
            { tag: "b", status: "b", colour: "#808080" },
            { tag: "X", status: "X", colour: "#808080" },
            { tag: "empty", status: "", colour: "#808080" },
            { tag: "BR", status: "BR", colour: "#808080" }
        ]
    }

    function test_rfMeterStatusColours(data) {
        const placed = place(rfComponent, { "statusAntenna2": data.status })
        const meter = placed.meter
        compare(String(meter.getAntennaStatusColor(data.status)).toUpperCase(), data.colour)
        const dot = findChild(findChild(meter, "antennaB"), "statusDot")
        const pixel = pixelAt(grabImage(placed.backdrop), centreOf(placed, dot))
        verify(sameColour(pixel, data.colour), describe(pixel))
    }

    function test_rfMeterLeds_data() {
        return [
            { tag: "63: all six", bitmap: 63, lit: [true, true, true, true, true, true] },
            { tag: "64: none", bitmap: 64, lit: [false, false, false, false, false, false] },
            { tag: "1: the bottom LED", bitmap: 1, lit: [true, false, false, false, false, false] },
            { tag: "disabled, 33", bitmap: 33, lit: [true, false, false, false, false, true], enabled: false }
        ]
    }

    // The bitmap of antenna 3 in quadversity; the other antennas stay unlit. A disabled meter draws
    // the same.
    function test_rfMeterLeds(data) {
        const placed = place(rfComponent, { "quadversity": true, "rssiLedBitmapAntenna3": data.bitmap,
                                            "statusAntenna3": "B" }, data.enabled)
        const meter = placed.meter
        const columnC = findChild(findChild(meter, "antennaC"), "rssiLeds")
        compare(columnC.ledCount, 6)
        const expected = data.lit.map(lit => lit ? "#E98F09" : "#808080")
        verifyColours(ledColours(placed, columnC, 6), expected)
        verifyColours(ledColours(placed, findChild(findChild(meter, "antennaA"), "rssiLeds"), 6),
                      ["#808080", "#808080", "#808080", "#808080", "#808080", "#808080"])
        const dot = findChild(findChild(meter, "antennaC"), "statusDot")
        verify(sameColour(pixelAt(grabImage(placed.backdrop), centreOf(placed, dot)), "#00AFEF"))
        // The bottom LED is bit 0: it stands below the top one.
        verify(ledCentreOf(placed, columnC, 0).y > ledCentreOf(placed, columnC, 5).y)
    }

    function test_rfMeterHidesTheOuterAntennas() {
        const placed = place(rfComponent, { "rssiLedBitmapAntenna3": 63, "rssiLedBitmapAntenna4": 63,
                                            "statusAntenna3": "R", "statusAntenna4": "R" })
        const meter = placed.meter
        const rightEdge = findChild(meter, "antennaB").x + 5
        const image = grabImage(placed.backdrop)
        // Nothing but white right of column "B".
        for (let x = 10 + rightEdge + 1; x < 10 + meter.implicitWidth + 20; ++x) {
            for (let y = 10; y < 10 + 75; ++y)
                verify(sameColour(image.pixel(x, y), "#ffffff"), "pixel " + x + "," + y)
        }
        meter.quadversity = true
        verify(findChild(meter, "antennaC").visible)
        const dot = findChild(findChild(meter, "antennaD"), "statusDot")
        verify(sameColour(pixelAt(grabImage(placed.backdrop), centreOf(placed, dot)), "#FF0000"))
    }

    function test_qualityMeterDefaults() {
        const meter = place(qualityComponent, { "height": 20 }).meter
        compare([meter.quality, meter.unknown, meter.barCount, meter.barWidth, meter.spacing], [0, 255, 5, 6, 3])
        compare(meter.onColour, Qt.color("blue"))
        compare(meter.offColour, Qt.color("grey"))
        compare(meter.implicitWidth, 42)
        compare(meter.firstBarHeight, 8)
        meter.height = 13
        compare(meter.firstBarHeight, 5)
    }

    function test_qualityMeterBarHeights_data() {
        return [
            { tag: "13 high, first 4", height: 13, first: 4, bin: 2, heights: [4, 6, 8, 10, 12] },
            { tag: "20 high, default first", height: 20, bin: 3, heights: [8, 12, 14, 18, 20] }
        ]
    }

    // Bars centred on the middle line; the pixels each bar covers in its column give its drawn height
    // (its rounded ends blend with the backdrop).
    function test_qualityMeterBarHeights(data) {
        const properties = { "height": data.height, "barWidth": 4, "quality": 5, "onColour": "#00AFEF" }
        if (data.first !== undefined)
            properties.firstBarHeight = data.first
        const placed = place(qualityComponent, properties)
        compare(placed.meter.heightBinSize, data.bin)
        const image = grabImage(placed.backdrop)
        for (let index = 0; index < 5; ++index) {
            const bar = qualityBarRect(placed.meter, index)
            compare(bar.height, data.heights[index], "bar " + index)
            compare(bar.y + bar.height / 2, data.height / 2)
            const column = 10 + index * 7 + 2
            let drawn = 0
            for (let y = 0; y < 40; ++y) {
                if (!sameColour(image.pixel(column, y), "#ffffff"))
                    ++drawn
            }
            verify(Math.abs(drawn - data.heights[index]) <= 1, "bar " + index + " drawn " + drawn)
            verify(sameColour(pixelAt(image, qualityBarCentre(placed, placed.meter, index)), "#00AFEF"))
        }
    }

    function test_qualityMeterLitBars_data() {
        return [
            { tag: "0", quality: 0, lit: 0 },
            { tag: "3", quality: 3, lit: 3 },
            { tag: "5", quality: 5, lit: 5 },
            { tag: "7", quality: 7, lit: 5 },
            { tag: "255 unknown", quality: 255, lit: 0 },
            { tag: "5 disabled", quality: 5, lit: 0, enabled: false },
            { tag: "5 inside a disabled item", quality: 5, lit: 0, ancestorEnabled: false }
        ]
    }

    function test_qualityMeterLitBars(data) {
        const placed = place(qualityComponent, { "height": 13, "barWidth": 4, "firstBarHeight": 4,
                                                 "quality": data.quality, "onColour": "#00AFEF",
                                                 "offColour": "#808080", "enabled": data.enabled !== false },
                             data.ancestorEnabled)
        const image = grabImage(placed.backdrop)
        for (let index = 0; index < 5; ++index) {
            const pixel = pixelAt(image, qualityBarCentre(placed, placed.meter, index))
            verify(sameColour(pixel, index < data.lit ? "#00AFEF" : "#808080"), "bar " + index + " " + describe(pixel))
        }
    }
}
