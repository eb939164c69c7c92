// The update check: the installer's maintenance tool beside the executable is asked whether an
// update exists (on a pool thread) and can start its interactive updater.

#include "AppStore.h"

#include "AppOptions.h"
#include "TessaphonOptions.h"
#include "UtilsWait.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace K7V
{
const QString AppStore::s_szMaintenanceToolName = QStringLiteral("maintenancetool");

namespace
{
const QString s_szCheckUpdatesArgs = QStringLiteral("--checkupdates");
// The value is one argument of its own, so it needs no quotes around it.
const QString s_szTempRepositoryArgs = QStringLiteral("--set-temp-repository=%1");
const QStringList s_szUpdateAppArgs{QStringLiteral("--updater")};
const QString s_szLookingForTempRepo = QStringLiteral("Looking for updates at '%1'...");
const QString s_szUpdateFailed =
    QStringLiteral("Maintenance tool failed to update: exit status '%1'; exit code '%2'; output: '%3'");
const QString s_szUpdateTimedOut = QStringLiteral("Maintenance tool did not finish within %1 ms and was stopped");
const QString s_szUpdateNotStarted = QStringLiteral("Maintenance tool could not be started: %1");
const QString s_szDoesNotExist = QStringLiteral("%1 does not exist.");

const QString s_szUpdateCheckEndedAtQuit = QStringLiteral("Maintenance tool stopped: the application quits");

constexpr int s_nUpdateCheckTimeoutMsDefault = 30000;
// How often the wait for the tool looks at the application's quit, and how long a killed tool may
// take to go.
constexpr int s_nUpdateCheckSliceMs = 100;
constexpr int s_nKilledToolWaitMs = 3000;
std::atomic<int> s_nUpdateCheckTimeoutMs{s_nUpdateCheckTimeoutMsDefault};
} // namespace

void AppStore::SetUpdateCheckTimeoutMs(int nTimeoutMs)
{
    s_nUpdateCheckTimeoutMs.store(nTimeoutMs);
}

QString AppStore::GetMaintenanceToolPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(s_szMaintenanceToolName);
}

void AppStore::CheckForAppUpdate()
{
    if (m_updateCheckWatcher.isRunning())
        return;
    m_updateCheckWatcher.setFuture(QtConcurrent::run(&AppStore::CheckForAppUpdateInternal));
}

bool AppStore::CheckForAppUpdateInternal()
{
    const QString toolPath = GetMaintenanceToolPath();
    if (!QFileInfo::exists(toolPath))
    {
        qWarning().noquote() << s_szDoesNotExist.arg(toolPath);
        return false;
    }

    QStringList arguments{s_szCheckUpdatesArgs};
    const QString tempRepository = AppOptions::GetInstance()->GetValue(TessaphonOptions::TempRepository::s_sOptionId);
    if (!tempRepository.isNull())
    {
        qInfo().noquote() << s_szLookingForTempRepo.arg(tempRepository);
        arguments.append(s_szTempRepositoryArgs.arg(tempRepository));
    }

    QProcess tool;
    tool.setProgram(toolPath);
    tool.setArguments(arguments);
    tool.setWorkingDirectory(QCoreApplication::applicationDirPath());
    tool.start(QIODevice::ReadWrite);
    if (!tool.waitForStarted())
    {
        qWarning().noquote() << s_szUpdateNotStarted.arg(tool.errorString());
        return false;
    }
    const int nTimeoutMs = s_nUpdateCheckTimeoutMs.load();
    // Waited for in slices: the application's quit ends the wait (the application object waits for
    // this pool thread as it goes).
    QElapsedTimer waited;
    waited.start();
    bool bFinished = false;
    while (!bFinished && !Utils::GetAboutToQuitFlag() && waited.elapsed() < nTimeoutMs)
        bFinished = tool.waitForFinished(int(qMin<qint64>(s_nUpdateCheckSliceMs, nTimeoutMs - waited.elapsed())));
    if (!bFinished)
    {
        // A tool that hangs must not be taken for one that answered "no update", nor outlive us.
        tool.kill();
        tool.waitForFinished(s_nKilledToolWaitMs);
        if (Utils::GetAboutToQuitFlag())
            qInfo().noquote() << s_szUpdateCheckEndedAtQuit;
        else
            qWarning().noquote() << s_szUpdateTimedOut.arg(nTimeoutMs);
        return false;
    }

    const QString output = QString::fromLocal8Bit(tool.readAllStandardOutput());
    if (tool.exitCode() != 0 || tool.exitStatus() != QProcess::NormalExit)
    {
        qWarning().noquote()
            << s_szUpdateFailed.arg(static_cast<int>(tool.exitStatus())).arg(tool.exitCode()).arg(output);
        return false;
    }
    if (output.isEmpty())
        return false;
    qInfo().noquote() << output;
    return true;
}

void AppStore::OnUpdateCheckFinished()
{
    const bool bAvailable = m_updateCheckWatcher.future().result();
    if (bAvailable == m_bIsAppUpdateAvailble)
        return;
    m_bIsAppUpdateAvailble = bAvailable;
    emit isAppUpdateAvailableChanged();
}

bool AppStore::StartAppUpdate()
{
    if (s_szMaintenanceToolName.isEmpty())
        return false;
    const QString toolPath = GetMaintenanceToolPath();
    if (!QFileInfo::exists(toolPath))
    {
        qWarning().noquote() << s_szDoesNotExist.arg(toolPath);
        return false;
    }
    // By the path just checked, never by a bare name that a search path could resolve elsewhere.
    return QProcess::startDetached(toolPath, s_szUpdateAppArgs, QCoreApplication::applicationDirPath());
}
} // namespace K7V
