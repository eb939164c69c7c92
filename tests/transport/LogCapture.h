#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QtGlobal>

/// Collects every message that reaches Qt's handler while it is installed, so tests can check the
/// exact lines the transports log ("[DBG] text - parts"). Install in init(), remove in cleanup().
class LogCapture
{
public:
    struct Line_t
    {
        QtMsgType type;
        QString text; // without the quotes of Qt's debug stream
    };

    static void Install()
    {
        Clear();
        Previous() = qInstallMessageHandler(&LogCapture::Handler);
    }

    static void Remove() { qInstallMessageHandler(Previous()); }

    static void Clear()
    {
        QMutexLocker lock(&Mutex());
        Lines().clear();
    }

    static QList<Line_t> Taken()
    {
        QMutexLocker lock(&Mutex());
        return Lines();
    }

    /// How many lines of that type equal `text` exactly.
    static int Count(QtMsgType type, const QString &text)
    {
        int n = 0;
        for (const auto &line : Taken())
            n += (line.type == type && line.text == text) ? 1 : 0;
        return n;
    }

    /// How many lines of that type start with `prefix`.
    static int CountStartingWith(QtMsgType type, const QString &prefix)
    {
        int n = 0;
        for (const auto &line : Taken())
            n += (line.type == type && line.text.startsWith(prefix)) ? 1 : 0;
        return n;
    }

    /// Every line, one per row, for failure messages.
    static QString Dump()
    {
        QString all;
        for (const auto &line : Taken())
            all += QString::number(int(line.type)) + QLatin1Char(' ') + line.text + QLatin1Char('\n');
        return all;
    }

private:
    static void Handler(QtMsgType type, const QMessageLogContext &, const QString &msg)
    {
        QString text = msg;
        if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
            text = text.mid(1, text.size() - 2);
        QMutexLocker lock(&Mutex());
        Lines().append({type, text});
    }

    static QList<Line_t> &Lines()
    {
        static QList<Line_t> lines;
        return lines;
    }

    static QMutex &Mutex()
    {
        static QMutex mutex;
        return mutex;
    }

    static QtMessageHandler &Previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
};
