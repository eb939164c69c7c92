/*
 * Checks that log records reach the file complete, in order and in time, even when the process
 * dies. Threads log through the installed hub, whose handler queues each record to a writer living
 * on a thread of its own; LoggingRig sets this chain up and takes it down. Some tests skip the
 * chain and call the writer directly to look at the line format. The program can also start itself
 * as a child that ends in a fatal message, which is why it has its own main.
 */
#include "ILogHandler.h"
#include "LogData.h"
#include "LogFileWriter.h"
#include "LoggerHub.h"
#include "TestSupport.h"
#include "Utils.h"

#include <QtTest>

#include <functional>

using namespace K7V;

namespace
{
// Holds the path of the child's log file. Setting it makes this program act as the crashing child
// instead of running the tests.
const char *const s_szFatalChildVariable = "TESS_FATAL_CHILD_LOG";
const QString s_sTimeFormat = QStringLiteral("yyyy/MM/dd hh:mm:ss:zzz");
// Compared as a whole string against the recorded messages, so it has to match the writer's text
// exactly.
const QString s_sNotOpenWarning = QStringLiteral("Failed to write log message to disk. Log file not open");

// A line of the log file, as a reader outside the process checks it.
const QString s_sLinePattern =
    QStringLiteral("^\\{time: \\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3}\\}, "
                   "\\{thread: 0x[0-9a-f]+\\}, \\{file: (?P<file>[^}]*)\\}, \\{function: (?P<function>[^}]*)\\}, "
                   "\\{line: (?P<line>-?\\d+)\\}, \\{type: (?P<type>[0-4])\\}, \\{category: (?P<category>[^}]*)\\}, "
                   "\\{msg: (?P<msg>.*)\\}$");

// Gives an empty array if the file can't be opened, so a missing file looks like an empty one and
// shows up in the checks on content.
QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Queues every record to the writer, as the logger store does, and remembers the messages.
class QueueingHandler : public ILogHandler
{
public:
    // The writer is only borrowed here; the rig deletes it.
    explicit QueueingHandler(LogFileWriter *writer) : m_writer(writer) {}

    void LogHandler(const LogData &data) override
    {
        {
            // Records arrive on whichever thread logs, so the list needs the lock. The block ends
            // before the record is passed on, because QMutex is not recursive: a message logged
            // during that call would come back here and block on a lock still held.
            const QMutexLocker lock(&m_mutex);
            m_messages.append(data.GetMessage());
        }
        m_writer->QueueLogData(data);
    }

    QStringList Messages() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_messages;
    }

private:
    LogFileWriter *m_writer;
    // Mutable so that the const Messages can lock it too.
    mutable QMutex m_mutex;
    QStringList m_messages;
};

// The writer on its own thread with the hub installed, torn down in the logger store's order.
class LoggingRig
{
public:
    // The members are initialized in the order of their declaration, so writer must stay ahead of
    // handler, which takes its pointer.
    LoggingRig() : writer(new LogFileWriter), handler(writer)
    {
        // Allowed only because the writer has no parent; Qt does not move an object that has one.
        writer->moveToThread(&thread);
        thread.start();
    }

    // Kept apart from Start so that a test can log while no file is open.
    void Install() { LoggerHub::Initialize(&handler); }

    // Opens the log file and installs the hub.
    bool Start(const QString &path)
    {
        // The file is opened before the hub is installed, so the first record already finds it
        // open. On failure the hub is left alone.
        if (!writer->OpenLogFile(path))
            return false;
        Install();
        return true;
    }

    // Returns once every record queued so far has been written.
    void Drain()
    {
        // An empty job takes its place behind the records already queued, and the call blocks
        // until its turn has come. Calling this on the writer's own thread would deadlock.
        QMetaObject::invokeMethod(
            writer, [] {}, Qt::BlockingQueuedConnection);
    }

    ~LoggingRig()
    {
        // The order matters. Taking the hub away first stops new records, and draining must come
        // before quit, because a blocking call needs a running event loop to answer it. Only after
        // wait has returned may this thread close and delete the writer.
        LoggerHub::Reset();
        Drain();
        thread.quit();
        thread.wait();
        writer->CloseLogFile();
        delete writer;
    }

