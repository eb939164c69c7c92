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

    // The sequence paused and moved to chosen times, so that no machine is too slow for it: the
    // opacity at each stage, for a sequence of `period` (fade-in 50 ms, fade-out 200 ms).
    function checkStages(toast, period) {
        const sequence = findChild(toast, "fadeSequence")
        sequence.pause()
        sequence.currentTime = 25
        verify(toast.opacity > 0 && toast.opacity < 0.9, "fading in: " + toast.opacity)
        sequence.currentTime = 50
        compare(toast.opacity, 0.9)
        sequence.currentTime = period - 200 - 1
        compare(toast.opacity, 0.9)
        sequence.currentTime = period - 100
        verify(toast.opacity > 0 && toast.opacity < 0.9, "fading out: " + toast.opacity)
        sequence.currentTime = period
        compare(toast.opacity, 0)
    }

    function test_defaultSequence() {
        const toast = createToast(true)
        toast.show("x")
        checkStages(toast, 1000)
    }

    // In real time the sequence runs to its end, which a busy machine may reach late, never early.
    function test_defaultSequenceRunsOnItsOwn() {
        const toast = createToast(true)
        const started = Date.now()
        toast.show("x")
        tryCompare(findChild(toast, "fadeSequence"), "running", false, 60000)
        const elapsed = Date.now() - started
        compare(toast.opacity, 0)
        verify(elapsed >= 950, "faded out after " + elapsed + " ms")
    }

    function test_longHold() {
        const toast = createToast(true)
        toast.show("x", 3000)
        checkStages(toast, 3000)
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
        const sequence = findChild(toast, "fadeSequence")
        sequence.pause()
        sequence.currentTime = 700
        compare(toast.opacity, 0.9)
        toast.show("second", 3000)
        compare(findChild(toast, "toastLabel").text, "second")
        compare(toast.toastPeriod, 3000)
        verify(sequence.running)
        // Held past the moment the first message would have faded out.
        sequence.pause()
        sequence.currentTime = 1000
        compare(toast.opacity, 0.9)
        sequence.currentTime = 2799
        compare(toast.opacity, 0.9)
    }
}
