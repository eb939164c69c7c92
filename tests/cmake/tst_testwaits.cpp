#include <QTimer>
#include <QtTest>

/// Every test waits up to 60 s for the condition of a bare QTRY_* (TestWaits.h), whatever the
/// compiler and whether or not a precompiled header brings the rule: Qt Test's own limit is 5 s. A
/// shorter limit named with a _WITH_TIMEOUT form waits as long.
class TestWaits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bareWaitsOutlastQtsFiveSeconds_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("QTRY_VERIFY") << 0;
        QTest::newRow("QTRY_VERIFY2") << 1;
        QTest::newRow("QTRY_COMPARE") << 2;
    }

    void bareWaitsOutlastQtsFiveSeconds()
    {
        QFETCH(int, form);
        bool bDone = false;
        QTimer::singleShot(6000, this, [&bDone] { bDone = true; });
        switch (form)
        {
        case 0:
            QTRY_VERIFY(bDone);
            break;
        case 1:
            QTRY_VERIFY2(bDone, "not done");
            break;
        default:
            QTRY_COMPARE(bDone, true);
            break;
        }
    }

    void aShortNamedLimitStillWaits_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("QTRY_VERIFY_WITH_TIMEOUT") << 0;
        QTest::newRow("QTRY_COMPARE_WITH_TIMEOUT") << 1;
    }

    void aShortNamedLimitStillWaits()
    {
        QFETCH(int, form);
        bool bDone = false;
        // Done after a second, long after the 10 ms named.
        QTimer::singleShot(1000, this, [&bDone] { bDone = true; });
        if (form == 0)
            QTRY_VERIFY_WITH_TIMEOUT(bDone, 10);
        else
            QTRY_COMPARE_WITH_TIMEOUT(bDone, true, 10);
    }
};

QTEST_GUILESS_MAIN(TestWaits)
#include "tst_testwaits.moc"
