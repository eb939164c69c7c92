// The application's side of a simulated installation under load: a child tessaphon-sim with 16
// gateways and 1000 transmitters (about 10.7k relays/s), pinned to two cores, found and read by the
// application's own Mivo gateway and transmitter controllers in this process, wired as the
// transmitter store wires them. Over a 10 s window, counts the relays the gateway controller hands
// on against those due (16 per heartbeat; heartbeats are told apart by their transaction ids,
// which run in sequence) and prints the CPU use of both processes and how long their threads waited
// for a CPU (on a loaded machine a starved process shows there, not in its CPU use).
// With TESS_BENCH_RSSI_LISTS set, every heartbeat report carries its transmitter's whole
// "rssiList", as for a transmitter an RSSI monitor shows: the cost of the lists side by side.
#include "MivoGatewayController.h"
#include "MivoTransmitterController.h"
#include "PinnedSimulator.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <unistd.h>
#include <utility>

namespace
{
constexpr int s_nGateways = 16;
constexpr int s_nTransmitters = 1000;
constexpr int s_nWarmUpMs = 5000;
constexpr int s_nWindowMs = 10000;
// Some gateway links reach the application seconds late under this load (seen: up to about 3 s
// for a few of the 16), so the count waits that long after the window before it is taken.
constexpr int s_nDrainMs = 8000;

qint64 CpuTicks(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = file.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields.at(11).toLongLong() + fields.at(12).toLongLong() : -1;
}

/// Nanoseconds on a CPU and waiting in a run queue, summed over the process's threads.
std::pair<qint64, qint64> RunAndWaitNs(qint64 pid)
{
    qint64 run = 0;
    qint64 wait = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &sTask : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
    {
        QFile file(tasks.filePath(sTask + QStringLiteral("/schedstat")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = file.readAll().trimmed().split(' ');
        if (fields.size() < 2)
            continue;
        run += fields.at(0).toLongLong();
        wait += fields.at(1).toLongLong();
    }
    return {run, wait};
}
} // namespace

class SimulatedInstallationAppBench : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void relaysReachTheApplication()
    {
        TESS_REQUIRE_SANDBOX();
        QProcess simulator;
        const QByteArray out = StartPinnedSimulator(simulator, s_nGateways, s_nTransmitters);
        QVERIFY2(out.startsWith("ready:"), out.constData());

        K7V::Mivo::GatewayController gateways;
        K7V::Mivo::TransmitterController transmitters;
        QList<quint16> relayed; // frame transaction id of every relay handed on
        // As the store wires them: relays pass straight from the gateway controller's batch to the
        // transmitters (one thread), payloads to the gateways through a posted call each.
        QObject::connect(
            &gateways, &K7V::DeviceController::DevicePayloadAvailable, &transmitters,
            [&transmitters, &relayed](K7V::DevicePayload::Ptr_t p) {
                // 0x01, RSSI, then the frame, whose transaction id is at 4-5.
                if (p->nKind == 1 && p->data.size() >= 2 + 14)
                    relayed.append(qFromBigEndian<quint16>(p->data.constData() + 2 + 4));
                transmitters.RequestSendDevicePayload(p);
            },
            Qt::AutoConnection);
        QObject::connect(
            &transmitters, &K7V::DeviceController::DevicePayloadAvailable, &gateways,
            [&gateways](K7V::DevicePayload::Ptr_t p) { gateways.RequestSendDevicePayload(p); }, Qt::QueuedConnection);
        // As the store does while no view watches a transmitter's gateway reports: its heartbeats
        // leave the list out.
        QObject::connect(
            &transmitters, &K7V::DeviceController::DeviceAdded, &transmitters,
            [&transmitters](const QString &, const QString &sDeviceId) {
                if (!qEnvironmentVariableIsSet("TESS_BENCH_RSSI_LISTS"))
                    transmitters.SetRssiListReported(sDeviceId, false);
            },
            Qt::QueuedConnection);
        gateways.SetScannerPeriod(500);
        gateways.StartScanner();
        QTRY_COMPARE_WITH_TIMEOUT(gateways.GetDeviceIds().size(), s_nGateways, 20000);
        QTest::qWait(s_nWarmUpMs);

        const auto highest = [&relayed]() {
            return relayed.isEmpty() ? quint16(0) : *std::max_element(relayed.cbegin(), relayed.cend());
        };
        const qint64 pid = simulator.processId();
        const qint64 simBefore = CpuTicks(pid);
        const qint64 appBefore = CpuTicks(QCoreApplication::applicationPid());
        const auto simSchedBefore = RunAndWaitNs(pid);
        const auto appSchedBefore = RunAndWaitNs(QCoreApplication::applicationPid());
        const quint16 first = highest() + 1;
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(s_nWindowMs);
        const quint16 last = highest();
        const double seconds = timer.elapsed() / 1000.0;
        const qint64 simAfter = CpuTicks(pid);
        const qint64 appAfter = CpuTicks(QCoreApplication::applicationPid());
        const auto simSchedAfter = RunAndWaitNs(pid);
        const auto appSchedAfter = RunAndWaitNs(QCoreApplication::applicationPid());
        QTest::qWait(s_nDrainMs);
        gateways.StopScanner();

        QVERIFY(last > first);
        const qint64 heartbeats = qint64(last) - first + 1;
        const qint64 received = std::count_if(relayed.cbegin(), relayed.cend(),
                                              [first, last](quint16 id) { return id >= first && id <= last; });
        const qint64 due = heartbeats * s_nGateways;
        if (qEnvironmentVariableIsSet("TESS_BENCH_DETAIL"))
        {
            QMap<quint16, int> counts;
            for (quint16 id : relayed)
                if (id >= first && id <= last)
                    ++counts[id];
            QMap<int, int> histogram;
            QList<qint64> short16;
            for (quint16 id = first; id <= last; ++id)
            {
                ++histogram[counts.value(id)];
                if (counts.value(id) < s_nGateways && short16.size() < 20)
                    short16.append(id - first);
            }
            qInfo() << "relays per heartbeat -> heartbeats:" << histogram << "first short ones at" << short16 << "of"
                    << heartbeats;
        }
        const double arrived = due ? double(received) / double(due) : 0.0;
        const double ticks = double(sysconf(_SC_CLK_TCK)) * seconds;
        qInfo("%d gateways x %d transmitters: %.0f relays/s due, %.2f %% received by the application", s_nGateways,
              s_nTransmitters, due / seconds, 100.0 * arrived);
        qInfo("CPU: simulator %.2f cores, application %.2f cores; %lld transmitters known",
              (simAfter - simBefore) / ticks, (appAfter - appBefore) / ticks,
              qint64(transmitters.GetDeviceIds().size()));
        const double ns = seconds * 1e9;
        qInfo("window %.1f s, %.0f heartbeats/s reached the application; waiting for a CPU: simulator %.2f cores "
              "(running %.2f), application %.2f cores (running %.2f)",
              seconds, heartbeats / seconds, (simSchedAfter.second - simSchedBefore.second) / ns,
              (simSchedAfter.first - simSchedBefore.first) / ns, (appSchedAfter.second - appSchedBefore.second) / ns,
              (appSchedAfter.first - appSchedBefore.first) / ns);

        ::kill(pid_t(pid), SIGTERM);
        QVERIFY(simulator.waitForFinished(10000));
        QVERIFY2(arrived >= 0.99, qPrintable(QString::number(100.0 * arrived)));
    }
};

QTEST_GUILESS_MAIN(SimulatedInstallationAppBench)
#include "bench_simulatedinstallationapp.moc"
