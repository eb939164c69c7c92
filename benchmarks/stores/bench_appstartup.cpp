// The release application from its spawn to its first rendered frame, in the network sandbox: the
// time until the log file holds the first "Frame rendered" line of Qt's render-loop timing, and the
// process's peak resident memory once that frame is out. Five starts, each with fresh data folders
// (the cache folder, with the QML compiled by the first start, is shared); the median and the spread
// are printed. Offscreen with the software back end, and on a virtual X server (Xvfb, when installed)
// three times: with the software back end named; with none named, where the application reads the
// OpenGL renderer through a temporary context to choose, as at the first start on a machine (the
// difference is what that costs); and with none named where an earlier start, not counted, kept the
// choice.
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>

namespace
{
constexpr int s_nStarts = 5;

QString PeakRss(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &line : status.readAll().split('\n'))
    {
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).simplified());
    }
    return QStringLiteral("?");
}

bool LogHasFrame(const QString &logFolder)
{
    const QStringList logs = QDir(logFolder).entryList({QStringLiteral("*.log")}, QDir::Files);
    for (const QString &name : logs)
    {
        QFile log(logFolder + QLatin1Char('/') + name);
        if (log.open(QIODevice::ReadOnly) && log.readAll().contains("Frame rendered"))
            return true;
    }
    return false;
}
} // namespace

class BenchAppStartup : public QObject
{
    Q_OBJECT

private:
    QProcess m_xServer;
    QString m_szDisplay;
    // The starts' cache folder: the QML compiled by the first start serves the others, as on a machine
    // where the app has run before.
    QTemporaryDir m_cache;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startToFirstFrame_data();
    void startToFirstFrame();
};

void BenchAppStartup::initTestCase()
{
    // Xvfb writes the number of the display it took to the descriptor -displayfd names; its messages
    // go nowhere, so that a full pipe never holds it up.
    m_xServer.setStandardErrorFile(QProcess::nullDevice());
    m_xServer.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
    if (!m_xServer.waitForStarted())
        return;
    QElapsedTimer timer;
    timer.start();
    while (!m_xServer.canReadLine() && timer.elapsed() < 30000 && m_xServer.state() == QProcess::Running)
        m_xServer.waitForReadyRead(100);
    const QString number = QString::fromLatin1(m_xServer.readLine()).trimmed();
    if (!number.isEmpty())
        m_szDisplay = QLatin1Char(':') + number;
}

void BenchAppStartup::cleanupTestCase()
{
    if (m_xServer.state() != QProcess::NotRunning)
    {
        m_xServer.terminate();
        m_xServer.waitForFinished(10000);
    }
}

void BenchAppStartup::startToFirstFrame_data()
{
    QTest::addColumn<bool>("onX");
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("keptChoice");

    QTest::newRow("offscreen, software back end") << false << QStringLiteral("software") << false;
    QTest::newRow("X, software back end named") << true << QStringLiteral("software") << false;
    QTest::newRow("X, none named: chosen from the OpenGL found") << true << QString() << false;
    QTest::newRow("X, none named: the choice kept by an earlier start") << true << QString() << true;
}

void BenchAppStartup::startToFirstFrame()
{
    QFETCH(bool, onX);
    QFETCH(QString, backend);
    QFETCH(bool, keptChoice);
    TESS_REQUIRE_SANDBOX();
    if (onX && m_szDisplay.isEmpty())
        QSKIP("no virtual X server (Xvfb) could be started");
    const QString binary = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../../tessaphon");
    QVERIFY2(QFile::exists(binary), qPrintable(binary));

    QList<qint64> times;
    QStringList peaks;
    // With a kept choice, a first start that is not counted keeps it; otherwise every start reads.
    const QString keptFile = m_cache.filePath("K7V/Tessaphon/OpenGLRenderer.conf");
    for (int start = keptChoice ? -1 : 0; start < s_nStarts; ++start)
    {
        if (!keptChoice || start < 0)
            QFile::remove(keptFile);
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_CACHE_HOME", m_cache.path());
        env.insert("XDG_RUNTIME_DIR", home.path());
        env.remove("QT_QUICK_BACKEND");
        if (onX)
        {
            env.insert("QT_QPA_PLATFORM", "xcb");
            env.insert("DISPLAY", m_szDisplay);
        }
        else
        {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        }
        if (!backend.isEmpty())
            env.insert("QT_QUICK_BACKEND", backend);
        env.insert("QT_LOGGING_RULES", "qt.scenegraph.time.renderloop=true");
        const QString logFolder = home.filePath("data/K7V/Tessaphon/Logs");

        QProcess app;
        app.setProcessEnvironment(env);
        app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        app.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        app.start(binary, {});
        QVERIFY(app.waitForStarted());
        while (!LogHasFrame(logFolder) && timer.elapsed() < 30000 && app.state() == QProcess::Running)
            QThread::usleep(2000);
        const qint64 elapsed = timer.elapsed();
        QVERIFY2(LogHasFrame(logFolder), "no frame rendered");
        if (start >= 0)
        {
            times.append(elapsed);
            peaks.append(PeakRss(app.processId()));
        }
        app.terminate();
        QVERIFY(app.waitForFinished(10000));
        QCOMPARE(app.exitCode(), 0);
    }
    std::sort(times.begin(), times.end());
    qInfo("%s: start to first frame: median %lld ms (min %lld, max %lld) over %d starts; peak RSS: %s",
          QTest::currentDataTag(), times[times.size() / 2], times.first(), times.last(), s_nStarts,
          qPrintable(peaks.join(", ")));
    // The target is the offscreen start's; on X the figures are compared with each other.
    if (!onX)
        QVERIFY2(times[times.size() / 2] < 1000, "start to first frame takes 1 s or more");
}

QTEST_GUILESS_MAIN(BenchAppStartup)
#include "bench_appstartup.moc"
