// Feeds bytes into a simulated Mivo gateway's two input handlers without opening a socket: as one
// discovery datagram (raw, or framed as "V3V3" with a valid CRC so the commands are reached) and
// as one read of a TCP client (raw, or as application-mode packets with valid CRCs, split at an
// arbitrary point). Payloads the gateway hands to transmitters must stay well-formed.

#include "FuzzSupport.h"
#include "GatewayPacketBuilder.h"
#include "MivoSimulatedGatewayDevice.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>

using K7V::Mivo::GatewayPacketBuilder;
namespace GatewayPayload = K7V::Mivo::GatewayDevicePayload;

namespace
{
void Quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

struct Fixture_t
{
    Fixture_t()
    {
        qInstallMessageHandler(Quiet);
        QObject::connect(pGateway.data(), &K7V::Device::DevicePayloadAvailable, [](K7V::DevicePayload::Ptr_t p) {
            // A relayed load message: kind 1, the whole payload, a frame type the relay accepts.
            if (p->nKind != 1 || p->data.size() < 16 || p->sSourceId != QStringLiteral("1001"))
                std::abort();
        });
    }

    int argc = 1;
    char name[8] = "fuzz";
    char *argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    QSharedPointer<K7V::Mivo::SimulatedGatewayDevice> pGateway =
        QSharedPointer<K7V::Mivo::SimulatedGatewayDevice>::create(
            QStringLiteral("1001"), QVariantMap{{QStringLiteral("deviceId"), QStringLiteral("1001")}});
};

constexpr GatewayPayload::Broadcast::CommandId_e s_broadcastCommands[] = {
    GatewayPayload::Broadcast::CommandId_e::ConfigQuery, GatewayPayload::Broadcast::CommandId_e::ConfigSet,
    GatewayPayload::Broadcast::CommandId_e::Reboot, GatewayPayload::Broadcast::CommandId_e::ConfigReply};
constexpr GatewayPayload::ApplicationMode::CommandId_e s_applicationCommands[] = {
    GatewayPayload::ApplicationMode::CommandId_e::ConfigQuery, GatewayPayload::ApplicationMode::CommandId_e::ConfigSet,
    GatewayPayload::ApplicationMode::CommandId_e::TransmitterLoadMessage,
    GatewayPayload::ApplicationMode::CommandId_e::MetricsQuery,
    GatewayPayload::ApplicationMode::CommandId_e::SetTerminalMode};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Fixture_t fixture;
    if (size < 2)
        return 0;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const quint8 control = quint8(input.at(0));
    const QByteArray rest = input.mid(2);
    const auto *restBytes = reinterpret_cast<const unsigned char *>(rest.constData());
    const auto restSize = static_cast<unsigned short>(std::min<qsizetype>(rest.size(), 0xFFF0));

    if (control & 0x01)
    {
        const QByteArray datagram = (control & 0x02)
                                        ? GatewayPacketBuilder::BuildBroadcastPacket(
                                              s_broadcastCommands[(control >> 2) % std::size(s_broadcastCommands)],
                                              restBytes, restSize, quint8(input.at(1)))
                                        : input.mid(1);
        fixture.pGateway->ParseIncomingUdpData(datagram);
    }
    else
    {
        QByteArray bytes = (control & 0x02)
                               ? GatewayPacketBuilder::BuildApplicationModePacket(
                                     s_applicationCommands[(control >> 2) % std::size(s_applicationCommands)],
                                     restBytes, restSize, quint8(input.at(1)))
                               : input.mid(1);
        if (control & 0x80)
            bytes += bytes; // two packets in one read
        const qsizetype cut = bytes.isEmpty() ? 0 : quint8(input.at(1)) % bytes.size();
        const QString socket = QStringLiteral("client%1").arg(control & 0x40 ? 1 : 2);
        fixture.pGateway->ParseIncomingTcpData(socket, bytes.left(cut));
        fixture.pGateway->ParseIncomingTcpData(socket, bytes.mid(cut));
    }
    FuzzSupport::DeliverPostedEvents();
    return 0;
}
