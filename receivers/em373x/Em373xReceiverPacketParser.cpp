/*
 * Decodes a receiver's mDNS answer into id, model, MAC text, address and port.
 * ParseMulticastResponsePacket checks the DNS header and then walks the records through
 * ParseMdnsAnswerData, which bounds-checks one record and reports where the next one begins.
 * Answer records are only stepped over; the values come from the additional records, with TXT
 * strings matched against two patterns.
 */
#include "Em373xReceiverPacketParser.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QtEndian>

namespace
{
using K7V::Em373x::DevicePayload::Mdns::Response::RecordType_e;

constexpr qsizetype s_nDnsHeaderSize = 12;
// Type, class, TTL and data length after a record's name.
constexpr qsizetype s_nRecordHeaderSize = 10;
// A label length byte with either of its top bits set is a compression pointer or a reserved type.
constexpr unsigned char s_nLabelTypeMask = 0xC0;
// Keeps the response bit, the truncation bit and the four response code bits. Flags 0x8400 masked
// give 0x8000 and pass; 0x8403 gives 0x8003, an error code, and is refused.
constexpr quint16 s_nFlagsMask = 0x820F;
constexpr quint16 s_nAcceptedFlags = 0x8000;
constexpr qsizetype s_nARecordSize = 4;
// An SRV record starts with priority and weight, two bytes each, so the port is at bytes 4 and 5.
constexpr qsizetype s_nSrvPortOffset = 4;

quint16 Read16(const QByteArray &bytes, qsizetype offset)
{
    return qFromBigEndian<quint16>(bytes.constData() + offset);
}

// The match may begin anywhere in the text. Since the patterns need at least one character after
// the "=", a bare "ID=" gives an empty string, which the callers treat as not found.
QString FirstCapture(const QRegularExpression &pattern, const QString &text)
{
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch() || match.lastCapturedIndex() != 1)
        return QString();
    return match.captured(1);
}

// One TXT record's strings: a length byte, then that many bytes (fewer when the data end first).
void ReadTxtStrings(const QByteArray &data, QString &deviceId, QString &deviceModel, QString &macAddress)
{
    qsizetype position = 0;
    while (position < data.size())
    {
        const qsizetype length = quint8(data.at(position));
        const QString text = QString::fromUtf8(data.mid(position + 1, length));
        // Each string is tried for both keys, and a later match replaces an earlier one.
        const QString id = K7V::Em373x::ReceiverPacketParser::ParseDeviceId(text);
        if (!id.isEmpty())
        {
            deviceId = id;
            macAddress = K7V::Em373x::ReceiverPacketParser::MacAddressFromDeviceId(id);
        }
        const QString model = K7V::Em373x::ReceiverPacketParser::ParseDeviceModel(text);
        if (!model.isEmpty())
            deviceModel = model;
        // A string of length 5 at position 0 puts the next length byte at 6. A zero length still
        // advances by one, so the loop ends.
        position += length + 1;
    }
}
} // namespace

