#pragma once

// A wait in a test detects a hang; it is not a speed check. Qt Test's QTRY_* macros give their
// condition 5 s, which a crowded machine (many test processes, sanitizers, a slow CI runner) can use
// up before an event is even delivered, so every test waits up to 60 s. Every test and benchmark
// gets this header: through its precompiled header, or included ahead of each file where it has none
// (tess_use_test_pch). A limit named with a _WITH_TIMEOUT form is raised to those 60 s too: a wait
// that runs out fails the test, so its limit only catches a hang, and a shorter one turned a busy
// machine's slowness into a failure. A limit of 0 stays one look.
#include <QtTest/QtTest>

#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout) \
    const int qt_test_timeoutValue = (timeout) == 0 ? 0 : ((timeout) < 60000 ? 60000 : (timeout)); \
    const int qt_test_step = qt_test_timeoutValue < 350 ? qt_test_timeoutValue / 7 + 1 : 50; \
    { QTRY_LOOP_IMPL(expr, qt_test_timeoutValue, qt_test_step) } \
    QTRY_TIMEOUT_DEBUG_IMPL(expr, qt_test_timeoutValue, qt_test_step)

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 60000)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 60000)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 60000)
