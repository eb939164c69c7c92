/*
 * Checks the rhythm of Scanner: a tick calls Scan and then emits ValidateConnectors, at a period
 * that can be changed, stopped and started again. JournalScanner writes both steps into a string
 * list owned by the test, so two entries stand for one tick and their order can be compared. Ticks
 * arrive only while the event loop runs, which is what the QTRY macros and qWait do. Times are
 * checked as lower bounds, with generous timeouts for slow machines.
 */
#include "DummyConnector.h"
#include "Scanner.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QtTest>

using namespace K7V;

namespace
{
/// Records every tick into a shared journal and may report a connector from its scan.
class JournalScanner : public Scanner
{
public:
    // The journal is borrowed, not owned, and must outlive the scanner because ticks write through
    // this pointer.
    JournalScanner(QStringList *pJournal, bool bReport = false)
        : Scanner(nullptr), m_pJournal(pJournal), m_bReport(bReport)
    {
        // Sender and receiver are the same object in one thread, so the entry is made at the
        // moment of the emit and the journal shows the true order.
        connect(this, &Scanner::ValidateConnectors, this, [this] { m_pJournal->append("validate"); });
    }

    void Scan() override
    {
        m_pJournal->append("scan");
        if (m_bReport)
            Q_EMIT ConnectorFound(Connector::Ptr_t(new DummyConnector("found")),
                                  ExternalDevicePayload::Ptr_t::create(QByteArray("answer")));
    }

private:
    QStringList *m_pJournal;
    bool m_bReport;
};

// A timer may be late but never early; the clocks round to whole milliseconds.
constexpr qint64 s_nClockSlackMs = 2;
} // namespace

class ScannerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachTickScansThenAsksForValidation_data()
    {
        QTest::addColumn<uint>("period");
        QTest::newRow("50 ms") << 50u;
        QTest::newRow("120 ms") << 120u;
    }

    void eachTickScansThenAsksForValidation()
    {
        QFETCH(uint, period);
        QStringList journal;
        JournalScanner scanner(&journal);
        QElapsedTimer clock;
        clock.start();
        // The clock is already running at this point, so the measured time cannot come out shorter
        // than the periods it covers.
        scanner.SetPeriod(period);

        // Six entries are three ticks. At a period of 50 ms they need at least 150 ms.
        QTRY_VERIFY_WITH_TIMEOUT(journal.size() >= 6, 60000);
        scanner.Stop();
        // Three ticks took at least three periods.
        QVERIFY(clock.elapsed() + s_nClockSlackMs >= 3 * qint64(period));
        for (int i = 0; i + 1 < journal.size(); i += 2)
        {
            QCOMPARE(journal.at(i), QString("scan"));
            QCOMPARE(journal.at(i + 1), QString("validate"));
        }
    }

    void unconfiguredScannerTicksFirstAfterFiveSeconds()
    {
        QStringList journal;
        QElapsedTimer clock;
        clock.start();
        // No period is set and Start is not called: construction alone must start the timer, with
        // 5000 ms as its period.
        JournalScanner scanner(&journal);

        QTRY_COMPARE_WITH_TIMEOUT(journal.size(), 2, 60000);
        QVERIFY2(clock.elapsed() + s_nClockSlackMs >= 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(journal, (QStringList{"scan", "validate"}));
    }

    void stoppedScannerDoesNotTick()
    {
        QStringList journal;
        JournalScanner scanner(&journal);
        scanner.SetPeriod(20);
        scanner.Stop();
        // More than seven periods of 20 ms pass while events are handled, so a timer that was
        // still running would have left entries.
        QTest::qWait(150);
        QVERIFY(journal.isEmpty());

        // Start again: the next tick is a full period away.
        scanner.SetPeriod(200);
        QVERIFY(journal.isEmpty());
        QElapsedTimer clock;
        clock.start();
        // The clock starts just before this call, so time that passed since SetPeriod does not
        // count towards the 200 ms.
        scanner.Start();
        QTRY_VERIFY_WITH_TIMEOUT(!journal.isEmpty(), 30000);
        QVERIFY(clock.elapsed() + s_nClockSlackMs >= 200);
    }

    void newPeriodOnARunningScannerCountsFromTheCall()
    {
        QStringList journal;
        JournalScanner scanner(&journal);
        scanner.SetPeriod(40);
        QTRY_VERIFY(journal.size() >= 2);
        journal.clear();

        QElapsedTimer clock;
        clock.start();
        // If the rest of the old 40 ms period were still honoured, the first entry would come far
        // too early for the 300 ms check.
        scanner.SetPeriod(300);
        QTRY_VERIFY_WITH_TIMEOUT(!journal.isEmpty(), 30000);
        QVERIFY(clock.elapsed() + s_nClockSlackMs >= 300);
    }

    void destroyedScannerEmitsNothingMore()
    {
        QStringList journal;
        int validations = 0;
        // The receiver outlives the scanner, so the counter stays valid and the connection ends
        // through the scanner's deletion alone.
        QObject receiver;
        auto *pScanner = new JournalScanner(&journal);
        connect(pScanner, &Scanner::ValidateConnectors, &receiver, [&validations] { ++validations; });
        pScanner->SetPeriod(20);
        QTRY_VERIFY(validations >= 1);
        delete pScanner;
        // Read after the delete, so an emit during destruction would not be mistaken for a late
        // tick. Five further periods then pass without a change.
        const int before = validations;
        QTest::qWait(100);
        QCOMPARE(validations, before);
    }

    void foundConnectorReachesAQueuedOwnerAfterThatTicksValidation()
    {
        QStringList journal;
        JournalScanner scanner(&journal, true);
        QObject owner;
        // Scan emits this signal before validation, but a queued slot runs only after control is
        // back in the event loop. Its entry therefore follows "validate" of the same tick.
        connect(
            &scanner, &Scanner::ConnectorFound, &owner,
            [&journal](Connector::Ptr_t pConnector, ExternalDevicePayload::Ptr_t pPayload) {
                journal.append("found " + pConnector->GetId() + " " + QString::fromLatin1(pPayload->GetPayload()));
            },
            Qt::QueuedConnection);
        scanner.SetPeriod(30);
        QTRY_VERIFY(journal.size() >= 3);
        scanner.Stop();
        // In "found found answer" the first word is the slot's own text, the second the
        // connector's id and the third the payload. Later ticks may have added more entries, hence
        // the first three.
        QCOMPARE(journal.mid(0, 3), (QStringList{"scan", "validate", "found found answer"}));
    }
};

QTEST_GUILESS_MAIN(ScannerTest)
#include "tst_scanner.moc"
