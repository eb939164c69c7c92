#pragma once

#include <QDateTime>
#include <QEnableSharedFromThis>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSharedPointer>
#include <QWeakPointer>

#include <functional>

class QTimer;

namespace K7V
{
class ClockTimer;

/// The time a component's timers go by, where a test must be able to drive it: the Mivo
/// transmitters' in-range window and RSSI ages, the scanners' ticks, the EM373x receivers'
/// connection age, the Axient load waits and the group broadcast countdown. The system clock reads
/// the wall clock (and a monotonic one) and runs its timers on Qt's timers. A manual clock (tests,
/// simulations) stands still until Advance() moves it, and fires the timers that fall due on the
/// way, in order.
///
/// A manual clock may be shared by objects on several threads (a test's devices are made on the
/// controller's worker threads and live on its thread, while the test advances the clock from its
/// own): it guards its time and its timers' deadlines with a lock, and never holds it while a
/// handler runs. A timer due on the advancing thread fires there, before Advance() returns; a timer
/// of another thread fires in that thread's event loop. A timer started with no interval while the
/// clock advances fires at the next Advance(), as a zero QTimer fires on the event loop's next pass.
class Clock : public QObject, public QEnableSharedFromThis<Clock>
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<Clock>;

    /// The wall clock, shared by every object that is not given another one.
    static Ptr_t System();
    /// A clock that starts at `start` and moves only with Advance().
    static Ptr_t CreateManual(const QDateTime &start);

    ~Clock() override;

    bool IsManual() const { return m_bManual; }
    /// Milliseconds since the epoch.
    qint64 NowMs() const;
    /// Milliseconds of a clock that never goes back, for ages and deadlines (the system clock's
    /// steady clock; a manual clock's own time).
    qint64 MonotonicMs() const;
    /// The current local date and time, with the local offset from UTC of that moment.
    QDateTime Now() const;
    /// The local date and time of an instant, carrying its offset from UTC.
    static QDateTime LocalDateTime(qint64 msSinceEpoch);

    /// A stopped single-shot timer of `intervalMs` owned by `parent` (it moves threads with it).
    ClockTimer *CreateTimer(int intervalMs, QObject *parent);

    /// Manual clock only: moves time on by `ms`, firing every timer whose deadline is reached.
    /// Ignored (with a debug line) on the system clock.
    void Advance(qint64 ms);

    /// Calls `condition` every `period` ms (of real time, events running in between, as
    /// Utils::WaitForCondition does) until it holds (true) or `timeout` ms of this clock have
    /// passed or the application is about to quit (false). On the system clock it is
    /// Utils::WaitForCondition; a manual clock's wait ends only when the clock is advanced past it.
    bool WaitForCondition(unsigned int period, unsigned int timeout, const std::function<bool()> &condition) const;

private:
    friend class ClockTimer;

    explicit Clock(bool bManual, qint64 startMs);
    /// Moves the time to the next deadline not after `targetMs` and re-arms the timers due there,
    /// handing those of other threads to their event loops; returns the first one of this thread,
    /// for the caller to fire unlocked, or null when the time has reached `targetMs`.
    ClockTimer *TakeNextDue(qint64 targetMs, quint64 round);

    const bool m_bManual = false;
    // Manual clock: guards m_nowMs, the rounds, m_timers and the timers' deadlines; held only
    // around plain reads and writes, never while a handler runs.
    mutable QMutex m_mutex;
    qint64 m_nowMs = 0;
    // Manual clock: the count of Advance() calls, and the one under way (0: none).
    quint64 m_lastRound = 0;
    quint64 m_activeRound = 0;
    // Manual clock: its live timers; a timer leaves the list in its destructor.
    QList<ClockTimer *> m_timers;
};

/// A timer that goes by a Clock: single-shot unless set to repeat. Start() (re)starts the full
/// interval; a repeating timer's next deadline is one interval after the one it fired at.
class ClockTimer : public QObject
{
    Q_OBJECT

public:
    ~ClockTimer() override;

    void Start();
    void Stop();
    bool IsActive() const;
    int Interval() const { return m_intervalMs; }
    /// Sets the interval; a running timer starts over with it (as QTimer does).
    void SetInterval(int intervalMs);
    /// Whether the timer fires once per Start() (the default) or every interval until stopped.
    void SetSingleShot(bool bSingleShot);
    bool IsSingleShot() const { return m_bSingleShot; }
    /// System clock: the accuracy of the Qt timer underneath (coarse unless set).
    void SetTimerType(Qt::TimerType type);

Q_SIGNALS:
    void Timeout();

private:
    friend class Clock;

    ClockTimer(const QSharedPointer<Clock> &pClock, int intervalMs, QObject *parent);
    /// Manual clock, its lock held: sets the deadline one interval from now.
    void ArmLocked(const Clock &clock);

    // Weak: an owner may let its clock go before its child timers are deleted.
    QWeakPointer<Clock> m_pClock;
    int m_intervalMs = 0;
    bool m_bSingleShot = true;
    // Manual clock: deadline in clock milliseconds, -1 when stopped; guarded by the clock's lock.
    qint64 m_deadlineMs = -1;
    // Manual clock: the advance during which the timer was started with no interval, which must
    // not fire it again; guarded by the clock's lock.
    quint64 m_deferredRound = 0;
    // System clock: the Qt timer that does the waiting.
    QTimer *m_pTimer = nullptr;
};
} // namespace K7V
