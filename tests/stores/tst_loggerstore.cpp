/*
 * Feeds LoggerStore through direct LogHandler calls and, once LoggerHub::Initialize has been given
 * the store, through Qt's own logging functions, then checks the list model of messages and the
 * log file. The model is filled after the logging call returns, so the tests wait for it with
 * QTRY_COMPARE. The file is read only after the store has been destroyed. The log folder follows
 * XDG_DATA_HOME, which initTestCase sets before the first store is made. Tests of repeated records
 * hand the store a manual clock, so that real time does not end a run.
 */
#include "AppStore.h"
#include "Clock.h"
#include "LogData.h"
#include "LoggerHub.h"
#include "LoggerStore.h"
#include "QSListModel.h"
#include "TestSupport.h"
#include "UtilsLogging.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using K7V::LoggerStore;

namespace
{
K7V::LogData Record(QtMsgType type, const QString &message)
{
    // The context keeps the pointers it is given and copies no text, so it gets string literals,
    // which live as long as the program.
    const QMessageLogContext context("tst_loggerstore.cpp", 1, "Record", "default");
    return K7V::LogData(type, context, message);
}

QStringList Messages(const LoggerStore &store)
{
    QStringList messages;
    for (int row = 0; row < store.GetUiMessageModel()->count(); ++row)
        messages.append(store.GetUiMessageModel()->get(row).value("msg").toString());
    return messages;
}

// The range is half open: Numbered("m", 10, 60) gives "m10" to "m59", fifty texts.
QStringList Numbered(const QString &prefix, int from, int to)
{
    QStringList texts;
    for (int i = from; i < to; ++i)
        texts.append(prefix + QString::number(i));
    return texts;
}
} // namespace

class TestLoggerStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void modelKeepsTheNewestRecords();
    void loweringTheLimitTrimsOnTheNextTurn();
    void recordsFromFourThreadsReachTheFile();
    void repeatsAreWrittenOnceWithTheirCount();
    void heldRepeatsAreWrittenWhenAsked();
    void oldLogFilesAreDeletedAtCreation();

private:
    // Shared by all tests and deleted with the test object, so a later test can meet log files of
    // an earlier one.
    QTemporaryDir m_dataHome;
};

void TestLoggerStore::initTestCase()
{
    QVERIFY(m_dataHome.isValid());
    // This must come before the first store, or its log would go to the user's own data folder.
    qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
}

void TestLoggerStore::modelKeepsTheNewestRecords()
{
    LoggerStore store;
    QCOMPARE(store.GetUiMessageLimit(), 50u);
    // Sixty records against a limit of 50 push out m0 to m9. Only the last one is a warning, so
    // the type read from the last row shows that it belongs to that record.
    for (int i = 0; i < 60; ++i)
        store.LogHandler(Record(i == 59 ? QtWarningMsg : QtDebugMsg, "m" + QString::number(i)));
    QTRY_COMPARE(store.GetUiMessageModel()->count(), 50);
    QCOMPARE(Messages(store), Numbered("m", 10, 60));

    const QVariantMap last = store.GetUiMessageModel()->get(49);
    // 1 is the value of QtWarningMsg.
    QCOMPARE(last.value("type").toInt(), 1);
    QCOMPARE(last.value("category").toString(), "default");
    QVERIFY(last.value("time").toDateTime().isValid());
    QCOMPARE(store.property("logModel").value<QSListModel *>(), store.GetUiMessageModel());
}

void TestLoggerStore::loweringTheLimitTrimsOnTheNextTurn()
{
    LoggerStore store;
    for (int i = 0; i < 50; ++i)
        store.LogHandler(Record(QtInfoMsg, "m" + QString::number(i)));
    QTRY_COMPARE(store.GetUiMessageModel()->count(), 50);

    QSignalSpy changed(&store, &LoggerStore::uiMessageLimitChanged);
    // The signal comes within the call, but the rows go later: no event is processed before the
    // next count, which still reads 50.
    store.SetUiMessageLimit(10);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toUInt(), 10u);
    QCOMPARE(store.GetUiMessageModel()->count(), 50);
    QTRY_COMPARE(store.GetUiMessageModel()->count(), 10);
    QCOMPARE(Messages(store), Numbered("m", 40, 50));

    // Setting the value the store already has sends no second signal.
    store.SetUiMessageLimit(10);
    QCOMPARE(changed.count(), 1);

    // Raising the limit removes nothing; the model grows up to it.
    store.SetUiMessageLimit(12);
    // The ten rows m40 to m49 and five new ones make 15. The limit of 12 drops m40 to m42 and
    // leaves m43 to m54.
    for (int i = 50; i < 55; ++i)
        store.LogHandler(Record(QtInfoMsg, "m" + QString::number(i)));
    QTRY_COMPARE(Messages(store), Numbered("m", 43, 55));
}

