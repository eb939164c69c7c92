// The GUI thread's share of a transmitter heartbeat, from the bytes a gateway relays to the row the
// stores show: 16 gateways that each hear 1000 transmitters, as in the soak of the simulated
// installation. Each gateway parses its byte stream and relays every heartbeat frame; the gateway
// controller hands the relays to the transmitter store, which passes them to the transmitter
// controller and its devices (each books the gateway's RSSI, and applies the heartbeat once); the
// devices' reports go through their controller into the store's rows, written every 250 ms step,
// where the request tracker looks at them and the live objects of 64 held rows (channel strips)
// follow them, judged by the live reading monitor. Every relay carries its own random RSSI
// (-30 to -10 dBm) and every heartbeat a new counter, battery voltage and temperature, as the
// simulator's do.
// Prints the GUI thread's CPU time per relay (one gateway's relay of one heartbeat) and per heartbeat
// (its 16 relays and its report): the best of several repetitions, and their median.
#include "ControllerFactory.h"
#include "DeviceRequestTracker.h"
#include "DummyConnector.h"
#include "GatewayPacketBuilder.h"
#include "LiveReadingMonitor.h"
#include "MivoGatewayController.h"
#include "MivoGatewayDevice.h"
#include "QSListModel.h"
#include "TransmitterPacketBuilder.h"
#include "TransmitterStore.h"
#include "UiModelObjectVault.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace K7V;
using Heartbeat_t = Mivo::TransmitterDevicePayload::Packet::Payload::Heartbeat_t;

namespace
{
constexpr int s_nGateways = 16;
constexpr int s_nTransmitters = 1000;
// Relays reach the GUI thread a few dozen at a time from each gateway's socket.
constexpr int s_nTransmittersPerRead = 25;
constexpr int s_nRoundsPerRepetition = 8;
constexpr int s_nRepetitions = 5;
constexpr int s_nHeldRows = 64;
constexpr int s_nRowStepMs = 250;

qint64 ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// The gateway controller of the app, without its scanners: the benchmark hands it its gateways.
class QuietGatewayController : public Mivo::GatewayController
{
public:
    void StartScanner() override {}
};

/// A gateway in application mode whose bytes the benchmark hands in directly (no socket).
class BenchGateway : public Mivo::GatewayDevice
{
public:
    explicit BenchGateway(const QString &sId)
        : GatewayDevice(sId), m_pConnector(QSharedPointer<DummyConnector>::create(sId))
    {
        m_eOperationMode = Mivo::GatewayDevicePayload::Application;
    }
    void Feed(const QByteArray &bytes) { AppendIncomingData(bytes); }
    void Close() override {}
    Connector::Ptr_t GetConnector() const override { return m_pConnector; }

protected:
    void SendCommand(AttributeItem::ItemViewList_t) override {}
    void WritePacket(const QByteArray &) override {}
    void LoadBootloaderModeAttributes() override {}
    void LoadAttributesFromConnector() override {}

private:
    QSharedPointer<DummyConnector> m_pConnector;
};

quint16 TransmitterAddress(int index)
{
    return quint16(0x0100 + index);
}

/// What the simulated transmitters change from one heartbeat to the next.
struct TransmitterState_t
{
    quint16 counter = 1;
    quint16 battery = 3700;
    qint8 temperature = 25;
};

QByteArray HeartbeatFrame(int transmitter, const TransmitterState_t &state)
{
    Heartbeat_t heartbeat;
    heartbeat.productId = 3;
    heartbeat.frequency = 606250 + 25 * quint32(transmitter);
    heartbeat.name = QStringLiteral("Mic %1").arg(transmitter);
    heartbeat.batteryVoltage = state.battery;
    heartbeat.mcuTemperature = state.temperature;
    heartbeat.sleepWakeInterval = 1500;
    heartbeat.uiType = 2;
    heartbeat.heartbeatCounter = state.counter;
    return Mivo::TransmitterPacketBuilder::BuildHeartbeatFramePacket(&heartbeat, TransmitterAddress(transmitter), 0,
                                                                     state.counter, 0x2468, false);
}

/// Runs the event loop for `ms` of wall time (the row step's timer, the monitor's checks).
void RunEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WaitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition())
    {
        if (timer.elapsed() > 60000)
            return false;
        RunEvents(10);
    }
    return true;
}

