/*
 * Runs AppStore's update check and updater start against fake shell-script tools, so exit codes,
 * output and timing can be chosen per test. Each test installs a script at the path AppStore
 * reports, calls AppStore, then judges it by return value, change signal, captured log, or a file
 * the script wrote. The tool path is shared by the tests, so they cannot run in parallel from one
 * directory. The log capture and the check timeout are renewed before every test and data row.
 */
#include "AppOptions.h"
#include "AppStore.h"
#include "QuietControllers.h"
#include "LogCapture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using K7V::AppStore;
using TestSupport::LogCapture;

namespace
{
/// Puts a fake maintenance tool (a shell script) beside the test executable, where the store
/// looks for it; an empty body removes it.
void InstallTool(const QByteArray &body)
{
    const QString path = AppStore::GetMaintenanceToolPath();
    // Removing first also covers the empty body, which must leave no tool from an earlier test.
    QFile::remove(path);
    if (body.isEmpty())
        return;
    QFile tool(path);
    QVERIFY(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n" + body + "\n");
    // The script must be closed before it is run: this flushes it, and Linux refuses to execute a
    // file still open for writing.
    tool.close();
    QVERIFY(tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A file that can't be opened reads as empty, so a script that never ran shows up as a failed
// comparison.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestAppUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void checkReadsTheToolsAnswer_data();
    void checkReadsTheToolsAnswer();
    void updateIsNotifiedOnce();
    void checkWhileOneRunsStartsNoSecond();
    void temporaryRepositoryIsPassedAsGiven();
    void startAppUpdateStartsTheToolByItsPath();

private:
    QTemporaryDir m_dataHome;
    QTemporaryDir m_work;
};

void TestAppUpdateCheck::initTestCase()
{
    qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
    AppStoreTestSupport::InstallQuietControllers();
}

void TestAppUpdateCheck::init()
{
    // Undoes the 400 ms limit of the "too slow" row, which would otherwise carry over to later
    // tests.
    AppStore::SetUpdateCheckTimeoutMs(30000);
    LogCapture::Install();
}

void TestAppUpdateCheck::cleanup()
{
    LogCapture::Remove();
}

void TestAppUpdateCheck::cleanupTestCase()
{
    // The tool lies beside the executable, outside the temporary directories, so nothing else
    // deletes it.
    QFile::remove(AppStore::GetMaintenanceToolPath());
}

// The message column is a prefix of the expected log line; when empty, nothing at all may be
// logged and messageType is ignored.
void TestAppUpdateCheck::checkReadsTheToolsAnswer_data()
{
    QTest::addColumn<QByteArray>("tool");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("available");
    QTest::addColumn<int>("messageType");
    QTest::addColumn<QString>("message");

    const QString path = AppStore::GetMaintenanceToolPath();
    QTest::newRow("printed text") << QByteArray("echo 'Tessaphon 3.0 is available'") << 30000 << true << int(QtInfoMsg)
                                  << "Tessaphon 3.0 is available\n";
    QTest::newRow("no output") << QByteArray("exit 0") << 30000 << false << int(QtWarningMsg) << QString();
    // Exit status 0 is QProcess::NormalExit and 1 is CrashExit. Output printed before a failing
    // exit must not count as an update.
    QTest::newRow("exit code 1")
        << QByteArray("echo 'no network'; exit 1") << 30000 << false << int(QtWarningMsg)
        << "Maintenance tool failed to update: exit status '0'; exit code '1'; output: 'no network\n'";
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << 30000 << false << int(QtWarningMsg)
                           << "Maintenance tool failed to update: exit status '1'";
    // With exec, sleep replaces the shell, so stopping the process ends the sleep too instead of
    // leaving a child holding the output pipe.
    QTest::newRow("too slow") << QByteArray("echo partial; exec sleep 30") << 400 << false << int(QtWarningMsg)
                              << "Maintenance tool did not finish within 400 ms and was stopped";
    QTest::newRow("missing") << QByteArray() << 30000 << false << int(QtWarningMsg) << path + " does not exist.";
}

void TestAppUpdateCheck::checkReadsTheToolsAnswer()
{
    QFETCH(QByteArray, tool);
    QFETCH(int, timeoutMs);
    QFETCH(bool, available);
    QFETCH(int, messageType);
    QFETCH(QString, message);

    InstallTool(tool);
    AppStore::SetUpdateCheckTimeoutMs(timeoutMs);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(AppStore::CheckForAppUpdateInternal(), available);
    // A tool that is stopped is given its whole time first.
    if (message.contains(QLatin1String("did not finish")))
        QVERIFY2(timer.elapsed() >= timeoutMs, qPrintable(QString::number(timer.elapsed())));
    if (message.isEmpty())
        QVERIFY2(LogCapture::Taken().isEmpty(), qPrintable(LogCapture::Dump()));
    else
        QVERIFY2(LogCapture::CountStartingWith(QtMsgType(messageType), message) == 1, qPrintable(LogCapture::Dump()));
}

void TestAppUpdateCheck::updateIsNotifiedOnce()
{
    InstallTool("echo 'update'");
    AppStore store;
    QSignalSpy changed(&store, &AppStore::isAppUpdateAvailableChanged);
    store.CheckForAppUpdate();
    QTRY_COMPARE(changed.count(), 1);
    QVERIFY(store.property("isAppUpdateAvailble").toBool());

    // The same answer again prompts nothing; "no update" afterwards clears it.
    store.CheckForAppUpdate();
    // The second log line proves that the second check has run; the short wait then gives an
    // unwanted signal time to arrive.
    QTRY_COMPARE(LogCapture::Count(QtInfoMsg, "update\n"), 2);
    QTest::qWait(100);
    QCOMPARE(changed.count(), 1);
    InstallTool("exit 0");
    store.CheckForAppUpdate();
    QTRY_COMPARE(changed.count(), 2);
    QVERIFY(!store.IsAppUpdateAvailable());
}

void TestAppUpdateCheck::checkWhileOneRunsStartsNoSecond()
{
    const QString counter = m_work.filePath("runs.txt");
    // Each run appends one line, and the one-second sleep keeps the first run busy while the other
    // two calls are made. A second run would make the file "run\nrun\n".
    InstallTool("echo run >> '" + counter.toUtf8() + "'; sleep 1; echo update");
    AppStore store;
    QSignalSpy changed(&store, &AppStore::isAppUpdateAvailableChanged);
    store.CheckForAppUpdate();
    store.CheckForAppUpdate();
    store.CheckForAppUpdate();
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 10000);
    QCOMPARE(ReadAll(counter), QByteArray("run\n"));
}

void TestAppUpdateCheck::temporaryRepositoryIsPassedAsGiven()
{
    const QString arguments = m_work.filePath("arguments.txt");
    // Quoting "$@" writes one line per argument, so a path split at its spaces would show as extra
    // lines.
    InstallTool("for a in \"$@\"; do echo \"$a\" >> '" + arguments.toUtf8() + "'; done");
    QByteArray program("tst_appupdatecheck");
    QByteArray option("--temp-repo=File:///Srv/Repo With Space");
    char *argv[] = {program.data(), option.data(), nullptr};
    K7V::AppOptions::GetInstance()->Parse(2, argv, {QStringLiteral("--temp-repo")});

    // The script prints only to its file, so the check sees no output and reports no update.
    QVERIFY(!AppStore::CheckForAppUpdateInternal());
    // The capital F and the plain spaces would change if the address went through URL
    // normalisation.
    QCOMPARE(ReadAll(arguments), QByteArray("--checkupdates\n--set-temp-repository=File:///Srv/Repo With Space\n"));
    QCOMPARE(LogCapture::Count(QtInfoMsg, "Looking for updates at 'File:///Srv/Repo With Space'..."), 1);
}

void TestAppUpdateCheck::startAppUpdateStartsTheToolByItsPath()
{
    const QString marker = m_work.filePath("updater.txt");
    // The rename makes the marker appear complete, so the polling below can't read a half-written
    // file.
    InstallTool("echo \"$0|$*|$(pwd)\" > '" + marker.toUtf8() + ".part'; mv '" + marker.toUtf8() + ".part' '" +
                marker.toUtf8() + "'");
    AppStore store;
    QVERIFY(store.StartAppUpdate());
    QTRY_VERIFY(QFile::exists(marker));
    const QString appDir = QCoreApplication::applicationDirPath();
    // The script recorded its own path, its arguments and its working directory; the last is
    // compared in canonical form because pwd may resolve symbolic links.
    QCOMPARE(QString::fromUtf8(ReadAll(marker)).trimmed(),
             AppStore::GetMaintenanceToolPath() + "|--updater|" + QDir(appDir).canonicalPath());

    InstallTool(QByteArray());
    QVERIFY(!store.StartAppUpdate());
    QCOMPARE(LogCapture::Count(QtWarningMsg, AppStore::GetMaintenanceToolPath() + " does not exist."), 1);
}

QTEST_MAIN(TestAppUpdateCheck)
#include "tst_appupdatecheck.moc"
