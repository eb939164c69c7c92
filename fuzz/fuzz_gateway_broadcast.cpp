// Feeds arbitrary datagrams to the broadcast parser and arbitrary bytes to the record decoders.
// Whatever decodes must encode and decode again to the same record.
#include "GatewayPacketBuilder.h"
#include "GatewayPacketParser.h"

#include "UtilsBytes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace K7V::Mivo;
using namespace K7V::Mivo::GatewayDevicePayload;
using namespace K7V::Mivo::GatewayDevicePayload::Packet::Payload;

namespace
{
// Calls abort() itself rather than using assert, so the checks also hold in builds that define
// NDEBUG.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Compares decoded records, not bytes, because the input may be shorter or longer than the raw
// form. Whatever the first decode settles on must then survive encoding unchanged.
template <typename Record, typename Raw> void CheckRecordRoundTrip(const QByteArray &bytes)
{
    const Record decoded(bytes);
    const Raw raw(&decoded);
    const Record again(&raw);
    Check(again == decoded);
}

// The caller picks Record, Raw and the build function to match the command. The rebuilt size
// depends on the record alone, 13 bytes of framing plus the raw form, so extra bytes in a longer
// payload are not carried over.
template <typename Record, typename Raw>
void CheckDatagramRoundTrip(const QByteArray &payload, Broadcast::CommandId_e command, unsigned short transactionId,
                            QByteArray (*build)(const Record *, unsigned short))
{
    const Record decoded(payload);
    const QByteArray datagram = build(&decoded, transactionId);
    Check(datagram.size() == qsizetype(sizeof(Raw) + 13));
    Broadcast::CommandId_e command2{};
    unsigned short transactionId2 = 0;
    QByteArray payload2;
    // Parsing the rebuilt datagram also proves that the builder's framing is accepted by the
    // parser.
    Check(GatewayPacketParser::ParseBroadcastPacket(datagram, command2, transactionId2, payload2));
    Check(command2 == command && transactionId2 == transactionId);
    Check(Record(payload2) == decoded);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The decoders see exactly the fuzzer's bytes, so a read past them is caught.
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    Broadcast::CommandId_e command{};
    unsigned short transactionId = 0;
    QByteArray payload;
    if (GatewayPacketParser::ParseBroadcastPacket(bytes, command, transactionId, payload))
    {
        // The framing takes 13 bytes, so a 13-byte datagram has an empty payload. Commands other
        // than the two below get only this check.
        Check(payload.size() == bytes.size() - 13);
        if (command == Broadcast::ConfigReply)
            CheckDatagramRoundTrip<BroadcastConfigReply_t, RawBroadcastConfigReply_t>(
                payload, command, transactionId, &GatewayPacketBuilder::BuildBroadcastConfigReplyPacket);
        else if (command == Broadcast::ConfigSet)
            CheckDatagramRoundTrip<BroadcastConfigSet_t, RawBroadcastConfigSet_t>(
                payload, command, transactionId, &GatewayPacketBuilder::BuildBroadcastConfigSetPacket);
    }

    // The same bytes made into a well-formed datagram (magic, length and CRC repaired) must parse,
    // unless they are a "CR" or "CS" too short for its record.
    if (size >= 13 && size <= 0xFFFF)
    {
        // Copied, so the repairs leave the fuzzer's bytes as they were for the record checks
        // further down.
        QByteArray repaired(bytes.constData(), bytes.size());
        repaired.replace(0, 4, "V3V3");
        // The total size goes in high byte first: 300 is 0x012C, stored as 01 2C. Two bytes hold
        // at most 0xFFFF, hence the upper bound above.
        repaired[4] = char(size >> 8);
        repaired[5] = char(size & 0xFF);
        // Computed after the magic and length are in place, since it covers everything except its
        // own last two bytes.
        const unsigned short crc = K7V::Utils::Crc16(repaired.constData(), static_cast<unsigned short>(size - 2), 0);
        repaired[size - 2] = char(crc >> 8);
        repaired[size - 1] = char(crc & 0xFF);
        // The casts to quint8 stop a byte above 0x7F from being sign-extended into the high bits.
        const auto repairedCommand = static_cast<Broadcast::CommandId_e>((quint8(repaired[9]) << 8) | quint8(repaired[10]));
        // The shortest accepted sizes are 96 bytes for a reply and 68 for a set; other commands
        // have no minimum here.
        const bool tooShort = (repairedCommand == Broadcast::ConfigReply && size < 13 + 83) ||
                              (repairedCommand == Broadcast::ConfigSet && size < 13 + 55);
        // Checked both ways: a short record must be refused just as a full one must parse. After a
        // refusal the outputs go unused, as both branches test tooShort first.
        Check(GatewayPacketParser::ParseBroadcastPacket(repaired, command, transactionId, payload) == !tooShort);
        if (!tooShort && command == Broadcast::ConfigReply)
            CheckDatagramRoundTrip<BroadcastConfigReply_t, RawBroadcastConfigReply_t>(
                payload, command, transactionId, &GatewayPacketBuilder::BuildBroadcastConfigReplyPacket);
        else if (!tooShort && command == Broadcast::ConfigSet)
            CheckDatagramRoundTrip<BroadcastConfigSet_t, RawBroadcastConfigSet_t>(
                payload, command, transactionId, &GatewayPacketBuilder::BuildBroadcastConfigSetPacket);
    }

    // Run on the unframed input at any length, even empty, so the decoders must cope with short
    // data themselves.
    CheckRecordRoundTrip<BroadcastConfigReply_t, RawBroadcastConfigReply_t>(bytes);
    CheckRecordRoundTrip<BroadcastConfigSet_t, RawBroadcastConfigSet_t>(bytes);
    CheckRecordRoundTrip<Config_t, RawConfig_t>(bytes);
    CheckRecordRoundTrip<Metrics_t, RawMetrics_t>(bytes);
    CheckRecordRoundTrip<MessageKill_t, RawMessageKill_t>(bytes);

    // Arbitrary text as a MAC address never yields more than six bytes.
    BroadcastConfigSet_t set;
    set.macAddress = QString::fromLatin1(bytes.left(64));
    const RawBroadcastConfigSet_t raw(&set);
    // Six bytes print as 6 * 2 digits plus 5 separators, 17 characters, and even empty text must
    // come back at that length.
    Check(BroadcastConfigSet_t(&raw).macAddress.size() == 17);
    return 0;
}
