#pragma once

#include "Em373xDevicePayload.h"

#include <QByteArray>
#include <QString>

namespace K7V::Em373x
{
/// Reads the mDNS answers of EM373x receivers. Answers come from the network, so every read is
/// bounded by the answer's length: a record header or data that runs past the end, an A record
/// under 4 bytes, an SRV record under 6 bytes or a compressed name rejects the whole answer.
/// Stateless (the patterns are compiled once); callable from any thread.
class ReceiverPacketParser
{
public:
    ReceiverPacketParser() = delete;

    /// True when `answer` is a receiver's answer: a response, not truncated, with response code 0,
    /// no question and no authority record, whose records can all be read. The TXT strings give
    /// the id ("ID=") with the MAC text made from it and the model ("Model="), the SRV record the
    /// port and the A record the address. Outputs the answer does not supply keep their values;
    /// what was read before a rejection stays in them.
    static bool ParseMulticastResponsePacket(const QByteArray &answer, QString &deviceId, QString &deviceModel,
                                             QString &macAddress, QString &ipAddress, quint16 &port);
    /// The data of the record whose name begins one byte before `offset`, its type and the offset
    /// just past it; a null array when the record cannot be read whole.
    static QByteArray ParseMdnsAnswerData(const QByteArray &answer, unsigned int offset,
                                          DevicePayload::Mdns::Response::RecordType_e &type,
                                          unsigned int &nextOffset);
    /// The text after "ID=" (or "Model=") to the end of `text`; empty without one.
    static QString ParseDeviceId(const QString &text);
    static QString ParseDeviceModel(const QString &text);
    /// The id with ":" inserted at positions 10, 8, 6, 4 and 2; an id under ten characters gets
    /// them only inside the text ("ab12" gives "ab:12").
    static QString MacAddressFromDeviceId(const QString &deviceId);
};
} // namespace K7V::Em373x
