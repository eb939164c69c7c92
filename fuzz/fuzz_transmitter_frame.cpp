// Feeds arbitrary bytes to the transmitter frame readers: as a gateway relay, as a frame and as a
// heartbeat payload. Besides "no crash, no read past the input" it checks two round trips: a frame
// that parses is rebuilt to the same fields, and a heartbeat that decodes re-encodes to a record
// that decodes to the same heartbeat.
#include "TransmitterPacketBuilder.h"
#include "TransmitterPacketParser.h"

#include <QLoggingCategory>
#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using K7V::Mivo::TransmitterPacketBuilder;
using K7V::Mivo::TransmitterPacketParser;
using namespace K7V::Mivo::TransmitterDevicePayload;
using Heartbeat_t = Packet::Payload::Heartbeat_t;

namespace
{
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckHeartbeatRoundTrip(const QByteArray &payload)
{
    Heartbeat_t heartbeat;
    if (!TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat))
        return;
    const QByteArray frame = TransmitterPacketBuilder::BuildHeartbeatFramePacket(&heartbeat, 1, 0, 2, 3, true);
    Check(!frame.isEmpty());
    CommandId_e command = CommandId_e::None;
    quint16 transactionId = 0, linkId = 0;
    bool secured = false;
    QByteArray again;
    Check(TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, secured, again));
    Check(command == CommandId_e::Heartbeat && linkId == 3 && secured);
    Heartbeat_t decoded;
    Check(TransmitterPacketParser::ParseHeartbeatPayload(again, decoded));
    Check(decoded == heartbeat);
}

void CheckFrame(const QByteArray &frame)
{
    CommandId_e command = CommandId_e::None;
    quint16 transactionId = 0, linkId = 0;
    bool secured = false;
    QByteArray payload;
    if (!TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, secured, payload))
        return;
    Check(payload.size() <= frame.size());
    if (command == CommandId_e::None && payload.isEmpty())
        return;
    const quint16 destination = qFromBigEndian<quint16>(frame.constData() + 8);
    const QByteArray rebuilt =
        TransmitterPacketBuilder::BuildFramePacket(command, payload, 0, destination, transactionId, linkId, secured);
    CommandId_e command2 = CommandId_e::None;
    quint16 transactionId2 = 0, linkId2 = 0;
    bool secured2 = !secured;
    QByteArray payload2;
    Check(TransmitterPacketParser::ParseFramePacket(rebuilt, command2, transactionId2, linkId2, secured2, payload2));
    Check(command2 == command && transactionId2 == transactionId && linkId2 == linkId && secured2 == secured &&
          payload2 == payload);
    if (command == CommandId_e::Heartbeat)
        CheckHeartbeatRoundTrip(payload);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = [] {
        // Rejections log a debug or warning line each; millions of them only slow the search.
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.warning=false"));
        return true;
    }();
    Q_UNUSED(quiet);

    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    QString gatewayId;
    qint8 rssi = 0;
    QByteArray relayed;
    if (TransmitterPacketParser::ParseGatewayRelayPayload(input, QStringLiteral("1"), gatewayId, rssi, relayed))
    {
        Check(relayed.size() == input.size() - 4);
        CheckFrame(relayed);
    }
    // The gateway controller reads a relay's frame header to merge heartbeats before anything parses it.
    TransmitterPacketParser::IsHeartbeatRelay(input);
    CheckFrame(input);
    CheckHeartbeatRoundTrip(input);
    return 0;
}
