/*
 * Tests the counting of repeated log records: the first of a run is written at once, later ones
 * are held, and a single count record tells how many there were. Admit takes a record with a time
 * in ms and returns what to write now; TakeEnded returns the counts of runs that are over, or of
 * every run when its second argument is true. HasPending tells whether a count is still held.
 * Times are passed in as plain numbers, so the tests need no waiting and can hit the limits to the
 * millisecond.
 */
#include "LogData.h"
#include "LogRepeats.h"

#include <QtTest>

using namespace K7V;

namespace
{
// "A" a debug record, "!A" a critical one.
LogData Record(const QString &word)
{
    // The "!" is cut off, so "!A" and "A" carry the same message and differ in type; a word
    // without it gives a QtWarningMsg record. File, line, function and category are the same
    // throughout, so apart from type only the text tells kinds apart.
    const bool bCritical = word.startsWith(QLatin1Char('!'));
    return LogData(bCritical ? QtCriticalMsg : QtWarningMsg, QMessageLogContext("f.cpp", 7, "f()", "default"),
                   bCritical ? word.mid(1) : word);
}

QStringList MessagesOf(const QList<LogData> &records)
{
    QStringList messages;
    for (const LogData &record : records)
        messages.append(record.GetMessage());
    return messages;
}
} // namespace

