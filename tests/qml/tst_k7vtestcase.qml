import QtQuick
import QtTest

// What K7vTestCase's waits take from Qt's TestCase, and the limits they keep: this fails when an
// update of Qt moves what they stand on.
K7vTestCase {
    id: testCase

    name: "K7vTestCase"
    when: windowShown
    visible: true
    width: 100
    height: 100

    QtObject {
        id: holder

        property int value: 1
    }

    function test_qtTestCaseInternalsAreThere() {
        compare(typeof qtest_results, "object")
        compare(typeof qtest_results.compare, "function")
        compare(typeof qtest_results.verify, "function")
        compare(typeof qtest_results.fail, "function")
        compare(typeof qtest_results.stringify, "function")
        compare(typeof qtest_compareInternal, "function")
        verify(qtest_compareInternal(1, 1))
        verify(!qtest_compareInternal(1, 2))
        verify(qtest_compareInternal([1, { a: "x" }], [1, { a: "x" }]))
        verify(!qtest_compareInternal([1, { a: "x" }], [1, { a: "y" }]))
        compare(qtest_results.stringify(2), "2")
    }

    // A condition that comes true on a later pass of the event loop is waited for.
    function test_waitsSeeWhatTheEventLoopChanges() {
        holder.value = 1
        Qt.callLater(() => holder.value = 2)
        tryCompare(holder, "value", 2)
        Qt.callLater(() => holder.value = 3)
        tryVerify(() => holder.value === 3)
    }

    // A limit of 0 is one look, not the 60 s default: the condition is read a few times, not for a
    // minute of polls. Counted, never timed.
    function test_anExplicitZeroLimitLooksOnce_data() {
        return [{ tag: "tryVerify" }, { tag: "tryCompare" }]
    }

    function test_anExplicitZeroLimitLooksOnce(data) {
        let looks = 0
        const counted = { get value() { ++looks; return 1 } }
        expectFailContinue(data.tag, "the condition never holds")
        if (data.tag === "tryVerify")
            tryVerify(() => counted.value === 2, 0, "never")
        else
            tryCompare(counted, "value", 2, 0)
        verify(looks <= 4, looks + " looks")
    }

    // A window with nothing to change draws no frame by itself: the wait asks for one and sees it
    // drawn, however long that takes.
    function test_waitForRenderingSeesAFrame() {
        verify(waitForRendering(testCase))
        verify(waitForRendering(testCase))
    }
}
