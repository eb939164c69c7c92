import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/Components"

// The two-label switch and the square check box: geometry, colours by state and the base gestures.
K7vTestCase {
    id: testCase

    name: "Toggles"
    when: windowShown
    // A test case hides itself by default; the controls under test must be drawn and reach the mouse.
    visible: true
    width: 400
    height: 300

    Component {
        id: switchComponent

        K7vSwitch {}
    }

    Component {
        id: checkBoxComponent

        K7vCheckBox {}
    }

    SignalSpy {
        id: clickSpy

        signalName: "clicked"
    }

    function createSwitch(properties) {
        const control = createTemporaryObject(switchComponent, testCase, properties)
        verify(control)
        return control
    }

    function part(control, name) {
        const item = findChild(control, name)
        verify(item, name)
        return item
    }

    function test_horizontalSizeFromHeight() {
        const control = createSwitch({ height: 30 })
        compare(control.border, 3)
        compare(control.size, 27)
        compare(control.textSize, 8)
        compare(control.implicitWidth, 60)
        compare(control.width, 60)
    }

    function test_verticalImplicitSize() {
        const control = createSwitch({ orientation: Qt.Vertical, size: 25, border: 2 })
        compare(control.implicitWidth, 29)
        compare(control.implicitHeight, 54)
        compare(control.textSize, 7)
    }

    function test_knobSitsUnderTheCurrentLabel_data() {
        return [
            { tag: "horizontal on", properties: { height: 30, checked: true }, x: 30, y: 1.5, bold: "onLabel" },
            { tag: "horizontal off", properties: { height: 30, checked: false }, x: 3, y: 1.5, bold: "offLabel" },
            { tag: "vertical on", properties: { orientation: Qt.Vertical, size: 25, border: 2, checked: true },
              x: 2, y: 2, bold: "onLabel" },
            { tag: "vertical off", properties: { orientation: Qt.Vertical, size: 25, border: 2, checked: false },
              x: 2, y: 27, bold: "offLabel" }
        ]
    }

    function test_knobSitsUnderTheCurrentLabel(data) {
        const control = createSwitch(data.properties)
        const knob = part(control, "switchKnob")
        compare(knob.x, data.x)
        compare(knob.y, data.y)
        compare(knob.width, control.size)
        compare(knob.radius, control.size / 2)
        const under = part(control, data.bold)
        const other = part(control, data.bold === "onLabel" ? "offLabel" : "onLabel")
        compare(under.font.bold, true)
        compare(other.font.bold, false)
        compare(under.font.pixelSize, control.textSize)
        // The label box and the knob share their position along the track.
        if (control.orientation === Qt.Horizontal)
            compare(under.x, knob.x)
        else
            compare(under.y, knob.y)
        compare(under.text, data.bold === "onLabel" ? "ON" : "OFF")
    }

    function test_colours_data() {
        return [
            { tag: "on", enabled: true, checked: true, knob: "#00AFEF", on: "#262626", off: "#ffffff" },
            { tag: "off", enabled: true, checked: false, knob: "#ffffff", on: "#ffffff", off: "#ffffff" },
            { tag: "disabled on", enabled: false, checked: true, knob: "#5D5D5D", on: "#000000", off: "#ffffff" },
            { tag: "disabled off", enabled: false, checked: false, knob: "#5D5D5D", on: "#ffffff", off: "#000000" }
        ]
    }

    function test_colours(data) {
        const control = createSwitch({ height: 30, enabled: data.enabled, checked: data.checked })
        verify(Qt.colorEqual(part(control, "switchKnob").color, data.knob))
        verify(Qt.colorEqual(part(control, "onLabel").color, data.on))
        verify(Qt.colorEqual(part(control, "offLabel").color, data.off))
        const track = part(control, "switchTrack")
        verify(Qt.colorEqual(track.color, "#111111"))
        compare(track.radius, 15)
    }

    function test_knobPixels_data() {
        return [
            { tag: "on", enabled: true, checked: true, colour: "#00AFEF" },
            { tag: "off", enabled: true, checked: false, colour: "#ffffff" },
            { tag: "disabled", enabled: false, checked: true, colour: "#5D5D5D" }
        ]
    }

    // Drawn: a point of the knob below its label shows the knob's colour; the top of the track between the
    // two ends, clear of the knob, shows the track's fill.
    function test_knobPixels(data) {
        const control = createSwitch({ height: 30, enabled: data.enabled, checked: data.checked })
        const knob = part(control, "switchKnob")
        waitForRendering(control)
        const image = grabImage(control)
        verify(Qt.colorEqual(image.pixel(knob.x + knob.width / 2, knob.y + knob.height * 0.85), data.colour),
               "knob pixel " + image.pixel(knob.x + knob.width / 2, knob.y + knob.height * 0.85))
        verify(Qt.colorEqual(image.pixel(control.width / 2, 2), "#111111"), "track pixel " + image.pixel(control.width / 2, 2))
    }

    function test_clickToggles() {
        const control = createSwitch({ height: 30 })
        clickSpy.clear()
        clickSpy.target = control
        mouseClick(control)
        compare(control.checked, true)
        compare(clickSpy.count, 1)
        compare(part(control, "switchKnob").x, control.width - control.border - control.size)
        control.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(control.checked, false)
        compare(clickSpy.count, 2)
    }

    function test_checkBoxDefaults() {
        const box = createTemporaryObject(checkBoxComponent, testCase)
        compare(box.text, "Text")
        compare(box.checked, false)
        compare(box.hoverEnabled, true)
        compare(box.indicator.implicitWidth, 26)
        compare(box.indicator.implicitHeight, 26)
        compare(box.indicator.radius, 3)
        compare(box.indicator.x, box.leftPadding)
        compare(box.indicator.y, (box.height - box.indicator.height) / 2)
        compare(box.contentItem.leftPadding, box.indicator.width + box.spacing)
        const mark = part(box, "checkMark")
        compare(mark.width, box.indicator.width * 0.4)
        compare(mark.radius, 2)
    }

    function test_checkMark_data() {
        return [
            { tag: "unchecked", state: Qt.Unchecked, visible: false },
            { tag: "partially checked", state: Qt.PartiallyChecked, visible: true },
            { tag: "checked", state: Qt.Checked, visible: true },
            { tag: "disabled unchecked", state: Qt.Unchecked, visible: false, disabled: true },
            { tag: "disabled checked", state: Qt.Checked, visible: true, disabled: true }
        ]
    }

    function test_checkMark(data) {
        const box = createTemporaryObject(checkBoxComponent, testCase, { tristate: true })
        box.checkState = data.state
        box.enabled = !data.disabled
        compare(part(box, "checkMark").visible, data.visible)
        waitForRendering(box)
        const image = grabImage(box)
        const centre = { x: box.indicator.x + box.indicator.width / 2, y: box.indicator.y + box.indicator.height / 2 }
        verify(Qt.colorEqual(image.pixel(centre.x, centre.y),
                             data.visible ? Style.colors.foregroundColor : Style.colors.backgroudColor))
    }

    function test_checkBoxLook_data() {
        return [
            { tag: "enabled", enabled: true, opacity: 1.0 },
            { tag: "disabled", enabled: false, opacity: 0.3 }
        ]
    }

    // Disabled only dims the label; the indicator keeps its colours.
    function test_checkBoxLook(data) {
        const box = createTemporaryObject(checkBoxComponent, testCase, { enabled: data.enabled, checked: true })
        compare(box.contentItem.opacity, data.opacity)
        verify(Qt.colorEqual(box.contentItem.color, Style.colors.brandColor))
        verify(Qt.colorEqual(box.indicator.color, Style.colors.backgroudColor))
        compare(box.indicator.border.width, 2)
        verify(Qt.colorEqual(box.indicator.border.color, Style.colors.brandColor))
        verify(Qt.colorEqual(part(box, "checkMark").color, Style.colors.foregroundColor))
    }

    function test_checkBoxHoverAndPress() {
        const box = createTemporaryObject(checkBoxComponent, testCase, { checked: true })
        mouseMove(box.indicator)
        tryCompare(box, "hovered", true)
        verify(Qt.colorEqual(box.indicator.border.color, Style.colors.highlightColor))
        mousePress(box.indicator)
        verify(Qt.colorEqual(part(box, "checkMark").color, Style.colors.highlightColor))
        verify(Qt.colorEqual(box.contentItem.color, Style.colors.highlightColor))
        mouseRelease(box.indicator)
        compare(box.checked, false)
        verify(Qt.colorEqual(box.contentItem.color, Style.colors.brandColor))
    }
}