namespace K7V::Em373x
{
bool ReceiverPacketParser::ParseMulticastResponsePacket(const QByteArray &answer, QString &deviceId,
                                                        QString &deviceModel, QString &macAddress,
                                                        QString &ipAddress, quint16 &port)
{
    if (answer.size() < s_nDnsHeaderSize)
        return false;
    if ((Read16(answer, 2) & s_nFlagsMask) != s_nAcceptedFlags)
        return false;
    // The 16-bit counts follow the flags: questions at 4, answers at 6, authority at 8, additional
    // at 10.
    if (Read16(answer, 4) != 0 || Read16(answer, 8) != 0)
        return false;

    // The first record's name begins right after the header; the search offset is one past it.
    unsigned int offset = s_nDnsHeaderSize + 1;
    RecordType_e type = RecordType_e(0);
    unsigned int nextOffset = 0;
    const quint16 answerCount = Read16(answer, 6);
    // Records have no index, so the answers must be walked to learn where the additional records
    // start.
    for (quint16 n = 0; n < answerCount; ++n)
    {
        if (ParseMdnsAnswerData(answer, offset, type, nextOffset).isNull())
            return false;
        // ParseMdnsAnswerData expects one past the record's first byte: a record ending before
        // byte 60 makes the next call use 61.
        offset = nextOffset + 1;
    }

    const quint16 additionalCount = Read16(answer, 10);
    for (quint16 n = 0; n < additionalCount; ++n)
    {
        const QByteArray data = ParseMdnsAnswerData(answer, offset, type, nextOffset);
        if (data.isNull())
            return false;
        offset = nextOffset + 1;

        switch (type)
        {
        case RecordType_e::TxtRecord:
            ReadTxtStrings(data, deviceId, deviceModel, macAddress);
            break;
        case RecordType_e::SrvRecord:
            if (data.size() < s_nSrvPortOffset + 2)
                return false;
            port = Read16(data, s_nSrvPortOffset);
            break;
        case RecordType_e::ARecord:
            if (data.size() < s_nARecordSize)
                return false;
            ipAddress = QHostAddress(qFromBigEndian<quint32>(data.constData())).toString();
            break;
        default:
            break;
        }
    }
    return true;
}

QByteArray ReceiverPacketParser::ParseMdnsAnswerData(const QByteArray &answer, unsigned int offset,
                                                     DevicePayload::Mdns::Response::RecordType_e &type,
                                                     unsigned int &nextOffset)
{
    const qsizetype size = answer.size();
    if (offset == 0 || qsizetype(offset) >= size)
        return QByteArray();

    // The name, label by label from the record's first byte, up to its zero byte.
    qsizetype position = qsizetype(offset) - 1;
    while (true)
    {
        // Tested on every round, because a label's length can carry the position past the end.
        if (position >= size)
            return QByteArray();
        const unsigned char length = quint8(answer.at(position));
        if (length == 0)
            break;
        // Without this test the two bytes of a compression pointer would be read as a long label.
        if (length & s_nLabelTypeMask)
            return QByteArray();
        position += 1 + length;
    }

    const qsizetype nameEnd = position;
    // Ensures that the type at nameEnd + 1 and the data length at nameEnd + 9 can be read.
    if (nameEnd + 1 + s_nRecordHeaderSize > size)
        return QByteArray();
    const qsizetype dataLength = Read16(answer, nameEnd + 9);
    const qsizetype dataOffset = nameEnd + 1 + s_nRecordHeaderSize;
    if (dataOffset + dataLength > size)
        return QByteArray();

    // The outputs are written only after the last check, so a failed call leaves them unchanged.
    type = RecordType_e(Read16(answer, nameEnd + 1));
    nextOffset = unsigned(dataOffset + dataLength);
    // Never null, also for a record without data: null means "no record".
    QByteArray data(answer.constData() + dataOffset, dataLength);
    if (data.isNull())
        data = QByteArray("");
    return data;
}

QString ReceiverPacketParser::ParseDeviceId(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("ID=(.+)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return FirstCapture(pattern, text);
}

QString ReceiverPacketParser::ParseDeviceModel(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("Model=(.+)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return FirstCapture(pattern, text);
}

QString ReceiverPacketParser::MacAddressFromDeviceId(const QString &deviceId)
{
    // Inserting from the back keeps the smaller positions valid: "aabbccddeeff" first becomes
    // "aabbccddee:ff" and ends as "aa:bb:cc:dd:ee:ff".
    QString mac = deviceId;
    const bool bLong = deviceId.size() >= 10;
    for (const qsizetype position : {10, 8, 6, 4, 2})
    {
        if (bLong || position < deviceId.size())
            mac.insert(position, QLatin1Char(':'));
    }
    return mac;
}
} // namespace K7V::Em373x
