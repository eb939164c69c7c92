/*
 * Takes in log records, holds back repeats, and passes the rest both to a file writer on its own
 * thread and to a list model for the UI. LogHandler reaches the model and the timer only through
 * queued calls, so both are used on the store's own thread. The timer passes on the counts of
 * ended repeats and stops once none is pending. At destruction the order matters: the hub lets go,
 * held counts are queued, the writer's queue is drained, and only then are the thread and the file
 * closed.
 */
#include "LoggerStore.h"

#include "AppStore.h"
#include "LoggerHub.h"
#include "QSListModel.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace K7V
{
const QString LoggerStore::s_szLogFileNameBase = QStringLiteral("TPLogFile");

namespace
{
const QString s_szLogDirectorySuffix = QStringLiteral("/Logs");
const QString s_szLogFileNamePattern = QStringLiteral("/%1_%2.log");
const QString s_szLogFileTimeFormat = QStringLiteral("yyyy-MM-dd_hh_mm_ss");
const QStringList s_logFileNameFilters{QStringLiteral("*.log")};
const QString s_szOpenLogFileFailed = QStringLiteral("Failed to open log file: ");
const QString s_szLimitChanged = QStringLiteral("Log message history limit changed to ");
constexpr qint64 s_nLogFileMaxAgeDays = 30;

const QString s_szTypeRole = QStringLiteral("type");
const QString s_szTimeRole = QStringLiteral("time");
const QString s_szCategoryRole = QStringLiteral("category");
const QString s_szMsgRole = QStringLiteral("msg");
} // namespace

LoggerStore *LoggerStore::GetInstance()
{
    // Built at the first call, so the thread that makes this call is the one the store, its model
    // and its timer live on.
    static LoggerStore instance;
    return &instance;
}

LoggerStore::LoggerStore(QObject *parent, Clock::Ptr_t pClock)
    : QFStore(parent), m_pLogModel(new QSListModel(this)), m_pClock(pClock ? pClock : Clock::System())
{
    m_pRepeatsTimer = m_pClock->CreateTimer(int(LogRepeats::s_nQuietMs), this);
    m_pRepeatsTimer->SetSingleShot(false);
    connect(m_pRepeatsTimer, &ClockTimer::Timeout, this, &LoggerStore::PassEndedRepeats);
    // Qt moves only objects without a parent to another thread, so the writer must not be given
    // one.
    m_logFileWriter.moveToThread(&m_writerThread);
    m_writerThread.start();
    RemoveOutOfDateFiles();
    // Nothing can be queued to the writer yet: the store becomes the log handler only afterwards.
    m_logFilename = GetNewLogFilename();
    if (!m_logFileWriter.OpenLogFile(m_logFilename))
        qCritical().noquote() << s_szOpenLogFileFailed << m_logFilename;
}

LoggerStore::~LoggerStore()
{
    LoggerHub::Reset();
    // With true, repeats still going on are taken as well. They go to the file only, since calls
    // queued to this store would no longer be run.
    for (const LogData &count : m_repeats.TakeEnded(m_pClock->MonotonicMs(), true))
        m_logFileWriter.QueueLogData(count);
    // Records queued before the hub let go are still written: the last lines explain the exit.
    if (m_writerThread.isRunning())
        QMetaObject::invokeMethod(
            &m_logFileWriter, [] {}, Qt::BlockingQueuedConnection);
    m_writerThread.quit();
    m_writerThread.wait();
    m_logFileWriter.CloseLogFile();
}

void LoggerStore::LogHandler(const LogData &data)
{
    const QList<LogData> written = m_repeats.Admit(data, m_pClock->MonotonicMs());
    for (const LogData &record : written)
        Pass(record);
    // An empty result means the record was held back. The exchange lets one caller post the start,
    // however many threads hold repeats at once, and the start is queued because a timer must be
    // started on its own thread.
    if (written.isEmpty() && !m_bRepeatsWatched.exchange(true))
        QMetaObject::invokeMethod(m_pRepeatsTimer, &ClockTimer::Start, Qt::QueuedConnection);
}

void LoggerStore::Pass(const LogData &data)
{
    m_logFileWriter.QueueLogData(data);
    // The lambda carries its own copy of the record, as the caller's may be gone when the call
    // runs.
    QMetaObject::invokeMethod(
        this, [this, data] { LogToUi(data); }, Qt::QueuedConnection);
}

void LoggerStore::PassEndedRepeats()
{
    for (const LogData &count : m_repeats.TakeEnded(m_pClock->MonotonicMs()))
        Pass(count);
    // A repeat counted after this line finds the watch over and starts the timer again.
    m_bRepeatsWatched.store(false);
    // Testing before the flag is cleared could miss a repeat admitted in between: it would post no
    // start and stay held behind a stopped timer. One admitted after the clearing posts a start
    // that runs after this slot, and so after the Stop.
    if (m_repeats.HasPending())
        m_bRepeatsWatched.store(true);
    else
        m_pRepeatsTimer->Stop();
}

void LoggerStore::PassHeldRepeats()
{
    for (const LogData &count : m_repeats.TakeEnded(m_pClock->MonotonicMs(), true))
        Pass(count);
}

void LoggerStore::LogToUi(const LogData &data)
{
    m_pLogModel->append(QVariantMap{{s_szTypeRole, static_cast<int>(data.GetType())},
                                    {s_szTimeRole, data.GetTimestamp()},
                                    {s_szCategoryRole, data.GetCategory()},
                                    {s_szMsgRole, data.GetMessage()}});
    EnforceUiMessageLimit();
}

void LoggerStore::EnforceUiMessageLimit()
{
    // Signed 64-bit values keep the difference from wrapping: 3 rows under a limit of 5 give -2
    // and nothing is removed, while 105 under 100 drop the five oldest.
    const qint64 nSurplus = static_cast<qint64>(m_pLogModel->count()) - static_cast<qint64>(m_nUiMessageLimit);
    if (nSurplus > 0)
        m_pLogModel->remove(0, static_cast<int>(nSurplus));
}

void LoggerStore::SetUiMessageLimit(unsigned int nLimit)
{
    if (nLimit == m_nUiMessageLimit)
        return;
    m_nUiMessageLimit = nLimit;
    // Queued, so the rows are removed on the store's thread and not inside the caller's call.
    QMetaObject::invokeMethod(this, &LoggerStore::EnforceUiMessageLimit, Qt::QueuedConnection);
    qInfo().noquote().nospace() << s_szLimitChanged << nLimit;
    emit uiMessageLimitChanged(nLimit);
}

unsigned int LoggerStore::GetUiMessageLimit() const
{
    return m_nUiMessageLimit;
}

QSListModel *LoggerStore::GetUiMessageModel() const
{
    return m_pLogModel;
}

QString LoggerStore::GetLogFilename() const
{
    return m_logFilename;
}

QString LoggerStore::GetLogDirectory()
{
    const QString path = AppStore::GetAppDataLocation() + s_szLogDirectorySuffix;
    if (!QDir(path).exists())
        QDir().mkpath(path);
    return path;
}

QString LoggerStore::GetNewLogFilename()
{
    // The time format has no colons, which Windows does not allow in file names.
    return GetLogDirectory() + s_szLogFileNamePattern.arg(s_szLogFileNameBase,
                                                          QDateTime::currentDateTime().toString(s_szLogFileTimeFormat));
}

void LoggerStore::RemoveOutOfDateFiles()
{
    // QDir::Time puts the newest first, which lets the loop below stop at the first file that is
    // too old.
    const QFileInfoList entries = QDir(GetLogDirectory()).entryInfoList(s_logFileNameFilters, QDir::Files, QDir::Time);
    if (entries.isEmpty())
        return;
    const QDateTime limit = QDateTime::currentDateTime().addDays(-s_nLogFileMaxAgeDays);
    qsizetype nKept = 0;
    // For files 1, 12 and 40 days old nKept ends at 2, so only the last is removed; one exactly at
    // the limit stays.
    while (nKept < entries.size() && entries[nKept].lastModified() >= limit)
        ++nKept;
    for (qsizetype i = entries.size() - 1; i >= nKept; --i)
        QFile::remove(entries[i].absoluteFilePath());
}
} // namespace K7V
