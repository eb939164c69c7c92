/*
 * Collapses identical log records into the first one and a later count. Admit looks a record's
 * kind up in the hash, which leads to its run in the list; TakeEnded collects the counts of runs
 * that are over or have lasted too long. List and hash must change together under the mutex, and
 * m_nPending stays the sum of the runs' held repeats.
 */
#include "LogRepeats.h"

#include <QMutexLocker>

namespace K7V
{
size_t qHash(const LogRepeats::Kind_t &kind, size_t seed)
{
    return qHashMulti(seed, int(kind.type), kind.thread, kind.category, kind.file, kind.function, kind.line,
                      kind.message);
}

QList<LogData> LogRepeats::Admit(const LogData &record, qint64 nowMs)
{
    if (record.GetType() == QtCriticalMsg || record.GetType() == QtFatalMsg)
        return {record};
    Kind_t kind{record.GetType(),     record.GetThread(), record.GetCategory(), record.GetFile(),
                record.GetFunction(), record.GetLine(),   record.GetMessage()};
    const QMutexLocker lock(&m_mutex);
    QList<LogData> written;
    if (const auto found = m_runOfKind.constFind(kind); found != m_runOfKind.cend())
    {
        const Runs_t::iterator run = *found;
        // Splicing moves the node to the back without invalidating the iterator kept in the hash,
        // and leaves the longest silent kind at the front.
        m_runs.splice(m_runs.end(), m_runs, run);
        // With the last coming at 5000 ms, a record at 5999 ms is counted, while one at 6000 ms
        // starts a new run.
        if (nowMs - run->lastMs < s_nQuietMs)
        {
            run->lastMs = nowMs;
            ++run->nRepeats;
            ++m_nPending;
            return {};
        }
        // The earlier run has ended: its count, still held, goes before the record that starts
        // the next one.
        TakeCount(*run, written);
        run->first = record;
        run->startMs = nowMs;
        run->lastMs = nowMs;
    }
    else if (m_runs.size() >= size_t(s_nMaxKinds))
    {
        // The kind that came last the longest time ago gives way, its count told first: a flood
        // came more lately than that.
        const Runs_t::iterator run = m_runs.begin();
        TakeCount(*run, written);
        // Must come before the run is overwritten, since the old key is read from it.
        m_runOfKind.remove(run->kind);
        *run = Run_t{kind, record, nowMs, nowMs, 0};
        m_runs.splice(m_runs.end(), m_runs, run);
        m_runOfKind.insert(std::move(kind), run);
    }
    else
    {
        m_runs.push_back(Run_t{kind, record, nowMs, nowMs, 0});
        m_runOfKind.insert(std::move(kind), std::prev(m_runs.end()));
    }
    written.append(record);
    return written;
}

QList<LogData> LogRepeats::TakeEnded(qint64 nowMs, bool bAll)
{
    QList<LogData> counts;
    const QMutexLocker lock(&m_mutex);
    for (auto it = m_runs.begin(); it != m_runs.end();)
    {
        const bool bQuiet = nowMs - it->lastMs >= s_nQuietMs;
        if (it->nRepeats > 0 && (bAll || bQuiet || nowMs - it->startMs >= s_nLongestRunMs))
        {
            TakeCount(*it, counts);
            // A run that is still active stays listed with its count at zero, so its next count
            // covers a new span.
            it->startMs = nowMs;
        }
        if (bAll || bQuiet)
        {
            m_runOfKind.remove(it->kind);
            it = m_runs.erase(it);
        }
        else
        {
            ++it;
        }
    }
    return counts;
}

// Both callers hold the mutex, which this method relies on and does not lock itself.
void LogRepeats::TakeCount(Run_t &run, QList<LogData> &written)
{
    if (run.nRepeats == 0)
        return;
    written.append(LogData(run.first, CountMessage(run.first.GetMessage(), run.nRepeats)));
    m_nPending -= run.nRepeats;
    run.nRepeats = 0;
}

bool LogRepeats::HasPending() const
{
    const QMutexLocker lock(&m_mutex);
    return m_nPending > 0;
}

QString LogRepeats::CountMessage(const QString &message, qint64 nRepeats)
{
    return message + (nRepeats == 1 ? QStringLiteral(" (repeated 1 more time)")
                                    : QStringLiteral(" (repeated %1 more times)").arg(nRepeats));
}
} // namespace K7V
