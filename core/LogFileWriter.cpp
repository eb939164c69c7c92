#include "LogFileWriter.h"

#include <QMessageLogger>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace
{
const char *const s_szLogFileNotOpen = "Failed to write log message to disk. Log file not open";
const QString s_sTimestampFormat = QStringLiteral("yyyy/MM/dd hh:mm:ss:zzz");
const QString s_sFieldSeparator = QStringLiteral("}, ");

QString FormatLine(const K7V::LogData &data)
{
    QString line;
    line.reserve(160 + data.GetMessage().size() + data.GetFile().size() + data.GetFunction().size());
    line += QStringLiteral("{time: ") + data.GetTimestamp().toString(s_sTimestampFormat) + s_sFieldSeparator;
    line += QStringLiteral("{thread: ") + data.GetThread() + s_sFieldSeparator;
    line += QStringLiteral("{file: ") + data.GetFile() + s_sFieldSeparator;
    line += QStringLiteral("{function: ") + data.GetFunction() + s_sFieldSeparator;
    line += QStringLiteral("{line: ") + QString::number(data.GetLine()) + s_sFieldSeparator;
    line += QStringLiteral("{type: ") + QString::number(static_cast<int>(data.GetType())) + s_sFieldSeparator;
    line += QStringLiteral("{category: ") + data.GetCategory() + s_sFieldSeparator;
    line += QStringLiteral("{msg: ") + data.GetMessage() + QStringLiteral("}\n");
    return line;
}
} // namespace

namespace K7V
{
LogFileWriter::LogFileWriter() = default;

LogFileWriter::~LogFileWriter()
{
    CloseLogFile();
}

bool LogFileWriter::OpenLogFile(const QString &path)
{
    m_logFile.close();
    m_logFile.setFileName(path);
    return m_logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void LogFileWriter::CloseLogFile()
{
    if (!m_logFile.isOpen())
        return;
    m_logFile.flush();
    m_logFile.close();
}

void LogFileWriter::WriteLogData(const LogData &data)
{
    // Given once per run, however many records are dropped; the warning itself comes back here as
    // a record and is dropped silently.
    static std::atomic<bool> fLoggedWarning{false};

    if (!m_logFile.isOpen())
    {
        if (!fLoggedWarning.exchange(true))
            QMessageLogger(nullptr, 0, nullptr).warning("%s", s_szLogFileNotOpen);
        return;
    }

    // One write per line, then straight to the operating system, so a crash loses no written line.
    m_logFile.write(FormatLine(data).toUtf8());
    m_logFile.flush();
}

void LogFileWriter::QueueLogData(const LogData &data)
{
    const bool urgent = data.GetType() == QtCriticalMsg || data.GetType() == QtFatalMsg;
    if (!urgent)
    {
        QMetaObject::invokeMethod(
            this, [this, data] { WriteLogData(data); }, Qt::QueuedConnection);
        return;
    }

    QThread *writerThread = thread();
    if (writerThread == QThread::currentThread())
    {
        WriteLogData(data);
        return;
    }
    if (writerThread == nullptr || !writerThread->isRunning())
    {
        // Nobody would take the queued record: write it here.
        const QMutexLocker lock(&m_directWriteMutex);
        WriteLogData(data);
        return;
    }
    // Runs after every record queued before it and returns once the line is on disk.
    QMetaObject::invokeMethod(
        this, [this, data] { WriteLogData(data); }, Qt::BlockingQueuedConnection);
}
} // namespace K7V
