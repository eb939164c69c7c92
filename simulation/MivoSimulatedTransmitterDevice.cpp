/*
 * Plays a wireless transmitter out of a timer and a set of attributes. Each beat shifts the
 * temperature and the charge, draws the next interval, builds a heartbeat frame from the
 * attributes and emits it for a gateway. The other way, a relayed frame is unwrapped, parsed,
 * matched against the device's address or groups, and its command is written into the same
 * attributes, so later heartbeats carry the new mute mode, name or link id. The constructor fills
 * the attributes first; beats then run from Init until Close.
 */
#include "MivoSimulatedTransmitterDevice.h"

#include "MivoDevicePayload.h"
#include "TransmitterDevice.h"
#include "TransmitterPacketBuilder.h"
#include "TransmitterPacketParser.h"
#include "Utils.h"

#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <utility>

namespace K7V::Mivo
{
namespace
{
using Item = K7V::TransmitterDevice::Attributes::Item;
using ItemView_t = AttributeItem::ItemView_t;
using ItemViewList_t = AttributeItem::ItemViewList_t;
using CommandId_e = TransmitterDevicePayload::CommandId_e;
using PropertyId_e = TransmitterDevicePayload::PropertyId_e;
namespace Frame = TransmitterDevicePayload::Packet::Frame;
namespace Payload = TransmitterDevicePayload::Packet::Payload;

const QString s_sEmptyHeartbeat = QStringLiteral("Simulated transmitter built no heartbeat, beat skipped");
const QString s_sIdentifyMe = QStringLiteral("Simulated transmitter asked to identify itself");
const QString s_sShortCommandPayload = QStringLiteral("Simulated transmitter ignores a command with a short payload");
const QString s_sUnknownProperty = QStringLiteral("Simulated transmitter ignores an unknown ConfigSet property");
// What a person's change reached the simulated installation with, for the checks that drive the application.
const QString s_sCommandTaken = QStringLiteral("Simulated transmitter took a command");
const QString s_sNameFieldTaken = QStringLiteral("Simulated transmitter took the name field");

// A frame that a gateway relays to the transmitters: 0x01, an expiry byte, then the frame.
constexpr char cRelayedFrameLead = 0x01;
constexpr int nRelayedFrameOffset = 2;
// A heartbeat goes to the host, address 1 as real transmitters send it.
constexpr quint16 wHeartbeatDestinationId = 1;
// Largest change of the temperature in one beat, up or down.
constexpr int nTemperatureStep = 5;
// Spread on either side of the wake interval, so that transmitters with equal settings do not beat
// in step.
constexpr int nHeartbeatJitterMs = 500;
constexpr qint64 nShortestHeartbeatPeriodMs = 100;
constexpr unsigned nChargeFull = 94; // charging stops above it
constexpr unsigned nChargeEmpty = 5; // charging starts at or below it
constexpr int nNumberOfGroups = 16;

// The values every simulated transmitter starts with; built once, kept until exit.
const ItemViewList_t &DefaultValues()
{
    // Built at the first call and not at load time: the Item keys are not defined here, and a list
    // at namespace scope could be built before them.
    static const ItemViewList_t s_pMivoSimulatedTransmitterDefaultValues{
        {Item::sProductId, 98},
        {Item::sFirmwareVersion, 99},
        {Item::sFirmwareSideVersion, 0},
        {Item::sHardwareVersion, 99},
        {Item::sPowerMode, 0},
        {Item::sMuteMode, 0},
        {Item::sChargeState, 0},
        {Item::sStatusLock, 1},
        {Item::sEncryptionEnabled, 0},
        {Item::sBatteryVoltage, 4170},
        {Item::sResetCode, 0},
        {Item::sHardwareFeatures, 0},
        {Item::sAudioMicGain, 8},
        {Item::sRfModemChannel, 14},
        {Item::sRfModemPowerInner, 0},
        {Item::sLedEnable, 0},
        {Item::sSleepWakeInterval, 1500},
        {Item::sSleepWakeDuration, 50},
        {Item::sFrequency, 607250},
        {Item::sFrequencyMin, 470125},
        {Item::sFrequencyMax, 607250},
        {Item::sFrequencyStep, 25},
        {Item::sGroupMask, 0},
        {Item::sPaPowerCount, 3},
        {Item::sPaPowerSelected, 2},
        {Item::sPaPowerLevel1, 2},
        {Item::sPaPowerLevel2, 10},
        {Item::sPaPowerLevel3, 20},
        {Item::sPaPowerLevel4, 0},
        {Item::sPaPowerLevel5, 0},
        {Item::sCompandingTableAvailable, 0},
        {Item::sCompandingTableSelected, 0},
        {Item::sName, QStringLiteral("SIMK7V")},
        {Item::sUiType, 0},
        {Item::sBatteryStateOfCharge, 97},
        {Item::sBatteryAverageCurrent, 0},
        {Item::sBatteryTemperature, 25},
        {Item::sBatteryAveragePower, 0},
        {Item::sBatteryDesignedCapacity, 0},
        {Item::sBatteryFullAvailableCapacity, 0},
        {Item::sBatteryRemainingCapacity, 0},
        {Item::sRfModemPowerOuter, 0},
        {Item::sHeartbeatCounter, 0},
        {Item::sMcuTemperature, 25},
        {Item::sFaultCounter, 0},
        {Item::sLowFreqRolloffAvailable, 1},
        {Item::sLowFreqRolloffSelected, 1},
        {Item::sOnOffButtonMode, 1},
        {Item::sHeartbeatLedEnabled, true},
        {Item::sStatLedBrightnessSupported, true},
        {Item::sStatLedBrightness, 1},
        {Item::sAudioLedsSupported, true},
        {Item::sAudioLedsMode, 1},
        {Item::sAuxButtonMode, 1},
        {Item::sIsSecured, true},
        {Item::sLinkId, 0},
        {Item::sDebugFunction, 0},
        {Item::sLastHeartbeat, 0},
        {Item::sInMivoRange, true},
        {Item::sMaxRssi, -120},
    };
    return s_pMivoSimulatedTransmitterDefaultValues;
}

// A big-endian number of `width` bytes; sign-extended when `bSigned`.
qint64 ReadNumber(const char *bytes, int width, bool bSigned)
{
    // Expects 1 to 8 bytes, whose presence the caller has checked.
    quint64 value = 0;
    // The cast matters where plain char is signed: without it a byte such as 0xFE would widen to a
    // negative number and fill the higher bits with ones.
    for (int i = 0; i < width; ++i)
        value = (value << 8) | static_cast<quint8>(bytes[i]);
    // A set top bit means a negative number, so 2^(8 * width) is taken off: FE 0C with width 2
    // reads as 65036, and 65036 - 65536 = -500. Width 8 stays out because a shift by 64 bits is
    // undefined; the plain cast below already gives its sign.
    if (bSigned && width < 8 && (value >> (8 * width - 1)) != 0)
        return static_cast<qint64>(value) - (qint64(1) << (8 * width));
    return static_cast<qint64>(value);
}
} // namespace

const QString SimulatedTransmitterDevice::Attributes::Item::Family::sMivoSimulatedTransmitter =
    QStringLiteral("mivoSimulatedTransmitter");
const QString SimulatedTransmitterDevice::Attributes::Settings::sDeviceId = QStringLiteral("deviceId");
const QString SimulatedTransmitterDevice::Attributes::Settings::sProductId = QStringLiteral("productId");

// One counter for all simulated transmitters of the process, so a single device's ids have gaps:
// two devices beating in turn take 1 and 3, 2 and 4.
std::atomic<quint16> SimulatedTransmitterDevice::s_wTransactionId{0};

// The timer is a child of the device, so it is deleted with it. It is only connected here; no beat
// comes before Init.
SimulatedTransmitterDevice::SimulatedTransmitterDevice(const QString &sDeviceId, const QVariantMap &settings)
    : K7V::SimulatedTransmitterDevice(Attributes::Item::Family::sMivoSimulatedTransmitter, sDeviceId),
      m_pConnector(QSharedPointer<DummyConnector>::create(sDeviceId)), m_pHeartbeatTimer(new QTimer(this))
{
    GetAttributes()->SetValues(DefaultValues());
    // Runs after the defaults so that the setting wins. A missing key gives an invalid variant and
    // leaves the default product id in place.
    if (const QVariant product = settings.value(Attributes::Settings::sProductId); product.isValid())
        GetAttributes()->SetValue(Item::sProductId, product);
    connect(m_pHeartbeatTimer, &QTimer::timeout, this, &SimulatedTransmitterDevice::SendHeartbeat);
}

SimulatedTransmitterDevice::~SimulatedTransmitterDevice() = default;

bool SimulatedTransmitterDevice::Init()
{
    // The first heartbeat comes one random period after Init, not at once, which spreads out
    // transmitters started together.
    m_pHeartbeatTimer->setInterval(GenerateHeartbeatPeriod());
    m_pHeartbeatTimer->start();
    return true;
}

bool SimulatedTransmitterDevice::IsConnected()
{
    // Connected means that the timer runs; a silenced transmitter still counts as connected.
    return m_pHeartbeatTimer->isActive();
}

void SimulatedTransmitterDevice::Close()
{
    // The attributes keep their values, so another Init carries on from the same charge and
    // counter.
    m_pHeartbeatTimer->stop();
}

Connector::Ptr_t SimulatedTransmitterDevice::GetConnector() const
{
    // Heartbeats do not pass through this connector; they leave by the signal that SendToGateway
    // emits.
    return m_pConnector;
}

int SimulatedTransmitterDevice::GenerateHeartbeatPeriod() const
{
    // Advances the heartbeat counter as well as drawing a period, so it must run once per beat.
    // Init makes the first call: from a stored 0 it leaves 1, the first beat makes it 2, and that
    // is what the first heartbeat carries.
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    const uint counter = pAttributes->GetValue(Item::sHeartbeatCounter).toUInt();
    // Kept to 16 bits: 65535 is followed by 0.
    pAttributes->SetValue(Item::sHeartbeatCounter, (counter + 1) % 65536);
    // Signed and wide, so that a short interval never wraps below zero: at least 100 ms.
    const qint64 interval = pAttributes->GetValue(Item::sSleepWakeInterval).toUInt();
    // An interval of 1500 gives 1000 to 2000 ms; one of 300 gives 100 to 800, as 300 - 500 falls
    // below the floor. The upper cap is there because the timer takes an int, and the outer min
    // keeps the lower bound from passing the capped upper one.
    const qint64 upper = std::min<qint64>(interval + nHeartbeatJitterMs, std::numeric_limits<int>::max());
    const qint64 lower = std::min(upper, std::max(interval - nHeartbeatJitterMs, nShortestHeartbeatPeriodMs));
    return Utils::Random(static_cast<int>(lower), static_cast<int>(upper));
}

void SimulatedTransmitterDevice::UpdateMcuTemperature() const
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    const int temperature = pAttributes->GetValue(Item::sMcuTemperature).toInt();
    // Bounds kept within a signed byte, so a temperature near either end still steps within range.
    constexpr int nMin = std::numeric_limits<qint8>::min();
    constexpr int nMax = std::numeric_limits<qint8>::max();
    // The walk starts from the last value, so the temperature drifts and does not jump. From 25
    // the range is 20 to 30; from 125 it is 120 to 127.
    const int lower = std::clamp(temperature - nTemperatureStep, nMin, nMax);
    const int upper = std::clamp(temperature + nTemperatureStep, nMin, nMax);
    pAttributes->SetValue(Item::sMcuTemperature, Utils::Random(lower, upper));
}