    QThread thread;
    LogFileWriter *writer;
    QueueingHandler handler;
};

// Runs each job on a thread of its own, all at once, and waits until every one has finished. A
// thread that does not finish is left running (deleting it would abort the test run).
bool RunOnThreads(const QList<std::function<void()>> &jobs)
{
    QList<QThread *> threads;
    for (const auto &job : jobs)
        threads.append(QThread::create(job));
    // Started in a second loop, once all threads exist, so that their work overlaps as far as
    // possible.
    for (QThread *thread : threads)
        thread->start();
    bool bAllFinished = true;
    for (QThread *thread : threads)
    {
        // The limit applies to each thread in turn. One that misses it is reported through the
        // return value, and the loop still waits for the others.
        if (thread->wait(120000))
            delete thread;
        else
            bAllFinished = false;
    }
    return bAllFinished;
}

// Child process: logs a line, then a fatal message, and dies with it.
int RunFatalChild(int argc, char **argv, const QString &path)
{
    QCoreApplication app(argc, argv);
    auto *rig = new LoggingRig; // never destroyed: the process aborts
    // An ordinary exit code, which the parent can tell from a crash.
    if (!rig->Start(path))
        return 2;
    // This record may still be in the queue when the fatal one comes, and the parent expects both
    // in the file.
    Utils::LogInfo({"before the crash"});
    // Qt passes the message to the installed handler and then aborts, so the line has to be on
    // disk before the handler returns.
    qFatal("fatal: %s", "the reason for the crash");
    return 0;
}
} // namespace

class LogFileWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeLogDataIsTheFirstInvokableMethod()
    {
        LogFileWriter writer;
        const QMetaObject *meta = writer.metaObject();
        QCOMPARE(meta->className(), "K7V::LogFileWriter");
        // Counts what the class adds to QObject, signals included. Any further signal, slot or
        // invokable method in the writer breaks this check.
        QCOMPARE(meta->methodCount() - meta->methodOffset(), 1);
        QCOMPARE(meta->method(meta->methodOffset()).methodSignature(), QByteArray("WriteLogData(LogData)"));
        QCOMPARE(meta->propertyCount() - meta->propertyOffset(), 0);
        QVERIFY(writer.parent() == nullptr);
    }

    void lineHoldsEightFieldsInOrder_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("message");

        // The null arrays stand for a context without source details and have to come out as empty
        // fields.
        QTest::newRow("empty source fields")
            << int(QtDebugMsg) << QByteArray() << 0 << QByteArray() << QByteArray() << "plain";
        // Braces and a comma inside the message show that it is written as it is, without
        // escaping.
        QTest::newRow("full context") << int(QtWarningMsg) << QByteArray("transport/Tcp.cpp") << 88
                                      << QByteArray("void K7V::Tcp::Read()") << QByteArray("qt.network")
                                      << "socket {closed}, again";
        QTest::newRow("quoted helper message")
            << int(QtInfoMsg) << QByteArray() << 0 << QByteArray() << QByteArray("default") << "\"[INF] a - b\"";
        QTest::newRow("critical") << int(QtCriticalMsg) << QByteArray() << 0 << QByteArray() << QByteArray("default")
                                  << "x";
        // Written as UTF-8 bytes, so the check does not depend on the encoding of this source.
        QTest::newRow("non-ASCII") << int(QtInfoMsg) << QByteArray() << 0 << QByteArray() << QByteArray("default")
                                   << QString::fromUtf8("Fr\xc3\xa9quence \xe2\x82\xac");
    }

    void lineHoldsEightFieldsInOrder()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(QByteArray, function);
        QFETCH(QByteArray, category);
        QFETCH(QString, message);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.log"));
        LogFileWriter writer;
        QVERIFY(writer.OpenLogFile(path));
        // A null array is passed on as a null pointer, not as an empty string, because a message
        // context may hold either.
        const LogData record(QtMsgType(type),
                             QMessageLogContext(file.isNull() ? nullptr : file.constData(), line,
                                                function.isNull() ? nullptr : function.constData(),
                                                category.isNull() ? nullptr : category.constData()),
                             message);
        writer.WriteLogData(record);

        // On disk as soon as the call returns, before the file is closed.
        const QString expected = QStringLiteral("{time: %1}, {thread: %2}, {file: %3}, {function: %4}, {line: %5}, "
                                                "{type: %6}, {category: %7}, {msg: %8}\n")
                                     .arg(record.GetTimestamp().toString(s_sTimeFormat), record.GetThread(),
                                          QString::fromUtf8(file), QString::fromUtf8(function), QString::number(line),
                                          QString::number(type), QString::fromUtf8(category), message);
        QCOMPARE(QString::fromUtf8(ReadFile(path)), expected);
    }

    // Milliseconds below 100 or ending in zero are the ones a shortened field would write wrongly
    // ("55.900" as "55:9", "14.044" as "14:44"), so records are written until both have come.
    void timeHasThreeDigitMillisecondsAndSortsAsText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.log"));
        LogFileWriter writer;
        QVERIFY(writer.OpenLogFile(path));
        QList<QDateTime> written;
        bool bSeenBelowHundred = false;
        bool bSeenTrailingZero = false;
        // The lambda is evaluated again on each try, and each evaluation writes one more record,
        // until both kinds of milliseconds have come or the time is up.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const LogData record(QtInfoMsg, QMessageLogContext(), QStringLiteral("tick"));
                writer.WriteLogData(record);
                written.append(record.GetTimestamp());
                const int ms = record.GetTimestamp().time().msec();
                bSeenBelowHundred = bSeenBelowHundred || ms < 100;
                // 120 counts, for example, while 900 does not.
                bSeenTrailingZero = bSeenTrailingZero || (ms % 10 == 0 && ms % 100 != 0);
                return bSeenBelowHundred && bSeenTrailingZero;
            }(),
            60000);
        writer.CloseLogFile();

        const QList<QByteArray> lines = ReadFile(path).split('\n');
        // Splitting after the final line break leaves one empty element, hence one more than the
        // records written.
        QCOMPARE(lines.size(), written.size() + 1);
        const QRegularExpression timeField(
            QStringLiteral("^\\{time: (\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3})\\}, "));
        QStringList times;
        for (int i = 0; i < written.size(); ++i)
        {
            const QRegularExpressionMatch match = timeField.match(QString::fromUtf8(lines[i]));
            QVERIFY2(match.hasMatch(), lines[i].constData());
            // Reading the text back must give the very same time, down to the millisecond.
            QCOMPARE(QDateTime::fromString(match.captured(1), s_sTimeFormat), written[i]);
            times.append(match.captured(1));
        }
        // Text order matches time order only if each field has its full width. Without padding, 44
        // ms would sort behind 100 ms, since 4 comes after 1.
        QStringList sortedAsText = times;
        sortedAsText.sort();
        QCOMPARE(sortedAsText, times);
    }

    void messageWithLineBreakSplitsTheLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.log"));
        LogFileWriter writer;
        QVERIFY(writer.OpenLogFile(path));
        writer.WriteLogData(LogData(QtWarningMsg, QMessageLogContext(), QStringLiteral("first\nsecond")));
        const QList<QByteArray> lines = ReadFile(path).split('\n');
        // The break in the message is written as it is, so one record fills two lines, followed by
        // the empty element after its end. Anything that reads the file line by line has to expect
        // this.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith("{msg: first"));
        QCOMPARE(lines[1], QByteArray("second}"));
        QVERIFY(lines[2].isEmpty());
    }

    void openingAnExistingFileAppends()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.log"));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("earlier run\n");
        }
        LogFileWriter writer;
        QVERIFY(writer.OpenLogFile(path));
        writer.WriteLogData(LogData(QtInfoMsg, QMessageLogContext(), QStringLiteral("now")));
        writer.CloseLogFile();
        const QList<QByteArray> lines = ReadFile(path).split('\n');
        // The earlier line, the new one and the empty element after the last break; a file
        // truncated on opening would give only two.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QByteArray("earlier run"));
        QVERIFY(lines[1].endsWith("{msg: now}"));
    }

    void fourThreadsGiveFourThousandCompleteLines()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("TPLogFile_2026-04-12_10_00_00.log"));
        {
            // The inner scope ends before the file is read: the rig's destructor writes out what
            // is still queued and closes the file.
            LoggingRig rig;
            QVERIFY(rig.Start(path));

            QList<std::function<void()>> workers;
            for (int w = 0; w < 4; ++w)
            {
                // The number is captured by value, because the loop variable has moved on by the
                // time the thread runs.
                workers.append([w] {
                    for (int m = 0; m < 1000; ++m)
                        Utils::LogInfo({QStringLiteral("worker %1").arg(w), QStringLiteral("message %1").arg(m)});
                });
            }
            QVERIFY(RunOnThreads(workers));
        }

        // Every line complete and in the specified form; each worker's lines in its own order and
        // under one thread id of its own.
        const auto result = TestSupport::RunPython(
            QStringLiteral("import re, sys\n"
                           "pattern = re.compile(sys.argv[2])\n"
                           "data = open(sys.argv[1], 'rb').read().decode('utf-8')\n"
                           "assert data.endswith('\\n'), 'last line incomplete'\n"
                           "lines = data[:-1].split('\\n')\n"
                           "seen = {}\n"
                           "threads = {}\n"
                           "for line in lines:\n"
                           "    m = pattern.match(line)\n"
                           "    assert m, 'bad line: ' + line\n"
                           "    assert m['file'] == '' and m['function'] == '' and m['line'] == '0', line\n"
                           "    assert m['type'] == '4' and m['category'] == 'default', line\n"
                           "    w = re.fullmatch(r'\"\\[INF\\] worker (\\d) - message (\\d+)\"', m['msg'])\n"
                           "    assert w, 'bad msg: ' + line\n"
                           "    worker, n = int(w[1]), int(w[2])\n"
                           "    seen.setdefault(worker, []).append(n)\n"
                           "    thread = re.search(r'\\{thread: (0x[0-9a-f]+)\\}', line)[1]\n"
                           "    assert threads.setdefault(worker, thread) == thread, 'worker changed thread'\n"
                           "assert sorted(seen) == [0, 1, 2, 3], sorted(seen)\n"
                           "for worker, ns in seen.items():\n"
                           "    assert ns == list(range(1000)), 'worker %d out of order or incomplete' % worker\n"
                           "assert len(set(threads.values())) == 4\n"
                           "print(len(lines))\n"),
            {path, s_sLinePattern});
        // A failed assert in the script ends it with a nonzero code, and its error text is shown
        // as the reason.
        QVERIFY2(result.exitCode == 0, result.err.constData());
        // Four workers with 1000 messages each.
        QCOMPARE(result.out.trimmed(), QByteArray("4000"));
    }

    void criticalLineIsOnDiskWhenTheCallReturns()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.log"));
        LoggingRig rig;
        QVERIFY(rig.Start(path));

        QByteArray seenByLogger;
        QVERIFY(RunOnThreads({[&seenByLogger, path] {
            for (int m = 0; m < 200; ++m)
                Utils::LogInfo({QStringLiteral("routine %1").arg(m)});
            // Unlike the calls before it, this one may return only when its line, and so the 200
            // queued ahead of it, is in the file.
            Utils::LogCritical({"about to fail"});
            seenByLogger = ReadFile(path); // nothing waited for the writer in between
        }}));

        const QList<QByteArray> lines = seenByLogger.split('\n');
        // 200 routine lines, the critical one and the empty element after the last break, so the
        // critical line has index 200.
        QCOMPARE(lines.size(), 202);
        QVERIFY(lines[199].contains("{msg: \"[INF] routine 199\"}"));
        QVERIFY(lines[200].contains("{type: 2}"));
        QVERIFY(lines[200].endsWith("{msg: \"[CRI] about to fail\"}"));
    }

    // A critical record usually makes its caller wait for the writer thread. On that thread itself
    // such a wait would never end, so the line has to be written directly.
    void criticalFromTheWriterThreadIsWrittenAtOnce()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("run.log"));
        LoggingRig rig;
        QVERIFY(rig.Start(path));
        QByteArray seen;
        QMetaObject::invokeMethod(
            rig.writer,
            [&seen, path] {
                Utils::LogCritical({"on the writer's own thread"});
                seen = ReadFile(path);
            },
            Qt::BlockingQueuedConnection);
        QVERIFY(seen.endsWith("{msg: \"[CRI] on the writer's own thread\"}\n"));
    }

    void fatalLineSurvivesTheCrash()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fatal.log"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(s_szFatalChildVariable), path);
        child.setProcessEnvironment(environment);
        // Starts this same program again; the variable in its environment leads main into the
        // fatal branch.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(120000));
        // Also rules out the case where the child could not open its log, since it would then exit
        // normally with 2.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        const QList<QByteArray> lines = ReadFile(path).split('\n');
        // Two records and the empty element: nothing is lost before the fatal line and nothing
        // follows it.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].endsWith("{msg: \"[INF] before the crash\"}"));
        QVERIFY(lines[1].contains("{type: 3}"));
        QVERIFY(lines[1].endsWith("{msg: fatal: the reason for the crash}"));
    }

    // The warning is given once per process, so this is the only test that drops records.
    void closedFileDropsRecordsWithOneWarning()
    {
        QTemporaryDir dir;
        LoggingRig rig;
        // The folders in this path do not exist and are not created, so opening fails.
        QVERIFY(!rig.writer->OpenLogFile(dir.filePath(QStringLiteral("no/such/folder/run.log"))));
        // The hub is installed by hand, because Start would stop at the failed open.
        rig.Install();

        QThread *worker = QThread::create([] {
            for (int m = 0; m < 50; ++m)
                Utils::LogInfo({QStringLiteral("dropped %1").arg(m)});
        });
        worker->start();
        // Logs at the same time as the worker, so records are dropped from two threads and still
        // only one of them may cause the warning.
        for (int m = 0; m < 50; ++m)
            Utils::LogWarning({QStringLiteral("dropped too %1").arg(m)});
        QVERIFY(worker->wait(60000));
        delete worker;
        // The first pass handles the dropped records, which may queue the warning behind them; the
        // second pass handles the warning.
        rig.Drain();
        rig.Drain(); // the warning itself went through the hub and the queue

        // The program runs on: a file opened later takes the next records, and dropping records
        // again after closing it gives no second warning.
        const QString path = dir.filePath(QStringLiteral("run.log"));
        QVERIFY(rig.writer->OpenLogFile(path));
        Utils::LogInfo({"written"});
        rig.Drain();
        // Closing runs on the writer thread, in turn with its writes, so it can't cut into one.
        QMetaObject::invokeMethod(
            rig.writer, [&rig] { rig.writer->CloseLogFile(); }, Qt::BlockingQueuedConnection);
        Utils::LogInfo({"dropped after close"});
        rig.Drain();
        rig.Drain();

        const QStringList messages = rig.handler.Messages();
        QCOMPARE(messages.count(s_sNotOpenWarning), 1);
        // 100 records dropped at first, the one warning, the record written to the open file and
        // the one dropped after closing. The handler counts them all, since it notes a message
        // before the writer decides its fate.
        QCOMPARE(messages.size(), 100 + 1 + 1 + 1);
        const QList<QByteArray> lines = ReadFile(path).split('\n');
        // Only the record logged while the file was open is there; the earlier ones are not
        // written later.
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].endsWith("{msg: \"[INF] written\"}"));
    }
};

int main(int argc, char **argv)
{
    // Looked up before anything else, because a child that went on to the tests would start a
    // child of its own.
    const QByteArray fatalChildLog = qgetenv(s_szFatalChildVariable);
    if (!fatalChildLog.isEmpty())
        return RunFatalChild(argc, argv, QString::fromLocal8Bit(fatalChildLog));

    QCoreApplication app(argc, argv);
    LogFileWriterTest test;
    // Records where the source lies, as Qt's ready-made test mains do, so that test data can be
    // found.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logfilewriter.moc"
