#include "Clock.h"

#include "Utils.h"

#include <QThread>
#include <QTimer>

#include <chrono>
#include <utility>

namespace K7V
{
Clock::Ptr_t Clock::System()
{
    static const Ptr_t s_pSystem(new Clock(false, 0));
    return s_pSystem;
}

Clock::Ptr_t Clock::CreateManual(const QDateTime &start)
{
    return Ptr_t(new Clock(true, start.toMSecsSinceEpoch()));
}

Clock::Clock(bool bManual, qint64 startMs) : m_bManual(bManual), m_nowMs(startMs) {}

Clock::~Clock() = default;

qint64 Clock::NowMs() const
{
    if (!m_bManual)
        return QDateTime::currentMSecsSinceEpoch();
    const QMutexLocker lock(&m_mutex);
    return m_nowMs;
}

qint64 Clock::MonotonicMs() const
{
    if (!m_bManual)
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    const QMutexLocker lock(&m_mutex);
    return m_nowMs;
}

QDateTime Clock::Now() const
{
    return LocalDateTime(NowMs());
}

QDateTime Clock::LocalDateTime(qint64 msSinceEpoch)
{
    // Reading the local offset asks the C library, which looks at the time zone file every time;
    // the offset is taken again at most once a second (so a daylight-saving change shows within
    // a second), and the result carries it, so comparing and subtracting these date-times is
    // plain arithmetic.
    struct OffsetCache_t
    {
        bool bValid = false;
        qint64 fromMs = 0;
        int offsetSeconds = 0;
    };
    thread_local OffsetCache_t s_cache;
    if (!s_cache.bValid || msSinceEpoch < s_cache.fromMs || msSinceEpoch - s_cache.fromMs >= 1000)
    {
        s_cache.offsetSeconds = QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::LocalTime).offsetFromUtc();
        s_cache.fromMs = msSinceEpoch;
        s_cache.bValid = true;
    }
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch, Qt::OffsetFromUTC, s_cache.offsetSeconds);
}

ClockTimer *Clock::CreateTimer(int intervalMs, QObject *parent)
{
    auto *pTimer = new ClockTimer(sharedFromThis(), intervalMs, parent);
    if (m_bManual)
    {
        const QMutexLocker lock(&m_mutex);
        m_timers.append(pTimer);
    }
    return pTimer;
}

void Clock::Advance(qint64 ms)
{
    if (!m_bManual)
    {
        Utils::LogDebug({QStringLiteral("Cannot advance the system clock")});
        return;
    }
    qint64 targetMs = 0;
    quint64 round = 0;
    quint64 outerRound = 0; // a handler may advance the clock itself
    {
        const QMutexLocker lock(&m_mutex);
        targetMs = m_nowMs + qMax<qint64>(ms, 0);
        round = ++m_lastRound;
        outerRound = std::exchange(m_activeRound, round);
    }
    // Handlers run with the lock released: one may read the clock, start or delete timers, or wait
    // for another thread that reads the clock.
    while (ClockTimer *pTimer = TakeNextDue(targetMs, round))
        emit pTimer->Timeout();
    const QMutexLocker lock(&m_mutex);
    m_activeRound = outerRound;
}

ClockTimer *Clock::TakeNextDue(qint64 targetMs, quint64 round)
{
    const QMutexLocker lock(&m_mutex);
    // Step from deadline to deadline so that timers fire in time order and a timer restarted by
    // another one's handler is seen at its new deadline. A timer started with no interval during
    // this advance waits for the next one, so that an advance always ends.
    const auto isDue = [round](const ClockTimer *pTimer, qint64 atMs) {
        return pTimer->m_deadlineMs >= 0 && pTimer->m_deadlineMs <= atMs && pTimer->m_deferredRound != round;
    };
    for (;;)
    {
        qint64 nextMs = targetMs + 1;
        for (const ClockTimer *pTimer : std::as_const(m_timers))
            if (isDue(pTimer, nextMs - 1))
                nextMs = pTimer->m_deadlineMs;
        if (nextMs > targetMs)
        {
            m_nowMs = qMax(m_nowMs, targetMs);
            return nullptr;
        }
        m_nowMs = qMax(m_nowMs, nextMs);
        for (ClockTimer *pTimer : std::as_const(m_timers))
        {
            if (!isDue(pTimer, m_nowMs))
                continue;
            // A repeating timer keeps its phase; one of no interval waits a millisecond.
            pTimer->m_deadlineMs = pTimer->m_bSingleShot ? -1 : pTimer->m_deadlineMs + qMax(pTimer->m_intervalMs, 1);
            // A timer of this thread can be deleted only by this thread, so it outlives the unlocked
            // emit; one of another thread is handed to its event loop, which drops the call if the
            // timer is deleted first.
            if (pTimer->thread() == QThread::currentThread())
                return pTimer;
            QMetaObject::invokeMethod(
                pTimer, [pTimer] { emit pTimer->Timeout(); }, Qt::QueuedConnection);
        }
    }
}

