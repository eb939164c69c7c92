#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSharedPointer>

namespace K7V::Mivo
{
class TransmitterClockTimer;

/// The time the transmitter devices go by: the in-range window and the age of RSSI readings.
/// The system clock reads the wall clock and runs its timers on Qt's timers. A manual clock
/// (tests, simulations) stands still until Advance() moves it, and fires the timers that fall due
/// on the way, in order, on the calling thread.
///
/// A manual clock and its timers are used from one thread.
class TransmitterClock : public QObject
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
    void Register(TransmitterClockTimer *pTimer);

    bool m_bManual = false;
    qint64 m_nowMs = 0;
    QList<QPointer<TransmitterClockTimer>> m_timers;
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

    TransmitterClockTimer(TransmitterClock *pClock, int intervalMs, QObject *parent);
    /// Manual clock: fires when the deadline is reached.
    void CheckDeadline(qint64 nowMs);

    QPointer<TransmitterClock> m_pClock;
    int m_intervalMs = 0;
    bool m_bManual = false;
    // Manual clock: deadline in clock milliseconds, -1 when stopped.
    qint64 m_deadlineMs = -1;
    // System clock: the Qt timer that does the waiting.
    class QTimer *m_pTimer = nullptr;
};
} // namespace K7V::Mivo
