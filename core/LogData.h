#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace K7V
{
/// One captured log message. An implicitly shared value that never changes after construction:
/// copies share one record with an atomic reference count, so they cross threads cheaply.
class LogData
{
public:
    /// An empty record: null timestamp, type 0, empty texts, line 0.
    LogData();
    /// Captures a message as the message handler receives it, stamped with the current local time
    /// and the calling thread.
    LogData(const QtMsgType &type, const QMessageLogContext &context, const QString &message);
    /// A record that stands for `original` (its type, thread, category and source) with another
    /// message, stamped with the current local time.
    LogData(const LogData &original, const QString &message);

    LogData(const LogData &other) = default;
    LogData &operator=(const LogData &other) = default;
    ~LogData() = default;

    QDateTime GetTimestamp() const;
    QtMsgType GetType() const;
    /// "0x" and the address of the logging thread's QThread object in lower-case hexadecimal.
    QString GetThread() const;
    QString GetCategory() const;
    QString GetFile() const;
    QString GetFunction() const;
    int GetLine() const;
    /// The message exactly as the handler received it.
    QString GetMessage() const;

private:
    struct Record_t;
    std::shared_ptr<const Record_t> m_record;
};
} // namespace K7V

Q_DECLARE_METATYPE(K7V::LogData)
