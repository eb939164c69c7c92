/*
 * Tests when the readings of checked-out live objects count as current and when they turn stale.
 * Rows go into the model, the vault hands out an object per row through CheckOut(), and the
 * monitor compares the time since the row's source was last noted with NoteHeard() to a window
 * derived from the row's interval. Everything hangs on one manual clock: Advance() moves the time
 * and drives the monitor's periodic check, so no test really waits.
 */
#include "Clock.h"
#include "DeviceLiveData.h"
#include "LiveReadingMonitor.h"
#include "QSListModel.h"
#include "UiModelObjectVault.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using K7V::LiveReadingMonitor;

namespace
{
const QString s_szUuid = QStringLiteral("modelUuid");
const QString s_szSource = QStringLiteral("deviceUuid");
const QString s_szInterval = QStringLiteral("meterRate");
constexpr int s_nDefaultIntervalMs = 100;

QVariantMap Attribute(const QVariant &value)
{
    return {{QStringLiteral("attributeType"), QStringLiteral("status")}, {QStringLiteral("value"), value}};
}

// A channel row of receiver `source`, metered every `intervalMs` (none when 0 or less).
QVariantMap Row(const QString &id, const QString &source, int intervalMs)
{
    // The id is stored plain, while the other fields are wrapped in an attribute map as the
    // vault's rows carry them. Without an interval field the default of 100 ms given to
    // SetReadingMonitor() applies.
    QVariantMap row{{s_szUuid, id}, {s_szSource, Attribute(source)}, {"level", Attribute(40)}};
    if (intervalMs > 0)
        row.insert(s_szInterval, Attribute(intervalMs));
    return row;
}

K7V::DeviceLiveData *Live(QObject *object)
{
    return qobject_cast<K7V::DeviceLiveData *>(object);
}
} // namespace

class TestLiveReadingMonitor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowIsThreeIntervalsAndNeverUnderOneSecond_data();
    void windowIsThreeIntervalsAndNeverUnderOneSecond();
    void heldReadingGoesStaleOnlyAfterItsWindow_data();
    void heldReadingGoesStaleOnlyAfterItsWindow();
    void staleReadingComesBackWithItsSourcesNextReport();
    void reportOfAnotherSourceLeavesAStaleReadingStale();
    void sourceNeverHeardOrGoneIsNotJudged();
    void objectHeldAfterTheSourceFellSilentIsStaleAtOnce();
    void releasedObjectIsCurrentAndNoLongerJudged();
    void windowFollowsTheRowsIntervalAndSource();

private:
    K7V::Clock::Ptr_t m_pClock;
    std::unique_ptr<QSListModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    K7V::UiModelObjectVault *m_vault = nullptr;
    std::unique_ptr<LiveReadingMonitor> m_monitor;
};

// The model comes first because the tester and the vault are built on it, and the monitor has to
// exist before the vault is told to use it. In Fatal mode the tester aborts the program at the
// first breach of the model rules.
void TestLiveReadingMonitor::init()
{
    m_pClock = K7V::Clock::CreateManual(QDateTime(QDate(2026, 12, 15), QTime(20, 0)));
    m_model = std::make_unique<QSListModel>(s_szUuid, nullptr);
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    m_vault = new K7V::UiModelObjectVault(m_model.get(), {s_szSource, s_szInterval, "level"}, s_szUuid);
    m_monitor = std::make_unique<LiveReadingMonitor>(m_pClock);
    m_vault->SetReadingMonitor(m_monitor.get(), {s_szSource, s_szInterval, s_nDefaultIntervalMs});
}

// The tester goes before the model it watches. The monitor goes after the model and before the
// last reference to the clock held here is dropped.
void TestLiveReadingMonitor::cleanup()
{
    m_tester.reset();
    m_model.reset();
    m_monitor.reset();
    m_pClock.reset();
}

// Three intervals, raised to 1000 ms where they fall short: 200 gives 600 and so 1000, while 500
// gives 1500.
void TestLiveReadingMonitor::windowIsThreeIntervalsAndNeverUnderOneSecond_data()
{
    QTest::addColumn<qint64>("intervalMs");
    QTest::addColumn<qint64>("windowMs");
    QTest::newRow("EM373x stream, 100 ms") << qint64(100) << qint64(1000);
    QTest::newRow("Axient sampling, 200 ms") << qint64(200) << qint64(1000);
    QTest::newRow("slow metering, 500 ms") << qint64(500) << qint64(1500);
    QTest::newRow("transmitter heartbeat, 1500 ms") << qint64(1500) << qint64(4500);
    QTest::newRow("no interval") << qint64(0) << qint64(1000);
}

