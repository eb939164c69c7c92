import QtQuick
import QtTest
import K7vStyle
import "qrc:/Components"

// The slider's rail, fill and handle at the ends of its range, lying and standing, and disabled.
K7vTestCase {
    id: testCase

    name: "Slider"
    when: windowShown
    // A test case hides itself by default; the controls under test must be drawn and reach the mouse.
    visible: true
    width: 400
    height: 300

    Component {
        id: sliderComponent

        K7vSlider {}
    }

    SignalSpy {
        id: movedSpy

        signalName: "moved"
    }

    function createSlider(properties) {
        const slider = createTemporaryObject(sliderComponent, testCase, properties || {})
        verify(slider)
        return slider
    }

    function fillOf(slider) {
        const fill = findChild(slider, "sliderFill")
        verify(fill)
        return fill
    }

    function test_defaults() {
        const slider = createSlider()
        compare(slider.railWidth, 3)
        compare(slider.handleSize, 10)
        compare(slider.padding, 0)
        compare(slider.implicitWidth, 200)
        compare(slider.implicitHeight, 10)
        compare(slider.background.height, 3)
        compare(slider.background.radius, 1.5)
        compare(slider.background.y, (slider.height - 3) / 2)
        verify(Qt.colorEqual(slider.background.color, Style.colors.offLEDColor))
        verify(Qt.colorEqual(fillOf(slider).color, Style.colors.highlightColor))
        verify(Qt.colorEqual(slider.handle.color, Style.colors.backgroudColor))
        compare(slider.handle.border.width, 1)
        verify(Qt.colorEqual(slider.handle.border.color, Style.colors.brandColor))
    }

    function test_verticalImplicitSize() {
        const slider = createSlider({ orientation: Qt.Vertical })
        compare(slider.implicitWidth, 10)
        compare(slider.implicitHeight, 200)
    }

    function test_ends_data() {
        return [
            { tag: "horizontal at from", orientation: Qt.Horizontal, value: 10, fill: 0, handle: 0 },
            { tag: "horizontal at to", orientation: Qt.Horizontal, value: 50, fill: 1, handle: 1 },
            { tag: "horizontal quarter", orientation: Qt.Horizontal, value: 20, fill: 0.25, handle: 0.25 },
            { tag: "vertical at from", orientation: Qt.Vertical, value: 10, fill: 0, handle: 1 },
            { tag: "vertical at to", orientation: Qt.Vertical, value: 50, fill: 1, handle: 0 },
            { tag: "vertical quarter", orientation: Qt.Vertical, value: 20, fill: 0.25, handle: 0.75 }
        ]
    }

    // `fill` is the filled share of the rail; `handle` the share of the travel from the left or top.
    function test_ends(data) {
        const vertical = data.orientation === Qt.Vertical
        const slider = createSlider({ orientation: data.orientation, from: 10, to: 50, value: data.value,
                                      width: vertical ? 20 : 120, height: vertical ? 120 : 20 })
        const rail = slider.background
        const fill = fillOf(slider)
        const handle = slider.handle
        if (vertical) {
            compare(rail.height, 120)
            compare(rail.x, (20 - slider.railWidth) / 2)
            compare(fill.width, rail.width)
            compare(fill.height, data.fill * rail.height)
            // Filled from the bottom up.
            compare(fill.y + fill.height, rail.height)
            compare(handle.y, data.handle * (120 - handle.height))
            compare(handle.x, (20 - handle.width) / 2)
        } else {
            compare(rail.width, 120)
            compare(fill.x, 0)
            compare(fill.height, rail.height)
            compare(fill.width, data.fill * rail.width)
            compare(handle.x, data.handle * (120 - handle.width))
            compare(handle.y, (20 - handle.height) / 2)
        }
    }

    function test_verticalFillPixels() {
        const slider = createSlider({ orientation: Qt.Vertical, value: 0.5, width: 20, height: 120 })
        waitForRendering(slider)
        const image = grabImage(slider)
        verify(Qt.colorEqual(image.pixel(10, 110), Style.colors.highlightColor), "bottom " + image.pixel(10, 110))
        verify(Qt.colorEqual(image.pixel(10, 10), Style.colors.offLEDColor), "top " + image.pixel(10, 10))
    }

    function test_mirroredFillsFromTheRight() {
        const slider = createSlider({ value: 0.25, width: 120, height: 20 })
        slider.LayoutMirroring.enabled = true
        verify(slider.mirrored)
        compare(slider.handle.x, 0.75 * (120 - slider.handle.width))
        waitForRendering(slider)
        const image = grabImage(slider)
        verify(Qt.colorEqual(image.pixel(115, 10), Style.colors.highlightColor), "right " + image.pixel(115, 10))
        verify(Qt.colorEqual(image.pixel(5, 10), Style.colors.offLEDColor), "left " + image.pixel(5, 10))
    }

    function test_disabledColours() {
        const slider = createSlider({ enabled: false, value: 0.5 })
        verify(Qt.colorEqual(fillOf(slider).color, Style.colors.componentDisabledColor))
        verify(Qt.colorEqual(slider.handle.border.color, Style.colors.offLEDColor))
    }

    function test_handleBorderWhilePressed() {
        const slider = createSlider({ value: 0.5, x: 20, y: 20 })
        mousePress(slider, slider.width / 2, slider.height / 2)
        verify(slider.pressed)
        verify(Qt.colorEqual(slider.handle.border.color, Style.colors.highlightColor))
        mouseRelease(slider, slider.width / 2, slider.height / 2)
    }

    function test_fullHeightHandle_data() {
        return [
            { tag: "from", value: 0, centre: 10 },
            { tag: "to", value: 1, centre: 190 }
        ]
    }

    function test_fullHeightHandle(data) {
        const slider = createSlider({ width: 200, height: 20, handleSize: 20, value: data.value })
        compare(slider.handle.height, slider.height)
        compare(slider.handle.x + slider.handle.width / 2, data.centre)
    }

    function test_arrowKeysStepAndMove() {
        const slider = createSlider({ from: 0, to: 10, stepSize: 1, value: 5 })
        movedSpy.clear()
        movedSpy.target = slider
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(slider.value, 6)
        compare(movedSpy.count, 1)
    }
}
