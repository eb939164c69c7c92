#include "LoggerHub.h"

#include "ILogHandler.h"
#include "LogData.h"

#include <QMessageLogger>

namespace
{
const char *const s_szInvalidLogHandler = "Received an invalid application log handler.";
} // namespace

namespace K7V
{
std::atomic<ILogHandler *> LoggerHub::m_pLogHandler{nullptr};
QtMessageHandler LoggerHub::m_DefaultMessageHandler = nullptr;

void LoggerHub::Initialize(ILogHandler *handler)
{
    if (handler == nullptr)
    {
        QMessageLogger(nullptr, 0, nullptr).warning("%s", s_szInvalidLogHandler);
        return;
    }

    // Lets records travel through queued invocations, under both spellings of the type.
    qRegisterMetaType<LogData>();
    qRegisterMetaType<LogData>("LogData");

    m_pLogHandler.store(handler);
    const QtMessageHandler previous = qInstallMessageHandler(LogMessageHandler);
    // Installed twice, the hub would otherwise remember itself and Reset could never leave it.
    if (previous != LogMessageHandler)
        m_DefaultMessageHandler = previous;
}

void LoggerHub::Reset()
{
    if (m_DefaultMessageHandler != nullptr)
        qInstallMessageHandler(m_DefaultMessageHandler);
}

void LoggerHub::LogMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const LogData record(type, context, message);
    if (ILogHandler *handler = m_pLogHandler.load())
        handler->LogHandler(record);
}
} // namespace K7V