void TestLoggerStore::recordsFromFourThreadsReachTheFile()
{
    QString logFile;
    {
        // The store lives in this inner block so that it is gone before the file is read; its file
        // name is copied out first.
        auto store = std::make_unique<LoggerStore>();
        logFile = store->GetLogFilename();
        K7V::LoggerHub::Initialize(store.get());
        QList<QThread *> threads;
        for (int t = 0; t < 4; ++t)
        {
            // t is captured by value, because the loop variable has changed or ended by the time
            // the thread runs.
            threads.append(QThread::create([t] {
                for (int i = 0; i < 200; ++i)
                    qInfo("thread %d record %d", t, i);
            }));
        }
        for (QThread *pThread : threads)
            pThread->start();
        for (QThread *pThread : threads)
        {
            // A QThread must not be deleted while it runs. Waiting also ensures that all 800
            // records have been logged before the store goes.
            pThread->wait();
            delete pThread;
        }
        // Destroying the store detaches it and lets the writer finish before the file closes.
    }
    QVERIFY(QFileInfo(logFile).fileName().startsWith("TPLogFile_"));
    QCOMPARE(QFileInfo(logFile).absolutePath(), m_dataHome.path() + "/K7V/Tessaphon/Logs");

    // The script requires the full line form of each line, then collects distinct pairs of thread
    // and record number. Lines with other messages are allowed. Type 4 is QtInfoMsg, and the last
    // piece of the split is dropped because it follows the final newline. Four threads with 200
    // records each give 800 and an empty list of missing pairs.
    const auto result = TestSupport::RunPython(R"(
import re, sys
line_form = re.compile(r'^\{time: \d{4}/\d\d/\d\d \d\d:\d\d:\d\d:\d{3}\}, \{thread: 0x[0-9a-f]+\}, '
                       r'\{file: [^}]*\}, \{function: [^}]*\}, \{line: \d+\}, \{type: (\d)\}, '
                       r'\{category: ([^}]*)\}, \{msg: (.*)\}$')
seen = set()
for line in open(sys.argv[1], encoding='utf-8').read().split('\n')[:-1]:
    match = line_form.match(line)
    assert match, line
    record = re.fullmatch(r'thread (\d) record (\d+)', match.group(3))
    if record:
        assert match.group(1) == '4' and match.group(2) == 'default', line
        seen.add((int(record.group(1)), int(record.group(2))))
missing = {(t, i) for t in range(4) for i in range(200)} - seen
print(len(seen), sorted(missing)[:5])
)",
                                               {logFile});
    QVERIFY2(result.exitCode == 0, result.err.constData());
    QCOMPARE(QString::fromUtf8(result.out).trimmed(), "800 []");
}

