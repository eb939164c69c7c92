// Feeds datagrams into one loaded EM373x receiver device: the first input byte picks a packet id
// the device decodes (or leaves the input's own header), the rest is the datagram. Checks that what
// the tree holds afterwards stays within what a receiver can report.

#include "Em373xDevicePayload.h"
#include "Em373xReceiverDevice.h"
#include "Em373xUdpConnector.h"
#include "FuzzSupport.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QtEndian>

#include <array>
#include <cstdint>
#include <cstdlib>

using K7V::AttributeItem;
using namespace K7V::Em373x::DevicePayload::Packet;

namespace
{
// The device constructor takes this connector, so the id and listening address are set on it
// before it is handed out.
QSharedPointer<K7V::Em373x::UdpConnector> Discovered()
{
    auto pConnector = QSharedPointer<K7V::Em373x::UdpConnector>::create(QStringLiteral("192.168.0.2::5353"));
    pConnector->SetValues({AttributeItem::ItemView_t(QStringLiteral("deviceId"), QStringLiteral("0a1b2c3d4e5f")),
                           AttributeItem::ItemView_t(QStringLiteral("listenIp"), QStringLiteral("192.168.0.2"))});
    return pConnector;
}

/// A device whose channels exist, as loading leaves them.
struct LoadedDevice : K7V::Em373x::ReceiverDevice
{
    LoadedDevice() : ReceiverDevice(Discovered(), 0xC0A80002)
    {
        for (const QString &sChannelId : GetAllChannels())
            CreateChannelAttributes(sChannelId);
    }
};

// Member order matters: QCoreApplication keeps references to argc and argv, so they come first,
// and the application exists before the device is built.
struct Fixture_t
{
    Fixture_t()
    {
        // Warnings about odd payloads are expected by the thousand.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    }
    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    LoadedDevice device;
};

constexpr std::array<quint32, 5> s_packetIds{ConfigReplyChannel1, ConfigReplyChannel2, StreamChannel1, StreamChannel2,
                                            ServiceCommandVersionReply};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Built on the first call and never deleted, so the tree keeps what earlier inputs wrote and
    // no destructors run at exit.
    static Fixture_t *pFixture = new Fixture_t();
    if (size == 0)
        return 0;
    // A real copy, because the packet id may be written into it below.
    QByteArray datagram(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const uint8_t selector = data[0];
    // Selectors 0 to 199 force an id, 40 for each of the five; 200 to 255 keep the input's own
    // header. Selector 7 gives 7 % 5 = 2, so StreamChannel1. The id fills four bytes, hence the
    // size check.
    if (selector < s_packetIds.size() * 40 && datagram.size() >= 4)
        qToLittleEndian<quint32>(s_packetIds[selector % s_packetIds.size()], datagram.data());
    pFixture->device.OnIncomingPacket(datagram);
    // Posted events run before the tree is read, so nothing queued by this input spills into the
    // next.
    FuzzSupport::DeliverPostedEvents();

    const auto pTree = pFixture->device.GetAttributes();
    for (const QString &sChannelId : pFixture->device.GetAllChannels())
    {
        const AttributeItem::NestedItems_t path{{QStringLiteral("channels"), sChannelId}};
        // A null value means nothing has been reported yet and passes. The range test comes first
        // and short-circuits, so at() is never called with an index above 12.
        const QVariant index = pTree->GetValue(path, QStringLiteral("squelchValueIndex"));
        if (!index.isNull() && (index.toUInt() > 12 ||
                                pTree->GetValue(path, QStringLiteral("squelchValue")).toInt() !=
                                    Payload::Constants_t::SquelchAvailableList.at(int(index.toUInt()))))
            std::abort();
        // Both ends are allowed: -10 and 18 pass, -11 and 19 abort.
        const QVariant gain = pTree->GetValue(path, QStringLiteral("audioGain"));
        if (!gain.isNull() && (gain.toInt() < -10 || gain.toInt() > 18))
            std::abort();
        const QVariant diversity = pTree->GetValue(path, QStringLiteral("antennaDiversity"));
        if (!diversity.isNull() && diversity.toString() != QStringLiteral("A") &&
            diversity.toString() != QStringLiteral("B"))
            std::abort();
        // A missing name reads as empty text and passes.
        if (pTree->GetValue(path, QStringLiteral("channelName")).toString().contains(QLatin1Char('?')))
            std::abort();
    }
    return 0;
}
