#pragma once

#include <QDateTime>
#include <QEnableSharedFromThis>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QWeakPointer>

class QTimer;

namespace K7V::Mivo
{
class TransmitterClockTimer;

/// The time the transmitter devices go by: the in-range window and the age of RSSI readings.
/// The system clock reads the wall clock and runs its timers on Qt's timers. A manual clock
/// (tests, simulations) stands still until Advance() moves it, and fires the timers that fall due
/// on the way, in order.
///
/// A manual clock may be shared by devices on several threads (a test's devices are made on the
/// controller's worker threads and live on its thread, while the test advances the clock from its
/// own): it guards its time and its timers' deadlines with a lock. A timer due on the advancing
/// thread fires there, before Advance() returns; a timer of another thread fires in that thread's
/// event loop.
class TransmitterClock : public QObject, public QEnableSharedFromThis<TransmitterClock>
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<TransmitterClock>;

    /// The wall clock, shared by every device that is not given another one.
    static Ptr_t System();
    /// A clock that starts at `start` and moves only with Advance().
    static Ptr_t CreateManual(const QDateTime &start);

    ~TransmitterClock() override;

    bool IsManual() const { return m_bManual; }
    /// Milliseconds since the epoch.
    qint64 NowMs() const;
    /// The current local date and time, with the local offset from UTC of that moment.
    QDateTime Now() const;
    /// The local date and time of an instant, carrying its offset from UTC.
    static QDateTime LocalDateTime(qint64 msSinceEpoch);

    /// A stopped single-shot timer of `intervalMs` owned by `parent` (it moves threads with it).
    TransmitterClockTimer *CreateTimer(int intervalMs, QObject *parent);

    /// Manual clock only: moves time on by `ms`, firing every timer whose deadline is reached.
    /// Ignored (with a debug line) on the system clock.
    void Advance(qint64 ms);

private:
    friend class TransmitterClockTimer;

    explicit TransmitterClock(bool bManual, qint64 startMs);
    /// Fires `pTimer` if it is still registered and due; called with m_mutex held.
    void FireIfDue(TransmitterClockTimer *pTimer);

    const bool m_bManual = false;
    // Manual clock: guards m_nowMs, m_timers and the timers' deadlines. Recursive, as a timer's
    // handler on the advancing thread reads the clock and starts timers.
    mutable QRecursiveMutex m_mutex;
    qint64 m_nowMs = 0;
    // Manual clock: its live timers; a timer leaves the list in its destructor.
    QList<TransmitterClockTimer *> m_timers;
};

/// A single-shot timer that goes by a TransmitterClock. Start() (re)starts the full interval.
class TransmitterClockTimer : public QObject
{
    Q_OBJECT

public:
    ~TransmitterClockTimer() override;

    void Start();
    void Stop();
    bool IsActive() const;
    int Interval() const { return m_intervalMs; }

Q_SIGNALS:
    void Timeout();

private:
    friend class TransmitterClock;

    TransmitterClockTimer(const QSharedPointer<TransmitterClock> &pClock, int intervalMs, QObject *parent);

    // Weak: a device lets its clock go before its child timers are deleted.
    QWeakPointer<TransmitterClock> m_pClock;
    int m_intervalMs = 0;
    // Manual clock: deadline in clock milliseconds, -1 when stopped; guarded by the clock's lock.
    qint64 m_deadlineMs = -1;
    // System clock: the Qt timer that does the waiting.
    QTimer *m_pTimer = nullptr;
};
} // namespace K7V::Mivo
