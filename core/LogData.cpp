/*
 * Captures a log message in a record that is filled while still mutable and then kept behind a
 * pointer to const, so copies can share it between threads without a lock.
 */
#include "LogData.h"

#include <QThread>

namespace K7V
{
struct LogData::Record_t
{
    QDateTime timestamp;
    QtMsgType type = QtDebugMsg;
    QString thread;
    QString category;
    QString file;
    QString function;
    int line = 0;
    QString message;
};

namespace
{
QString ContextText(const char *text)
{
    // The context's pointers are null when a message carries no source details. Other texts are
    // copied, so the record does not depend on the context's lifetime.
    return text ? QString::fromUtf8(text) : QString();
}

QString ThreadText()
{
    return QStringLiteral("0x") + QString::number(reinterpret_cast<quintptr>(QThread::currentThread()), 16);
}
} // namespace

LogData::LogData()
{
    // All default-constructed values share this one record, so the pointer is set here too and the
    // getters can follow it unchecked.
    static const auto s_empty = std::make_shared<const Record_t>();
    m_record = s_empty;
}

LogData::LogData(const QtMsgType &type, const QMessageLogContext &context, const QString &message)
{
    auto record = std::make_shared<Record_t>();
    record->timestamp = QDateTime::currentDateTime();
    record->type = type;
    record->thread = ThreadText();
    record->category = ContextText(context.category);
    record->file = ContextText(context.file);
    record->function = ContextText(context.function);
    record->line = context.line;
    record->message = message;
    m_record = std::move(record);
}

LogData::LogData(const LogData &original, const QString &message)
{
    // Starts from a full copy, so the thread stays that of the original message and not the one
    // running this constructor.
    auto record = std::make_shared<Record_t>(*original.m_record);
    record->timestamp = QDateTime::currentDateTime();
    record->message = message;
    m_record = std::move(record);
}

QDateTime LogData::GetTimestamp() const
{
    return m_record->timestamp;
}

QtMsgType LogData::GetType() const
{
    return m_record->type;
}

QString LogData::GetThread() const
{
    return m_record->thread;
}

QString LogData::GetCategory() const
{
    return m_record->category;
}

QString LogData::GetFile() const
{
    return m_record->file;
}

QString LogData::GetFunction() const
{
    return m_record->function;
}

int LogData::GetLine() const
{
    return m_record->line;
}

QString LogData::GetMessage() const
{
    return m_record->message;
}
} // namespace K7V