int s_nMessages = 0;
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Anything the road logs is counted (the app's log store would take it on this thread).
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) { ++s_nMessages; });

    QSharedPointer<DeviceController> pGatewayController;
    ControllerFactory::SetCreator(QStringLiteral("mivoGateway"), [&pGatewayController] {
        pGatewayController = QSharedPointer<QuietGatewayController>::create();
        return pGatewayController;
    });
    TransmitterStore::SetRowUpdateStep(s_nRowStepMs);
    auto pStore = std::make_unique<TransmitterStore>(nullptr);
    LiveReadingMonitor monitor;
    DeviceRequestTracker tracker;
    pStore->SetLiveReadingMonitor(&monitor);
    pStore->SetRequestTracker(&tracker);

    QList<QSharedPointer<BenchGateway>> gateways;
    for (int g = 0; g < s_nGateways; ++g)
    {
        gateways << QSharedPointer<BenchGateway>::create(QString::number(0x1000 + g));
        pGatewayController->OnDeviceInitialized(gateways.last());
    }

    // The first heartbeat of each transmitter makes its device and its row.
    std::vector<TransmitterState_t> states(s_nTransmitters);
    QRandomGenerator random(20261218);
    QByteArray first;
    for (int t = 0; t < s_nTransmitters; ++t)
        first += Mivo::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(HeartbeatFrame(t, states[t]),
                                                                                quint16(t), -20);
    gateways.first()->Feed(first);
    QSListModel *pRows = pStore->GetTxConnectedModel();
    if (!WaitFor([&] {
            return pRows->count() == s_nTransmitters && pStore->GetConnectedGatewayModel()->count() == s_nGateways;
        }))
    {
        std::printf("unexpected: %d transmitter rows, %d gateway rows\n", pRows->count(),
                    pStore->GetConnectedGatewayModel()->count());
        return 1;
    }
    // Channel strips hold the live objects of their transmitters.
    QObject holder;
    for (int t = 0; t < s_nHeldRows; ++t)
        pStore->GetTxLiveDataVault()->CheckOut(QString::number(TransmitterAddress(t)), &holder);
    RunEvents(2 * s_nRowStepMs);

    // Every round, each transmitter beats once and each gateway relays each heartbeat; the bytes
    // are made before the clock starts.
    const int nRounds = s_nRoundsPerRepetition * s_nRepetitions;
    const int nReads = s_nTransmitters / s_nTransmittersPerRead;
    std::vector<std::vector<QByteArray>> reads(size_t(nRounds) * nReads, std::vector<QByteArray>(s_nGateways));
    quint16 transaction = 1;
    for (int r = 0; r < nRounds; ++r)
    {
        for (int t = 0; t < s_nTransmitters; ++t)
        {
            TransmitterState_t &state = states[t];
            ++state.counter;
            state.battery = quint16(state.battery > 3300 ? state.battery - 1 : 3700);
            state.temperature = qint8(std::clamp(int(state.temperature) + random.bounded(-5, 6), 0, 60));
            const QByteArray frame = HeartbeatFrame(t, state);
            for (int g = 0; g < s_nGateways; ++g)
                reads[size_t(r) * nReads + t / s_nTransmittersPerRead][g] +=
                    Mivo::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, transaction++,
                                                                                   qint8(random.bounded(-30, -9)));
        }
    }

    // Only what the measured rounds log is counted.
    s_nMessages = 0;
    QList<double> cpuNs;
    int round = 0;
    for (int rep = 0; rep < s_nRepetitions; ++rep)
    {
        const qint64 start = ThreadCpuNs();
        for (int r = 0; r < s_nRoundsPerRepetition; ++r, ++round)
        {
            for (int read = 0; read < nReads; ++read)
            {
                const std::vector<QByteArray> &chunks = reads[size_t(round) * nReads + read];
                for (int g = 0; g < s_nGateways; ++g)
                    gateways.at(g)->Feed(chunks[size_t(g)]);
                QCoreApplication::processEvents();
            }
            // The step's rows are written before the next round.
            RunEvents(s_nRowStepMs + 20);
        }
        cpuNs << double(ThreadCpuNs() - start);
    }

    // Every row shows its transmitter's last heartbeat.
    const int nCounterRole = pRows->roleNames().key("heartbeatCounter", -1);
    int nBehind = 0;
    for (int row = 0; row < pRows->count(); ++row)
    {
        const QVariant leaf = pRows->data(pRows->index(row), nCounterRole);
        const quint16 counter = quint16(leaf.toMap().value(QStringLiteral("value")).toUInt());
        const int t = pRows->data(pRows->index(row), pRows->roleNames().key("modelUuid")).toString().toInt() - 0x0100;
        if (t < 0 || t >= s_nTransmitters || counter != states[size_t(t)].counter)
            ++nBehind;
    }

    std::sort(cpuNs.begin(), cpuNs.end());
    const double relays = double(s_nRoundsPerRepetition) * s_nTransmitters * s_nGateways;
    const double heartbeats = double(s_nRoundsPerRepetition) * s_nTransmitters;
    std::printf("%d gateways x %d transmitters, %d rounds x %d repetitions, rows written every %d ms, %d rows held\n",
                s_nGateways, s_nTransmitters, s_nRoundsPerRepetition, s_nRepetitions, s_nRowStepMs, s_nHeldRows);
    std::printf("%-66s %8.0f ns  (median %.0f ns)\n", "GUI thread per relayed heartbeat (one gateway's relay)",
                cpuNs.first() / relays, cpuNs.at(cpuNs.size() / 2) / relays);
    std::printf("%-66s %8.1f us  (median %.1f us)\n", "GUI thread per heartbeat (its 16 relays, its report, its row)",
                cpuNs.first() / heartbeats / 1e3, cpuNs.at(cpuNs.size() / 2) / heartbeats / 1e3);
    std::printf("%-66s %8.3f core (at 1000 transmitters beating every 1.5 s)\n", "  the soak's load at that cost",
                cpuNs.first() / heartbeats * (s_nTransmitters / 1.5) / 1e9);
    std::printf("log lines while measured: %d; rows not showing their last heartbeat: %d\n", s_nMessages, nBehind);
    pStore.reset();
    ControllerFactory::Reset();
    return nBehind == 0 ? 0 : 1;
}
