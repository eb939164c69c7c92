#pragma once

#include "TestSupport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QStringList>
#include <QUdpSocket>
#include <QtTest>

/// The scripted EM373x receiver (scripted_receiver.py) as a child process of the test, inside the
/// network sandbox on 192.168.0.2. It answers discovery, configuration, version and stream requests
/// and reports every datagram it gets on its service port, which Received() collects.
class ScriptedReceiver
{
public:
    struct Datagram_t
    {
        QString from;
        QByteArray bytes;
    };

    /// The firmware version of the receiver's last datagram before it goes silent.
    static inline const QString s_szLastFirmware = QStringLiteral("0.0.1");

    ScriptedReceiver() = default;
    ScriptedReceiver(const ScriptedReceiver &) = delete;
    ScriptedReceiver &operator=(const ScriptedReceiver &) = delete;
    ~ScriptedReceiver() { Stop(); }

    /// Starts the script with `args` and waits until it listens.
    bool Start(const QStringList &args = {})
    {
        const qsizetype nIp = args.indexOf(QStringLiteral("--ip"));
        if (nIp >= 0 && nIp + 1 < args.size())
            m_ip = QHostAddress(args.at(nIp + 1));
        const qsizetype nPort = args.indexOf(QStringLiteral("--port"));
        if (nPort >= 0 && nPort + 1 < args.size())
            m_nPort = quint16(args.at(nPort + 1).toUInt());
        m_process.start(QString::fromLatin1(TestSupport::SystemPython),
                        QStringList{TestSupport::SourcePath(QStringLiteral("tests/receivers/em373x/scripted_receiver.py"))} +
                            args);
        if (!m_process.waitForStarted(60000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && !m_bReady)
        {
            m_process.waitForReadyRead(50);
            Poll();
        }
        if (!m_bReady)
            qWarning() << m_process.readAllStandardError();
        return m_bReady;
    }

    /// "silent": no answer and no stream any more.
    void Command(const QByteArray &command)
    {
        m_process.write(command + '\n');
        m_process.waitForBytesWritten(30000);
    }

    /// Makes the receiver silent and returns when it last sent a datagram, in nanoseconds of the
    /// monotonic clock (std::chrono::steady_clock's), or -1 when it did not answer within 60 s. Its
    /// last datagram is a version reply naming firmware s_szLastFirmware to whoever asked last.
    qint64 GoSilent()
    {
        Command("silent");
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 60000 && m_lastSentNs < 0)
        {
            m_process.waitForReadyRead(50);
            Poll();
        }
        return m_lastSentNs;
    }

    void Stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        Command("quit");
        if (!m_process.waitForFinished(2000))
        {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }

    /// Every datagram the receiver got on its service port so far.
    QList<Datagram_t> Received()
    {
        Poll();
        return m_received;
    }

    /// Where Received() goes on with what reaches the receiver from now on: a marker datagram is sent
    /// to its service port and waited for (up to 60 s). The receiver reports datagrams in the order
    /// they came, so everything sent before this call lies before the index returned; -1 when the
    /// marker did not come back.
    qsizetype Mark()
    {
        static const QByteArray marker("MARK");
        QUdpSocket socket;
        socket.writeDatagram(marker, m_ip, m_nPort);
        QElapsedTimer clock;
        clock.start();
        do
        {
            const QList<Datagram_t> all = Received();
            for (qsizetype n = m_nMarked; n < all.size(); ++n)
            {
                if (all.at(n).bytes == marker)
                {
                    m_nMarked = n + 1;
                    return m_nMarked;
                }
            }
            m_process.waitForReadyRead(50);
        } while (clock.elapsed() < 60000);
        return -1;
    }

    /// What reached the receiver from `start` up to `end` (exclusive; -1: up to now), from any sender.
    QList<QByteArray> ReceivedBetween(qsizetype start, qsizetype end = -1)
    {
        QList<QByteArray> bytes;
        const QList<Datagram_t> all = Received();
        const qsizetype last = end < 0 ? all.size() : qMin(end, all.size());
        for (qsizetype n = start; n < last; ++n)
            bytes.append(all.at(n).bytes);
        return bytes;
    }

    /// The addresses that the datagrams from `start` on came from, each once, sorted.
    QStringList SendersFrom(qsizetype start = 0)
    {
        QStringList senders;
        const QList<Datagram_t> all = Received();
        for (qsizetype n = start; n < all.size(); ++n)
        {
            if (!senders.contains(all.at(n).from))
                senders.append(all.at(n).from);
        }
        senders.sort();
        return senders;
    }

private:
    void Poll()
    {
        m_process.waitForReadyRead(0);
        while (m_process.canReadLine())
        {
            const QByteArray line = m_process.readLine().trimmed();
            if (line == "READY")
                m_bReady = true;
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2 && parts.at(0) == "SILENT")
                m_lastSentNs = parts.at(1).toLongLong();
            if (parts.size() == 3 && parts.at(0) == "RX")
                m_received.append({QString::fromLatin1(parts.at(1)), QByteArray::fromHex(parts.at(2))});
        }
    }

    QProcess m_process;
    QHostAddress m_ip{QStringLiteral("192.168.0.2")};
    quint16 m_nPort = 53212;
    qsizetype m_nMarked = 0;
    bool m_bReady = false;
    qint64 m_lastSentNs = -1;
    QList<Datagram_t> m_received;
};
