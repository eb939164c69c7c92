#pragma once

#include "LogData.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>

#include <list>

namespace K7V
{
/// Keeps a log from being flooded by one record written again and again (a warning per row of a
/// list, per delegate of a view): the first record of a kind is written; the same record coming
/// again (same type, thread, category, source and message) while its run lasts is counted instead,
/// and one record with the count is handed out when the run ends. A run lasts while the record
/// comes again within a second of its last coming; a run that never pauses has its count handed
/// out once a minute. Critical and fatal records always pass. A bounded number of kinds is kept: a
/// new kind beyond them takes the place of the kind that came last the longest time ago (its held
/// count handed out first), so however many kinds have passed, a flood is counted (as long as fewer
/// kinds than are kept come between two of its records). Callable from any thread; times are
/// milliseconds of a monotonic clock; each record costs a hash look-up.
class LogRepeats
{
public:
    /// The pause that ends a run.
    static constexpr qint64 s_nQuietMs = 1000;
    /// The longest span one count covers.
    static constexpr qint64 s_nLongestRunMs = 60000;
    /// Kinds tracked at once; a further kind takes the place of the quietest.
    static constexpr int s_nMaxKinds = 256;

    /// The records to write now, in order: none when `record` was counted as a repeat; else
    /// `record`, after the count record of its kind's earlier run, or of the kind whose place it
    /// takes, when that count is still held.
    QList<LogData> Admit(const LogData &record, qint64 nowMs);

    /// The count records of the runs that have ended by `nowMs` (of every run with `bAll`): each is
    /// the run's first record with the count added to its message, stamped now. Kinds whose run has
    /// ended are forgotten.
    QList<LogData> TakeEnded(qint64 nowMs, bool bAll = false);

    /// Whether repeats are counted that TakeEnded has not handed out yet.
    bool HasPending() const;

    /// The message of a count record: "<message> (repeated N more times)", "1 more time" for one.
    static QString CountMessage(const QString &message, qint64 nRepeats);

private:
    struct Kind_t
    {
        QtMsgType type = QtDebugMsg;
        QString thread;
        QString category;
        QString file;
        QString function;
        int line = 0;
        QString message;

        bool operator==(const Kind_t &other) const = default;
    };
    friend size_t qHash(const Kind_t &kind, size_t seed);

    struct Run_t
    {
        Kind_t kind;
        LogData first;
        qint64 startMs = 0;
        qint64 lastMs = 0;
        qint64 nRepeats = 0;
    };
    using Runs_t = std::list<Run_t>;

    /// The count record of the run, when it holds a count, added to `written`; the count is no
    /// longer held.
    void TakeCount(Run_t &run, QList<LogData> &written);

    mutable QMutex m_mutex;
    /// The kinds' runs, the one that came last the longest time ago first.
    Runs_t m_runs;
    QHash<Kind_t, Runs_t::iterator> m_runOfKind;
    qint64 m_nPending = 0;
};
} // namespace K7V
