import QtQuick
import QtTest
import K7vStyle
import "qrc:/Components"

// The toast's place at the bottom edge, which takes no click, and its timing: fade-in to 0.9,
// hold, fade-out, with the period rules of `show`.
K7vTestCase {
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

    Component {
        id: belowComponent

        MouseArea {
            property int clicks: 0

            anchors.fill: parent
            onClicked: ++clicks
        }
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
        // At the bottom edge, across the middle.
        fuzzyCompare(toast.x, (testCase.width - toast.width) / 2, 1)
        fuzzyCompare(toast.y, testCase.height - toast.edgeMargin - toast.height, 1)
    }

    // A message wider than its parent wraps inside it.
    function test_longMessageStaysInside() {
        const toast = createToast(true)
        toast.show("The change is not confirmed: the device has not answered yet. ".repeat(3))
        verify(toast.width <= testCase.width - 2 * toast.edgeMargin)
        verify(toast.x >= 0)
        verify(toast.y + toast.height <= testCase.height)
    }

    // A click where the toast shows reaches what lies below it.
    function test_clicksPassThrough() {
        const toast = createToast(true)
        const below = createTemporaryObject(belowComponent, testCase)
        toast.show("x", 3000)
        tryCompare(toast, "opacity", 0.9)
        mouseClick(testCase, toast.x + toast.width / 2, toast.y + toast.height / 2)
        compare(below.clicks, 1)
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

    // The sequence runs on the wall clock, which a busy machine may let lag but never run ahead: the
    // opacity rises to 0.9 and falls to 0 in that order, and the end comes no sooner than the
    // period after the show. The durations of its parts are the ones test_period checks.
    function runToTheEnd(toast, message, period) {
        const recorder = opacityRecorder.createObject(testCase, { target: toast })
        const started = Date.now()
        if (period === undefined)
            toast.show(message)
        else
            toast.show(message, period)
        tryCompare(findChild(toast, "fadeSequence"), "running", false, 60000)
        const elapsed = Date.now() - started
        const seen = recorder.seen
        recorder.destroy()
        compare(toast.opacity, 0)
        const top = seen.indexOf(0.9)
        verify(top >= 0, "reached 0.9: " + seen)
        for (let i = 1; i < seen.length; ++i)
            verify(i <= top ? seen[i] >= seen[i - 1] : seen[i] <= seen[i - 1], "rises, then falls: " + seen)
        return elapsed
    }

    Component {
        id: opacityRecorder

        Connections {
            property var seen: []

            function onOpacityChanged() {
                seen = seen.concat([target.opacity])
            }
        }
    }

    function test_defaultSequence() {
        const toast = createToast(true)
        const elapsed = runToTheEnd(toast, "x")
        verify(elapsed >= 950, "faded out after " + elapsed + " ms")
    }

    function test_longHold() {
        const toast = createToast(true)
        const elapsed = runToTheEnd(toast, "x", 3000)
        verify(elapsed >= 2950, "faded out after " + elapsed + " ms")
    }

    function test_disabledShowChangesNothing() {
        const toast = createToast(false)
        toast.show("x", 3000)
        compare(toast.toastPeriod, 1000)
        compare(findChild(toast, "toastLabel").text, "")
        wait(100)
        compare(toast.opacity, 0)
    }

    // A second message restarts the sequence with its own period: the end comes no sooner than that
    // period after the second show. The first one is watched rather than polled for 0.9, which it
    // holds only for its short hold.
    function test_secondShowRestarts() {
        const toast = createToast(true)
        const recorder = createTemporaryObject(opacityRecorder, testCase, { target: toast })
        toast.show("first")
        tryVerify(() => recorder.seen.indexOf(0.9) >= 0, 60000, "the first message reached 0.9")
        const restarted = Date.now()
        toast.show("second", 3000)
        compare(findChild(toast, "toastLabel").text, "second")
        compare(toast.toastPeriod, 3000)
        compare(findChild(toast, "holdPause").duration, 2750)
        verify(findChild(toast, "fadeSequence").running)
        tryCompare(findChild(toast, "fadeSequence"), "running", false, 60000)
        const elapsed = Date.now() - restarted
        verify(elapsed >= 2950, "faded out " + elapsed + " ms after the second show")
    }

    // A progress that has ended takes its message down at once; a hide naming another message
    // leaves the one on show to its own time.
    function test_hideTakesDownOnlyItsMessage() {
        const toast = createToast(true)
        toast.show("Importing big.xlsx\u2026 99%", 3600000)
        tryCompare(toast, "opacity", 0.9, 60000)
        toast.hide("Importing big.xlsx\u2026 98%")
        verify(findChild(toast, "fadeSequence").running)
        compare(toast.opacity, 0.9)
        toast.hide("Importing big.xlsx\u2026 99%")
        verify(!findChild(toast, "fadeSequence").running)
        compare(toast.opacity, 0)
    }
}
