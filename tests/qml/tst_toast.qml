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
            { tag: "default", period: undefined, expected: 1000 },
            { tag: "short period raised", period: 300, expected: 500 },
            { tag: "long period", period: 3000, expected: 3000 }
        ]
    }

    function test_period(data) {
        const toast = createToast(true)
        if (data.period === undefined)
            toast.show("x")
        else
            toast.show("x", data.period)
        compare(toast.toastPeriod, data.expected)
    }

    function test_defaultSequence() {
        const toast = createToast(true)
        const started = Date.now()
        toast.show("x")
        tryCompare(toast, "opacity", 0.9, 200)
        verify(Date.now() - started < 200)
        // Held at 0.9 well into the hold.
        wait(500)
        compare(toast.opacity, 0.9)
        tryCompare(toast, "opacity", 0, 1500)
        const elapsed = Date.now() - started
        verify(elapsed >= 950, "faded out after " + elapsed + " ms")
        verify(elapsed < 1600, "faded out after " + elapsed + " ms")
    }

    function test_longHold() {
        const toast = createToast(true)
        toast.show("x", 3000)
        tryCompare(toast, "opacity", 0.9, 200)
        // Still held after more than two and a half seconds of the 2750 ms hold.
        wait(2600)
        compare(toast.opacity, 0.9)
        tryCompare(toast, "opacity", 0, 1500)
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
        // The first message would have faded out by now.
        wait(1000)
        compare(toast.opacity, 0.9)
    }
}
