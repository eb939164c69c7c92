#pragma once

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

#include <signal.h>

/// The scripted Axient receiver (scripted_axient_receiver.py beside this file) in a child process:
/// a TCP server in the real text forms, optionally sending heartbeats. Every command it received is
/// kept, in order, exactly as it arrived. Used from the test's thread.
class ScriptedAxientReceiver
{
public:
    /// How long a wait for the peer or for the device under test may last: long enough for any
    /// machine at any load, reached only when what is awaited never comes.
    static constexpr int s_nWaitMs = 60000;

    explicit ScriptedAxientReceiver(const QStringList &args)
    {
        m_process.setProgram(QString::fromLatin1(TestSupport::SystemPython));
        m_process.setArguments(
            QStringList{TestSupport::SourcePath(QStringLiteral("tests/receivers/axient/scripted_axient_receiver.py"))} +
            args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        WaitFor([this]() { return m_nPort != 0; }, s_nWaitMs);
    }

    ~ScriptedAxientReceiver()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        Resume();
        m_process.write("quit\n");
        if (!m_process.waitForFinished(s_nWaitMs))
        {
            m_process.kill();
            m_process.waitForFinished(s_nWaitMs);
        }
    }

    quint16 Port() const { return m_nPort; }

    /// Every command received and printed so far ("< GET DEVICE_ID >"; line breaks shown as "\n").
    /// What is still on its way is not waited for: wait for a command that came after it, or for
    /// the link's end (Closures()).
    QStringList Received()
    {
        Poll();
        return m_received;
    }

    /// How many links it accepted and how many it saw end, so far. The end of a link the device
    /// closed is printed after every command that link carried.
    int Connections()
    {
        Poll();
        return m_nConnections;
    }
    int Closures()
    {
        Poll();
        return m_nClosures;
    }

    /// Drops every link from the receiver's side.
    void CloseLinks() { Command("close"); }
    /// Writes `text` to every link.
    void Send(const QString &text) { Command("send " + text.toLatin1()); }
    void SetHeartbeat(bool on) { Command(on ? "heartbeat on" : "heartbeat off"); }
    /// Stops the receiver's process (SIGSTOP), as a receiver that hangs: its links stay open and
    /// take what is written, and nothing comes back. Resume() lets it go on.
    void Pause() { ::kill(pid_t(m_process.processId()), SIGSTOP); }
    void Resume() { ::kill(pid_t(m_process.processId()), SIGCONT); }

    /// Runs the events of this thread until `condition` holds or `ms` have passed.
    template <typename Condition> bool WaitFor(Condition condition, int ms)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
        {
            Poll();
            if (condition())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_process.waitForReadyRead(5);
        }
        Poll();
        return condition();
    }

    /// Waits until `count` commands have arrived.
    bool WaitForReceived(int count, int ms = s_nWaitMs)
    {
        return WaitFor([&]() { return m_received.size() >= count; }, ms);
    }

private:
    void Command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(s_nWaitMs);
    }

    void Poll()
    {
        m_pending += m_process.readAllStandardOutput();
        for (qsizetype nEnd = m_pending.indexOf('\n'); nEnd >= 0; nEnd = m_pending.indexOf('\n'))
        {
            const QString line = QString::fromLatin1(m_pending.left(nEnd));
            m_pending.remove(0, nEnd + 1);
            if (line.startsWith(QLatin1String("PORT ")))
                m_nPort = quint16(line.mid(5).toUInt());
            else if (line.startsWith(QLatin1String("RX ")))
                m_received.append(line.mid(3));
            else if (line == QLatin1String("CONNECTED"))
                ++m_nConnections;
            else if (line == QLatin1String("CLOSED"))
                ++m_nClosures;
        }
    }

    QProcess m_process;
    QByteArray m_pending;
    QStringList m_received;
    quint16 m_nPort = 0;
    int m_nConnections = 0;
    int m_nClosures = 0;
};
