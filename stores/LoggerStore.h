#pragma once

#include "Clock.h"
#include "ILogHandler.h"
#include "LogData.h"
#include "LogFileWriter.h"
#include "LogRepeats.h"
#include "QFStore.h"

#include <QString>
#include <QThread>

#include <atomic>

#include "QSListModel.h"

namespace K7V
{
/// The process-wide log sink: every record of the process reaches LogHandler, is written to this
/// run's log file by a writer on a thread of its own, and the most recent records are kept in a
/// small list model. At creation it deletes log files older than 30 days and opens a new file named
/// after the start time. Handles no actions. A record that comes again and again is written once,
/// and its repeats as one record with their count when they stop (LogRepeats), by the store's clock.
///
/// LogHandler is called on any thread and only posts; the model is touched on the GUI thread (the
/// store's), the file on the writer's thread.
class LoggerStore : public QFStore, public ILogHandler
{
    Q_OBJECT
    Q_PROPERTY(uint uiMessageLimit READ GetUiMessageLimit WRITE SetUiMessageLimit NOTIFY uiMessageLimitChanged)
    Q_PROPERTY(QSListModel *logModel READ GetUiMessageModel NOTIFY logModelChanged)

public:
    static const QString s_szLogFileNameBase;

    /// The process-wide instance, created on the first call on the GUI thread.
    static LoggerStore *GetInstance();

    /// The application uses GetInstance(); a separate instance is for tests, which may give it a
    /// clock of their own (the wall clock without one).
    explicit LoggerStore(QObject *parent = nullptr, Clock::Ptr_t pClock = Clock::Ptr_t());
    /// Detaches from the log hub, lets the writer finish what was queued, stops it, closes the file.
    ~LoggerStore() override;

    void LogHandler(const LogData &data) override;

    void SetUiMessageLimit(unsigned int nLimit);
    unsigned int GetUiMessageLimit() const;
    QSListModel *GetUiMessageModel() const;

    /// The log folder inside the application data folder (created when missing).
    static QString GetLogDirectory();
    /// A new log file's path, named after the current local time.
    static QString GetNewLogFilename();
    /// Deletes the *.log files of the log folder last modified more than 30 days ago.
    static void RemoveOutOfDateFiles();

    /// The file this run writes to.
    QString GetLogFilename() const;

    /// Writes the count records of every run of repeats held now, ended or not, as the store's
    /// end does: at the quit, before anything waits. The store's thread.
    void PassHeldRepeats();

    Q_INVOKABLE void LogToUi(const K7V::LogData &data);
    Q_INVOKABLE void EnforceUiMessageLimit();

signals:
    void uiMessageLimitChanged(uint nNewLimit);
    void logModelChanged();

private:
    /// Hands a record to the file and to the model.
    void Pass(const LogData &data);
    /// Passes the count records of the runs of repeats that have ended; runs on the store's thread.
    void PassEndedRepeats();

    QThread m_writerThread;
    LogFileWriter m_logFileWriter;
    unsigned int m_nUiMessageLimit = 50;
    QSListModel *m_pLogModel = nullptr;
    QString m_logFilename;
    LogRepeats m_repeats;
    // Times the runs of repeats.
    Clock::Ptr_t m_pClock;
    // Asks for the ended runs while repeats are held; started from the logging threads through
    // the store's event loop, once per watch.
    ClockTimer *m_pRepeatsTimer = nullptr;
    std::atomic<bool> m_bRepeatsWatched{false};
};
} // namespace K7V
