// The main road of transmitter traffic: 200 transmitters heard by 4 gateways. Each gateway parses
// the TransmitterReplyMessage packets from its byte stream and relays every frame as a payload; the
// payloads cross one queued hop (as through the transmitter store) to the transmitter controller,
// which hands them to the transmitter devices; each device books the gateway's RSSI and applies the
// heartbeat once. Prints relayed heartbeats per second on one core. Target: at least 100k/s.
#include "DummyConnector.h"
#include "GatewayPacketBuilder.h"
#include "MivoGatewayDevice.h"
#include "MivoTransmitterController.h"
#include "TransmitterPacketBuilder.h"
#include "Utils.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

#include <algorithm>
#include <ctime>

using namespace K7V::Mivo;
using Heartbeat_t = TransmitterDevicePayload::Packet::Payload::Heartbeat_t;

namespace
{
constexpr int s_nTransmitters = 200;
constexpr int s_nGateways = 4;
constexpr int s_nRounds = 60;
constexpr int s_nRepetitions = 5;

/// A gateway in application mode whose bytes the benchmark hands in directly (no socket).
class BenchGateway : public GatewayDevice
{
public:
    explicit BenchGateway(const QString &sId)
        : GatewayDevice(sId), m_pConnector(QSharedPointer<K7V::DummyConnector>::create(sId))
    {
        m_eOperationMode = GatewayDevicePayload::Application;
    }
    void Feed(const QByteArray &bytes) { AppendIncomingData(bytes); }
    void Close() override {}
    K7V::Connector::Ptr_t GetConnector() const override { return m_pConnector; }

protected:
    void SendCommand(K7V::AttributeItem::ItemViewList_t) override {}
    void WritePacket(const QByteArray &) override {}
    void LoadBootloaderModeAttributes() override {}
    void LoadAttributesFromConnector() override {}

private:
    QSharedPointer<K7V::DummyConnector> m_pConnector;
};

quint16 TransmitterAddress(int index)
{
    return quint16(0x0100 + index);
}

QByteArray HeartbeatPacket(int transmitter, quint16 counter, qint8 rssi)
{
    Heartbeat_t heartbeat;
    heartbeat.productId = 3;
    heartbeat.frequency = 606250 + 25 * quint32(transmitter);
    heartbeat.name = QStringLiteral("Mic %1").arg(transmitter);
    heartbeat.batteryVoltage = 3600 + counter % 200;
    heartbeat.uiType = 2;
    heartbeat.heartbeatCounter = counter;
    const QByteArray frame = TransmitterPacketBuilder::BuildHeartbeatFramePacket(
        &heartbeat, TransmitterAddress(transmitter), 0, counter, 0x2468, (transmitter % 2) == 1);
    return GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, counter, rssi);
}

// CPU time of the calling thread, beside the wall clock: both are printed.
qint64 ThreadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

class MivoTransmitterRelayBench : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void relayedHeartbeatsPerSecond()
    {
        // Quiet: the devices log nothing on the accepted path, but keep any stray line from timing.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        TransmitterController controller;
        QList<QSharedPointer<BenchGateway>> gateways;
        for (int g = 0; g < s_nGateways; ++g)
        {
            gateways << QSharedPointer<BenchGateway>::create(QString::number(1001 + g));
            connect(
                gateways.last().data(), &K7V::Device::DevicePayloadAvailable, &controller,
                [&controller](K7V::DevicePayload::Ptr_t p) { controller.RequestSendDevicePayload(p); },
                Qt::QueuedConnection);
        }

        // The first heartbeat of each transmitter makes its device.
        QByteArray first;
        for (int t = 0; t < s_nTransmitters; ++t)
            first += HeartbeatPacket(t, 1, -60);
        gateways.first()->Feed(first);
        QVERIFY(K7V::Utils::WaitForCondition(1, 30000,
                                             [&]() { return controller.GetDeviceIds().size() == s_nTransmitters; }));

        // Every round: each gateway reads one chunk holding a heartbeat of every transmitter.
        const int nRounds = s_nRounds * s_nRepetitions;
        QList<QList<QByteArray>> chunks(nRounds);
        for (int r = 0; r < nRounds; ++r)
            for (int g = 0; g < s_nGateways; ++g)
            {
                QByteArray chunk;
                for (int t = 0; t < s_nTransmitters; ++t)
                    chunk += HeartbeatPacket(t, quint16(r + 2), qint8(-40 - 5 * g - t % 7));
                chunks[r] << chunk;
            }

        // Counted, not kept: a spy holding every report would time its own memory growth.
        qlonglong nReports = 0;
        connect(&controller, &K7V::DeviceController::AttributesUpdated, &controller, [&nReports] { ++nReports; });

        // The same measurement several times over: the best repetition is what one core can do,
        // the median shows how much a busy machine took away.
        QList<double> cpuNs;
        QList<double> wallNs;
        for (int rep = 0; rep < s_nRepetitions; ++rep)
        {
            const qint64 cpuStart = ThreadCpuNs();
            QElapsedTimer timer;
            timer.start();
            for (int r = rep * s_nRounds; r < (rep + 1) * s_nRounds; ++r)
            {
                for (int g = 0; g < s_nGateways; ++g)
                    gateways.at(g)->Feed(chunks.at(r).at(g));
                QCoreApplication::processEvents();
            }
            // Everything queued is delivered before the clock stops.
            const quint32 nLast = quint32((rep + 1) * s_nRounds + 1);
            QVERIFY(K7V::Utils::WaitForCondition(1, 30000, [&]() {
                for (int t = 0; t < s_nTransmitters; ++t)
                    if (controller.GetAttributes(QString::number(TransmitterAddress(t)))
                            ->GetValue(QStringLiteral("heartbeatCounter"))
                            .toUInt() != nLast)
                        return false;
                return true;
            }));
            QCoreApplication::processEvents();
            wallNs << double(timer.nsecsElapsed());
            cpuNs << double(ThreadCpuNs() - cpuStart);
        }
        qInstallMessageHandler(nullptr);

        std::sort(cpuNs.begin(), cpuNs.end());
        std::sort(wallNs.begin(), wallNs.end());
        const double relays = double(s_nRounds) * s_nTransmitters * s_nGateways;
        const auto rate = [relays](double ns) { return relays / (ns / 1e9); };
        qInfo("%d transmitters x %d gateways, %d rounds x %d repetitions: %.0f relayed heartbeats each",
              s_nTransmitters, s_nGateways, s_nRounds, s_nRepetitions, relays);
        qInfo("relayed heartbeats per second per core (thread CPU time): best %.0f, median %.0f (target >= 100000); "
              "%.2f us each at best",
              rate(cpuNs.first()), rate(cpuNs.at(cpuNs.size() / 2)), cpuNs.first() / relays / 1e3);
        qInfo("by wall clock: best %.0f, median %.0f per second; %lld reports", rate(wallNs.first()),
              rate(wallNs.at(wallNs.size() / 2)), nReports);
        QCOMPARE(controller.GetDeviceIds().size(), s_nTransmitters);
    }
};

QTEST_GUILESS_MAIN(MivoTransmitterRelayBench)
#include "bench_mivotransmitterrelay.moc"
