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

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

using namespace K7V::Mivo;
using Heartbeat_t = TransmitterDevicePayload::Packet::Payload::Heartbeat_t;

namespace
{
constexpr int s_nTransmitters = 200;
constexpr int s_nGateways = 4;
constexpr int s_nRounds = 60;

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
    const QByteArray frame =
        TransmitterPacketBuilder::BuildHeartbeatFramePacket(&heartbeat, TransmitterAddress(transmitter), 0, counter,
                                                            0x2468, (transmitter % 2) == 1);
    return GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, counter, rssi);
}

bool WaitFor(const std::function<bool()> &done, int nTimeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done())
    {
        if (timer.elapsed() > nTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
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
            connect(gateways.last().data(), &K7V::Device::DevicePayloadAvailable, &controller,
                    [&controller](K7V::DevicePayload::Ptr_t p) { controller.RequestSendDevicePayload(p); },
                    Qt::QueuedConnection);
        }

        // The first heartbeat of each transmitter makes its device.
        QByteArray first;
        for (int t = 0; t < s_nTransmitters; ++t)
            first += HeartbeatPacket(t, 1, -60);
        gateways.first()->Feed(first);
        QVERIFY(WaitFor([&]() { return controller.GetDeviceIds().size() == s_nTransmitters; }, 30000));

        // Every round: each gateway reads one chunk holding a heartbeat of every transmitter.
        QList<QList<QByteArray>> chunks(s_nRounds);
        for (int r = 0; r < s_nRounds; ++r)
            for (int g = 0; g < s_nGateways; ++g)
            {
                QByteArray chunk;
                for (int t = 0; t < s_nTransmitters; ++t)
                    chunk += HeartbeatPacket(t, quint16(r + 2), qint8(-40 - 5 * g - t % 7));
                chunks[r] << chunk;
            }

        QSignalSpy updates(&controller, &K7V::DeviceController::AttributesUpdated);
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < s_nRounds; ++r)
        {
            for (int g = 0; g < s_nGateways; ++g)
                gateways.at(g)->Feed(chunks.at(r).at(g));
            QCoreApplication::processEvents();
        }
        // Everything queued is delivered before the clock stops.
        const quint32 nLast = s_nRounds + 1;
        QVERIFY(WaitFor(
            [&]() {
                for (int t = 0; t < s_nTransmitters; ++t)
                    if (controller.GetAttributes(QString::number(TransmitterAddress(t)))
                            ->GetValue(QStringLiteral("heartbeatCounter"))
                            .toUInt() != nLast)
                        return false;
                return true;
            },
            30000));
        QCoreApplication::processEvents();
        const qint64 nanoseconds = timer.nsecsElapsed();
        qInstallMessageHandler(nullptr);

        const double relays = double(s_nRounds) * s_nTransmitters * s_nGateways;
        const double perSecond = relays / (double(nanoseconds) / 1e9);
        qInfo("%d transmitters x %d gateways, %d rounds: %.0f relayed heartbeats in %.1f ms", s_nTransmitters,
              s_nGateways, s_nRounds, relays, double(nanoseconds) / 1e6);
        qInfo("relayed heartbeats per second per core: %.0f (target >= 100000); %.2f us each; %lld reports",
              perSecond, 1e6 / perSecond, qlonglong(updates.count()));
        QCOMPARE(controller.GetDeviceIds().size(), s_nTransmitters);
    }
};

QTEST_GUILESS_MAIN(MivoTransmitterRelayBench)
#include "bench_mivotransmitterrelay.moc"