bool Clock::WaitForCondition(unsigned int period, unsigned int timeout, const std::function<bool()> &condition) const
{
    if (!m_bManual)
        return Utils::WaitForCondition(period, timeout, condition);
    if (!condition)
        return false;
    const qint64 deadline = MonotonicMs() + timeout;
    bool bSlept = false;
    while (MonotonicMs() < deadline)
    {
        if (condition())
            return true;
        if (!Utils::QSleep(period))
            return false;
        bSlept = true;
    }
    // As Utils::WaitForCondition: what the last sleep's events brought counts.
    return bSlept && condition();
}

ClockTimer::ClockTimer(const QSharedPointer<Clock> &pClock, int intervalMs, QObject *parent)
    : QObject(parent), m_pClock(pClock), m_intervalMs(intervalMs)
{
    if (!pClock->IsManual())
    {
        m_pTimer = new QTimer(this);
        m_pTimer->setSingleShot(m_bSingleShot);
        m_pTimer->setInterval(intervalMs);
        connect(m_pTimer, &QTimer::timeout, this, &ClockTimer::Timeout);
    }
}

ClockTimer::~ClockTimer()
{
    if (m_pTimer)
        return;
    if (const QSharedPointer<Clock> pClock = m_pClock.toStrongRef())
    {
        const QMutexLocker lock(&pClock->m_mutex);
        pClock->m_timers.removeOne(this);
    }
}

void ClockTimer::Start()
{
    if (m_pTimer)
    {
        m_pTimer->start();
        return;
    }
    if (const QSharedPointer<Clock> pClock = m_pClock.toStrongRef())
    {
        const QMutexLocker lock(&pClock->m_mutex);
        ArmLocked(*pClock);
    }
}

void ClockTimer::ArmLocked(const Clock &clock)
{
    m_deadlineMs = clock.m_nowMs + m_intervalMs;
    m_deferredRound = m_intervalMs <= 0 ? clock.m_activeRound : 0;
}

void ClockTimer::Stop()
{
    if (m_pTimer)
    {
        m_pTimer->stop();
        return;
    }
    if (const QSharedPointer<Clock> pClock = m_pClock.toStrongRef())
    {
        const QMutexLocker lock(&pClock->m_mutex);
        m_deadlineMs = -1;
    }
}

void ClockTimer::SetInterval(int intervalMs)
{
    if (m_pTimer)
    {
        m_intervalMs = intervalMs;
        m_pTimer->setInterval(intervalMs);
        return;
    }
    const QSharedPointer<Clock> pClock = m_pClock.toStrongRef();
    if (!pClock)
    {
        m_intervalMs = intervalMs;
        return;
    }
    const QMutexLocker lock(&pClock->m_mutex);
    m_intervalMs = intervalMs;
    if (m_deadlineMs >= 0)
        ArmLocked(*pClock);
}

void ClockTimer::SetSingleShot(bool bSingleShot)
{
    if (m_pTimer)
    {
        m_bSingleShot = bSingleShot;
        m_pTimer->setSingleShot(bSingleShot);
        return;
    }
    const QSharedPointer<Clock> pClock = m_pClock.toStrongRef();
    if (!pClock)
    {
        m_bSingleShot = bSingleShot;
        return;
    }
    const QMutexLocker lock(&pClock->m_mutex);
    m_bSingleShot = bSingleShot;
}

void ClockTimer::SetTimerType(Qt::TimerType type)
{
    if (m_pTimer)
        m_pTimer->setTimerType(type);
}

bool ClockTimer::IsActive() const
{
    if (m_pTimer)
        return m_pTimer->isActive();
    const QSharedPointer<Clock> pClock = m_pClock.toStrongRef();
    if (!pClock)
        return false;
    const QMutexLocker lock(&pClock->m_mutex);
    return m_deadlineMs >= 0;
}
} // namespace K7V
