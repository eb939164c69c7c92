#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

/// Collects every log line written while it lives (from any thread) and still prints them.
class GatewayTestLog
{
public:
    GatewayTestLog()
    {
        s_pActive = this;
        m_previous = qInstallMessageHandler(&GatewayTestLog::Handler);
    }
    ~GatewayTestLog()
    {
        qInstallMessageHandler(m_previous);
        s_pActive = nullptr;
    }

    QStringList Lines() const
    {
        QMutexLocker locker(&m_mutex);
        return m_lines;
    }

    /// How many lines contain `text`.
    int Count(const QString &text) const
    {
        int count = 0;
        for (const QString &line : Lines())
            count += line.contains(text) ? 1 : 0;
        return count;
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (GatewayTestLog *pLog = s_pActive)
        {
            {
                QMutexLocker locker(&pLog->m_mutex);
                pLog->m_lines.append(message);
            }
            if (pLog->m_previous)
                pLog->m_previous(type, context, message);
        }
    }

    static inline GatewayTestLog *s_pActive = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_lines;
};
