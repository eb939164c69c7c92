// Decoding and applying one relayed heartbeat on a Mivo transmitter device: the first heartbeat of
// a fresh device (every item changes, limits are written) and a repeat (only the counter and the
// time stamp change). Target: a repeat in under 20 us in the release build.

#include "../../tests/mivo/TransmitterDeviceTestSupport.h"
#include "DevicePayload.h"
#include "DummyConnector.h"
#include "MivoTransmitterDevice.h"
#include "TransmitterPacketBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

using K7V::Mivo::TransmitterDevice;

namespace
{
// A secured heartbeat of transmitter 258 as gateway 9001 relays it from RF channel 11.
K7V::DevicePayload::Ptr_t RelayedHeartbeat(quint8 productId, quint16 counter)
{
    return TxTest::Relay(QStringLiteral("9001"), -55,
                         TxTest::HeartbeatFrame(TxTest::SampleHeartbeat(productId, counter), 0x1234, true), 11);
}

QSharedPointer<TransmitterDevice> NewDevice()
{
    return QSharedPointer<TransmitterDevice>::create(
        QSharedPointer<K7V::DummyConnector>::create(QStringLiteral("258")));
}

void Report(const char *what, qint64 nNs, int nCount, const char *target)
{
    std::printf("%-48s %9.2f us per heartbeat  (%d heartbeats; target %s)\n", what, double(nNs) / nCount / 1000.0,
                nCount, target);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    K7V::AttributeItem::RegisterMetaTypes();

    for (quint8 productId : {quint8(3), quint8(1)})
    {
        // First heartbeat: a fresh device per heartbeat; only the handling is timed.
        constexpr int nFirst = 2000;
        const auto pFirst = RelayedHeartbeat(productId, 10);
        qint64 nFirstNs = 0;
        int nReports = 0;
        for (int i = 0; i < nFirst; ++i)
        {
            auto pDevice = NewDevice();
            QObject::connect(pDevice.data(), &K7V::Device::AttributesUpdated, [&nReports] { ++nReports; });
            QElapsedTimer timer;
            timer.start();
            pDevice->RequestSendDevicePayload(pFirst);
            nFirstNs += timer.nsecsElapsed();
            QCoreApplication::processEvents(); // the tree's own queued reports
        }
        Report(productId == 1 ? "first heartbeat, KV-7020 (85 bytes)" : "first heartbeat, KV-MN30 (84 bytes)", nFirstNs,
               nFirst, "none");

        // Repeats: one device, a new counter each time.
        constexpr int nRepeat = 100000;
        std::vector<K7V::DevicePayload::Ptr_t> payloads;
        for (int i = 0; i < 1000; ++i)
            payloads.push_back(RelayedHeartbeat(productId, quint16(100 + i)));
        auto pDevice = NewDevice();
        pDevice->RequestSendDevicePayload(RelayedHeartbeat(productId, 99));
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < nRepeat; ++i)
            pDevice->RequestSendDevicePayload(payloads[size_t(i) % payloads.size()]);
        const qint64 nRepeatNs = timer.nsecsElapsed();
        Report(productId == 1 ? "repeat heartbeat, KV-7020 (85 bytes)" : "repeat heartbeat, KV-MN30 (84 bytes)",
               nRepeatNs, nRepeat, "< 20 us");
        if (double(nRepeatNs) / nRepeat > 20000.0)
        {
            std::printf("repeat heartbeat misses its 20 us target\n");
            return 1;
        }
    }
    return 0;
}
