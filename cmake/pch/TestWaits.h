#pragma once

// A wait in a test detects a hang; it is not a speed check. Qt Test's QTRY_* macros give their
// condition 5 s, which a crowded machine (many test processes, sanitizers, a slow CI runner) can use
// up before an event is even delivered, so every test waits up to 60 s. Every test and benchmark
// gets this header: through its precompiled header, or included ahead of each file where it has none
// (tess_use_test_pch). A test that needs a different limit names it with the _WITH_TIMEOUT form.
#include <QtTest/QtTest>

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 60000)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 60000)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 60000)
