#pragma once

#include "TransmitterDevicePayload.h"
#include "TransmitterPacketParser.h"

#include <QByteArray>
#include <QTest>
#include <QtEndian>

/// A transmitter frame split into its fields (what the host sends on air or a transmitter answers).
struct ParsedFrame_t
{
    bool bParsed = false;
    K7V::Mivo::TransmitterDevicePayload::CommandId_e command = K7V::Mivo::TransmitterDevicePayload::CommandId_e::None;
    quint16 transactionId = 0;
    quint16 linkId = 0;
    bool bSecured = false;
    quint16 destinationId = 0;
    QByteArray payload;
};

inline ParsedFrame_t ParseFrame(const QByteArray &frame)
{
    ParsedFrame_t parsed;
    parsed.bParsed = K7V::Mivo::TransmitterPacketParser::ParseFramePacket(
        frame, parsed.command, parsed.transactionId, parsed.linkId, parsed.bSecured, parsed.payload);
    if (frame.size() >= 10)
        parsed.destinationId = qFromBigEndian<quint16>(frame.constData() + 8);
    return parsed;
}

/// The two kinds of transmitter a test runs for, in a column "secured": plain and secured.
inline void AddPlainAndSecuredRows()
{
    QTest::addColumn<bool>("secured");
    QTest::newRow("plain transmitter") << false;
    QTest::newRow("secured transmitter") << true;
}

/// Destination ids in a column "id" and whether each addresses a broadcast group ("group"): the
/// sixteen groups 0xFF00 to 0xFF0F, and 0xFFFF for every transmitter.
inline void AddBroadcastGroupIdRows()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("group");
    QTest::newRow("0xFF00 group 1") << 0xFF00 << true;
    QTest::newRow("0xFF0F group 16") << 0xFF0F << true;
    QTest::newRow("0xFFFF all") << 0xFFFF << true;
    QTest::newRow("0xFEFF") << 0xFEFF << false;
    QTest::newRow("0xFF10") << 0xFF10 << false;
    QTest::newRow("0xFFFE") << 0xFFFE << false;
    QTest::newRow("0") << 0 << false;
}