void SimulatedTransmitterDevice::UpdateBatteryStateOfCharge() const
{
    // The charge moves one step per beat and swings between the two limits. From the default 97 it
    // falls to 5, where charging starts, then rises to 95, where charging stops, and falls again.
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    const bool bCharging = pAttributes->GetValue(Item::sChargeState).toBool();
    const uint charge = pAttributes->GetValue(Item::sBatteryStateOfCharge).toUInt();
    uint newCharge = 0;
    if (bCharging)
    {
        newCharge = (charge + 1) % 256;
        if (newCharge > nChargeFull)
            pAttributes->SetValue(Item::sChargeState, false);
    }
    else
    {
        // Adding 255 modulo 256 takes one off without an unsigned value going below zero: 97 + 255
        // = 352, which leaves 96.
        newCharge = (charge + 255) % 256;
        if (newCharge <= nChargeEmpty)
            pAttributes->SetValue(Item::sChargeState, true);
    }
    // The charge state has already been switched by now, so the heartbeat that reports 95 also
    // reports that charging has ended.
    pAttributes->SetValue(Item::sBatteryStateOfCharge, newCharge);
}

QByteArray SimulatedTransmitterDevice::BuildHeartbeatFramePacket() const
{
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    const auto value = [&pAttributes](const QString &sItem) { return pAttributes->GetValue(sItem); };
    // The arguments go by position and all have the same type, so the compiler cannot notice two
    // that are swapped; their order must follow the constructor of Heartbeat_t.
    const Payload::Heartbeat_t heartbeat(
        value(Item::sProductId), value(Item::sFirmwareVersion), value(Item::sFirmwareSideVersion),
        value(Item::sHardwareVersion), value(Item::sLastRssi), value(Item::sPowerMode), value(Item::sMuteMode),
        value(Item::sChargeState), value(Item::sStatusLock), value(Item::sEncryptionEnabled),
        value(Item::sBatteryVoltage), value(Item::sResetCode), value(Item::sHardwareFeatures),
        value(Item::sAudioMicGain), value(Item::sRfModemChannel), value(Item::sRfModemPowerInner),
        value(Item::sLedEnable), value(Item::sSleepWakeInterval), value(Item::sSleepWakeDuration),
        value(Item::sFrequency), value(Item::sFrequencyMin), value(Item::sFrequencyMax), value(Item::sFrequencyStep),
        value(Item::sGroupMask), value(Item::sPaPowerCount), value(Item::sPaPowerSelected), value(Item::sPaPowerLevel1),
        value(Item::sPaPowerLevel2), value(Item::sPaPowerLevel3), value(Item::sPaPowerLevel4),
        value(Item::sPaPowerLevel5), value(Item::sCompandingTableAvailable), value(Item::sCompandingTableSelected),
        value(Item::sName), value(Item::sUiType), value(Item::sBatteryStateOfCharge),
        value(Item::sBatteryAverageCurrent), value(Item::sBatteryTemperature), value(Item::sBatteryAveragePower),
        value(Item::sBatteryDesignedCapacity), value(Item::sBatteryFullAvailableCapacity),
        value(Item::sBatteryRemainingCapacity), value(Item::sRfModemPowerOuter), value(Item::sHeartbeatCounter),
        value(Item::sMcuTemperature), value(Item::sFaultCounter), value(Item::sLowFreqRolloffAvailable),
        value(Item::sLowFreqRolloffSelected), value(Item::sOnOffButtonMode), value(Item::sHeartbeatLedEnabled),
        value(Item::sStatLedBrightnessSupported), value(Item::sStatLedBrightness), value(Item::sAudioLedsSupported),
        value(Item::sAudioLedsMode), value(Item::sAuxButtonMode));
    // The link id and the secured flag are not part of the heartbeat's own fields; the builder
    // takes them separately.
    const auto linkId = static_cast<quint16>(value(Item::sLinkId).toUInt());
    const bool bSecured = value(Item::sIsSecured).toBool();
    const quint16 sourceId = AddressFromDeviceId(GetId());
    // The atomic increment returns the value this call produced, so two transmitters on different
    // threads cannot draw the same id at once. The first id of the process is 1.
    const quint16 transactionId = ++s_wTransactionId; // wraps from 65535 to 0
    return TransmitterPacketBuilder::BuildHeartbeatFramePacket(&heartbeat, sourceId, wHeartbeatDestinationId,
                                                               transactionId, linkId, bSecured);
}

