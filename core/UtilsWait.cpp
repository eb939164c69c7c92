#include "UtilsWait.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QTimer>
#include <QtGlobal>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace
{
// Written once, read by every thread without a lock.
std::atomic<bool> s_fAboutToQuit{false};

// Called by EndRunNow first, on the application object's thread.
std::atomic<void (*)()> s_pRunEndKeeper{nullptr};

// The event dispatchers of the threads that sleep in QSleep now (a thread once per sleep it has
// begun), so that raising the flag wakes them. A dispatcher lives as long as its thread, and a sleep
// takes its entry out before it returns.
QMutex s_sleepersMutex;
QList<QAbstractEventDispatcher *> s_sleepers;

// Enters the calling thread's dispatcher among the sleepers for as long as it lives.
class SleeperEntry
{
public:
    explicit SleeperEntry(QAbstractEventDispatcher *pDispatcher) : m_pDispatcher(pDispatcher)
    {
        const QMutexLocker lock(&s_sleepersMutex);
        s_sleepers.append(m_pDispatcher);
    }
    ~SleeperEntry()
    {
        const QMutexLocker lock(&s_sleepersMutex);
        s_sleepers.removeOne(m_pDispatcher);
    }
    SleeperEntry(const SleeperEntry &) = delete;
    SleeperEntry &operator=(const SleeperEntry &) = delete;

private:
    QAbstractEventDispatcher *m_pDispatcher;
};
} // namespace

namespace K7V::Utils
{
void SetAboutToQuitFlag()
{
    s_fAboutToQuit.store(true);
    // A wake-up is kept until the dispatcher next waits, so a sleeper that has just looked at the
    // flag does not wait past it either.
    const QMutexLocker lock(&s_sleepersMutex);
    for (QAbstractEventDispatcher *pDispatcher : std::as_const(s_sleepers))
        pDispatcher->wakeUp();
}

bool GetAboutToQuitFlag()
{
    return s_fAboutToQuit.load();
}

bool QSleep(unsigned int ms)
{
    if (GetAboutToQuitFlag())
        return false;
    QAbstractEventDispatcher *pDispatcher = QAbstractEventDispatcher::instance();
    if (!pDispatcher)
        return false;

    // QTimer takes a signed count: a longer wait is cut to the longest interval it accepts (about
    // 24 days).
    const int nMs = ms > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(ms);
    const QDeadlineTimer deadline(nMs, Qt::PreciseTimer);
    // The timer only wakes the thread at the deadline; the loop below decides. Once the application
    // object is gone no timer event is delivered any more, but the dispatcher still wakes.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(nMs);
    // Entered before the flag is read again: a flag raised from here on wakes this thread.
    const SleeperEntry entry(pDispatcher);
    if (GetAboutToQuitFlag())
        return false;
    QEventLoop loop;
    for (;;)
    {
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (GetAboutToQuitFlag())
            return false;
        if (deadline.hasExpired())
            return true;
        // A timer may fire a little before the deadline as this clock reads it.
        if (!timer.isActive())
            timer.start(qMax<int>(0, static_cast<int>(deadline.remainingTime())));
    }
}

void Sleep(unsigned int ms)
{
    if (ms != 0)
        QThread::msleep(ms);
}

bool WaitForCondition(unsigned int period, unsigned int timeout, const std::function<bool()> &condition)
{
    if (!condition)
        return false;
    const qint64 deadline = QDateTime::currentMSecsSinceEpoch() + timeout;
    bool bSlept = false;
    while (QDateTime::currentMSecsSinceEpoch() < deadline)
    {
        if (condition())
            return true;
        if (!QSleep(period))
            return false;
        bSlept = true;
    }
    // What the last sleep's events brought counts: on a busy machine that sleep may end well after
    // the deadline, with the awaited answer already in.
    return bSlept && condition();
}

void SetRunEndKeeper(void (*pKeeper)())
{
    s_pRunEndKeeper.store(pKeeper);
}

void EndRunNow(const char *szReason)
{
    const QCoreApplication *pApplication = QCoreApplication::instance();
    if (void (*pKeeper)() = s_pRunEndKeeper.load();
        pKeeper && pApplication && QThread::currentThread() == pApplication->thread())
        pKeeper();
    // A critical record reaches the log file, after every record queued before it, before this
    // returns: the log keeps why the run ended and what led to it.
    qCritical("%s", szReason);
    const QByteArray line = QByteArray(szReason) + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
    std::_Exit(0);
}
} // namespace K7V::Utils
