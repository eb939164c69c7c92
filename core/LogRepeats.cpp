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
    const Kind_t kind{record.GetType(),     record.GetThread(), record.GetCategory(), record.GetFile(),
                      record.GetFunction(), record.GetLine(),   record.GetMessage()};
    const QMutexLocker lock(&m_mutex);
    const auto found = m_runs.find(kind);
    if (found != m_runs.end() && nowMs - found->lastMs < s_nQuietMs)
    {
        found->lastMs = nowMs;
        ++found->nRepeats;
        ++m_nPending;
        return {};
    }
    if (found != m_runs.end())
    {
        // The earlier run has ended: its count, still held, goes before the record that starts
        // the next one.
        QList<LogData> written;
        if (found->nRepeats > 0)
            written.append(LogData(found->first, CountMessage(found->first.GetMessage(), found->nRepeats)));
        m_nPending -= found->nRepeats;
        *found = Run_t{record, nowMs, nowMs, 0};
        written.append(record);
        return written;
    }
    if (m_runs.size() < s_nMaxKinds)
        m_runs.insert(kind, Run_t{record, nowMs, nowMs, 0});
    return {record};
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
            counts.append(LogData(it->first, CountMessage(it->first.GetMessage(), it->nRepeats)));
            m_nPending -= it->nRepeats;
            it->nRepeats = 0;
            it->startMs = nowMs;
        }
        if (bAll || bQuiet)
            it = m_runs.erase(it);
        else
            ++it;
    }
    return counts;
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
