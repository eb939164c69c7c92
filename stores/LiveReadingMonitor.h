#pragma once

#include "Clock.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace K7V
{
class DeviceLiveData;

/// Tells, for the live objects that views hold, whether the readings they show are current. A
/// reading comes from a source (a receiver for its channels' meters, a transmitter for its
/// heartbeat's battery and RSSI) that sends at a normal interval; it is current while the source
/// was heard within three of those intervals, and never counts as old sooner than one second after
/// the last one, so that a burst of work on the GUI thread or a late datagram does not make a
/// healthy meter flicker. A source never heard (or forgotten) is not judged: what shows of it is
/// the device's own business (offline when it is gone).
///
/// The stores say when a source is heard (NoteHeard: one hash write, nothing allocated once the
/// source is known); the vaults hand it the live objects while they are held. One timer on the
/// clock looks at the held objects a few times a second while any is held, and an object that went
/// old comes back at the next report of its source. GUI thread only.
class LiveReadingMonitor : public QObject
{
    Q_OBJECT

public:
    /// How a vault's live objects name their source and its interval: the value of `sSourceKey`
    /// in the object (the object's own row id when empty), and the value of `sIntervalKey` in
    /// milliseconds (`nDefaultIntervalMs` while it holds no positive number).
    struct Source_t
    {
        QString sSourceKey;
        QString sIntervalKey;
        int nDefaultIntervalMs = 0;
    };

    static constexpr int s_nIntervalsToStale = 3;
    static constexpr qint64 s_nShortestWindowMs = 1000;
    /// How often the held objects are looked at, in milliseconds.
    static constexpr int s_nCheckPeriodMs = 250;

    /// Goes by `pClock` (the system clock when null).
    explicit LiveReadingMonitor(Clock::Ptr_t pClock = Clock::Ptr_t(), QObject *parent = nullptr);
    ~LiveReadingMonitor() override;

    /// Goes by another clock from now on; the sources heard so far count as heard now.
    void SetClock(Clock::Ptr_t pClock);

    /// How long after its last report a source of that interval stays current, in milliseconds.
    static qint64 WindowMs(qint64 nIntervalMs);
    /// Whether a reading last heard at `nLastHeardMs` is current at `nNowMs`; one never heard
    /// (negative) is.
    static bool IsCurrent(qint64 nLastHeardMs, qint64 nNowMs, qint64 nIntervalMs);

    /// The source sent something now.
    void NoteHeard(const QString &sSourceId);
    /// The source is gone: it is no longer judged.
    void Forget(const QString &sSourceId);

    /// Judges the object from now on, at once and then at every check, until Unwatch. `pSource`
    /// is the vault's and outlives the watch.
    void Watch(DeviceLiveData *pLiveData, const Source_t *pSource);
    void Unwatch(DeviceLiveData *pLiveData);
    /// The object's source or interval may have changed (its row was filled, emptied or changed
    /// those values): reads them again and judges it. Nothing for an object not watched.
    void NoteSourceChanged(DeviceLiveData *pLiveData);

private:
    struct Watched_t
    {
        const Source_t *pSource = nullptr;
        /// As the object held them when last read: read again only when they may have changed.
        QString sSourceId;
        qint64 nIntervalMs = 0;
        /// The source id it was found old under, empty while it is current.
        QString sStaleSource;
    };

    /// Judges every held object now.
    void Check();
    void ReadSource(DeviceLiveData *pLiveData, Watched_t &watched) const;
    void Judge(DeviceLiveData *pLiveData, Watched_t &watched, qint64 nNowMs);
    void SetStale(DeviceLiveData *pLiveData, Watched_t &watched, const QString &sSourceId);
    void SetCurrent(DeviceLiveData *pLiveData, Watched_t &watched);
    /// Brings back every held object found old under that source.
    void SetSourceCurrent(const QString &sSourceId);
    void UpdateTimer();

    Clock::Ptr_t m_pClock;
    ClockTimer *m_pTimer = nullptr;
    /// Monotonic milliseconds of each source's last report.
    QHash<QString, qint64> m_lastHeardMs;
    QHash<DeviceLiveData *, Watched_t> m_watched;
    /// The objects a check walks, filled anew at each check (it keeps its room).
    QList<DeviceLiveData *> m_checkList;
    /// The held objects found old, by their source: a report brings them back at once.
    QMultiHash<QString, DeviceLiveData *> m_staleBySource;
};
} // namespace K7V
