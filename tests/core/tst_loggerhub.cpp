/*
 * Tests that a process-wide hub takes over Qt's logging, hands each message to the installed
 * handler as a LogData record, and gives logging back on reset. Each test starts with
 * ConsoleHandler in place, so whatever bypasses the hub lands in g_console, while RecordingHandler
 * keeps what the hub delivers. The hub tests call Initialize, log through Qt or the Utils helpers,
 * and compare the two sinks; cleanup then resets the hub before the former handler returns. Other
 * tests build LogData directly and check its fields. Both sinks take a mutex, since a message may
 * come from a worker thread.
 */
#include "ILogHandler.h"
#include "LogData.h"
#include "LoggerHub.h"
#include "Utils.h"

#include <QtTest>

using namespace K7V;

namespace
{
QStringList g_console;
QMutex g_consoleMutex;

// Stands for the console: the handler that was installed before the hub.
void ConsoleHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    const QMutexLocker lock(&g_consoleMutex);
    g_console.append(message);
}

QStringList Console()
{
    const QMutexLocker lock(&g_consoleMutex);
    return g_console;
}

class RecordingHandler : public ILogHandler
{
public:
    void LogHandler(const LogData &data) override
    {
        // One lock covers both appends, so the same index in the two lists belongs to the same
        // call even when several threads log.
        const QMutexLocker lock(&m_mutex);
        m_records.append(data); // a copy: the hub's record lives only during the call
        m_handlerThreads.append(QThread::currentThread());
    }

    QList<LogData> Records() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_records;
    }

    QList<QThread *> HandlerThreads() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_handlerThreads;
    }

private:
    mutable QMutex m_mutex;
    QList<LogData> m_records;
    QList<QThread *> m_handlerThreads;
};

// Works out the expected thread text from the address of the QThread object, without going through
// LogData, so the two can be compared.
QString ThreadText(QThread *thread)
{
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(thread), 16);
}
} // namespace

class LoggerHubTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        const QMutexLocker lock(&g_consoleMutex);
        g_console.clear();
        // Installed before a test calls Initialize, so this is the handler the hub must find and
        // later restore.
        m_previous = qInstallMessageHandler(ConsoleHandler);
    }

    void cleanup()
    {
        // Reset comes first because it puts ConsoleHandler back; the next line then restores the
        // handler from before init. The other way round, a test that used the hub would leave
        // ConsoleHandler installed.
        LoggerHub::Reset();
        qInstallMessageHandler(m_previous);
    }

    // Runs first: nothing has initialised the hub yet in this process.
    void resetBeforeInitializeDoesNothing()
    {
        // Qt Test runs slots in the order they are declared, so this method has to stay above
        // those that call Initialize.
        LoggerHub::Reset();
        qWarning("still here");
        QCOMPARE(Console(), QStringList{"still here"});
    }

    void defaultRecordIsEmpty()
    {
        const LogData record;
        QVERIFY(record.GetTimestamp().isNull());
        // Zero is also the value of QtDebugMsg, so the type alone cannot tell an empty record from
        // a debug one; the null timestamp can.
        QCOMPARE(int(record.GetType()), 0);
        QVERIFY(record.GetThread().isEmpty());
        QVERIFY(record.GetCategory().isEmpty());
        QVERIFY(record.GetFile().isEmpty());
        QVERIFY(record.GetFunction().isEmpty());
        QCOMPARE(record.GetLine(), 0);
        QVERIFY(record.GetMessage().isEmpty());
    }

    void recordCapturesContextAndThread_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<QByteArray>("category");

        // A null QByteArray stands for a missing context string: it is passed on as nullptr, and
        // the record must then hold an empty text.
        QTest::newRow("no context") << int(QtWarningMsg) << QByteArray() << 0 << QByteArray() << QByteArray();
        QTest::newRow("full context") << int(QtCriticalMsg) << QByteArray("devices/Device.cpp") << 214
                                      << QByteArray("bool K7V::Device::Init()") << QByteArray("qt.network");
        QTest::newRow("UTF-8 texts") << int(QtInfoMsg) << QByteArray("d\xc3\xa9j\xc3\xa0.cpp") << 7
                                     << QByteArray("f\xc3\xa9") << QByteArray("caf\xc3\xa9");
        // Building a record with QtFatalMsg does not end the process, as nothing goes through Qt's
        // logging here. The line number -1 must come out unchanged.
        QTest::newRow("fatal") << int(QtFatalMsg) << QByteArray() << -1 << QByteArray() << QByteArray("default");
    }

    void recordCapturesContextAndThread()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, file);
        QFETCH(int, line);
        QFETCH(QByteArray, function);
        QFETCH(QByteArray, category);

        // The context keeps bare pointers, so the fetched byte arrays must stay alive until the
        // record is built from it.
        const QMessageLogContext context(file.isNull() ? nullptr : file.constData(), line,
                                         function.isNull() ? nullptr : function.constData(),
                                         category.isNull() ? nullptr : category.constData());
        const QDateTime before = QDateTime::currentDateTime();
        const LogData record(QtMsgType(type), context, QStringLiteral("text \"as is\"\n"));
        const QDateTime after = QDateTime::currentDateTime();

        // The bounds are inclusive because the three times can fall within the same millisecond.
        QVERIFY(record.GetTimestamp() >= before && record.GetTimestamp() <= after);
        QCOMPARE(record.GetTimestamp().timeSpec(), Qt::LocalTime);
        QCOMPARE(int(record.GetType()), type);
        QCOMPARE(record.GetThread(), ThreadText(QThread::currentThread()));
        QCOMPARE(record.GetFile(), QString::fromUtf8(file));
        QCOMPARE(record.GetFunction(), QString::fromUtf8(function));
        QCOMPARE(record.GetCategory(), QString::fromUtf8(category));
        QCOMPARE(record.GetLine(), line);
        QCOMPARE(record.GetMessage(), QStringLiteral("text \"as is\"\n"));

        const LogData copy = record; // shares the record
        QCOMPARE(copy.GetTimestamp(), record.GetTimestamp());
        QCOMPARE(copy.GetMessage(), record.GetMessage());
    }

    void threadTextIsLowerCaseHexOfTheQThread()
    {
        QString text;
        // The record is built inside the worker, so its text must name the worker's QThread and
        // not the one running the test.
        QThread *thread =
            QThread::create([&text] { text = LogData(QtDebugMsg, QMessageLogContext(), QString()).GetThread(); });
        thread->start();
        // The wait makes it valid to read text here, as the worker has finished writing it; it
        // gives up after a minute.
        QVERIFY(thread->wait(60000));
        QCOMPARE(text, ThreadText(thread));
        // The first digit may not be 0, which rules out zero padding and also the "0x0" of a null
        // thread.
        QVERIFY(QRegularExpression(QStringLiteral("^0x[1-9a-f][0-9a-f]*$")).match(text).hasMatch());
        delete thread;
    }

    void initializeWithNullChangesNothing()
    {
        LoggerHub::Initialize(nullptr);
        qWarning("after");
        // The refusal is itself logged through the handler still installed, so the console gets
        // that text first and then "after".
        QCOMPARE(Console(), (QStringList{"Received an invalid application log handler.", "after"}));
    }

    void hubSendsEveryMessageOnlyToTheHandler()
    {
        RecordingHandler handler;
        LoggerHub::Initialize(&handler);

        // The context is given by hand, so the file, line and function checked below do not depend
        // on build settings.
        QMessageLogger("Widget.cpp", 12, "void Widget::Paint()", "qt.widget").warning("plain %d", 1);
        Utils::LogInfo({"Application option set:", "--no-shadow", "true"});
        QThread *thread = QThread::create([] { Utils::LogWarning({"from", "pool"}); });
        thread->start();
        QVERIFY(thread->wait(60000));

        const QList<LogData> records = handler.Records();
        QCOMPARE(records.size(), 3);
        QVERIFY(Console().isEmpty()); // nothing reaches the console while the hub is installed

        QCOMPARE(records[0].GetMessage(), QStringLiteral("plain 1"));
        QCOMPARE(records[0].GetCategory(), QStringLiteral("qt.widget"));
        QCOMPARE(records[0].GetFile(), QStringLiteral("Widget.cpp"));
        QCOMPARE(records[0].GetFunction(), QStringLiteral("void Widget::Paint()"));
        QCOMPARE(records[0].GetLine(), 12);
        QCOMPARE(records[0].GetType(), QtWarningMsg);

        // Text from the Utils helpers arrives with a level prefix, joined by " - " and wrapped in
        // quotes, unlike the plain "plain 1" above.
        QCOMPARE(records[1].GetMessage(), QStringLiteral("\"[INF] Application option set: - --no-shadow - true\""));
        QCOMPARE(records[1].GetType(), QtInfoMsg);
        QCOMPARE(records[1].GetCategory(), QStringLiteral("default"));
        QCOMPARE(records[1].GetLine(), 0);

        // Called synchronously on the thread that logged.
        QCOMPARE(records[2].GetMessage(), QStringLiteral("\"[WRN] from - pool\""));
        QCOMPARE(records[2].GetThread(), ThreadText(thread));
        QCOMPARE(handler.HandlerThreads().at(2), thread);
        QCOMPARE(handler.HandlerThreads().at(0), QThread::currentThread());
        delete thread;
    }

    void resetGivesMessagesBackToThePreviousHandler()
    {
        RecordingHandler handler;
        LoggerHub::Initialize(&handler);
        qWarning("to the hub");
        LoggerHub::Reset();
        qWarning("to the console");
        QCOMPARE(handler.Records().size(), 1);
        QCOMPARE(Console(), QStringList{"to the console"});
    }

    // The second Initialize must not take the hub itself for the previous handler, or Reset would
    // bring the hub back and the last warning would miss the console.
    void initializingTwiceStillResetsToThePreviousHandler()
    {
        RecordingHandler first;
        RecordingHandler second;
        LoggerHub::Initialize(&first);
        LoggerHub::Initialize(&second);
        qWarning("to the second");
        LoggerHub::Reset();
        qWarning("to the console");
        QCOMPARE(first.Records().size(), 0);
        QCOMPARE(second.Records().size(), 1);
        QCOMPARE(Console(), QStringList{"to the console"});
    }

    void initializeRegistersTheRecordType()
    {
        RecordingHandler handler;
        LoggerHub::Initialize(&handler);
        // fromName finds a type only under a registered name, so both spellings are checked; the
        // last check shows that the short one leads to LogData itself.
        QVERIFY(QMetaType::fromName("LogData").isValid());
        QVERIFY(QMetaType::fromName("K7V::LogData").isValid());
        QCOMPARE(QMetaType::fromName("LogData"), QMetaType::fromType<LogData>());
    }

private:
    QtMessageHandler m_previous = nullptr;
};

// The test class is declared in a .cpp file, so its moc output has to be included below, after the
// class.
QTEST_GUILESS_MAIN(LoggerHubTest)
#include "tst_loggerhub.moc"
