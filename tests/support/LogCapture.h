#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>

namespace TestSupport
{
/// Collects every message that reaches Qt's handler while it is installed, so tests can check the
/// exact lines the code logs ("[DBG] text - parts"). Install in init(), remove in cleanup(), or hold an
/// instance for the part of a test that logs.
class LogCapture
{
public:
    struct Line_t
    {
        QtMsgType type;
        QString text;
    };

    /// Installed while an instance lives, for a capture within one test.
    LogCapture() { Install(); }
    ~LogCapture() { Remove(); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    /// With `bPassOn` every message also goes on to the handler that was there before, so it still
    /// prints.
    static void Install(bool bPassOn = false)
    {
        Clear();
        PassOn() = bPassOn;
        Previous() = qInstallMessageHandler(&LogCapture::Handler);
    }

    static void Remove() { qInstallMessageHandler(Previous()); }

    static void Clear()
    {
        QMutexLocker lock(&Mutex());
        Lines().clear();
    }

    /// Every line so far, without the quotes of Qt's debug stream around a whole message.
    static QList<Line_t> Taken()
    {
        QList<Line_t> lines = Raw();
        for (auto &line : lines)
        {
            if (line.text.size() >= 2 && line.text.startsWith(QLatin1Char('"')) && line.text.endsWith(QLatin1Char('"')))
                line.text = line.text.mid(1, line.text.size() - 2);
        }
        return lines;
    }

    /// Every line so far, exactly as Qt passed it.
    static QList<Line_t> Raw()
    {
        QMutexLocker lock(&Mutex());
        return Lines();
    }

    static QStringList RawTexts()
    {
        QStringList texts;
        for (const auto &line : Raw())
            texts.append(line.text);
        return texts;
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
    static void Handler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
    {
        {
            QMutexLocker lock(&Mutex());
            Lines().append({type, msg});
        }
        if (PassOn() && Previous() && Previous() != &LogCapture::Handler)
            Previous()(type, context, msg);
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

    static std::atomic<bool> &PassOn()
    {
        static std::atomic<bool> bPassOn{false};
        return bPassOn;
    }

    static QtMessageHandler &Previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
};
} // namespace TestSupport
