import QtQuick
import QtTest

// A wait that names no limit gives its condition 60 s (K7vTestCase), not Qt's 5 s, and so does one
// that names a shorter limit: a wait only catches a hang.
K7vTestCase {
    id: testCase

    property bool done: false

    name: "TestWaits"

    Timer {
        id: sixSeconds

        interval: 6000
        onTriggered: testCase.done = true
    }

    function init() {
        done = false
        sixSeconds.restart()
    }

    function test_bareWaitsOutlastQtsFiveSeconds_data() {
        return [
            { tag: "tryCompare" },
            { tag: "tryVerify" }
        ]
    }

    function test_bareWaitsOutlastQtsFiveSeconds(data) {
        if (data.tag === "tryCompare")
            tryCompare(testCase, "done", true)
        else
            tryVerify(() => testCase.done)
    }

    function test_aShortGivenLimitStillWaits_data() {
        return [
            { tag: "tryCompare" },
            { tag: "tryVerify" }
        ]
    }

    function test_aShortGivenLimitStillWaits(data) {
        // The condition comes true after six seconds, long after the 200 ms named.
        if (data.tag === "tryCompare")
            tryCompare(testCase, "done", true, 200)
        else
            tryVerify(() => testCase.done, 200)
    }
}
