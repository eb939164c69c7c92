// A receiver's meter stream into the device tree: one stream datagram handled by a loaded EM373x
// receiver device as it arrives from the shared socket (timer restart, decoding, writing the eight
// leaves and the frequency limits, the change report). Levels change on every datagram, as they do
// on air. Target: at least 100 000 datagrams per second on one core in the release build.

#include "Em373xDevicePayload.h"
#include "Em373xReceiverDevice.h"
#include "Em373xUdpConnector.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

using K7V::AttributeItem;
using namespace K7V::Em373x::DevicePayload::Packet;

namespace
{
QSharedPointer<K7V::Em373x::UdpConnector> Discovered()
{
    auto pConnector = QSharedPointer<K7V::Em373x::UdpConnector>::create(QStringLiteral("192.168.0.2::5353"));
    pConnector->SetValues({AttributeItem::ItemView_t(QStringLiteral("deviceId"), QStringLiteral("0a1b2c3d4e5f"))});
    return pConnector;
}

struct LoadedDevice : K7V::Em373x::ReceiverDevice
{
    LoadedDevice() : ReceiverDevice(Discovered(), 0xC0A80002)
    {
        for (const QString &sChannelId : GetAllChannels())
            CreateChannelAttributes(sChannelId);
    }
};

QByteArray StreamDatagram(quint32 packetId, int n)
{
    Frame::Header_t header;
    header.packetId = packetId;
    Payload::Stream_t stream;
    stream.frequencyMin = 470000;
    stream.frequencyMax = 560000;
    stream.diversity = quint8(n & 1);
    stream.rssiA = quint16(60 + n % 40);
    stream.rssiB = quint16(50 + n % 30);
    stream.audioLevelRms = quint16(1000 + n % 500);
    stream.peakWarning = quint8(n % 2);
    return Frame::RawHeader_t(header).ToByteArray() + Payload::RawStream_t(stream).ToByteArray();
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    K7V::AttributeItem::RegisterMetaTypes();

    LoadedDevice device;
    qint64 nReports = 0;
    QObject::connect(&device, &K7V::Device::AttributesUpdated, [&nReports] { ++nReports; });

    constexpr int nDatagrams = 200000;
    std::vector<QByteArray> datagrams;
    datagrams.reserve(1000);
    for (int n = 0; n < 1000; ++n)
        datagrams.push_back(StreamDatagram(n % 2 ? StreamChannel2 : StreamChannel1, n / 2));

    QElapsedTimer timer;
    timer.start();
    for (int n = 0; n < nDatagrams; ++n)
        device.OnIncomingPacket(datagrams[size_t(n % 1000)]);
    const qint64 nNs = timer.nsecsElapsed();

    const double perSecond = double(nDatagrams) * 1e9 / double(nNs);
    std::printf("%-48s %9.2f us per datagram, %.0f datagrams/s  (%lld reports; target >= 100000/s)\n",
                "EM373x stream datagram to tree", double(nNs) / nDatagrams / 1000.0, perSecond,
                static_cast<long long>(nReports));
    std::fflush(stdout);
    return 0;
}