void TestLiveReadingMonitor::windowIsThreeIntervalsAndNeverUnderOneSecond()
{
    QFETCH(qint64, intervalMs);
    QFETCH(qint64, windowMs);
    QCOMPARE(LiveReadingMonitor::WindowMs(intervalMs), windowMs);
    // The end of the window still counts as current. With an interval of 500, a report at 5000
    // holds up to 6500 and is stale at 6501.
    QVERIFY(LiveReadingMonitor::IsCurrent(5000, 5000 + windowMs, intervalMs));
    QVERIFY(!LiveReadingMonitor::IsCurrent(5000, 5000 + windowMs + 1, intervalMs));
}

void TestLiveReadingMonitor::heldReadingGoesStaleOnlyAfterItsWindow_data()
{
    QTest::addColumn<int>("intervalMs");
    QTest::addColumn<int>("windowMs");
    QTest::newRow("EM373x stream") << 100 << 1000;
    QTest::newRow("metering rate unknown") << 0 << 1000;
    QTest::newRow("slow metering") << 500 << 1500;
    QTest::newRow("heartbeat") << 1500 << 4500;
}

void TestLiveReadingMonitor::heldReadingGoesStaleOnlyAfterItsWindow()
{
    QFETCH(int, intervalMs);
    QFETCH(int, windowMs);
    m_model->append(Row("rx|1", "rx", intervalMs));
    m_monitor->NoteHeard("rx");
    auto *pLive = Live(m_vault->CheckOut("rx|1"));
    QVERIFY(pLive);
    QSignalSpy changes(pLive, &K7V::DeviceLiveData::readingsCurrentChanged);
    QVERIFY(pLive->AreReadingsCurrent());

    // Checked at every step of the monitor's timer: current up to the window's end, never before.
    const int nStep = LiveReadingMonitor::s_nCheckPeriodMs;
    for (int elapsed = nStep; elapsed <= windowMs; elapsed += nStep)
    {
        m_pClock->Advance(nStep);
        QVERIFY2(pLive->AreReadingsCurrent(), qPrintable(QString::number(elapsed)));
    }
    QCOMPARE(changes.count(), 0);
    // The first check past the window is the one that turns the reading stale, so the change can
    // show up to one check period late.
    m_pClock->Advance(nStep);
    QVERIFY(!pLive->AreReadingsCurrent());
    QCOMPARE(changes.count(), 1);
    // Stays stale, said once.
    m_pClock->Advance(10 * nStep);
    QVERIFY(!pLive->AreReadingsCurrent());
    QCOMPARE(changes.count(), 1);
    m_vault->CheckIn("rx|1");
}

// Two rows share one source, so a single report must bring both objects back.
void TestLiveReadingMonitor::staleReadingComesBackWithItsSourcesNextReport()
{
    m_model->append(Row("rx|1", "rx", 100));
    m_model->append(Row("rx|2", "rx", 100));
    m_monitor->NoteHeard("rx");
    auto *pFirst = Live(m_vault->CheckOut("rx|1"));
    auto *pSecond = Live(m_vault->CheckOut("rx|2"));
    m_pClock->Advance(2000);
    QVERIFY(!pFirst->AreReadingsCurrent());
    QVERIFY(!pSecond->AreReadingsCurrent());

    // At once, without waiting for the timer.
    m_monitor->NoteHeard("rx");
    QVERIFY(pFirst->AreReadingsCurrent());
    QVERIFY(pSecond->AreReadingsCurrent());
    // And it is judged again from that report on.
    m_pClock->Advance(1000);
    // 1000 ms after the report is exactly the end of the window for a 100 ms interval, so it takes
    // one more check period to go stale.
    QVERIFY(pFirst->AreReadingsCurrent());
    m_pClock->Advance(LiveReadingMonitor::s_nCheckPeriodMs);
    QVERIFY(!pFirst->AreReadingsCurrent());
    m_vault->CheckIn("rx|1");
    m_vault->CheckIn("rx|2");
}

void TestLiveReadingMonitor::reportOfAnotherSourceLeavesAStaleReadingStale()
{
    m_model->append(Row("rx|1", "rx", 100));
    m_model->append(Row("other|1", "other", 100));
    m_monitor->NoteHeard("rx");
    auto *pSilent = Live(m_vault->CheckOut("rx|1"));
    auto *pOther = Live(m_vault->CheckOut("other|1"));
    // Eight check periods have to exceed the 1000 ms window for "rx" to fall silent, which needs a
    // period of more than 125 ms.
    for (int i = 0; i < 8; ++i)
    {
        m_pClock->Advance(LiveReadingMonitor::s_nCheckPeriodMs);
        m_monitor->NoteHeard("other");
    }
    QVERIFY(!pSilent->AreReadingsCurrent());
    QVERIFY(pOther->AreReadingsCurrent());
    m_vault->CheckIn("rx|1");
    m_vault->CheckIn("other|1");
}

