import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/Components"

// The battery gauge, the signal bars and the heartbeat lamp, read back from their rendered pixels.
// Each sits on a white backdrop so that what it leaves undrawn is told apart from what it draws.
K7vTestCase {
    id: testCase

    name: "Indicators"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: backdropComponent

        Rectangle {
            width: 120
            height: 40
            color: "#ffffff"
        }
    }

    Component {
        id: batteryComponent

        Battery {
            width: 103
            height: 20
        }
    }

    Component {
        id: barsComponent

        SignalBars {
            height: 20
            lineWeight: 4
            spacing: 2
            firstBarHeight: 4
            minimum: -95
            maximum: -55
        }
    }

    Component {
        id: heartbeatComponent

        HeartbeatIndicator {
            width: 20
            height: 20
        }
    }

    // The lamp's flash: its opacity is how far the lamp shows the on colour.
    SignalSpy {
        id: flashChanges

        signalName: "opacityChanged"
    }

    SignalSpy {
        id: fadeClockSteps

        signalName: "nowChanged"
    }

    function sameColour(pixel, expected, tolerance) {
        const wanted = Qt.color(expected)
        const slack = tolerance === undefined ? 0.02 : tolerance
        return Math.abs(pixel.r - wanted.r) <= slack && Math.abs(pixel.g - wanted.g) <= slack
                && Math.abs(pixel.b - wanted.b) <= slack
    }

    function describe(pixel) {
        return "rgb(" + Math.round(pixel.r * 255) + ", " + Math.round(pixel.g * 255) + ", "
                + Math.round(pixel.b * 255) + ")"
    }

    // A white backdrop holding one component built with the given properties; `enabled` false
    // disables the backdrop, so the component is disabled through an ancestor.
    function place(component, properties, enabled) {
        const backdrop = createTemporaryObject(backdropComponent, testCase, { enabled: enabled !== false })
        const item = component.createObject(backdrop, properties)
        verify(item !== null)
        return { backdrop: backdrop, item: item }
    }

    // Battery: 100-pixel body (98 inside its border), 3-pixel cap, 20 high.

    function test_batteryColourOfCharge_data() {
        return [
            { tag: "below zero", value: -1, expected: Style.colors.componentDisabledColor },
            { tag: "0", value: 0, expected: "#E98F09" },
            { tag: "29", value: 29, expected: "#E98F09" },
            { tag: "30", value: 30, expected: "#36D936" },
            { tag: "100", value: 100, expected: "#36D936" },
            { tag: "101", value: 101, expected: "#5D5D5D" },
            { tag: "unknown 255", value: 255, expected: "#5D5D5D" }
        ]
    }

    function test_batteryColourOfCharge(data) {
        const battery = createTemporaryObject(batteryComponent, testCase)
        compare(battery.battColorSelect(data.value), data.expected)
    }

    function test_batteryDefaults() {
        const battery = createTemporaryObject(batteryComponent, testCase)
        compare(battery.unknownSocValue, 255)
        compare(battery.percentage, 255)
        compare(battery.fullChargeFillColor, "#36D936")
        compare(battery.midChargeFillColor, "#E98F09")
        compare(battery.disabledFillColor, "#5D5D5D")
        compare(battery.noChargeFillColor, "#808080")
    }

    function test_batteryDrawing_data() {
        return [
            { tag: "unknown: no fill, dark cap", percentage: 255, enabled: true, fill: "#808080", fillPixels: 0,
              cap: "#808080" },
            { tag: "0: no fill", percentage: 0, enabled: true, fill: "#808080", fillPixels: 0, cap: "#808080" },
            { tag: "29: orange over 29 %", percentage: 29, enabled: true, fill: "#E98F09", fillPixels: 28.42,
              cap: "#808080" },
            { tag: "30: green", percentage: 30, enabled: true, fill: "#36D936", fillPixels: 29.4, cap: "#808080" },
            { tag: "99: cap still dark", percentage: 99, enabled: true, fill: "#36D936", fillPixels: 97.02,
              cap: "#808080" },
            { tag: "100: full green and lit cap", percentage: 100, enabled: true, fill: "#36D936", fillPixels: 98,
              cap: "#36D936" },
            { tag: "100 disabled: grey fill and cap", percentage: 100, enabled: false, fill: "#5D5D5D",
              fillPixels: 98, cap: "#5D5D5D" },
            { tag: "29 disabled: grey fill", percentage: 29, enabled: false, fill: "#5D5D5D", fillPixels: 28.42,
              cap: "#808080" },
            { tag: "150: full grey fill, lit cap", percentage: 150, enabled: true, fill: "#5D5D5D", fillPixels: 98,
              cap: "#36D936" },
            { tag: "below zero: no fill", percentage: -5, enabled: true, fill: "#808080", fillPixels: 0,
              cap: "#808080" }
        ]
    }

    function test_batteryDrawing(data) {
        const placed = place(batteryComponent, { percentage: data.percentage }, data.enabled)
        const image = grabImage(placed.backdrop)
        const middle = 10
        // Fill pixels along the middle row, inside the body's 1-pixel border; the rest of the inside
        // is the body colour. A fractional edge pixel is blended and counts as neither.
        let fillPixels = 0
        let bodyPixels = 0
        for (let x = 1; x <= 98; ++x) {
            const pixel = image.pixel(x, middle)
            if (data.fillPixels > 0 && sameColour(pixel, data.fill))
                ++fillPixels
            else if (sameColour(pixel, "#808080"))
                ++bodyPixels
        }
        verify(Math.abs(fillPixels - data.fillPixels) <= 1, "fill pixels " + fillPixels)
        verify(fillPixels + bodyPixels >= 97, "unexpected pixels inside the body")
        verify(sameColour(image.pixel(0, middle), "#808080"), "left border " + describe(image.pixel(0, middle)))
        // The cap: 3 wide from x = 99, 10 high from y = 5; its inside column is x = 100.
        verify(sameColour(image.pixel(100, middle), data.cap), "cap " + describe(image.pixel(100, middle)))
        verify(sameColour(image.pixel(101, middle), "#808080"), "cap border " + describe(image.pixel(101, middle)))
        verify(sameColour(image.pixel(101, 2), "#ffffff"), "above the cap")
        verify(sameColour(image.pixel(101, 17), "#ffffff"), "below the cap")
        verify(sameColour(image.pixel(103, middle), "#ffffff"), "right of the cap")
    }

    function test_batteryFollowsItsHost() {
        const placed = place(batteryComponent, { percentage: 29, noChargeFillColor: "#525252" })
        const fill = findChild(placed.item, "chargeFill")
        compare(fill.width, 98 * 29 / 100)
        compare(fill.color, Qt.color("#E98F09"))
        placed.item.percentage = 87
        compare(fill.width, 98 * 87 / 100)
        compare(fill.color, Qt.color("#36D936"))
        placed.backdrop.enabled = false
        compare(fill.color, Qt.color("#5D5D5D"))
        placed.item.percentage = 255
        compare(fill.width, 0)
        verify(sameColour(grabImage(placed.backdrop).pixel(50, 10), "#525252"))
    }

    // Signal bars: 4 wide, 2 apart, 4 to 20 high (steps of 4), thresholds -95, -85, -75, -65, -55.

    function barColumn(index) {
        return index * 6 + 2
    }

    function litBars(image, lit) {
        let count = 0
        for (let i = 0; i < 5; ++i) {
            if (sameColour(image.pixel(barColumn(i), 17), lit))
                ++count
        }
        return count
    }

    function test_barsDefaults() {
        const bars = createTemporaryObject(Qt.createComponent("qrc:/Components/SignalBars.qml"), testCase,
                                           { height: 25 })
        compare(bars.numberOfBars, 5)
        compare(bars.lineWeight, 3)
        compare(bars.spacing, 1)
        compare(bars.firstBarHeight, 10)
        compare(bars.signalColor, Qt.color("#8A4FE1"))
        compare(bars.noSignalColor, Qt.color("#808080"))
        compare(bars.disabledColor, Qt.color("#5D5D5D"))
        compare(bars.minimum, 0)
        compare(bars.maximum, 100)
        compare(bars.value, 50)
        compare(bars.valueBinSize, 25)
        compare(bars.heightBingSize, 3.75)
        compare(bars.implicitWidth, 19)
        compare(bars.width, 19)
    }

    function test_barsLit_data() {
        return [
            { tag: "-70 dBm lights three", value: -70, lit: 3, enabled: true },
            { tag: "-95 lights the first", value: -95, lit: 1, enabled: true },
            { tag: "-96 lights none", value: -96, lit: 0, enabled: true },
            { tag: "-65 on a threshold lights four", value: -65, lit: 4, enabled: true },
            { tag: "-55 lights all", value: -55, lit: 5, enabled: true },
            { tag: "-40 lights all", value: -40, lit: 5, enabled: true },
            { tag: "-70 disabled", value: -70, lit: 3, enabled: false },
            { tag: "-55 disabled: all grey", value: -55, lit: 5, enabled: false }
        ]
    }

    function test_barsLit(data) {
        const placed = place(barsComponent, { value: data.value, signalColor: "#D7C0F8", disabledColor: "#202020",
                                              noSignalColor: "#5D5D5D" }, data.enabled)
        compare(placed.item.width, 28)
        const image = grabImage(placed.backdrop)
        const lit = data.enabled ? "#D7C0F8" : "#202020"
        compare(litBars(image, lit), data.lit, "lit bars")
        for (let i = data.lit; i < 5; ++i)
            verify(sameColour(image.pixel(barColumn(i), 17), "#5D5D5D"), "bar " + i + " unlit")
        // Heights: bar i is 4 + 4 i high, bottom-aligned; the gaps stay empty.
        for (let i = 0; i < 5; ++i) {
            const top = 20 - (4 + 4 * i)
            verify(!sameColour(image.pixel(barColumn(i), top + 2), "#ffffff"), "bar " + i + " reaches its top")
            if (top > 0)
                verify(sameColour(image.pixel(barColumn(i), top - 1), "#ffffff"), "bar " + i + " ends at its top")
            verify(sameColour(image.pixel(barColumn(i) + 3, 17), "#ffffff"), "gap after bar " + i)
        }
    }

    function test_barsFollowTheirValue() {
        const placed = place(barsComponent, { value: -96, signalColor: "#D7C0F8" })
        const values = [[-96, 0], [-95, 1], [-85, 2], [-70, 3], [-60, 4], [-55, 5], [-80, 2]]
        for (const [value, lit] of values) {
            placed.item.value = value
            compare(litBars(grabImage(placed.backdrop), "#D7C0F8"), lit, "value " + value)
        }
    }

    // One bar stands at full height and lights from the minimum on; no bars draw nothing.
    function test_barsFewerThanTwo_data() {
        return [
            { tag: "one bar below the minimum", bars: 1, value: -96, colour: "#5D5D5D" },
            { tag: "one bar at the minimum", bars: 1, value: -95, colour: "#D7C0F8" },
            { tag: "one bar above the maximum", bars: 1, value: -10, colour: "#D7C0F8" },
            { tag: "no bars", bars: 0, value: -60, colour: "#ffffff" },
            { tag: "a negative count", bars: -2, value: -60, colour: "#ffffff" }
        ]
    }

    function test_barsFewerThanTwo(data) {
        const placed = place(barsComponent, { numberOfBars: data.bars, value: data.value, signalColor: "#D7C0F8",
                                              noSignalColor: "#5D5D5D" })
        compare(placed.item.implicitWidth, data.bars > 0 ? 4 : 0)
        compare(placed.item.valueBinSize, 0)
        compare(placed.item.heightBingSize, 0)
        placed.item.width = 4
        const image = grabImage(placed.backdrop)
        verify(sameColour(image.pixel(2, 17), data.colour), "bottom " + describe(image.pixel(2, 17)))
        verify(sameColour(image.pixel(2, 3), data.colour), "top " + describe(image.pixel(2, 3)))
    }

    // Heartbeat lamp: 20 × 20, a circle; its centre pixel is read.

    function lampColour(placed) {
        return grabImage(placed.backdrop).pixel(10, 10)
    }

    function test_heartbeatDefaults() {
        const placed = place(heartbeatComponent, {})
        const lamp = findChild(placed.item, "lamp")
        compare(placed.item.offTime, 30)
        compare(placed.item.offColor, "#000000")
        compare(placed.item.onColor, "#36D936")
        compare(placed.item.trigger, undefined)
        compare(lamp.width, 20)
        compare(lamp.height, 20)
        compare(lamp.radius, 10)
        const image = grabImage(placed.backdrop)
        verify(sameColour(image.pixel(10, 10), "#000000"), "created dark")
        verify(sameColour(image.pixel(0, 0), "#ffffff"), "round corner")
    }

    function test_heartbeatLampSize() {
        const placed = place(heartbeatComponent, { width: 40, height: 30, indicatorWidth: 12, indicatorHeight: 6 })
        const lamp = findChild(placed.item, "lamp")
        compare(lamp.x, 14)
        compare(lamp.y, 12)
        compare(lamp.radius, 3)
    }

    // Every present value pulses, the empty and falsy ones too; an absent one darkens at once.
    function test_heartbeatTrigger_data() {
        return [
            { tag: "a number", value: 7, pulses: true },
            { tag: "zero", value: 0, pulses: true },
            { tag: "false", value: false, pulses: true },
            { tag: "empty text", value: "", pulses: true },
            { tag: "undefined", value: undefined, pulses: false },
            { tag: "null", value: null, pulses: false }
        ]
    }

    function test_heartbeatTrigger(data) {
        const placed = place(heartbeatComponent, { offTime: 10000, trigger: 1 })
        placed.item.trigger = undefined
        verify(sameColour(lampColour(placed), "#000000"))
        placed.item.trigger = data.value
        const colour = lampColour(placed)
        verify(sameColour(colour, data.pulses ? "#36D936" : "#000000", 0.05), describe(colour))
    }

    // With a ten-second fade: on at once, then fading, over at once on undefined. The fade runs on
    // the wall clock, which a busy machine may let lag but never run ahead: the lamp can be seen to
    // fade only after the part of the fade that much time allows.
    function test_heartbeatLongFade() {
        const placed = place(heartbeatComponent, { offTime: 10000, onColor: "#00ff00" })
        const started = Date.now()
        placed.item.trigger = 1
        verify(lampColour(placed).g > 0.95, describe(lampColour(placed)))
        tryVerify(() => lampColour(placed).g < 0.95, 60000, "fading")
        const elapsed = Date.now() - started
        verify(elapsed >= 450, "5 % of the fade after " + elapsed + " ms")
        placed.item.trigger = undefined
        verify(sameColour(lampColour(placed), "#000000"), describe(lampColour(placed)))
        wait(200)
        verify(sameColour(lampColour(placed), "#000000"), "stays dark")
    }

    // A fade over seconds moves in the steps of the shared fade clock, not at every frame: its colour
    // changes no more often than the clock steps. Counted against the clock's steps, never timed.
    function test_heartbeatLongFadeSteps() {
        const placed = place(heartbeatComponent, { offTime: 10000, onColor: "#00ff00" })
        flashChanges.target = findChild(placed.item, "flash")
        fadeClockSteps.target = FadeClock
        flashChanges.clear()
        fadeClockSteps.clear()
        placed.item.trigger = 1
        tryVerify(() => flashChanges.count >= 4 && fadeClockSteps.count >= 6, 60000, "fading")
        // The pulse itself and the fade's start, then one change per step at most.
        verify(flashChanges.count <= 2 + fadeClockSteps.count,
               flashChanges.count + " colour changes in " + fadeClockSteps.count + " steps")
        verify(lampColour(placed).g < 0.95 && lampColour(placed).g > 0.5, describe(lampColour(placed)))
        placed.item.trigger = undefined
        verify(sameColour(lampColour(placed), "#000000"), describe(lampColour(placed)))
        flashChanges.target = null
        fadeClockSteps.target = null
    }

    // A change during a fade starts it over; the lamp then reaches the off colour no sooner than one
    // full fade after that change, and rests there.
    function test_heartbeatRestartsTheFade() {
        const placed = place(heartbeatComponent, { offTime: 3000, onColor: "#00ff00", offColor: "#0000ff" })
        let pulses = 1
        placed.item.trigger = pulses
        // The fade moves only while the event loop runs, so a lamp seen partly faded is still so at
        // the change below. A poll the machine held up past the end of the fade lights it again.
        tryVerify(() => {
            const green = lampColour(placed).g
            if (green <= 0.02)
                placed.item.trigger = ++pulses
            return green < 0.8 && green > 0.02
        }, 60000, "partly faded")
        // Read before the change restarts the fade: the time measured is never shorter than the fade's.
        const restarted = Date.now()
        placed.item.trigger = ++pulses
        verify(lampColour(placed).g > 0.9, "on again " + describe(lampColour(placed)))
        tryVerify(() => sameColour(lampColour(placed), "#0000ff"), 60000)
        const elapsed = Date.now() - restarted
        verify(elapsed >= 2900, "a whole fade after the change, not the rest of the first: " + elapsed + " ms")
        // At rest the lamp follows the off colour.
        placed.item.offColor = "#ff0000"
        verify(sameColour(lampColour(placed), "#ff0000"), describe(lampColour(placed)))
    }
}
