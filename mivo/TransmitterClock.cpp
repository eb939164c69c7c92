#include "TransmitterClock.h"

#include "Utils.h"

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
    return m_bManual ? m_nowMs : QDateTime::currentMSecsSinceEpoch();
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
    auto *pTimer = new TransmitterClockTimer(this, intervalMs, parent);
    if (m_bManual)
        Register(pTimer);
    return pTimer;
}

void TransmitterClock::Register(TransmitterClockTimer *pTimer)
{
    m_timers.removeAll(nullptr);
    m_timers.append(pTimer);
}

void TransmitterClock::Advance(qint64 ms)
{
    if (!m_bManual)
    {
        Utils::LogDebug({QStringLiteral("Cannot advance the system clock")});
        return;
    }
    const qint64 targetMs = m_nowMs + qMax<qint64>(ms, 0);
    // Step from deadline to deadline so that timers fire in time order and a timer restarted by
    // another one's handler is seen at its new deadline.
    for (;;)
    {
        qint64 nextMs = targetMs + 1;
        for (const auto &pTimer : std::as_const(m_timers))
            if (pTimer && pTimer->m_deadlineMs >= 0 && pTimer->m_deadlineMs < nextMs)
                nextMs = pTimer->m_deadlineMs;
        if (nextMs > targetMs)
            break;
        m_nowMs = qMax(m_nowMs, nextMs);
        const auto timers = m_timers;
        for (const auto &pTimer : timers)
            if (pTimer)
                pTimer->CheckDeadline(m_nowMs);
    }
    m_nowMs = targetMs;
}

TransmitterClockTimer::TransmitterClockTimer(TransmitterClock *pClock, int intervalMs, QObject *parent)
    : QObject(parent), m_pClock(pClock), m_intervalMs(intervalMs), m_bManual(pClock->IsManual())
{
    if (!m_bManual)
    {
        m_pTimer = new QTimer(this);
        m_pTimer->setSingleShot(true);
        m_pTimer->setInterval(intervalMs);
        connect(m_pTimer, &QTimer::timeout, this, &TransmitterClockTimer::Timeout);
    }
}

TransmitterClockTimer::~TransmitterClockTimer() = default;

void TransmitterClockTimer::Start()
{
    if (m_pTimer)
        m_pTimer->start();
    else if (m_pClock)
        m_deadlineMs = m_pClock->NowMs() + m_intervalMs;
}

void TransmitterClockTimer::Stop()
{
    if (m_pTimer)
        m_pTimer->stop();
    m_deadlineMs = -1;
}

bool TransmitterClockTimer::IsActive() const
{
    return m_pTimer ? m_pTimer->isActive() : m_deadlineMs >= 0;
}

void TransmitterClockTimer::CheckDeadline(qint64 nowMs)
{
    if (m_deadlineMs < 0 || nowMs < m_deadlineMs)
        return;
    m_deadlineMs = -1;
    emit Timeout();
}
} // namespace K7V::Mivo