// With no report on record there is no time to measure from, so a source never heard stays
// current. Forget() puts a stale source back into that state, and at once, without a clock step.
void TestLiveReadingMonitor::sourceNeverHeardOrGoneIsNotJudged()
{
    m_model->append(Row("rx|1", "rx", 100));
    m_model->append(Row("never|1", "never", 100));
    m_monitor->NoteHeard("rx");
    auto *pGone = Live(m_vault->CheckOut("rx|1"));
    auto *pNever = Live(m_vault->CheckOut("never|1"));
    m_pClock->Advance(2000);
    QVERIFY(!pGone->AreReadingsCurrent());
    QVERIFY(pNever->AreReadingsCurrent());

    // A receiver removed: its views show it offline, not stale.
    m_monitor->Forget("rx");
    QVERIFY(pGone->AreReadingsCurrent());
    m_pClock->Advance(2000);
    QVERIFY(pGone->AreReadingsCurrent());
    m_vault->CheckIn("rx|1");
    m_vault->CheckIn("never|1");
}

void TestLiveReadingMonitor::objectHeldAfterTheSourceFellSilentIsStaleAtOnce()
{
    m_model->append(Row("rx|1", "rx", 100));
    m_monitor->NoteHeard("rx");
    m_pClock->Advance(5000);
    // The clock does not move after this call, so the object must be judged during the check-out
    // and not at the next periodic check.
    auto *pLive = Live(m_vault->CheckOut("rx|1"));
    QVERIFY(!pLive->AreReadingsCurrent());
    m_vault->CheckIn("rx|1");
}

void TestLiveReadingMonitor::releasedObjectIsCurrentAndNoLongerJudged()
{
    m_vault->SetSpareLimit(2);
    m_model->append(Row("rx|1", "rx", 100));
    m_monitor->NoteHeard("rx");
    // A QPointer turns null when its object is deleted, so the check after CheckIn() proves that
    // the object was kept.
    QPointer<K7V::DeviceLiveData> pLive = Live(m_vault->CheckOut("rx|1"));
    m_pClock->Advance(2000);
    QVERIFY(!pLive->AreReadingsCurrent());
    m_vault->CheckIn("rx|1");
    // Kept as a spare: no longer judged, and current for its next holder to judge again.
    QVERIFY(pLive);
    QVERIFY(pLive->AreReadingsCurrent());
    m_pClock->Advance(2000);
    QVERIFY(pLive->AreReadingsCurrent());
    // The same object comes back and is judged again at once: 4000 ms have passed since the
    // report, far beyond its 1000 ms window.
    QCOMPARE(Live(m_vault->CheckOut("rx|1")), pLive.data());
    QVERIFY(!pLive->AreReadingsCurrent());
    m_vault->CheckIn("rx|1");
}

void TestLiveReadingMonitor::windowFollowsTheRowsIntervalAndSource()
{
    m_model->append(Row("rx|1", "rx", 100));
    m_monitor->NoteHeard("rx");
    m_monitor->NoteHeard("other");
    auto *pLive = Live(m_vault->CheckOut("rx|1"));
    m_pClock->Advance(1250);
    QVERIFY(!pLive->AreReadingsCurrent());

    // A slower metering rate widens the window at once.
    m_model->setProperty(0, s_szInterval, Attribute(1000));
    // The interval of 1000 makes the window 3000 ms, so the age of 1250 is current again. The next
    // 1750 ms lead exactly to its end, and one more check period passes it.
    QVERIFY(pLive->AreReadingsCurrent());
    m_pClock->Advance(1750);
    QVERIFY(pLive->AreReadingsCurrent());
    m_pClock->Advance(LiveReadingMonitor::s_nCheckPeriodMs);
    QVERIFY(!pLive->AreReadingsCurrent());

    // Another source's reports count from then on.
    m_monitor->NoteHeard("other");
    // The row still belongs to "rx", so this report does not help it. Changing the row's source
    // makes the report count, with no new one needed.
    QVERIFY(!pLive->AreReadingsCurrent());
    m_model->setProperty(0, s_szSource, Attribute(QStringLiteral("other")));
    QVERIFY(pLive->AreReadingsCurrent());

    // A row that goes takes its source with it: nothing left to judge.
    m_pClock->Advance(5000);
    QVERIFY(!pLive->AreReadingsCurrent());
    // The object stays checked out after its row is gone and still has to be checked in.
    m_model->remove(0);
    QVERIFY(pLive->AreReadingsCurrent());
    m_vault->CheckIn("rx|1");
}

QTEST_GUILESS_MAIN(TestLiveReadingMonitor)
#include "tst_livereadingmonitor.moc"
