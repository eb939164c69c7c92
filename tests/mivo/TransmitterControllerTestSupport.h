#pragma once

#include "GatewayTestLog.h"

// Shared by the transmitter controller tests: relayed heartbeats as a gateway hands them on, random
// relays, and a log capture.

#include "DevicePayload.h"
#include "TransmitterDevicePayload.h"
#include "TransmitterFrameTestSupport.h"
#include "TransmitterPacketBuilder.h"
#include "TransmitterPacketParser.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QStringList>

namespace TxCtlTest
{
using Heartbeat_t = K7V::Mivo::TransmitterDevicePayload::Packet::Payload::Heartbeat_t;
using CommandId_e = K7V::Mivo::TransmitterDevicePayload::CommandId_e;

// A gateway relays a transmitter's frame as payload kind 1.
inline constexpr quint32 s_nRelayKind = 1;

/// A heartbeat of a KV-MN30 (84-byte record) with the given counter and mute state.
inline Heartbeat_t SampleHeartbeat(quint16 counter, quint8 muteMode = 0)
{
    Heartbeat_t hb;
    hb.productId = 3;
    hb.firmwareMajor = 2;
    hb.firmwareMinor = 5;
    hb.firmwareRevision = 7;
    hb.hardwareMajor = 3;
    hb.hardwareMinor = 1;
    hb.lastRssi = -40;
    hb.statusFlags = 0x02 | quint8((muteMode & 0x1) << 2);
    hb.batteryVoltage = 3700 + counter % 100;
    hb.frequency = 606250;
    hb.uiType = 2;
    hb.name = QStringLiteral("Lead Vocal");
    hb.heartbeatCounter = counter;
    return hb;
}

inline QByteArray HeartbeatFrame(quint16 source, const Heartbeat_t &hb, quint16 linkId = 0, bool secured = false)
{
    return K7V::Mivo::TransmitterPacketBuilder::BuildHeartbeatFramePacket(&hb, source, 0, 77, linkId, secured);
}

/// What a gateway hands on for a frame it heard: lead byte, RSSI, frame, two trailing bytes,
/// addressed to the transmitter id it read from the frame.
inline K7V::DevicePayload::Ptr_t Relay(const QString &gatewayId, const QString &targetId, const QByteArray &frame,
                                       qint8 rssi = -50)
{
    auto pPayload = K7V::DevicePayload::Ptr_t::create();
    pPayload->nKind = s_nRelayKind;
    pPayload->sSourceId = gatewayId;
    pPayload->sPeerId = targetId;
    pPayload->targetDeviceIds = {targetId};
    pPayload->data = QByteArray(1, '\x01') + char(rssi) + frame + QByteArray(2, '\0');
    pPayload->settings.insert(QStringLiteral("rfChannel"), 5);
    return pPayload;
}

/// Random bytes of 14 to 100 bytes that a frame parser refuses (the odd random input that would
/// parse gets a wrong trailer).
inline QByteArray RandomGarbageFrame(QRandomGenerator &random)
{
    QByteArray frame(14 + int(random.bounded(87)), '\0');
    for (char &c : frame)
        c = char(random.bounded(256));
    K7V::Mivo::TransmitterDevicePayload::CommandId_e command{};
    quint16 t = 0, l = 0;
    bool s = false;
    QByteArray p;
    if (K7V::Mivo::TransmitterPacketParser::ParseFramePacket(frame, command, t, l, s, p))
    {
        frame[0] = char(0x55); // no frame type
        frame[frame.size() - 1] = char(0x00);
    }
    return frame;
}

/// Log capture shared with the gateway tests.
using LogCapture = GatewayTestLog;
} // namespace TxCtlTest
