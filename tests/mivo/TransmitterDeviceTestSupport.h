#pragma once

// Shared by the transmitter device tests: sample heartbeats, relayed frames as a gateway hands
// them on, a device over a manual clock, and a log capture.

#include "DevicePayload.h"
#include "DummyConnector.h"
#include "LogCapture.h"
#include "MivoTransmitterDevice.h"
#include "TransmitterClock.h"
#include "TransmitterFrameTestSupport.h"
#include "TransmitterPacketBuilder.h"
#include "TransmitterPacketParser.h"

#include <QtEndian>
#include <QtTest>

namespace TxTest
{
using K7V::Mivo::TransmitterClock;
using K7V::Mivo::TransmitterDevice;
using K7V::Mivo::TransmitterPacketBuilder;
using K7V::Mivo::TransmitterPacketParser;
using Heartbeat_t = K7V::Mivo::TransmitterDevicePayload::Packet::Payload::Heartbeat_t;
using CommandId_e = K7V::Mivo::TransmitterDevicePayload::CommandId_e;
using ItemViewList_t = K7V::AttributeItem::ItemViewList_t;

inline const QDateTime s_start(QDate(2026, 3, 14), QTime(9, 26, 53));
inline constexpr quint16 s_wTransmitterId = 258;
// A gateway relays a transmitter's frame as payload kind 1.
inline constexpr quint32 s_nRelayKind = 1;

/// A heartbeat with a distinct value in every field. Fields the product's record does not carry
/// are set too, so a test sees that they never arrive.
inline Heartbeat_t SampleHeartbeat(quint8 productId, quint16 counter)
{
    Heartbeat_t hb;
    hb.productId = productId;
    hb.firmwareMajor = 2;
    hb.firmwareMinor = 5;
    hb.firmwareRevision = 7;    // 84-byte record only
    hb.firmwareSideVersion = 9; // 85-byte record only, never read
    hb.hardwareMajor = 3;
    hb.hardwareMinor = 1;
    hb.lastRssi = -40;
    hb.statusFlags = 0x02 | (1 << 2) | (3 << 3) | (1 << 5); // power 2, mute 1, charge 3, lock 1, no encryption
    hb.batteryVoltage = 3700;
    hb.resetCode = 4;
    hb.hardwareFeatures = 0x21;
    hb.audioMicGain = productId == 1 ? 40 : -6;
    hb.rfModelChannel = 7;
    hb.rfModemPowerInner = 11;
    hb.ledEnable = 1;
    hb.sleepWakeInterval = 2000;
    hb.sleepWakeDuration = 50;
    hb.frequency = 606250;
    hb.frequencyMin = 470000;
    hb.frequencyMax = 694000;
    hb.frequencyStep = 25;
    hb.groupMask = 0x05;
    // onOff 2, audioLeds 1, heartbeat LED on, brightness supported, brightness 1, audio LEDs
    // supported, aux 5
    hb.uiFeatureBitMask = 0x2 | (1 << 2) | 0x10 | 0x20 | 0x40 | 0x80 | (5 << 8);
    hb.altFeatureWord = 0xDEADBEEF;
    hb.paPowerCount = 3;
    hb.paPowerSelected = 2;
    hb.paPowerLevel1 = 10;
    hb.paPowerLevel2 = 20;
    hb.paPowerLevel3 = 30;
    hb.paPowerLevel4 = 40;
    hb.paPowerLevel5 = 50;
    hb.compandingTableAvailable = 2; // 85-byte record only
    hb.compandingTableSelected = 1;  // 85-byte record only
    hb.name = QStringLiteral("Lead Vocal");
    hb.altUiByte = 7;
    hb.uiType = 2; // 84-byte record only
    hb.batteryStateOfCharge = 87;
    hb.batteryAverageCurrent = -250;
    hb.batteryTemperature = 26;   // 84-byte record only
    hb.batteryAveragePower = 900; // 85-byte record only
    hb.batteryDesignedCapacity = 2000;
    hb.batteryFullAvailableCapacity = 1900;
    hb.batteryRemainingCapacity = 1500;
    hb.rfModemPowerOuter = 12;
    hb.heartbeatCounter = counter;
    hb.mcuTemperature = -3;
    hb.faultCounter = 1;
    hb.lowFreqRolloff = 3 | (5 << 3); // 85-byte record only
    return hb;
}

inline QByteArray HeartbeatFrame(const Heartbeat_t &hb, quint16 linkId = 0, bool secured = false)
{
    return TransmitterPacketBuilder::BuildHeartbeatFramePacket(&hb, s_wTransmitterId, 0, 77, linkId, secured);
}

/// What a gateway hands on for a frame it heard: lead byte, RSSI, frame, two trailing bytes.
inline K7V::DevicePayload::Ptr_t Relay(const QString &gatewayId, qint8 rssi, const QByteArray &frame,
                                       const QVariant &rfChannel = QVariant())
{
    auto pPayload = K7V::DevicePayload::Ptr_t::create();
    pPayload->nKind = s_nRelayKind;
    pPayload->sSourceId = gatewayId;
    pPayload->sPeerId = QString::number(s_wTransmitterId);
    pPayload->targetDeviceIds = {pPayload->sPeerId};
    pPayload->data = QByteArray(1, '\x01') + char(rssi) + frame + QByteArray(2, '\0');
    if (rfChannel.isValid())
        pPayload->settings.insert(QStringLiteral("rfChannel"), rfChannel);
    return pPayload;
}

inline QSharedPointer<TransmitterDevice> MakeDevice(const TransmitterClock::Ptr_t &pClock)
{
    auto pConnector = QSharedPointer<K7V::DummyConnector>::create(QString::number(s_wTransmitterId));
    return QSharedPointer<TransmitterDevice>::create(pConnector, pClock);
}

/// A heartbeat report is the device's own report: it always ends with the whole "rssiList".
inline bool IsHeartbeatReport(const ItemViewList_t &items)
{
    return !items.isEmpty() && items.last().sItem == QLatin1String("rssiList") && items.last().nestedItems.isEmpty();
}

inline QList<ItemViewList_t> HeartbeatReports(const QSignalSpy &spy)
{
    QList<ItemViewList_t> reports;
    for (const auto &args : spy)
    {
        const auto items = args.at(2).value<ItemViewList_t>();
        if (IsHeartbeatReport(items))
            reports << items;
    }
    return reports;
}

/// The shared log capture as the transmitter device tests ask it: lines as Qt passed them, and
/// whether any of them holds a text. Collects while it lives.
class LogCapture : public TestSupport::LogCapture
{
public:
    QStringList Lines() const { return RawTexts(); }
    bool Contains(const QString &text) const
    {
        for (const auto &line : RawTexts())
        {
            if (line.contains(text))
                return true;
        }
        return false;
    }
};
} // namespace TxTest
