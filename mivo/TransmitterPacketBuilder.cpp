/*
 * Turns a command, its values and its addressing into the bytes of one transmitter frame: 12
 * header bytes, a payload and a two-byte trailer. Payload builders lay out the command's own
 * bytes, packet builders pair them with a command id, and BuildFramePacket joins the parts. The
 * frame-packet entry points for identification, link id and configuration first refuse a
 * destination that reaches more than one transmitter, while those for power and mute pass straight
 * through. Nothing is remembered between calls, so the caller supplies the transaction id and the
 * link id each time.
 */
#include "TransmitterPacketBuilder.h"

#include "Utils.h"

#include <QtEndian>

#include <cstring>

namespace K7V::Mivo
{
namespace
{
using namespace TransmitterDevicePayload;
using namespace TransmitterDevicePayload::Packet;

// Log texts. A group refusal is followed by the destination id in decimal, a product refusal by
// the product number and an unknown property by its id.
const QString s_sIdentifyForGroup = QStringLiteral("Cannot request identification for a broadcast group id");
const QString s_sLinkIdForGroup = QStringLiteral("Cannot set LinkId value for a broadcast group id");
const QString s_sConfigForGroup = QStringLiteral("Cannot set Config value for a broadcast group id");
const QString s_sNameForProduct =
    QStringLiteral("Cannot build config set name payload for MIVO transmitter product id");
const QString s_sHeartbeatForProduct = QStringLiteral("Cannot build heartbeat packet for MIVO transmitter product id");
const QString s_sUnknownProperty = QStringLiteral("Unknown Transmitter ConfigSet property");
// The one key that BuildConfigSetFramePacket handles apart from the property lookup, because its
// value is text and its payload depends on the product.
const QString s_sNameKey = QStringLiteral("name");

// The type of `value` decides how many bytes are written, so callers convert to the field's width
// first: 0x1234 as quint16 adds 0x12 0x34, as quint32 it adds 0x00 0x00 0x12 0x34.
template <typename T> void AppendBigEndian(QByteArray &bytes, T value)
{
    const T wire = qToBigEndian(value);
    bytes.append(reinterpret_cast<const char *>(&wire), sizeof(wire));
}

// Copies the object's memory as it stands, so `Raw` must have exactly the layout and byte order of
// the wire record, without padding. The copy is deep, which lets callers pass a temporary.
template <typename Raw> QByteArray RecordBytes(const Raw &raw)
{
    return QByteArray(reinterpret_cast<const char *>(&raw), sizeof(raw));
}

QString Decimal(quint16 id)
{
    return QString::number(id);
}

// True, after logging `warning` with the id, when `destinationId` reaches a group or every
// transmitter: the command is for one transmitter only.
bool RefusedForGroup(quint16 destinationId, QStringList warning)
{
    if (!IsBroadcastGroupId(destinationId))
        return false;
    // The list was taken by value, so the caller's copy stays unchanged. For a config refusal the
    // parts are the text, the key and then the id.
    warning.append(Decimal(destinationId));
    Utils::LogWarning(warning);
    return true;
}
} // namespace

// XORs the link id with two ids that travel in clear in the same header, so the receiver can undo
// it with the same XOR. Link id 0x1234, transaction 1 and destination 5 give 0x1230: 0x12 goes
// into the high byte and 0x30 into the low one.
void TransmitterPacketBuilder::ScrambleLinkId(SecuredHeader_t &header, quint16 linkId)
{
    const quint16 masked = linkId ^ qFromBigEndian(header.transactionId) ^ qFromBigEndian(header.destinationId);
    header.maskedLinkIdHigh = static_cast<quint8>(masked >> 8);
    header.maskedLinkIdLow = static_cast<quint8>(masked & 0xFF);
}

// Fills one of two header layouts of equal size. The length counts the whole frame, header and
// trailer included: a 3-byte payload gives 17. The plain layout has no place for `linkId`, which
// is then ignored.
void TransmitterPacketBuilder::BuildFrameHeader(QByteArray &header, const CommandId_e &command, qsizetype payloadSize,
                                                quint16 sourceId, quint16 destinationId, quint16 transactionId,
                                                quint16 linkId, bool secured)
{
    // The length field is one byte wide in practice: the largest payload in use is 85 bytes.
    const auto length = static_cast<quint8>((payloadSize + Frame::nMinimumFrameSize) & 0xFF);
    header.resize(Frame::nHeaderSize);
    if (secured)
    {
        Frame::SecuredHeader_t secure;
        secure.length = length;
        secure.transactionId = qToBigEndian(transactionId);
        secure.sourceId = qToBigEndian(sourceId);
        secure.destinationId = qToBigEndian(destinationId);
        // This layout has a single command byte, so only the low byte of the command id travels;
        // the plain header keeps all 16 bits.
        secure.commandId = static_cast<quint8>(static_cast<quint16>(command) & 0xFF);
        // Must follow the assignments of transactionId and destinationId, since the mask is read
        // back from those header fields in wire order. Called earlier, it would produce a link id
        // that the receiver cannot recover.
        ScrambleLinkId(secure, linkId);
        std::memcpy(header.data(), &secure, sizeof(secure));
    }
    else
    {
        Frame::Header_t plain;
        // Widened first, so that the byte swap fills the two-byte field: 17 is sent as 0x00 0x11.
        plain.length = qToBigEndian<quint16>(length);
        plain.transactionId = qToBigEndian(transactionId);
        plain.sourceId = qToBigEndian(sourceId);
        plain.destinationId = qToBigEndian(destinationId);
        plain.commandId = qToBigEndian(static_cast<quint16>(command));
        std::memcpy(header.data(), &plain, sizeof(plain));
    }
}

// Common last step of the packet builders. The result is 14 bytes longer than the payload, and the
// payload is copied in unchecked: what it means is up to the command.
QByteArray TransmitterPacketBuilder::BuildFramePacket(const CommandId_e &command, const QByteArray &payload,
                                                      quint16 sourceId, quint16 destinationId, quint16 transactionId,
                                                      quint16 linkId, bool secured)
{
    QByteArray frame;
    BuildFrameHeader(frame, command, payload.size(), sourceId, destinationId, transactionId, linkId, secured);
    // Reserved after the header call, which resizes the array; the two appends below then need no
    // further allocation.
    frame.reserve(Frame::nMinimumFrameSize + payload.size());
    frame.append(payload);
    // This trailer value tells ParseFramePacket to skip its CRC comparison, so no checksum is
    // computed on the sending side.
    AppendBigEndian(frame, Frame::wNoChecksum);
    return frame;
}

// The command has no data, so its frame is the header and trailer alone, 14 bytes. Empty is a
// valid payload here, not a refusal.
QByteArray TransmitterPacketBuilder::BuildIdentifyMePayload()
{
    return {};
}

// The order is fixed: link id 0x1234 on channel 5 becomes 0x12 0x34 0x05.
QByteArray TransmitterPacketBuilder::BuildLinkIdSetPayload(quint16 newLinkId, quint8 rfChannel)
{
    QByteArray payload;
    AppendBigEndian(payload, newLinkId);
    payload.append(static_cast<char>(rfChannel));
    return payload;
}

// The mode goes out as one raw byte; its range is not checked here.
QByteArray TransmitterPacketBuilder::BuildPowerModeSetPayload(quint8 powerMode)
{
    return QByteArray(1, static_cast<char>(powerMode));
}

QByteArray TransmitterPacketBuilder::BuildMuteModeSetPayload(quint8 muteMode)
{
    return QByteArray(1, static_cast<char>(muteMode));
}

// Only the listed products get a name payload. Simulated is not among them, although
// BuildHeartbeatFramePacket does build heartbeats for it.
QByteArray TransmitterPacketBuilder::BuildConfigSetNamePayload(const ProductId_e &productId, const QString &name)
{
    switch (productId)
    {
    case ProductId_e::Kv7020:
    case ProductId_e::KvMn30:
    case ProductId_e::KvBt50:
        break;
    default:
        Utils::LogDebug({s_sNameForProduct, QString::number(static_cast<unsigned>(productId))});
        return {};
    }
    QString field = name;
    // Sets the length in characters before the conversion, relying on Latin-1 text taking one byte
    // per character. "Mic" becomes three letters and 13 zero bytes; a name of 16 or more
    // characters fills the field and leaves no terminating zero.
    field.resize(Payload::nNameSize, QChar(0));
    QByteArray payload(1, static_cast<char>(Payload::nNameConfigSetId));
    payload.append(field.toLatin1());
    return payload;
}

// Looks the id up to learn how wide its value is on the wire. A value that QVariant cannot convert
// to a number is sent as 0.
QByteArray TransmitterPacketBuilder::BuildConfigSetPropertyPayload(const PropertyId_e &propertyId,
                                                                   const QVariant &value)
{
    QByteArray payload(1, static_cast<char>(propertyId));
    const ConfigSetProperty_t *pProperty = FindConfigSetProperty(propertyId);
    if (!pProperty)
    {
        Utils::LogDebug({s_sUnknownProperty, QString::number(static_cast<unsigned>(propertyId))});
        return payload;
    }
    // Unsigned conversion cut to the field: a gain of -12 travels as 0xF4.
    const auto number = static_cast<quint32>(value.toULongLong());
    // Higher bits are dropped without a log line: 300 in a one-byte field is sent as 44 (0x2C). A
    // width other than 1 or 2 is written as four bytes.
    switch (pProperty->nWidth)
    {
    case 1:
        payload.append(static_cast<char>(number & 0xFF));
        break;
    case 2:
        AppendBigEndian(payload, static_cast<quint16>(number & 0xFFFF));
        break;
    default:
        AppendBigEndian(payload, number);
        break;
    }
    return payload;
}

QByteArray TransmitterPacketBuilder::BuildIdentifyMePacket(quint16 sourceId, quint16 destinationId,
                                                           quint16 transactionId, quint16 linkId, bool secured)
{
    return BuildFramePacket(CommandId_e::IdentifyMe, BuildIdentifyMePayload(), sourceId, destinationId, transactionId,
                            linkId, secured);
}

// The destination is tested before anything is built. BuildIdentifyMePacket itself has no such
// test, so callers that need the refusal must enter here.
QByteArray TransmitterPacketBuilder::BuildIdentifyMeFramePacket(quint16 sourceId, quint16 destinationId,
                                                                quint16 transactionId, quint16 linkId, bool secured)
{
    if (RefusedForGroup(destinationId, {s_sIdentifyForGroup}))
        return {};
    return BuildIdentifyMePacket(sourceId, destinationId, transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildLinkIdSetPacket(quint16 newLinkId, quint8 rfChannel, quint16 sourceId,
                                                          quint16 destinationId, quint16 transactionId, quint16 linkId,
                                                          bool secured)
{
    return BuildFramePacket(CommandId_e::LinkIdSet, BuildLinkIdSetPayload(newLinkId, rfChannel), sourceId,
                            destinationId, transactionId, linkId, secured);
}

// A link id belongs to one transmitter's session, so the group test comes first. `newLinkId` goes
// into the payload, while `linkId` is the current one and only masks into a secured header.
QByteArray TransmitterPacketBuilder::BuildLinkIdSetFramePacket(quint16 newLinkId, quint8 rfChannel, quint16 sourceId,
                                                               quint16 destinationId, quint16 transactionId,
                                                               quint16 linkId, bool secured)
{
    if (RefusedForGroup(destinationId, {s_sLinkIdForGroup}))
        return {};
    return BuildLinkIdSetPacket(newLinkId, rfChannel, sourceId, destinationId, transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildPowerModeSetPacket(quint8 powerMode, quint16 sourceId, quint16 destinationId,
                                                             quint16 transactionId, quint16 linkId, bool secured)
{
    return BuildFramePacket(CommandId_e::PowerModeSet, BuildPowerModeSetPayload(powerMode), sourceId, destinationId,
                            transactionId, linkId, secured);
}

// Has no group test, unlike the identify, link id and config counterparts, so one frame can switch
// a whole group.
QByteArray TransmitterPacketBuilder::BuildPowerModeSetFramePacket(quint8 powerMode, quint16 sourceId,
                                                                  quint16 destinationId, quint16 transactionId,
                                                                  quint16 linkId, bool secured)
{
    return BuildPowerModeSetPacket(powerMode, sourceId, destinationId, transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildMuteModeSetPacket(quint8 muteMode, quint16 sourceId, quint16 destinationId,
                                                            quint16 transactionId, quint16 linkId, bool secured)
{
    return BuildFramePacket(CommandId_e::MuteModeSet, BuildMuteModeSetPayload(muteMode), sourceId, destinationId,
                            transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildMuteModeSetFramePacket(quint8 muteMode, quint16 sourceId,
                                                                 quint16 destinationId, quint16 transactionId,
                                                                 quint16 linkId, bool secured)
{
    return BuildMuteModeSetPacket(muteMode, sourceId, destinationId, transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildConfigSetNamePacket(const QString &name, const ProductId_e &productId,
                                                              quint16 sourceId, quint16 destinationId,
                                                              quint16 transactionId, quint16 linkId, bool secured)
{
    const QByteArray payload = BuildConfigSetNamePayload(productId, name);
    // An empty payload means that the product was refused. Without this return the refusal would
    // turn into a ConfigSet frame with no data.
    if (payload.isEmpty())
        return {};
    return BuildFramePacket(CommandId_e::ConfigSet, payload, sourceId, destinationId, transactionId, linkId, secured);
}

QByteArray TransmitterPacketBuilder::BuildConfigSetPropertyPacket(const PropertyId_e &propertyId, const QVariant &value,
                                                                  quint16 sourceId, quint16 destinationId,
                                                                  quint16 transactionId, quint16 linkId, bool secured)
{
    return BuildFramePacket(CommandId_e::ConfigSet, BuildConfigSetPropertyPayload(propertyId, value), sourceId,
                            destinationId, transactionId, linkId, secured);
}

// Routes a key to the name builder or to the property builder. `productId` matters for the name
// only; a property is encoded the same way for every product.
QByteArray TransmitterPacketBuilder::BuildConfigSetFramePacket(const QString &key, const QVariant &value,
                                                               const ProductId_e &productId, quint16 sourceId,
                                                               quint16 destinationId, quint16 transactionId,
                                                               quint16 linkId, bool secured)
{
    // Tested before the key is looked at, so a group destination is logged even when the key is
    // unknown.
    if (RefusedForGroup(destinationId, {s_sConfigForGroup, key}))
        return {};
    if (key == s_sNameKey)
        return BuildConfigSetNamePacket(value.toString(), productId, sourceId, destinationId, transactionId, linkId,
                                        secured);
    const ConfigSetProperty_t *pProperty = FindConfigSetProperty(key);
    if (!pProperty)
        return {};
    return BuildConfigSetPropertyPacket(pProperty->eId, value, sourceId, destinationId, transactionId, linkId, secured);
}

// `pHeartbeat` must not be null, as its product id is read at once to choose the record. The
// product is taken from the heartbeat itself, not from a separate argument.
QByteArray TransmitterPacketBuilder::BuildHeartbeatFramePacket(const Heartbeat_t *pHeartbeat, quint16 sourceId,
                                                               quint16 destinationId, quint16 transactionId,
                                                               quint16 linkId, bool secured)
{
    QByteArray payload;
    switch (static_cast<ProductId_e>(pHeartbeat->productId))
    {
    case ProductId_e::Kv7020:
        // The temporary record lives until the end of this statement, by which time RecordBytes
        // has copied it.
        payload = RecordBytes(Payload::RawKv7020Heartbeat_t(pHeartbeat));
        break;
    case ProductId_e::KvMn30:
    case ProductId_e::KvBt50:
    case ProductId_e::Simulated:
        payload = RecordBytes(Payload::RawMn30Heartbeat_t(pHeartbeat));
        break;
    // No record layout is chosen for other products, so nothing is built that a receiver could
    // misread.
    default:
        Utils::LogWarning({s_sHeartbeatForProduct, QString::number(pHeartbeat->productId)});
        return {};
    }
    return BuildFramePacket(CommandId_e::Heartbeat, payload, sourceId, destinationId, transactionId, linkId, secured);
}
} // namespace K7V::Mivo
