/*
 * Judges by the time since the last report whether the readings on held live objects are current,
 * and sets that flag on each object. Reports stamp a time per source; a repeating timer compares
 * the stamps with each object's window and marks the late ones stale, while a new report brings
 * them back without waiting for a tick. The stale index mirrors the sStaleSource of the watched
 * records, so the two have to change together. Setting the flag runs listeners that may watch or
 * unwatch objects, so the tables are settled before it and no reference into them is used after
 * it.
 */
#include "LiveReadingMonitor.h"

#include "DeviceLiveData.h"
#include "MapAttributeItem.h"

#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace K7V
{
namespace
{
// The value of one attribute map the live object holds under `key`; null when there is none.
QVariant ValueOf(const DeviceLiveData &liveData, const QString &key)
{
    const QVariant held = liveData.value(key);
    // A value held as anything but a map gives an invalid QVariant, which ReadSource turns into an
    // empty source id or the default interval.
    if (held.metaType() != QMetaType::fromType<QVariantMap>())
        return {};
    return held.toMap().value(MapAttributeItem::Item::SubItem::sValue);
}
} // namespace

LiveReadingMonitor::LiveReadingMonitor(Clock::Ptr_t pClock, QObject *parent)
    : QObject(parent), m_pClock(pClock ? pClock : Clock::System())
{
    m_pTimer = m_pClock->CreateTimer(s_nCheckPeriodMs, this);
    m_pTimer->SetSingleShot(false);
    connect(m_pTimer, &ClockTimer::Timeout, this, &LiveReadingMonitor::Check);
}

LiveReadingMonitor::~LiveReadingMonitor() = default;

void LiveReadingMonitor::SetClock(Clock::Ptr_t pClock)
{
    if (!pClock || pClock == m_pClock)
        return;
    // Times of two monotonic clocks cannot be compared, so each stamp moves to the new clock's
    // present and its source gets a full window again.
    const qint64 nNowMs = pClock->MonotonicMs();
    for (qint64 &nLastHeardMs : m_lastHeardMs)
        nLastHeardMs = nNowMs;
    // Deleting the old timer also drops its connection; otherwise Check would go on running by the
    // old clock as well.
    delete m_pTimer;
    m_pClock = pClock;
    m_pTimer = m_pClock->CreateTimer(s_nCheckPeriodMs, this);
    m_pTimer->SetSingleShot(false);
    connect(m_pTimer, &ClockTimer::Timeout, this, &LiveReadingMonitor::Check);
    UpdateTimer();
    Check();
}

qint64 LiveReadingMonitor::WindowMs(qint64 nIntervalMs)
{
    // An interval of 500 ms gives 1500; one of 200 gives 600, raised to 1000; a negative one
    // counts as 0 and also gives 1000.
    return std::max(s_nIntervalsToStale * std::max<qint64>(nIntervalMs, 0), s_nShortestWindowMs);
}

bool LiveReadingMonitor::IsCurrent(qint64 nLastHeardMs, qint64 nNowMs, qint64 nIntervalMs)
{
    // The edge still counts as current: with an interval of 500, a source heard at 10000 is
    // current at 11500 and stale at 11501.
    return nLastHeardMs < 0 || nNowMs - nLastHeardMs <= WindowMs(nIntervalMs);
}

void LiveReadingMonitor::NoteHeard(const QString &sSourceId)
{
    // The stamp is written first, so a listener that causes a judgement during the next call
    // already finds the new time.
    m_lastHeardMs.insert(sSourceId, m_pClock->MonotonicMs());
    SetSourceCurrent(sSourceId);
}

void LiveReadingMonitor::Forget(const QString &sSourceId)
{
    m_lastHeardMs.remove(sSourceId);
    SetSourceCurrent(sSourceId);
}

void LiveReadingMonitor::SetSourceCurrent(const QString &sSourceId)
{
    if (m_staleBySource.isEmpty())
        return;
    // Taken out first: the objects' listeners may hold or release live objects.
    const QList<DeviceLiveData *> stale = m_staleBySource.values(sSourceId);
    for (DeviceLiveData *pLiveData : stale)
    {
        // Looked up again because a listener run for an earlier object may have unwatched this
        // one; its pointer is then skipped without being dereferenced.
        const auto it = m_watched.find(pLiveData);
        if (it != m_watched.end())
            SetCurrent(pLiveData, *it);
    }
}

void LiveReadingMonitor::Watch(DeviceLiveData *pLiveData, const Source_t *pSource)
{
    if (!pLiveData || !pSource)
        return;
    Watched_t &watched = m_watched[pLiveData];
    watched.pSource = pSource;
    ReadSource(pLiveData, watched);
    // `watched` must not be used after this call: a listener may add or remove records, which can
    // leave the reference dangling.
    Judge(pLiveData, watched, m_pClock->MonotonicMs());
    UpdateTimer();
}

void LiveReadingMonitor::NoteSourceChanged(DeviceLiveData *pLiveData)
{
    const auto it = m_watched.find(pLiveData);
    if (it == m_watched.end())
        return;
    ReadSource(pLiveData, *it);
    Judge(pLiveData, *it, m_pClock->MonotonicMs());
}

void LiveReadingMonitor::ReadSource(DeviceLiveData *pLiveData, Watched_t &watched) const
{
    const Source_t &source = *watched.pSource;
    watched.sSourceId =
        source.sSourceKey.isEmpty() ? pLiveData->GetUuid() : ValueOf(*pLiveData, source.sSourceKey).toString();
    bool bOk = false;
    const qint64 nIntervalMs = ValueOf(*pLiveData, source.sIntervalKey).toLongLong(&bOk);
    watched.nIntervalMs = bOk && nIntervalMs > 0 ? nIntervalMs : source.nDefaultIntervalMs;
}

void LiveReadingMonitor::Unwatch(DeviceLiveData *pLiveData)
{
    const auto it = m_watched.find(pLiveData);
    if (it == m_watched.end())
        return;
    // Has to come before the erase, since the record alone knows which source the object is filed
    // under; a leftover entry would keep a pointer to a released object.
    if (!it->sStaleSource.isEmpty())
        m_staleBySource.remove(it->sStaleSource, pLiveData);
    m_watched.erase(it);
    // A released object may be held again later (a vault's spare): it starts from current.
    pLiveData->SetReadingsCurrent(true);
    UpdateTimer();
}

void LiveReadingMonitor::Check()
{
    const qint64 nNowMs = m_pClock->MonotonicMs();
    // Judging sets properties whose listeners run at once and may hold or release live objects
    // (a view created or destroyed): the walk goes over a copy of the keys.
    m_checkList.clear();
    for (auto it = m_watched.cbegin(); it != m_watched.cend(); ++it)
        m_checkList.append(it.key());
    for (DeviceLiveData *pLiveData : std::as_const(m_checkList))
    {
        const auto it = m_watched.find(pLiveData);
        if (it != m_watched.end())
            Judge(pLiveData, *it, nNowMs);
    }
}

void LiveReadingMonitor::Judge(DeviceLiveData *pLiveData, Watched_t &watched, qint64 nNowMs)
{
    const QString &sSourceId = watched.sSourceId;
    // An empty id is not looked up, so an object without a source gets -1 and passes as never
    // heard.
    const auto itHeard = sSourceId.isEmpty() ? m_lastHeardMs.cend() : m_lastHeardMs.constFind(sSourceId);
    const qint64 nLastHeardMs = itHeard == m_lastHeardMs.cend() ? -1 : *itHeard;
    if (IsCurrent(nLastHeardMs, nNowMs, watched.nIntervalMs))
        SetCurrent(pLiveData, watched);
    else
        SetStale(pLiveData, watched, sSourceId);
}

void LiveReadingMonitor::SetStale(DeviceLiveData *pLiveData, Watched_t &watched, const QString &sSourceId)
{
    if (watched.sStaleSource == sSourceId)
        return;
    // An object can go from one late source straight to another; dropping the old entry keeps it
    // filed under one source at most.
    if (!watched.sStaleSource.isEmpty())
        m_staleBySource.remove(watched.sStaleSource, pLiveData);
    watched.sStaleSource = sSourceId;
    m_staleBySource.insert(sSourceId, pLiveData);
    // Last: its listeners run at once.
    pLiveData->SetReadingsCurrent(false);
}

void LiveReadingMonitor::SetCurrent(DeviceLiveData *pLiveData, Watched_t &watched)
{
    if (!watched.sStaleSource.isEmpty())
        m_staleBySource.remove(std::exchange(watched.sStaleSource, QString()), pLiveData);
    // Last: its listeners run at once.
    pLiveData->SetReadingsCurrent(true);
}

void LiveReadingMonitor::UpdateTimer()
{
    if (m_watched.isEmpty())
        m_pTimer->Stop();
    else if (!m_pTimer->IsActive())
        m_pTimer->Start();
}
} // namespace K7V