void TestLoggerStore::repeatsAreWrittenOnceWithTheirCount()
{
    // The second text is what Utils::LogWarning produces from its one-item list: the item behind a
    // prefix, inside literal quotes.
    const QString sPerRow = QStringLiteral("Don't know how to compare int against QString - returning 0");
    const QString sPerOtherRow = QStringLiteral("\"[WRN] a warning of every other row\"");
    QString logFile;
    {
        // Runs end by the store's clock, which stands still but where the test moves it: a pass
        // however slow is one run.
        const auto clock = K7V::Clock::CreateManual(QDateTime::currentDateTime());
        auto store = std::make_unique<LoggerStore>(nullptr, clock);
        logFile = store->GetLogFilename();
        K7V::LoggerHub::Initialize(store.get());
        // A pass over 10,000 rows that warns for each, and for every other one. (A record's kind
        // includes its source line, which the test build writes.)
        for (int row = 0; row < 10000; ++row)
        {
            // The two warnings alternate on even rows, so a run has to go on although a record of
            // another kind came between.
            qWarning().noquote() << sPerRow;
            if (row % 2 == 0)
                K7V::Utils::LogWarning({QStringLiteral("a warning of every other row")});
        }
        qInfo("after the pass");
        for (int i = 0; i < 3; ++i)
            qCritical("a critical record is never held");

        // Six rows: the first record of each warning, the info record and the three critical ones.
        QTRY_COMPARE(Messages(*store).size(), 6);
        // The runs go on until a second has passed since their last record.
        clock->Advance(999);
        QCoreApplication::processEvents();
        QCOMPARE(Messages(*store).size(), 6);
        // This completes the 1000 ms. Of 10,000 and 5,000 records the first was shown at once,
        // which leaves 9999 and 4999 to report.
        clock->Advance(1);
        const QStringList counts{sPerRow + " (repeated 9999 more times)", sPerOtherRow + " (repeated 4999 more times)"};
        QTRY_VERIFY2(Messages(*store).contains(counts[0]) && Messages(*store).contains(counts[1]),
                     qPrintable(Messages(*store).join('\n')));
        QStringList seen = Messages(*store);
        QCOMPARE(seen.mid(0, 6),
                 QStringList({sPerRow, sPerOtherRow, "after the pass", "a critical record is never held",
                              "a critical record is never held", "a critical record is never held"}));
        // Both runs end at the same clock step, so their two counts are compared as a set, without
        // regard to order.
        QCOMPARE(QSet<QString>(seen.cbegin() + 6, seen.cend()), QSet<QString>(counts.cbegin(), counts.cend()));

        // Once told, the warning starts a run of its own; what is still held at the end is told
        // before the file closes.
        for (int i = 0; i < 2; ++i)
            qWarning().noquote() << sPerRow;
        // Six rows, two counts and the first warning of the new run make nine; the second warning
        // is held. The clock no longer moves, so its count can come only from the store's
        // destruction.
        QTRY_COMPARE(Messages(*store).size(), 9);
        QCOMPARE(Messages(*store).last(), sPerRow);
    }

    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList messages;
    for (const QByteArray &line : file.readAll().split('\n'))
    {
        // The message starts six characters after the match, behind "{msg: ", and chopped(1)
        // removes the closing brace.
        const qsizetype at = line.indexOf("{msg: ");
        if (at >= 0)
            messages.append(QString::fromUtf8(line.mid(at + 6).chopped(1)));
    }
    // Two, because each of the two runs writes its first record in full.
    QCOMPARE(messages.count(sPerRow), 2);
    QCOMPARE(messages.count(sPerOtherRow), 1);
    QCOMPARE(messages.count(sPerRow + " (repeated 9999 more times)"), 1);
    QCOMPARE(messages.count(sPerOtherRow + " (repeated 4999 more times)"), 1);
    QCOMPARE(messages.last(), sPerRow + " (repeated 1 more time)");
    // Stores made in the same second write to the same file: this test's lines are its last ten.
    QCOMPARE(messages.size() - messages.indexOf(sPerRow), 10);
}

void TestLoggerStore::heldRepeatsAreWrittenWhenAsked()
{
    // As the quit begins: the count of a run still going is written then, ahead of what follows.
    const QString sWarning = QStringLiteral("\"[WRN] a warning held at the quit\"");
    // Three within a second of the store's clock, which stands still, however slowly they come.
    auto store = std::make_unique<LoggerStore>(nullptr, K7V::Clock::CreateManual(QDateTime::currentDateTime()));
    K7V::LoggerHub::Initialize(store.get());
    for (int i = 0; i < 3; ++i)
        K7V::Utils::LogWarning({QStringLiteral("a warning held at the quit")});
    // The clock stands still, so the run would not end by itself. The first warning is already
    // out, and the other two become "(repeated 2 more times)".
    store->PassHeldRepeats();
    qInfo("after the quit began");
    QTRY_COMPARE(Messages(*store).size(), 3);
    QCOMPARE(Messages(*store), QStringList({sWarning, sWarning + " (repeated 2 more times)", "after the quit began"}));
}

void TestLoggerStore::oldLogFilesAreDeletedAtCreation()
{
    const QString folder = LoggerStore::GetLogDirectory();
    // The two ages, 31 and 29 days, lie on either side of the age at which a log is deleted.
    const QDateTime old = QDateTime::currentDateTime().addDays(-31);
    const QDateTime recent = QDateTime::currentDateTime().addDays(-29);
    struct File_t
    {
        QString name;
        QDateTime modified;
        bool kept;
    };
    // An old .log file goes whatever its prefix, while an old file with another ending stays.
    const QList<File_t> files{{"TPLogFile_old.log", old, false},
                              {"other-old.log", old.addDays(-100), false},
                              {"TPLogFile_recent.log", recent, true},
                              {"notes-old.txt", old, true}};
    for (const File_t &file : files)
    {
        QFile f(folder + "/" + file.name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x\n");
        // Without the flush, the buffered text would be written when the file closes and would
        // renew the modification time set next.
        f.flush();
        QVERIFY(f.setFileTime(file.modified, QFileDevice::FileModificationTime));
    }
    // Creating the store is what deletes the old files, so they must be in place before this line.
    LoggerStore store;
    for (const File_t &file : files)
        QVERIFY2(QFile::exists(folder + "/" + file.name) == file.kept, qPrintable(file.name));
    QVERIFY(QFile::exists(store.GetLogFilename()));
}

QTEST_MAIN(TestLoggerStore)
#include "tst_loggerstore.moc"
