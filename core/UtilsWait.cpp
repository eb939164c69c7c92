#include "UtilsWait.h"

#include <QDateTime>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <climits>

namespace
{
// Written once on the GUI thread, read by every thread without a lock.
std::atomic<bool> s_fAboutToQuit{false};
} // namespace

namespace K7V::Utils
{
void SetAboutToQuitFlag()
{
    s_fAboutToQuit.store(true);
}

bool GetAboutToQuitFlag()
{
    return s_fAboutToQuit.load();
}

bool QSleep(unsigned int ms)
{
    if (GetAboutToQuitFlag())
        return false;

    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // QTimer takes a signed count and refuses a negative one, which would leave the loop running
    // for ever: a longer wait is cut to the longest interval it accepts (about 24 days).
    timer.start(ms > static_cast<unsigned int>(INT_MAX) ? INT_MAX : static_cast<int>(ms));
    loop.exec(QEventLoop::AllEvents);
    return true;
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
} // namespace K7V::Utils
