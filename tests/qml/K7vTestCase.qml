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
// Every test function fails where the keys rest where a person cannot use them after a step (the
// runner's focus guard, `focusGuard`): on no control of an application window, on an item not seen,
// or after a key on a control whose ring cannot be seen; judged before each key and press of the
// pointer, and as the function's steps end. Steps of init() count for the function, those of
// cleanup() for its cleanup. Findings known and left to mend are listed, with their areas, in
// tests/support/focus_guard_known.txt (the release checks read it too); a test that builds such a
// state on purpose lets it pass, narrowly and saying why (`focusGuardAllows`, `allowFocusFault`).
//
// Tied to Qt 6.4's TestCase: Qt's tryCompare/tryVerify cannot be called from an override and have
// no public default limit, so these stand in for them and report through what Qt's own use, the
// TestCase's qtest_results and qtest_compareInternal and TestUtil's caller line; TestCase offers no
// public comparison that does not fail the test. tst_k7vtestcase.qml fails when an update of Qt
// changes those.
TestCase {
    readonly property int defaultWaitMs: 60000
    // Faults of the focus guard that pass in every function of the file: parts of their text (set
    // with a comment saying why the file builds such states).
    property var focusGuardAllows: []
    // The same for the running test function alone (allowFocusFault).
    property var k7vFocusFaultsAllowedHere: []

    // Lets the focus guard's faults whose text holds `fault` pass in the running test function,
    // which builds such a state on purpose (`why`).
    function allowFocusFault(fault, why) {
        k7vFocusFaultsAllowedHere = k7vFocusFaultsAllowedHere.concat([fault])
        console.log("the focus guard lets \"" + fault + "\" pass here: " + why)
    }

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

    // As Qt's own, with the guard's faults reported after the function and after its cleanup.
    function qtest_runFunction(prop, arg) {
        k7vFocusFaultsAllowedHere = []
        if (typeof focusGuard !== "undefined") {
            focusGuard.knowFindings(Qt.resolvedUrl("../support/focus_guard_known.txt"))
            focusGuard.startSteps()
        }
        qtest_runInternal("init")
        if (!qtest_results.skipped) {
            qtest_runInternal(prop, arg)
            k7vReportFocusFaults(true)
            qtest_results.finishTestData()
            qtest_runInternal("cleanup")
            k7vReportFocusFaults(false)
            qtest_destroyTemporaryObjects()
            qtest_results.finishTestDataCleanup()
            wait(0)
        }
    }

    // Fails the test with the faults the focus guard found since the last report; with `atEnd` the
    // state the steps leave is judged too, once the event loop has run what they queued.
    function k7vReportFocusFaults(atEnd) {
        if (typeof focusGuard === "undefined")
            return
        if (atEnd)
            wait(0)
        const allowed = focusGuardAllows.concat(k7vFocusFaultsAllowedHere)
        const faults = focusGuard.takeFaults(atEnd).filter(fault => !allowed.some(part => fault.indexOf(part) >= 0))
        if (faults.length === 0)
            return
        const message = "the keys rest where a person cannot use them:\n    " + faults.join("\n    ")
        if (qtest_results.failed)
            console.log(message)
        else
            qtest_results.verify(false, message, k7vTestUtil.callerFile(), k7vTestUtil.callerLine())
    }

    // Waits until the window of `item` has drawn a frame begun after this call: the frame is asked
    // for, so the wait ends once it is drawn. Qt's own waits for whatever frame comes next, and a
    // window with nothing to change draws none: it waited out its 5 s, and on a crowded machine a
    // frame still to come could outlast them. Its limit is the other waits' one.
    function waitForRendering(item, timeout) {
        if (!qtest_verifyItem(item, "waitForRendering"))
            throw new Error("QtQuickTest::fail")
        if (item.Window.window !== null)
            item.Window.window.update()
        return qtest_results.waitForRendering(item, k7vWaitLimit(timeout === undefined ? defaultWaitMs : timeout))
    }

    TestUtil {
        id: k7vTestUtil
    }
}
