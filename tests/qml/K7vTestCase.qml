import QtQuick
import QtTest

// The TestCase of every Qt Quick test here. A wait that names no limit (tryCompare, tryVerify)
// gives its condition 60 s, as the C++ tests' QTRY_* waits do, instead of Qt's 5 s, which a crowded
// machine can use up before an event is even delivered: a wait detects a hang, it is no speed check.
// A limit of 0 given with the call is one look, after one pass of the event loop; any other limit
// given is raised to that default: a wait that runs out fails the test, so a limit only catches a
// hang, and a short one turned a busy machine's slowness into a failure. Failures name the line of
// the test that waited.
//
// Tied to Qt 6.4's TestCase: Qt's tryCompare/tryVerify cannot be called from an override and have
// no public default limit, so these stand in for them and report through what Qt's own use, the
// TestCase's qtest_results and qtest_compareInternal and TestUtil's caller line; TestCase offers no
// public comparison that does not fail the test. tst_k7vtestcase.qml fails when an update of Qt
// changes those.
TestCase {
    readonly property int defaultWaitMs: 60000

    // The limit a wait keeps: one look for 0, else at least the default.
    function k7vWaitLimit(timeout) {
        return timeout === 0 ? 0 : Math.max(timeout, defaultWaitMs)
    }

    // Polls as Qt's own do: the condition at once, then again after every 50 ms wait.
    function k7vWaitFor(condition, timeout) {
        if (!condition())
            wait(0)
        for (let waited = 0; waited < timeout && !condition(); waited += 50)
            wait(50)
    }

    function tryCompare(obj, prop, ...args) {
        if (typeof prop !== "string" && typeof prop !== "number") {
            qtest_results.fail("A property name as string or index is required for tryCompare",
                               k7vTestUtil.callerFile(), k7vTestUtil.callerLine())
            throw new Error("QtQuickTest::fail")
        }
        if (args.length === 0) {
            qtest_results.fail("A value is required for tryCompare", k7vTestUtil.callerFile(),
                               k7vTestUtil.callerLine())
            throw new Error("QtQuickTest::fail")
        }
        let [value, timeout, msg] = args
        if (timeout !== undefined && typeof timeout !== "number") {
            qtest_results.fail("timeout should be a number", k7vTestUtil.callerFile(), k7vTestUtil.callerLine())
            throw new Error("QtQuickTest::fail")
        }
        timeout = k7vWaitLimit(timeout === undefined ? defaultWaitMs : timeout)
        if (msg === undefined)
            msg = "property " + prop
        k7vWaitFor(() => qtest_compareInternal(obj[prop], value), timeout)
        const actual = obj[prop]
        const success = qtest_compareInternal(actual, value)
        if (!qtest_results.compare(success, msg, qtest_results.stringify(actual), qtest_results.stringify(value),
                                   k7vTestUtil.callerFile(), k7vTestUtil.callerLine()))
            throw new Error("QtQuickTest::fail")
    }

    function tryVerify(expressionFunction, timeout, msg) {
        if (!expressionFunction || !(expressionFunction instanceof Function)) {
            qtest_results.fail("First argument must be a function", k7vTestUtil.callerFile(),
                               k7vTestUtil.callerLine())
            throw new Error("QtQuickTest::fail")
        }
        if (timeout && typeof timeout !== "number") {
            qtest_results.fail("timeout argument must be a number", k7vTestUtil.callerFile(),
                               k7vTestUtil.callerLine())
            throw new Error("QtQuickTest::fail")
        }
        if (msg && typeof msg !== "string") {
            qtest_results.fail("message argument must be a string", k7vTestUtil.callerFile(),
                               k7vTestUtil.callerLine())
            throw new Error("QtQuickTest::fail")
        }
        timeout = k7vWaitLimit(timeout === undefined || timeout === null ? defaultWaitMs : timeout)
        if (msg === undefined)
            msg = "function returned false"
        k7vWaitFor(expressionFunction, timeout)
        if (!qtest_results.verify(expressionFunction(), msg, k7vTestUtil.callerFile(), k7vTestUtil.callerLine()))
            throw new Error("QtQuickTest::fail")
    }

    TestUtil {
        id: k7vTestUtil
    }
}
