#pragma once

#include "DevicePayload.h"

#include <QString>

namespace K7V::Mivo
{
/// The payload record of the Mivo family: transmitter frames travelling between the gateways and
/// the transmitter side. A record is made zero-filled through its shared pointer, filled by its
/// producer and passed on as K7V::DevicePayload::Ptr_t.
class DevicePayload : public K7V::DevicePayload
{
public:
    /// The kinds of the family, as a gateway sees them.
    enum Type_e : quint32
    {
        /// Gateway to transmitter side: a TransmitterReplyMessage payload (0x01, RSSI, frame) relayed
        /// by the gateway named as source, with its "rfChannel".
        TransmitterReply = 1,
        /// Transmitter side to gateways: a frame for a group or for all transmitters; the current
        /// broadcast is stopped first and the frame sent with "broadcastExpireTime".
        GroupFrame = 2,
        /// Transmitter side to gateways: a frame for one transmitter, sent with a 30 s expiry.
        UnicastFrame = 3,
        /// Transmitter side to gateways: stop the current broadcast.
        StopBroadcast = 4,
    };

    struct Settings
    {
        /// Type 1: the relaying gateway's RF channel.
        static const QString sRfChannel;
        /// Type 2: how long the gateway keeps sending the group frame, in seconds; 10 when absent.
        static const QString sBroadcastExpireTime;
        /// Declared for the family; a unicast frame always gets 30 s.
        static const QString sUnicastExpireTime;
    };

    /// Expiry of a group frame when the payload names none, in seconds.
    static constexpr unsigned int s_nDefaultBroadcastExpireTime = 10;
    /// Expiry of a frame for one transmitter, in seconds.
    static constexpr unsigned int s_nUnicastExpireTime = 30;
};
} // namespace K7V::Mivo