class TestLogRepeats : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOfRepeatsAreCounted_data()
    {
        // Steps: "A@t" logs A at t ms, "A@t1..t2/s" every s ms from t1 to t2 (what all but the
        // first give is expected), "take@t" and "end@t" hand out the counts (end: of every run).
        // Each step is followed by what it writes, "|"-joined, "" for nothing; counts handed out
        // together are compared sorted.
        QTest::addColumn<QStringList>("steps");
        // The quiet second runs from the last repeat, not the first: the one at 900 keeps the run
        // open at 1899 and lets it end at 1900. The record at 1901 then starts a new run and is
        // written.
        QTest::newRow("a repeat is counted and told after a quiet second") << QStringList{
            "A@0",    "A", "A@10", "", "A@900", "", "take@1899", "", "take@1900", "A (repeated 2 more times)",
            "A@1901", "A"};
        // A gap of exactly 1000 ms already ends a run, so each record starts its own and no count
        // is left to take.
        QTest::newRow("a record that comes a second apart is never held")
            << QStringList{"A@0", "A", "A@1000", "A", "A@2000", "A", "take@5000", ""};
        // The range gives 59500 / 500 = 119 repeats. At 60000 the last is only 500 ms old, so it
        // is the run's age of a minute that releases the count. The record at 60100 is still held,
        // and its count follows a quiet second later, at 61100.
        QTest::newRow("a run that never pauses is told once a minute")
            << QStringList{"A@0",     "A", "A@500..59500/500", "", "take@60000", "A (repeated 119 more times)",
                           "A@60100", "",  "take@61099",       "", "take@61100", "A (repeated 1 more time)"};
        // The record at 1200 comes 1100 ms after the last repeat, so Admit returns two records:
        // the old count, then the new one. The end at 1400 hands out the next count without
        // waiting for a quiet second.
        QTest::newRow("a held count goes before the record that starts the next run")
            << QStringList{"A@0",      "A",
                           "A@100",    "",
                           "A@1200",   "A (repeated 1 more time)|A",
                           "A@1300",   "",
                           "end@1400", "A (repeated 1 more time)"};
        // At 1004 A has been quiet for 1002 ms and B for exactly 1000, so both are told. C came
        // once and has nothing to tell.
        QTest::newRow("kinds are counted apart") << QStringList{
            "A@0", "A",   "B@1", "B",   "A@2", "",          "B@3",
            "",    "B@4", "",    "C@5", "C",   "take@1004", "A (repeated 1 more time)|B (repeated 2 more times)"};
        QTest::newRow("critical records always pass")
            << QStringList{"!A@0", "A", "!A@1", "A", "!A@2", "A", "take@5000", ""};
        // The end also closes the runs themselves: A at 5 is written again although only 4 ms have
        // passed since its last repeat.
        QTest::newRow("the end tells every held count") << QStringList{
            "A@0", "A", "A@1", "", "B@2", "B", "B@3", "", "end@4", "A (repeated 1 more time)|B (repeated 1 more time)",
            "A@5", "A"};
    }

    void runsOfRepeatsAreCounted()
    {
        QFETCH(QStringList, steps);
        LogRepeats repeats;
        for (qsizetype i = 0; i + 1 < steps.size(); i += 2)
        {
            const QString &step = steps.at(i);
            // Splitting an empty string would give a list with one empty entry, so a step that
            // writes nothing needs its own empty list.
            const QStringList expected = steps.at(i + 1).isEmpty() ? QStringList() : steps.at(i + 1).split('|');
            const QString word = step.section('@', 0, 0);
            const QString when = step.section('@', 1);
            QStringList written;
            if (word == "take" || word == "end")
            {
                // The order in which different kinds are handed out is not part of the test, so
                // they are sorted; expected texts in the table must be in sorted order too.
                written = MessagesOf(repeats.TakeEnded(when.toLongLong(), word == "end"));
                written.sort();
            }
            else if (when.contains(".."))
            {
                const qint64 from = when.section("..", 0, 0).toLongLong();
                // For "500..59500/500" the part after the dots is "59500/500", which is cut again
                // at the slash to give the end time.
                const qint64 to = when.section("..", 1).section('/', 0, 0).toLongLong();
                const qint64 step = when.section('/', 1).toLongLong();
                for (qint64 t = from; t <= to; t += step)
                    written += MessagesOf(repeats.Admit(Record(word), t));
            }
            else
            {
                written = MessagesOf(repeats.Admit(Record(word), when.toLongLong()));
            }
            QVERIFY2(written == expected, qPrintable(step + ": " + written.join('|')));
            // Nothing may stay held after an end, while a record that was not written must have
            // left a count behind. A take is not checked, as other runs may still be open.
            if (word == "end")
                QVERIFY(!repeats.HasPending());
            else if (word != "take" && written.isEmpty())
                QVERIFY(repeats.HasPending());
        }
    }

    void countRecordKeepsTheFirstRecordsFields()
    {
        LogRepeats repeats;
        const LogData first = Record("A");
        QCOMPARE(repeats.Admit(first, 0).size(), 1);
        QVERIFY(repeats.Admit(Record("A"), 1).isEmpty());
        // The repeat came at 1, so 1001 is the first moment at which its quiet second is over.
        const QList<LogData> counts = repeats.TakeEnded(1001);
        QCOMPARE(counts.size(), 1);
        const LogData &count = counts.first();
        QCOMPARE(count.GetType(), QtWarningMsg);
        QCOMPARE(count.GetThread(), first.GetThread());
        QCOMPARE(count.GetCategory(), QString("default"));
        QCOMPARE(count.GetFile(), QString("f.cpp"));
        QCOMPARE(count.GetFunction(), QString("f()"));
        QCOMPARE(count.GetLine(), 7);
        QVERIFY(count.GetTimestamp() >= first.GetTimestamp());
    }

    // However many kinds have passed before, a flood is written once and then counted; so it is
    // when one-off kinds keep coming in the middle of it.
    void aFloodIsCountedAfterAnyNumberOfKinds_data()
    {
        QTest::addColumn<int>("kindsBefore");
        QTest::addColumn<bool>("kindsAmidTheFlood");
        QTest::newRow("300 kinds, then a flood") << 300 << false;
        QTest::newRow("ten times as many kinds as are kept, then a flood") << 10 * LogRepeats::s_nMaxKinds << false;
        QTest::newRow("300 kinds, then a new kind before each record of the flood") << 300 << true;
    }

    void aFloodIsCountedAfterAnyNumberOfKinds()
    {
        QFETCH(int, kindsBefore);
        QFETCH(bool, kindsAmidTheFlood);
        LogRepeats repeats;
        qint64 nowMs = 0;
        for (int i = 0; i < kindsBefore; ++i)
            QCOMPARE(MessagesOf(repeats.Admit(Record(QString("Device request ended - %1").arg(i)), nowMs++)),
                     QStringList{QString("Device request ended - %1").arg(i)});
        QStringList written;
        for (int i = 0; i < 1000; ++i)
        {
            // The one-off comes at the same time as the flood record and must be written at once.
            // The flood keeps coming, so it must not be the kind that gives up its place.
            if (kindsAmidTheFlood)
                QCOMPARE(repeats.Admit(Record(QString("one-off %1").arg(i)), nowMs).size(), 1);
            written += MessagesOf(repeats.Admit(Record("flood"), nowMs++));
        }
        QCOMPARE(written, QStringList{"flood"});
        // Of the 1000 flood records one was written, which leaves 999. They span 999 ms, too short
        // for the once-a-minute count to appear within the loop.
        QCOMPARE(MessagesOf(repeats.TakeEnded(nowMs + LogRepeats::s_nQuietMs)),
                 QStringList{"flood (repeated 999 more times)"});
        QVERIFY(!repeats.HasPending());
    }

    // A new kind beyond those kept takes the place of the kind that came last the longest time ago
    // (not the one filed first), whose held count is written first.
    void aNewKindBeyondTheLimitTakesTheQuietestPlace()
    {
        LogRepeats repeats;
        QCOMPARE(repeats.Admit(Record("0"), 0).size(), 1);
        QVERIFY(repeats.Admit(Record("0"), 1).isEmpty());
        // Together with "0" this fills every place. The last of these comes at s_nMaxKinds ms, so
        // the fixed times from 300 on keep the clock from going back only while that limit is at
        // most 300.
        for (int i = 1; i < LogRepeats::s_nMaxKinds; ++i)
            QCOMPARE(repeats.Admit(Record(QString::number(i)), 1 + i).size(), 1);
        QCOMPARE(MessagesOf(repeats.Admit(Record("late"), 300)), QStringList({"0 (repeated 1 more time)", "late"}));
        QVERIFY(repeats.Admit(Record("late"), 301).isEmpty());
        // "1" came again: "2" is now the quietest.
        QVERIFY(repeats.Admit(Record("1"), 302).isEmpty());
        // "0" lost its place to "late", so it counts as a new kind and is written. It replaces
        // "2", which has no held count to write first.
        QCOMPARE(MessagesOf(repeats.Admit(Record("0"), 303)), QStringList{"0"});
        QVERIFY(repeats.Admit(Record("0"), 304).isEmpty());
        QVERIFY(repeats.Admit(Record("1"), 305).isEmpty());
        // "2" is written as new, which shows that it was the one replaced and not "1".
        QCOMPARE(MessagesOf(repeats.Admit(Record("2"), 306)), QStringList{"2"});
        // After only a few ms nothing has gone quiet, so the true flag is needed to get the
        // counts. "1" was held at 302 and 305, hence 2 more times.
        QStringList counts = MessagesOf(repeats.TakeEnded(307, true));
        counts.sort();
        QCOMPARE(counts,
                 QStringList({"0 (repeated 1 more time)", "1 (repeated 2 more times)", "late (repeated 1 more time)"}));
        QVERIFY(!repeats.HasPending());
    }
};

QTEST_GUILESS_MAIN(TestLogRepeats)
#include "tst_logrepeats.moc"
