#pragma once

#include <QtGlobal>

#include <atomic>

namespace K7V
{
class ILogHandler;

/// Routes every message of the process (Qt's own and the log helpers') to one ILogHandler by
/// installing itself as Qt's message handler. Initialize and Reset run on the main thread, at
/// start-up before other threads log and at shutdown.
class LoggerHub
{
public:
    LoggerHub() = delete;

    /// Installs the hub as Qt's message handler, handing every message to `handler` (not owned).
    /// A null handler changes nothing and logs a warning.
    static void Initialize(ILogHandler *handler);

    /// Puts back the message handler that Initialize replaced; nothing before Initialize.
    static void Reset();

    /// The handler Initialize installs: builds a LogData and passes it to the handler on the
    /// calling thread. Nothing else sees the message.
    static void LogMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

private:
    static std::atomic<ILogHandler *> m_pLogHandler;
    static QtMessageHandler m_DefaultMessageHandler;
};
} // namespace K7V