void SimulatedTransmitterDevice::SendToGateway(const QByteArray &frame)
{
    // A new payload for each frame: receivers may hold the shared pointer after this method
    // returns, so it must not be reused or changed once emitted. The frame goes out bare, without
    // the lead and expiry bytes that incoming relays carry.
    auto pPayload = K7V::DevicePayload::Ptr_t::create();
    pPayload->nKind = Mivo::DevicePayload::UnicastFrame;
    pPayload->sSourceId = GetId();
    pPayload->data = frame;
    emit DevicePayloadAvailable(pPayload);
}

quint16 SimulatedTransmitterDevice::AddressFromDeviceId(const QString &sDeviceId, bool *bValid)
{
    // The flag tells the valid id "0" from text that is no number, since both give address 0.
    bool bOk = false;
    const uint number = sDeviceId.toUInt(&bOk, 10);
    if (bValid)
        *bValid = bOk;
    // Only the low 16 bits count: "70000" becomes 4464, so ids that differ by 65536 share an
    // address.
    return bOk ? static_cast<quint16>(number & 0xFFFF) : 0;
}

void SimulatedTransmitterDevice::SetSilent(bool bSilent)
{
    // The new state is stored before the beat below, because SendHeartbeat checks it. Comparing
    // with the old state limits the extra beat to a real change from silent to speaking; repeated
    // calls add none.
    const bool bWasSilent = std::exchange(m_bSilent, bSilent);
    // The timer check keeps a transmitter that is closed or not yet initialised from beating or
    // having its timer started.
    if (bWasSilent && !bSilent && m_pHeartbeatTimer->isActive())
    {
        SendHeartbeat();
        // Counts the full new period from this beat.
        m_pHeartbeatTimer->start();
    }
}

