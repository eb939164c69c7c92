// Relay load of a large simulated installation: a child tessaphon-sim with 64 gateways and 1000
// transmitters (about 667 heartbeats/s, 42.7k relayed packets/s), pinned to two cores as on CI,
// and one plain TCP reader per gateway in this process. Every heartbeat of the simulator has its
// own transaction id, in sequence; the heartbeats sent during a 10 s window after a warm-up are
// those between the highest id seen at its start and at its end. After a further drain, counts how
// many of their relays reached the readers (each gateway relays every heartbeat), and prints the
// simulator's CPU use (cores) over the window and its resident memory.
#include "PinnedSimulator.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTcpSocket>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
constexpr int s_nGateways = 64;
constexpr int s_nTransmitters = 1000;
constexpr int s_nWarmUpMs = 3000;
constexpr int s_nWindowMs = 10000;
constexpr int s_nDrainMs = 3000;

/// One reader: splits its bytes into application-mode packets and keeps the transaction ids of the
/// heartbeat frames relayed to it (every heartbeat of the process has its own).
struct Reader_t
{
    QTcpSocket socket;
    QByteArray buffer;
    QList<quint16> heartbeats;

    void Drain()
    {
        buffer += socket.readAll();
        qsizetype offset = 0;
        while (buffer.size() - offset >= 10)
        {
            const auto length = qFromBigEndian<quint16>(buffer.constData() + offset + 1);
            if (length < 10 || buffer.size() - offset < length)
                break;
            const auto command = qFromBigEndian<quint16>(buffer.constData() + offset + 6);
            // Relay payload: 0x01, RSSI, then the frame; the frame's transaction id is at 4-5.
            if (command == 0x4C && length >= 10 + 2 + 14)
                heartbeats.append(qFromBigEndian<quint16>(buffer.constData() + offset + 8 + 2 + 4));
            offset += length;
        }
        buffer.remove(0, offset);
    }
};

/// utime + stime of a process, in clock ticks.
qint64 CpuTicks(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Fields after the name: state is index 0, utime 11, stime 12.
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

QByteArray Rss(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/status").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n'))
    {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed();
    }
    return {};
}
} // namespace

class SimulatedInstallationBench : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void relaysOfALargeInstallation()
    {
        TESS_REQUIRE_SANDBOX();
        QProcess simulator;
        const QByteArray out = StartPinnedSimulator(simulator, s_nGateways, s_nTransmitters);
        QVERIFY2(out.startsWith("ready:"), out.constData());

        std::vector<std::unique_ptr<Reader_t>> readers;
        for (int i = 0; i < s_nGateways; ++i)
        {
            auto pReader = std::make_unique<Reader_t>();
            Reader_t *pRaw = pReader.get();
            connect(&pRaw->socket, &QTcpSocket::readyRead, this, [pRaw]() { pRaw->Drain(); });
            pRaw->socket.connectToHost(QStringLiteral("192.168.0.2"), quint16(3022 + i));
            QVERIFY(pRaw->socket.waitForConnected(3000));
            readers.push_back(std::move(pReader));
        }
        QTest::qWait(s_nWarmUpMs);
        const auto highestSeen = [&readers]() {
            quint16 highest = 0;
            for (const auto &pReader : readers)
                for (quint16 id : pReader->heartbeats)
                    highest = std::max(highest, id);
            return highest;
        };

        const qint64 pid = simulator.processId();
        const qint64 ticksBefore = CpuTicks(pid);
        const quint16 first = highestSeen() + 1;
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(s_nWindowMs);
        const quint16 last = highestSeen();
        const double seconds = timer.elapsed() / 1000.0;
        const qint64 ticksAfter = CpuTicks(pid);
        const QByteArray rss = Rss(pid);
        QTest::qWait(s_nDrainMs); // relays still on their way

        // Ids wrap at 65536: at 667 per second that takes far longer than this run.
        QVERIFY(last > first);
        const qint64 heartbeats = qint64(last) - first + 1;
        qint64 relays = 0;
        for (const auto &pReader : readers)
            relays += std::count_if(pReader->heartbeats.cbegin(), pReader->heartbeats.cend(),
                                    [first, last](quint16 id) { return id >= first && id <= last; });
        const qint64 due = heartbeats * s_nGateways;
        const double arrived = due ? double(relays) / double(due) : 0.0;
        const double cores = double(ticksAfter - ticksBefore) / double(sysconf(_SC_CLK_TCK)) / seconds;
        qInfo("simulator: %d gateways x %d transmitters: %.0f heartbeats/s, %.0f relays/s due", s_nGateways,
              s_nTransmitters, heartbeats / seconds, due / seconds);
        qInfo("relays arrived: %.2f %% of %lld due", 100.0 * arrived, due);
        qInfo("simulator CPU: %.2f cores (target <= 1.2), RSS %s", cores, rss.constData());

        ::kill(pid_t(pid), SIGTERM);
        QVERIFY(simulator.waitForFinished(10000));
        QCOMPARE(simulator.exitCode(), 0);
        QVERIFY2(arrived >= 0.99, qPrintable(QString::number(100.0 * arrived)));
    }
};

QTEST_GUILESS_MAIN(SimulatedInstallationBench)
#include "bench_simulatedinstallation.moc"
