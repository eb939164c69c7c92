#include "ServedWork.h"

#include <QEventLoop>
#include <QProcess>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <unistd.h>

using K7V::ServedWork;

namespace
{
// Set in the process this test starts of itself: the code the application's exit is given with.
const char s_szChildExitCode[] = "TESS_SERVED_WORK_EXIT_CODE";
// Only a wrong Away() waits this long for the work: the right one ends the process first.
constexpr int s_nNeverReleasedMs = 30000;
} // namespace

// Work on a pool thread while the GUI thread's event loop serves (ServedWork::Away).
class TestServedWork : public QObject
{
    Q_OBJECT

private slots:
    void awayServesEventsUntilTheWorkIsDone();
    void anExitWhileTheWorkRunsEndsTheRun_data();
    void anExitWhileTheWorkRunsEndsTheRun();
};

void TestServedWork::awayServesEventsUntilTheWorkIsDone()
{
    // The work waits for an event served here meanwhile, and ends a loop of its own with code 1 on
    // the way: Away() returns once the work is done, with what it wrote.
    QSemaphore released;
    int nWritten = 0;
    bool bReturned = false;
    QEventLoop outer;
    QTimer::singleShot(0, &outer, [&] {
        ServedWork::Away([&] {
            QMetaObject::invokeMethod(
                &outer,
                [&] {
                    QEventLoop inner;
                    QTimer::singleShot(0, &inner, [&inner] { inner.exit(1); });
                    inner.exec();
                    released.release();
                },
                Qt::QueuedConnection);
            released.acquire();
            nWritten = 42;
        });
        bReturned = true;
        outer.quit();
    });
    outer.exec();
    QVERIFY(bReturned);
    QCOMPARE(nWritten, 42);
}

void TestServedWork::anExitWhileTheWorkRunsEndsTheRun_data()
{
    QTest::addColumn<int>("nExitCode");

    // The application's exit ends every running loop with the code it is given: none of them says
    // that the work is done.
    QTest::newRow("exit code 0") << 0;
    QTest::newRow("exit code 1") << 1;
    QTest::newRow("exit code 2") << 2;
}

// The application's exit asked for while the work runs ends the process there (code 0, told on the
// standard error), and Away() never returns to a caller whose frame the work still writes into. Run
// in a process of its own: this test starts itself for that.
void TestServedWork::anExitWhileTheWorkRunsEndsTheRun()
{
    if (qEnvironmentVariableIsSet(s_szChildExitCode))
    {
        const int nExitCode = qEnvironmentVariableIntValue(s_szChildExitCode);
        QEventLoop outer;
        QTimer::singleShot(0, &outer, [&outer, nExitCode] {
            QSemaphore never;
            std::atomic_bool bWorkDone = false;
            ServedWork::Away([&] {
                QMetaObject::invokeMethod(
                    &outer, [nExitCode] { QCoreApplication::exit(nExitCode); }, Qt::QueuedConnection);
                never.tryAcquire(1, s_nNeverReleasedMs);
                bWorkDone = true;
            });
            std::fputs(bWorkDone ? "returned after the work\n" : "returned while the work ran\n", stdout);
            std::fflush(stdout);
            ::_exit(3);
        });
        outer.exec();
        ::_exit(4);
    }
    QFETCH(int, nExitCode);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(s_szChildExitCode, QString::number(nExitCode));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("anExitWhileTheWorkRunsEndsTheRun:%1").arg(QTest::currentDataTag())});
    QVERIFY(child.waitForFinished(-1));
    const QByteArray out = child.readAllStandardOutput();
    const QByteArray err = child.readAllStandardError();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, err.constData());
    QVERIFY2(!out.contains("returned"), out.constData());
    QVERIFY2(child.exitCode() == 0, (out + err).constData());
    QVERIFY2(err.contains("Ended as asked while a file was being read or restored"), err.constData());
}

QTEST_MAIN(TestServedWork)
#include "tst_servedwork.moc"
