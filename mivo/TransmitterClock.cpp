#include "TransmitterClock.h"

#include "Utils.h"

#include <QThread>
#include <QTimer>

namespace K7V::Mivo
{
TransmitterClock::Ptr_t TransmitterClock::System()
{
    static const Ptr_t s_pSystem(new TransmitterClock(false, 0));
    return s_pSystem;
}

TransmitterClock::Ptr_t TransmitterClock::CreateManual(const QDateTime &start)
{
    return Ptr_t(new TransmitterClock(true, start.toMSecsSinceEpoch()));
}

TransmitterClock::TransmitterClock(bool bManual, qint64 startMs) : m_bManual(bManual), m_nowMs(startMs) {}

TransmitterClock::~TransmitterClock() = default;

qint64 TransmitterClock::NowMs() const
{
    if (!m_bManual)
        return QDateTime::currentMSecsSinceEpoch();
    const QMutexLocker lock(&m_mutex);
    return m_nowMs;
}

QDateTime TransmitterClock::Now() const
{
    return LocalDateTime(NowMs());
}

QDateTime TransmitterClock::LocalDateTime(qint64 msSinceEpoch)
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

TransmitterClockTimer *TransmitterClock::CreateTimer(int intervalMs, QObject *parent)
{
    auto *pTimer = new TransmitterClockTimer(sharedFromThis(), intervalMs, parent);
    if (m_bManual)
    {
        const QMutexLocker lock(&m_mutex);
        m_timers.append(pTimer);
    }
    return pTimer;
}

void TransmitterClock::Advance(qint64 ms)
{
    if (!m_bManual)
    {
        Utils::LogDebug({QStringLiteral("Cannot advance the system clock")});
        return;
    }
    const QMutexLocker lock(&m_mutex);
    const qint64 targetMs = m_nowMs + qMax<qint64>(ms, 0);
    // Step from deadline to deadline so that timers fire in time order and a timer restarted by
    // another one's handler is seen at its new deadline.
    for (;;)
    {
        qint64 nextMs = targetMs + 1;
        for (const TransmitterClockTimer *pTimer : std::as_const(m_timers))
            if (pTimer->m_deadlineMs >= 0 && pTimer->m_deadlineMs < nextMs)
                nextMs = pTimer->m_deadlineMs;
        if (nextMs > targetMs)
            break;
        m_nowMs = qMax(m_nowMs, nextMs);
        // A handler may stop, start or delete timers: each is looked up again before it fires.
        const QList<TransmitterClockTimer *> timers = m_timers;
        for (TransmitterClockTimer *pTimer : timers)
            FireIfDue(pTimer);
    }
    m_nowMs = targetMs;
}

void TransmitterClock::FireIfDue(TransmitterClockTimer *pTimer)
{
    if (!m_timers.contains(pTimer) || pTimer->m_deadlineMs < 0 || m_nowMs < pTimer->m_deadlineMs)
        return;
    pTimer->m_deadlineMs = -1;
    // The lock keeps the timer alive here: its destructor waits for it to leave the list.
    if (pTimer->thread() == QThread::currentThread())
        emit pTimer->Timeout();
    else
        QMetaObject::invokeMethod(pTimer, [pTimer] { emit pTimer->Timeout(); }, Qt::QueuedConnection);
}

TransmitterClockTimer::TransmitterClockTimer(const QSharedPointer<TransmitterClock> &pClock, int intervalMs,
                                             QObject *parent)
    : QObject(parent), m_pClock(pClock), m_intervalMs(intervalMs)
{
    if (!pClock->IsManual())
    {
        m_pTimer = new QTimer(this);
        m_pTimer->setSingleShot(true);
        m_pTimer->setInterval(intervalMs);
        connect(m_pTimer, &QTimer::timeout, this, &TransmitterClockTimer::Timeout);
    }
}

TransmitterClockTimer::~TransmitterClockTimer()
{
    if (m_pTimer)
        return;
    if (const QSharedPointer<TransmitterClock> pClock = m_pClock.toStrongRef())
    {
        const QMutexLocker lock(&pClock->m_mutex);
        pClock->m_timers.removeOne(this);
    }
}

void TransmitterClockTimer::Start()
{
    if (m_pTimer)
    {
        m_pTimer->start();
        return;
    }
    if (const QSharedPointer<TransmitterClock> pClock = m_pClock.toStrongRef())
    {
        const QMutexLocker lock(&pClock->m_mutex);
        m_deadlineMs = pClock->m_nowMs + m_intervalMs;
    }
}

void TransmitterClockTimer::Stop()
{
    if (m_pTimer)
    {
        m_pTimer->stop();
        return;
    }
    if (const QSharedPointer<TransmitterClock> pClock = m_pClock.toStrongRef())
    {
        const QMutexLocker lock(&pClock->m_mutex);
        m_deadlineMs = -1;
    }
}

bool TransmitterClockTimer::IsActive() const
{
    if (m_pTimer)
        return m_pTimer->isActive();
    const QSharedPointer<TransmitterClock> pClock = m_pClock.toStrongRef();
    if (!pClock)
        return false;
    const QMutexLocker lock(&pClock->m_mutex);
    return m_deadlineMs >= 0;
}
} // namespace K7V::Mivo