void SimulatedTransmitterDevice::SendHeartbeat()
{
    // The attributes are updated before the frame is built, so a heartbeat reports the values of
    // its own beat.
    UpdateMcuTemperature();
    UpdateBatteryStateOfCharge();
    // Every beat draws a new period; a running QTimer takes it over for the next timeout.
    m_pHeartbeatTimer->setInterval(GenerateHeartbeatPeriod());
    // Checked after the updates on purpose: the temperature, charge and counter move on in
    // silence, so the first heartbeat afterwards shows a jump in the counter.
    if (m_bSilent)
        return;
    const QByteArray frame = BuildHeartbeatFramePacket();
    if (frame.isEmpty())
    {
        Utils::LogWarning({s_sEmptyHeartbeat, GetId()});
        // The timer keeps running, so the next beat tries again.
        return;
    }
    SendToGateway(frame);
}

// Host requests change nothing; settings reach the transmitter as frames relayed by a gateway,
// through ReadDevicePayload.
void SimulatedTransmitterDevice::SetConfig(AttributeItem::ItemViewList_t itemViewList) {}

void SimulatedTransmitterDevice::SendCommand(AttributeItem::ItemViewList_t itemViewList)
{
    SetConfig(itemViewList);
}

void SimulatedTransmitterDevice::ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload)
{
    // Other kinds are dropped, among them the UnicastFrame payloads that transmitters send
    // themselves.
    if (!pPayload || pPayload->nKind != Mivo::DevicePayload::TransmitterReply)
        return;
    const QByteArray &data = pPayload->data;
    // The size is tested first because at(0) needs a byte to be there. A payload of just two bytes
    // passes and leaves an empty frame to the parser.
    if (data.size() < nRelayedFrameOffset || data.at(0) != cRelayedFrameLead)
        return;
    // The expiry byte is skipped unread.
    const QByteArray frame = data.mid(nRelayedFrameOffset);
    CommandId_e command = CommandId_e::None;
    quint16 transactionId = 0;
    quint16 linkId = 0;
    bool bSecured = false;
    QByteArray payload;
    // The parser logs why it refuses a frame.
    if (!TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, bSecured, payload))
        return;
    if (command == CommandId_e::None)
        return;
    // Both header forms carry the destination in bytes 8-9; a parsed frame has at least 14 bytes.
    const quint16 destinationId = qFromBigEndian<quint16>(frame.constData() + 8);
    // A relay is not meant for one transmitter alone, so each has to sort out its own. This comes
    // after parsing because the parser has by then proved the frame long enough to hold the
    // destination.
    if (!IsAddressedTo(destinationId))
        return;

    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    switch (command)
    {
    case CommandId_e::MuteModeSet:
    case CommandId_e::PowerModeSet:
        if (payload.isEmpty())
        {
            Utils::LogDebug({s_sShortCommandPayload, GetId(), QString::number(static_cast<int>(command))});
            return;
        }
        {
            // The block of its own limits these variables to this case; without it the later case
            // labels would jump past their initialisation, which does not compile.
            const QString &sKey = command == CommandId_e::MuteModeSet ? Item::sMuteMode : Item::sPowerMode;
            // Read as unsigned, so that 0xFF becomes 255 and not a huge number made from -1.
            const uint mode = static_cast<quint8>(payload.at(0));
            Utils::LogInfo({s_sCommandTaken, GetId(), QStringLiteral("%1 %2").arg(sKey).arg(mode)});
            pAttributes->SetValue(sKey, mode);
            break;
        }
    case CommandId_e::LinkIdSet:
        // The new link id (16 bits) and the RF channel of the gateway that hears it best.
        if (payload.size() < 3)
        {
            Utils::LogDebug({s_sShortCommandPayload, GetId(), QString::number(static_cast<int>(command))});
            return;
        }
        // The channel must be present but is not stored: the payload 12 34 05 sets the link id to
        // 0x1234, which is 4660. The next heartbeat built uses it.
        pAttributes->SetValue(Item::sLinkId, qFromBigEndian<quint16>(payload.constData()));
        break;
    case CommandId_e::ConfigSet:
        // Checks the payload's length itself, since the length needed depends on the property.
        ApplyConfigSet(payload);
        break;
    case CommandId_e::IdentifyMe:
        Utils::LogDebug({s_sIdentifyMe, GetId()});
        break;
    default:
        break;
    }
}

