import QtQuick
import QtTest
import K7vStyle
import "qrc:/Components"

// The toast's timing: fade-in to 0.9, hold, fade-out, with the period rules of `show`.
TestCase {
    id: testCase

    name: "Toast"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: toastComponent

        K7vToast {}
    }

    function createToast(enabled) {
        const toast = createTemporaryObject(toastComponent, testCase)
        toast.setEnabled(enabled)
        return toast
    }

    function test_look() {
        const toast = createToast(true)
        compare(toast.z, Infinity)
        compare(toast.opacity, 0)
        compare(toast.radius, 10)
        verify(Qt.colorEqual(toast.color, Style.colors.backgroudColor))
        compare(toast.border.width, 1)
        verify(Qt.colorEqual(toast.border.color, Style.colors.brandColor))
        toast.show("Zoom: 140%")
        const label = findChild(toast, "toastLabel")
        compare(label.text, "Zoom: 140%")
        compare(label.font.family, "Play")
        compare(label.font.pointSize, 20)
        compare(label.padding, 10)
        compare(toast.width, label.implicitWidth)
        compare(toast.height, label.implicitHeight)
        fuzzyCompare(toast.x, (testCase.width - toast.width) / 2, 1)
        fuzzyCompare(toast.y, (testCase.height - toast.height) / 2, 1)
    }

    function test_period_data() {
        return [
            { tag: "default", period: undefined, expected: 1000, hold: 750 },
            { tag: "short period raised", period: 300, expected: 500, hold: 250 },
            { tag: "long period", period: 3000, expected: 3000, hold: 2750 }
        ]
    }

    function test_period(data) {
        const toast = createToast(true)
        if (data.period === undefined)
            toast.show("x")
        else
            toast.show("x", data.period)
        compare(toast.toastPeriod, data.expected)
        compare(findChild(toast, "holdPause").duration, data.hold)
        verify(findChild(toast, "fadeSequence").running)
    }

    // Real time, with room for a loaded machine: the sequence can run late, never early.
    function test_defaultSequence() {
        const toast = createToast(true)
        const started = Date.now()
        toast.show("x")
        tryCompare(toast, "opacity", 0.9, 1000)
        wait(400)
        compare(toast.opacity, 0.9)
        tryCompare(toast, "opacity", 0, 3000)
        const elapsed = Date.now() - started
        verify(elapsed >= 950, "faded out after " + elapsed + " ms")
    }

    function test_longHold() {
        const toast = createToast(true)
        toast.show("x", 3000)
        tryCompare(toast, "opacity", 0.9, 1000)
        // Past the end of a default message, and held on.
        wait(1500)
        compare(toast.opacity, 0.9)
        tryCompare(toast, "opacity", 0, 5000)
    }

    function test_disabledShowChangesNothing() {
        const toast = createToast(false)
        toast.show("x", 3000)
        compare(toast.toastPeriod, 1000)
        compare(findChild(toast, "toastLabel").text, "")
        wait(100)
        compare(toast.opacity, 0)
    }

    function test_secondShowRestarts() {
        const toast = createToast(true)
        toast.show("first")
        tryCompare(toast, "opacity", 0.9, 200)
        wait(700)
        toast.show("second", 3000)
        compare(findChild(toast, "toastLabel").text, "second")
        compare(toast.toastPeriod, 3000)
        verify(findChild(toast, "fadeSequence").running)
        // The first message would have faded out by now.
        wait(1000)
        compare(toast.opacity, 0.9)
    }
}
