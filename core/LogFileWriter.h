#pragma once

#include "LogData.h"

#include <QFile>
#include <QMutex>
#include <QObject>

namespace K7V
{
/// Writes log records to the log file, one line each, flushed to the operating system line by
/// line. Lives on a thread of its own: its owner moves it there, opens the file, hands it records
/// with QueueLogData (or queued calls of WriteLogData), and closes the file once that thread has
/// finished its queue.
class LogFileWriter : public QObject
{
    Q_OBJECT

public:
    LogFileWriter();
    ~LogFileWriter() override;

    /// Opens `path` for appending (created when missing); false when it cannot be opened.
    bool OpenLogFile(const QString &path);

    /// Flushes and closes the file if it is open.
    void CloseLogFile();

    /// Writes one line for the record. Runs on the writer's thread. While the file is closed the
    /// record is dropped; the first dropped record of the run gives one warning.
    Q_INVOKABLE void WriteLogData(const LogData &data);

    /// Callable from any thread: queues the record to the writer's thread. A critical or fatal
    /// record is written and flushed before this returns (after the records queued before it), so
    /// the line that explains a crash is on disk before the process goes down.
    void QueueLogData(const LogData &data);

private:
    QFile m_logFile;
    // Serialises the direct writes of urgent records while the writer's thread does not run.
    QMutex m_directWriteMutex;
};
} // namespace K7V
