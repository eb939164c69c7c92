import QtQuick
import QtTest

// A wait that names no limit gives its condition 60 s (K7vTestCase), not Qt's 5 s; a limit given
// with the call still holds.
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

    function test_aGivenLimitHolds() {
        // The condition comes true after six seconds: a wait of 200 ms fails, one that waited
        // longer would pass.
        expectFail("", "a wait of 200 ms ends before the condition comes true")
        tryVerify(() => testCase.done, 200)
    }
}