bool SimulatedTransmitterDevice::IsAddressedTo(quint16 wDestinationId) const
{
    // Tried in turn: everyone, then groups, then the transmitter's own address.
    if (wDestinationId == TransmitterDevicePayload::wAllTransmittersId)
        return true;
    if (wDestinationId >= TransmitterDevicePayload::wFirstGroupId &&
        wDestinationId < TransmitterDevicePayload::wFirstGroupId + nNumberOfGroups)
    {
        // Each group has one bit in the mask: the first group id plus 2 tests bit 2, so a mask of
        // 4 takes the frame and the default 0 belongs to no group. The mask alone decides for this
        // range; the own address is not compared.
        const int group = wDestinationId - TransmitterDevicePayload::wFirstGroupId;
        return (GetAttributes()->GetValue(Item::sGroupMask).toUInt() >> group) & 1U;
    }
    bool bHasAddress = false;
    const quint16 address = AddressFromDeviceId(GetId(), &bHasAddress);
    // Without the flag, a transmitter whose id is no number would answer to destination 0.
    return bHasAddress && wDestinationId == address;
}

void SimulatedTransmitterDevice::ApplyConfigSet(const QByteArray &payload) const
{
    if (payload.isEmpty())
    {
        Utils::LogDebug({s_sShortCommandPayload, GetId(), QString::number(static_cast<int>(CommandId_e::ConfigSet))});
        return;
    }
    const QSharedPointer<DeviceAttributes> pAttributes = GetAttributes();
    const auto id = static_cast<quint8>(payload.at(0));
    // The payload is one id byte followed by the value. The name is handled apart because it is a
    // text field of fixed size, while the other properties are numbers.
    if (id == Payload::nNameConfigSetId)
    {
        // The whole field must be there, even for a shorter name.
        if (payload.size() < 1 + Payload::nNameSize)
        {
            Utils::LogDebug({s_sShortCommandPayload, GetId(), QString::number(id)});
            return;
        }
        const char *name = payload.constData() + 1;
        // A name that fills the field has no closing zero, so the length is bounded by the field
        // size.
        const QString sName = QString::fromLatin1(name, qstrnlen(name, Payload::nNameSize));
        Utils::LogInfo({s_sCommandTaken, GetId(), QStringLiteral("%1 %2").arg(Item::sName, sName)});
        // The name's field byte for byte, for the checks that compare it with what the person saw.
        Utils::LogInfo(
            {s_sNameFieldTaken, GetId(), QString::fromLatin1(payload.mid(1, Payload::nNameSize).toHex(' '))});
        pAttributes->SetValue(Item::sName, sName);
        return;
    }
    const TransmitterDevicePayload::ConfigSetProperty_t *pProperty =
        TransmitterDevicePayload::FindConfigSetProperty(static_cast<PropertyId_e>(id));
    // A property listed without a key has no attribute to write to and is treated like an unknown
    // one.
    if (!pProperty || !pProperty->szKey)
    {
        Utils::LogDebug({s_sUnknownProperty, GetId(), QString::number(id)});
        return;
    }
    // A property two bytes wide needs three bytes with its id; further bytes are ignored.
    if (payload.size() < 1 + pProperty->nWidth)
    {
        Utils::LogDebug({s_sShortCommandPayload, GetId(), QString::number(id)});
        return;
    }
    const QString sKey = QString::fromLatin1(pProperty->szKey);
    // A signed leaf ("audioMicGain") gets the field's two's complement back as a negative number.
    const bool bSigned = pAttributes->GetValueType(sKey) == AttributeItem::ValueType_e::SignedInteger;
    // With width 1, the byte F8 becomes -8 for a signed attribute and 248 for any other.
    const qint64 value = ReadNumber(payload.constData() + 1, pProperty->nWidth, bSigned);
    Utils::LogInfo({s_sCommandTaken, GetId(), QStringLiteral("%1 %2").arg(sKey).arg(value)});
    pAttributes->SetValue(sKey, value);
}
} // namespace K7V::Mivo
