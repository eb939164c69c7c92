/*
 * Runs the conversation with one Mivo gateway, whichever link carries it. Received bytes go
 * through AppendIncomingData into a locked stream, and m_eOperationMode picks the parser; a packet
 * found confirms that mode and its payload updates the attributes or is emitted as a transmitter
 * reply. Init relies on this loop: it sends a probe, waits until the parser has changed the mode,
 * then queries the attributes and waits for them the same way. Commands and transmitter frames are
 * accepted after that and leave through WritePacket.
 */
#include "MivoGatewayDevice.h"

#include "GatewayPacketBuilder.h"
#include "MapAttributeItem.h"
#include "MivoDevicePayload.h"
#include "Utils.h"

#include <QtEndian>

namespace
{
using namespace K7V::Mivo::GatewayDevicePayload;
using Item = K7V::GatewayDevice::Attributes::Item;

// The controller compares a failed USB device's description with this text: a different one gets a
// placeholder instead of another try.
const QString s_sExpectedConnectorDescription = QStringLiteral("Gateway");

const QString s_sFailedToConfirm = QStringLiteral("Failed to confirm the device is a MIVO Gateway");
const QString s_sNoAnswerWithin = QStringLiteral("no answer within %1 ms");
const QString s_sFailedApplicationMode = QStringLiteral("Failed to put MIVO Gateway in Application mode");
const QString s_sFailedTerminalMode = QStringLiteral("Failed to put MIVO Gateway in Terminal mode");
const QString s_sTerminalModeNotAvailable = QStringLiteral("MIVO Gateway Terminal mode not available");
const QString s_sFailedBootloaderMode = QStringLiteral("Failed to put MIVO Gateway in Bootloader mode");
const QString s_sFailedApplicationAttributes =
    QStringLiteral("Failed to read MIVO Gateway Application mode attributes");
const QString s_sFailedTerminalAttributes = QStringLiteral("Failed to read MIVO Gateway Terminal mode attributes");

const QString s_sUnknownOperationMode = QStringLiteral("Failed to parse incoming packet - unknown operation mode");
const QString s_sUnknownApplicationCommand =
    QStringLiteral("Failed to parse Application mode packet - unknown command");
const QString s_sUnknownTerminalCommand = QStringLiteral("Failed to parse Terminal mode packet - unknown command");
const QString s_sUnknownBootloaderCommand = QStringLiteral("Failed to parse Bootloader mode packet - unknown command");
const QString s_sCannotUpdate = QStringLiteral("The attribute item for the given identifier cannot be updated");
const QString s_sValueNotCarried = QStringLiteral("MIVO Gateway value not sent: the wire does not carry it");
const QString s_sCannotHandlePayload = QStringLiteral("Cannot handle MIVO Gateway payload type");
const QString s_sInvalidFrameType = QStringLiteral("Invalid transmitter frame type");
const QString s_sShortPayload = QStringLiteral("Dropped a MIVO Gateway packet whose payload is too short");

// Attempts of a probe or a switch before it gives up.
constexpr int s_nAttempts = 3;
// The answer waits of a start (mode and attributes); tests may lengthen them.
std::atomic<unsigned int> s_nAnswerTimeoutMsSet{K7V::Mivo::GatewayDevice::s_nAnswerTimeoutMs};

// Relaxed order is enough because the number stands alone: no other data is published with it.
unsigned int AnswerTimeoutMs()
{
    return s_nAnswerTimeoutMsSet.load(std::memory_order_relaxed);
}
constexpr unsigned int s_nModeWaitPeriodMs = 50;
constexpr unsigned int s_nBootloaderWaitPeriodMs = 100;
// The pauses lie between a switch command and the first probe in the new mode; the wait periods
// tell how often a condition is looked at while waiting.
constexpr unsigned int s_nApplicationSwitchPauseMs = 50;
constexpr unsigned int s_nTerminalSwitchPauseMs = 50;
constexpr unsigned int s_nBootloaderSwitchPauseMs = 100;
constexpr unsigned int s_nAttributeWaitPeriodMs = 50;

// A relayed transmitter reply: 0x01, RSSI, then the frame; the frame's source address is its bytes
// 6 and 7.
constexpr int s_nRelayFrameOffset = 2;
constexpr int s_nRelaySourceOffset = s_nRelayFrameOffset + 6;
// The address takes the two bytes at 8 and 9 of the relay, so anything under 10 bytes cannot be
// read that far.
constexpr int s_nMinRelaySize = s_nRelaySourceOffset + 2;

// The configuration keys in the order of the configuration record.
const QStringList &ConfigKeys()
{
    // SetConfig passes the values by position to the configuration record, so a key moved here
    // would put its value into another field.
    static const QStringList keys = {Item::sName,
                                     Item::sRfChannel,
                                     Item::sRfPower,
                                     Item::sRetryCount,
                                     Item::sRetryInterval,
                                     Item::sEthDisconnectOnIdle,
                                     Item::sEthIdleDisconnectTime,
                                     Item::sVisibleTxrExpireTime,
                                     Item::sBacklightEnable};
    return keys;
}

// The whole text as a decimal number of at most 32 bits; 0 for anything else.
unsigned int ToUnsigned(const QString &text)
{
    // Reading through 64 bits makes an oversized number visible: 4294967301 gives 0 here, where a
    // plain cast to 32 bits would give 5.
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok || value > 0xFFFFFFFFull)
        return 0;
    return static_cast<unsigned int>(value);
}
} // namespace

namespace K7V::Mivo
{
const QString GatewayDevice::Attributes::Item::Family::sMivoGateway = QStringLiteral("mivoGateway");
const QString GatewayDevice::s_sNotUpdateableBootloaderVersion = QStringLiteral("1.10");

std::atomic<unsigned short> GatewayDevice::s_wTransactionId{0};

void GatewayDevice::SetAnswerTimeoutMs(unsigned int nTimeoutMs)
{
    s_nAnswerTimeoutMsSet.store(nTimeoutMs, std::memory_order_relaxed);
}

// All gateway objects draw from one counter in a single atomic step, so callers on different pool
// threads get different ids until it wraps. The first id is 1, and 65535 is followed by 0.
unsigned short GatewayDevice::NextTransactionId()
{
    // fetch_add wraps modulo 2^16 like the counter itself.
    return static_cast<unsigned short>(s_wTransactionId.fetch_add(1, std::memory_order_relaxed) + 1);
}

QString GatewayDevice::GetExpectedUsbDescription()
{
    return s_sExpectedConnectorDescription;
}

GatewayDevice::GatewayDevice(const QString &sId) : K7V::GatewayDevice(Attributes::Item::Family::sMivoGateway, sId) {}

GatewayDevice::~GatewayDevice() = default;

// Null puts the system clock back, because WaitForAnswer uses the pointer without a check.
void GatewayDevice::SetClock(Clock::Ptr_t pClock)
{
    m_pClock = pClock ? pClock : Clock::System();
}

// Doubles the answer wait with each try until the factor reaches its maximum: try 1 gives 1, try 2
// gives 2, try 3 gives 4 if the maximum allows it. Zero or a negative try counts as the first. It
// has to be called before Init, which fixes the wait.
void GatewayDevice::SetTry(int nTry)
{
    m_nAnswerTimeoutFactor = 1;
    for (int n = 1; n < nTry && m_nAnswerTimeoutFactor < s_nMaxAnswerTimeoutFactor; ++n)
        m_nAnswerTimeoutFactor *= 2;
}

// Zero means that Init has not run yet; until then the wait is worked out afresh from the current
// timeout and factor.
unsigned int GatewayDevice::AnswerWaitMs() const
{
    return m_nAnswerWaitMs != 0 ? m_nAnswerWaitMs : AnswerTimeoutMs() * m_nAnswerTimeoutFactor;
}

bool GatewayDevice::Init()
{
    // Fixed once per start, so that a timeout changed meanwhile affects neither the running waits
    // nor the number in the warnings. A timeout of 500 ms with factor 4 makes it 2000 ms for each
    // wait.
    m_nAnswerWaitMs = AnswerTimeoutMs() * m_nAnswerTimeoutFactor;
    if (!IsGatewayDevice())
    {
        // At quit the probes end at once: no failure of the gateway.
        if (!Utils::GetAboutToQuitFlag())
            Utils::LogWarning({s_sFailedToConfirm, GetId(), s_sNoAnswerWithin.arg(m_nAnswerWaitMs)});
        return false;
    }
    return LoadAttributes();
}

// A gateway already in bootloader mode qualifies without a known version. In any other mode a
// bootloader version that was never read counts as not updateable.
bool GatewayDevice::IsUpdateable()
{
    if (m_eOperationMode == Bootloader)
        return true;
    const QString sBootloaderVersion = GetAttributes()->GetValue(Item::sBootloaderVersion).toString();
    return !sBootloaderVersion.isEmpty() && sBootloaderVersion != s_sNotUpdateableBootloaderVersion;
}

bool GatewayDevice::UpdateFirmware(FirmwareFiles_t files)
{
    return false;
}

// Needs a confirmed mode, so it runs after the probes. The order matters: the metrics reply brings
// the serial number and tells whether there is a terminal mode, and only then can the registers be
// read for the version parts that the metrics lack. A failure on the way leaves the attributes
// read so far in place.
bool GatewayDevice::LoadAttributes()
{
    if (m_eOperationMode == Bootloader)
    {
        LoadBootloaderModeAttributes();
        return true;
    }

    LoadAttributesFromConnector();
    WritePacket(GatewayPacketBuilder::BuildMetricsQueryPacket(NextTransactionId()));

    const auto pAttributes = GetAttributes();
    // The reply is handled by ParseMetricsReplyPayload while this waits; the serial number turning
    // up is the sign that it came.
    if (!WaitForAnswer(s_nAttributeWaitPeriodMs,
                       [&pAttributes]() { return !pAttributes->GetValue(Item::sSerialNumber).toString().isEmpty(); }))
    {
        if (!Utils::GetAboutToQuitFlag())
            Utils::LogWarning({s_sFailedApplicationAttributes, GetId(), s_sNoAnswerWithin.arg(AnswerWaitMs())});
        return false;
    }

    // From here on the gateway is known by its serial number, on every link.
    pAttributes->SetId(pAttributes->GetValue(Item::sSerialNumber).toString());

    if (pAttributes->GetValue(Item::sHasTerminalMode).toBool())
    {
        // Registers can be read only in terminal mode, and SetTerminalMode itself refuses unless
        // the metrics reply has set the flag tested above.
        if (!SetTerminalMode())
            return false;
        // Major and minor of the firmware came with the metrics; only its revision is still open,
        // while the bootloader version is needed whole.
        for (const auto reg : {TerminalMode::FirmwareVersionRevision, TerminalMode::BootloaderVersionMajor,
                               TerminalMode::BootloaderVersionMinor, TerminalMode::BootloaderVersionRevision})
            WritePacket(GatewayPacketBuilder::BuildReadRegisterPacket(reg));
        // The bootloader revision is asked for last, so its arrival is taken as the end of all
        // four answers.
        if (!WaitForAnswer(s_nAttributeWaitPeriodMs, [&pAttributes]() {
                return !pAttributes->GetSubItemValue(Item::sBootloaderVersion, Item::SubItem::sRevision)
                            .toString()
                            .isEmpty();
            }))
        {
            if (!Utils::GetAboutToQuitFlag())
                Utils::LogWarning({s_sFailedTerminalAttributes, GetId(), s_sNoAnswerWithin.arg(AnswerWaitMs())});
            return false;
        }
        // Without the way back the gateway would stay in terminal mode, where ReadDevicePayload
        // drops every frame meant for transmitters.
        if (!SetApplicationMode())
            return false;
    }

    // Stopping a broadcast needs firmware 1.10.4 or later.
    const unsigned int nMajor = pAttributes->GetSubItemValue(Item::sFirmwareVersion, Item::SubItem::sMajor).toUInt();
    const unsigned int nMinor = pAttributes->GetSubItemValue(Item::sFirmwareVersion, Item::SubItem::sMinor).toUInt();
    const unsigned int nRevision =
        pAttributes->GetSubItemValue(Item::sFirmwareVersion, Item::SubItem::sRevision).toUInt();
    // Compares part by part, as text would put 1.9 after 1.10. So 1.10.4, 1.11.0 and 2.0.0 pass,
    // while 1.10.3 and 1.9.9 do not. An empty revision converts to 0, which makes a bare 1.10
    // count as unsupported.
    const bool bBroadcastStop =
        nMajor > 1 || (nMajor == 1 && nMinor > 10) || (nMajor == 1 && nMinor == 10 && nRevision >= 4);
    pAttributes->SetValue(Item::sBroadcastStopSupport, bBroadcastStop);
    return true;
}

// Asks for the configuration, since a reply both confirms the mode and fills the configuration
// attributes through ParseConfigReplyPayload. The packet is built anew for each attempt and so
// gets its own transaction id.
bool GatewayDevice::IsApplicationMode()
{
    return Probe(
        ProbingApplication, []() { return GatewayPacketBuilder::BuildConfigQueryPacket(NextTransactionId()); },
        &GatewayDevice::WaitForApplicationMode);
}

// Here just the arrival of a terminal line counts: the value of this register is not evaluated by
// ParseRegisterReplyPayload.
bool GatewayDevice::IsTerminalMode()
{
    return Probe(
        ProbingTerminal, []() { return GatewayPacketBuilder::BuildReadRegisterPacket(TerminalMode::OperationMode); },
        &GatewayDevice::WaitForTerminalMode);
}

bool GatewayDevice::IsBootloaderMode()
{
    return Probe(
        ProbingBootloader, []() { return GatewayPacketBuilder::BuildDummyPacket(); },
        &GatewayDevice::WaitForBootloaderMode);
}

// The command is a terminal line, so bytes are still read as terminal lines until the pause is
// over; then a configuration query checks that the gateway has arrived.
bool GatewayDevice::SetApplicationMode()
{
    return Switch(
        Application, ProbingTerminal, []() { return GatewayPacketBuilder::BuildSetApplicationModePacket(); },
        s_nApplicationSwitchPauseMs, ProbingApplication,
        []() { return GatewayPacketBuilder::BuildConfigQueryPacket(NextTransactionId()); },
        &GatewayDevice::WaitForApplicationMode, s_sFailedApplicationMode);
}

// Depends on the metrics reply, which sets the flag. Before that reply, or on a link or firmware
// without terminal mode, it fails at once and sends nothing.
bool GatewayDevice::SetTerminalMode()
{
    if (!GetAttributes()->GetValue(Item::sHasTerminalMode).toBool())
    {
        Utils::LogWarning({s_sTerminalModeNotAvailable, GetId()});
        return false;
    }
    return Switch(
        Terminal, ProbingApplication,
        []() { return GatewayPacketBuilder::BuildSetTerminalModePacket(NextTransactionId()); },
        s_nTerminalSwitchPauseMs, ProbingTerminal,
        []() { return GatewayPacketBuilder::BuildReadRegisterPacket(TerminalMode::OperationMode); },
        &GatewayDevice::WaitForTerminalMode, s_sFailedTerminalMode);
}

// The command leaves as an application packet, and success shows in the bootloader acknowledging a
// dummy packet.
bool GatewayDevice::SetBootloaderMode()
{
    return Switch(
        Bootloader, ProbingApplication,
        []() { return GatewayPacketBuilder::BuildSetBootloaderModePacket(NextTransactionId()); },
        s_nBootloaderSwitchPauseMs, ProbingBootloader, []() { return GatewayPacketBuilder::BuildDummyPacket(); },
        &GatewayDevice::WaitForBootloaderMode, s_sFailedBootloaderMode);
}

bool GatewayDevice::WaitForApplicationMode()
{
    return WaitForMode(Application, s_nModeWaitPeriodMs);
}

bool GatewayDevice::WaitForTerminalMode()
{
    return WaitForMode(Terminal, s_nModeWaitPeriodMs);
}

bool GatewayDevice::WaitForBootloaderMode()
{
    return WaitForMode(Bootloader, s_nBootloaderWaitPeriodMs);
}

// When it returns true the gateway is in application mode, whichever of the two modes it was found
// in. Bootloader mode is not probed here.
bool GatewayDevice::IsGatewayDevice()
{
    if (IsApplicationMode())
        return true;
    // A gateway left in terminal mode answers only terminal lines: bring it back first.
    return !Utils::GetAboutToQuitFlag() && IsTerminalMode() && SetApplicationMode();
}

void GatewayDevice::UpdateFirmwareVersionAttribute()
{
    UpdateVersionAttribute(Item::sFirmwareVersion);
}

void GatewayDevice::UpdateBootloaderVersionAttribute()
{
    UpdateVersionAttribute(Item::sBootloaderVersion);
}

// Hands out the lock as a shared object that frees the mutex with its last reference. The mutex
// must be recursive: ReadFromConnector, AppendIncomingData, ParseIncomingData and the parse
// methods each take it again on the same thread.
GatewayDevice::IncomingBufferLock_t GatewayDevice::IncomingBufferLock()
{
    return IncomingBufferLock_t::create(&m_incomingBufferMutex);
}

void GatewayDevice::ParseIncomingData()
{
    const auto lock = IncomingBufferLock();
    // A probing mode uses the parser of the mode it hopes for. A valid packet read under
    // ProbingTerminal changes the mode to Terminal, and that change is what WaitForTerminalMode
    // looks for.
    switch (m_eOperationMode)
    {
    case Application:
    case ProbingApplication:
        ParseApplicationModePackets();
        break;
    case Terminal:
    case ProbingTerminal:
        ParseTerminalModePackets();
        break;
    case Bootloader:
    case ProbingBootloader:
        ParseBootloaderModePackets();
        break;
    default:
        // The bytes stay until a mode is known.
        Utils::LogWarning({s_sUnknownOperationMode});
        break;
    }
}

void GatewayDevice::ParseApplicationModePackets()
{
    const auto lock = IncomingBufferLock();
    // The mode is passed by reference, so the stream itself confirms it. The payload handler runs
    // inside the stream's loop and with the lock held; it must not append to, parse or clear the
    // stream.
    m_incomingBuffer.ParseApplicationModePackets(
        m_eOperationMode,
        [this](ApplicationMode::CommandId_e command, unsigned short transactionId, const QByteArray &payload) {
            ParseApplicationModePayload(command, transactionId, payload);
        });
}

void GatewayDevice::ParseTerminalModePackets()
{
    const auto lock = IncomingBufferLock();
    m_incomingBuffer.ParseTerminalModePackets(
        m_eOperationMode, [this](TerminalMode::CommandId_e command, unsigned short reg, const QByteArray &value) {
            ParseTerminalModePayload(command, reg, value);
        });
}

void GatewayDevice::ParseBootloaderModePackets()
{
    const auto lock = IncomingBufferLock();
    m_incomingBuffer.ParseBootloaderModePackets(
        m_eOperationMode, [this](BootloaderMode::CommandId_e command, BootloaderMode::AckCode_e ackCode) {
            ParseBootloaderModePayload(command, ackCode);
        });
}

// Returns a copy taken under the lock, so the caller may keep it while new bytes arrive.
QByteArray GatewayDevice::GetIncomingBuffer()
{
    const auto lock = IncomingBufferLock();
    return m_incomingBuffer.GetBuffer();
}

void GatewayDevice::ParseApplicationModePayload(const ApplicationMode::CommandId_e &command,
                                                unsigned short transactionId, const QByteArray &payload)
{
    switch (command)
    {
    case ApplicationMode::ConfigReply:
        ParseConfigReplyPayload(payload);
        break;
    // Listed so that this known reply is not logged as an unknown command.
    case ApplicationMode::IgnoredReply:
        break;
    case ApplicationMode::MetricsReply:
        ParseMetricsReplyPayload(payload);
        break;
    case ApplicationMode::TransmitterReplyMessage:
        SendToTransmitter(payload);
        break;
    default:
        Utils::LogDebug({s_sUnknownApplicationCommand, QString::number(command)});
        break;
    }
}

void GatewayDevice::ParseTerminalModePayload(const TerminalMode::CommandId_e &command, unsigned short reg,
                                             const QByteArray &value)
{
    if (command == TerminalMode::RegisterValue)
        ParseRegisterReplyPayload(reg, value);
    else
        Utils::LogDebug({s_sUnknownTerminalCommand, QString::number(command)});
}

void GatewayDevice::ParseBootloaderModePayload(const BootloaderMode::CommandId_e &command,
                                               const BootloaderMode::AckCode_e &ackCode)
{
    // Only the latest acknowledgement is kept; the next one overwrites it.
    if (command == BootloaderMode::Poke)
        m_eAckCode = ackCode;
    else
        Utils::LogDebug({s_sUnknownBootloaderCommand, QString::number(command)});
}

void GatewayDevice::ParseConfigReplyPayload(const QByteArray &payload)
{
    // The record is built from the raw bytes, so a shorter payload must stop here. A longer one
    // passes.
    if (payload.size() < qsizetype(sizeof(Packet::Payload::RawConfig_t)))
    {
        Utils::LogDebug(
            {s_sShortPayload, QString::number(ApplicationMode::ConfigReply), QString::number(payload.size()), GetId()});
        return;
    }
    const Packet::Payload::Config_t config(payload);
    GetAttributes()->SetValues({
        {Item::sName, config.name},
        {Item::sRfChannel, config.rfChannel},
        {Item::sRfPower, config.rfPower},
        {Item::sRetryCount, config.retryCount},
        {Item::sEthDisconnectOnIdle, config.ethernetDisconnectOnIdle},
        {Item::sBacklightEnable, config.backlightEnable},
        {Item::sRetryInterval, config.retryInterval},
        {Item::sEthIdleDisconnectTime, config.ethernetIdleDisconnectTime},
        {Item::sVisibleTxrExpireTime, config.visibleTransmitterExpireTime},
    });
}

void GatewayDevice::ParseMetricsReplyPayload(const QByteArray &payload)
{
    if (payload.size() < qsizetype(sizeof(Packet::Payload::RawMetrics_t)))
    {
        Utils::LogDebug({s_sShortPayload, QString::number(ApplicationMode::MetricsReply),
                         QString::number(payload.size()), GetId()});
        return;
    }
    const Packet::Payload::Metrics_t metrics(payload);
    const auto pAttributes = GetAttributes();
    // Terminal mode exists on USB links from firmware 1.10 on.
    const bool bHasTerminalMode = m_bTerminalModeLink && metrics.firmwareVersion > 0x0109;
    pAttributes->SetValues({
        {Item::sSerialNumber, QString::number(metrics.serialNumber)},
        {Item::sHasTerminalMode, bHasTerminalMode},
    });
    // The version word holds the major part in the high byte and the minor in the low one: 0x010A
    // gives 0x010A >> 8 = 1 and 0x010A & 0xFF = 10. The same layout lets the comparison with
    // 0x0109 above accept 1.10 as the first version with terminal mode.
    const auto changed = pAttributes->SetSubItemValues({
        {Item::sFirmwareVersion, Item::SubItem::sMajor, unsigned(metrics.firmwareVersion >> 8)},
        {Item::sFirmwareVersion, Item::SubItem::sMinor, unsigned(metrics.firmwareVersion & 0xFF)},
    });
    // The version text is derived from its parts, so it is rebuilt only when one of them has
    // changed.
    if (!changed.isEmpty())
        UpdateFirmwareVersionAttribute();
}

void GatewayDevice::ParseRegisterReplyPayload(unsigned short reg, const QByteArray &value)
{
    const QString sValue = QString::fromLatin1(value);
    const auto pAttributes = GetAttributes();
    // Stores one part and rebuilds the text right away, so the text matches the parts known so
    // far, in whatever order the replies come. A value that is not a number is stored as 0.
    const auto setVersionPart = [this, &pAttributes, &sValue](const QString &sKey, const QString &sPart) {
        pAttributes->SetSubItemValue(sKey, sPart, ToUnsigned(sValue));
        UpdateVersionAttribute(sKey);
    };
    // Only the low byte selects the register; the high byte of reg has no influence.
    switch (static_cast<TerminalMode::Register_e>(reg & 0xFF))
    {
    case TerminalMode::SerialNumber:
        pAttributes->SetValue(Item::sSerialNumber, sValue);
        break;
    case TerminalMode::FirmwareVersionMajor:
        setVersionPart(Item::sFirmwareVersion, Item::SubItem::sMajor);
        break;
    case TerminalMode::FirmwareVersionMinor:
        setVersionPart(Item::sFirmwareVersion, Item::SubItem::sMinor);
        break;
    case TerminalMode::FirmwareVersionRevision:
        setVersionPart(Item::sFirmwareVersion, Item::SubItem::sRevision);
        break;
    case TerminalMode::BootloaderVersionMajor:
        setVersionPart(Item::sBootloaderVersion, Item::SubItem::sMajor);
        break;
    case TerminalMode::BootloaderVersionMinor:
        setVersionPart(Item::sBootloaderVersion, Item::SubItem::sMinor);
        break;
    case TerminalMode::BootloaderVersionRevision:
        setVersionPart(Item::sBootloaderVersion, Item::SubItem::sRevision);
        break;
    // Also reached by the answer to the terminal mode probe, which has done its work once the
    // parser confirmed the mode.
    default:
        break;
    }
}

// Turns one changed value into a write of the whole configuration. The value is first checked
// against its text rule, then recorded as requested, and only then sent; the attribute itself
// changes when a configuration reply brings the new value.
void GatewayDevice::SetConfig(const AttributeItem::NestedItems_t &nestedItems, const QString &sKey,
                              const QVariant &value)
{
    // A text the wire would carry changed (a character as "?", the end cut off) is not sent.
    const ValueCheck_t check = GetTextRule(nestedItems, sKey).Check(value);
    if (!check.IsTaken())
    {
        Utils::LogWarning({s_sValueNotCarried, GetId(), sKey, value.toString(), check.sRefusal});
        return;
    }
    const auto pAttributes = GetAttributes();
    bool bRecorded = false;
    pAttributes->SetRequestedValue(nestedItems, sKey, check.form, bRecorded);
    // Nothing new was recorded, so there is nothing to send.
    if (!bRecorded)
        return;

    if (!nestedItems.isEmpty() || !ConfigKeys().contains(sKey))
    {
        // The request stays pending and fails when its time is up.
        Utils::LogDebug({s_sCannotUpdate, sKey, GetId()});
        return;
    }

    // The gateway takes its whole configuration at once: what is pending goes along.
    QVariantList values;
    // GetRequestedValue is used so that changes still waiting for their confirmation are not
    // undone. If a new name is pending and rfPower is set, the packet carries both.
    for (const QString &sConfigKey : ConfigKeys())
        values.append(pAttributes->GetRequestedValue(sConfigKey));
    // The positions are those of ConfigKeys: values[0] is the name and values[8] the backlight
    // flag.
    const Packet::Payload::Config_t config(values[0], values[1], values[2], values[3], values[4], values[5], values[6],
                                           values[7], values[8]);
    WritePacket(GatewayPacketBuilder::BuildConfigSetPacket(&config, NextTransactionId()));
}

// Only the name at the top level is limited; any other item gets the default rule. Latin-1 takes
// one byte per character, so the size of the name field in the record is also the greatest number
// of characters.
TextRule GatewayDevice::GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sKey)
{
    if (!nestedItems.isEmpty() || sKey != Attributes::Item::sName)
        return {};
    return TextRule(TextRule::Characters_e::PrintableLatin1, int(sizeof(Packet::Payload::RawConfig_t::name)),
                    tr("the gateway"));
}

// Each entry is sent on its own. A second entry's packet again holds the first one's value, as
// that is still requested.
void GatewayDevice::SetConfig(AttributeItem::ItemViewList_t itemViewList)
{
    for (const auto &view : itemViewList)
        SetConfig(view.nestedItems, view.sItem, view.value);
}

// Takes effect in application mode only: in any other mode, as during a switch or after a failed
// one, the payload is dropped and not kept for later.
void GatewayDevice::ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload)
{
    if (!pPayload || m_eOperationMode != Application)
        return;

    switch (pPayload->nKind)
    {
    case DevicePayload::UnicastFrame:
        WritePacket(GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(
            pPayload->data, NextTransactionId(), static_cast<unsigned char>(DevicePayload::s_nUnicastExpireTime)));
        break;
    case DevicePayload::StopBroadcast:
        StopCurrentBroadcast();
        break;
    case DevicePayload::GroupFrame: {
        const QVariant setting = pPayload->settings.value(DevicePayload::Settings::sBroadcastExpireTime);
        // The default is for a missing setting alone; a setting that is present with the value 0
        // is sent as 0.
        const unsigned int nExpiry =
            setting.isValid() ? setting.toUInt() : DevicePayload::s_nDefaultBroadcastExpireTime;
        // The stop has to leave before the new frame; sent afterwards it would reach the new
        // broadcast as well.
        StopCurrentBroadcast();
        // The expiry travels in one byte.
        WritePacket(GatewayPacketBuilder::BuildTransmitterLoadMessagePacket(pPayload->data, NextTransactionId(),
                                                                            static_cast<unsigned char>(nExpiry)));
        break;
    }
    default:
        Utils::LogDebug({s_sCannotHandlePayload, QString::number(pPayload->nKind), GetId()});
        break;
    }
}

// Passes on what a transmitter sent through this gateway: checks the relay, reads the
// transmitter's address from the frame and emits the untouched bytes as a TransmitterReply
// payload. Without an id the gateway could not be named as the source, so nothing is emitted.
void GatewayDevice::SendToTransmitter(const QByteArray &relay)
{
    const QString sId = GetId();
    if (sId.isEmpty())
        return;
    if (relay.size() < s_nMinRelaySize)
    {
        Utils::LogDebug({s_sShortPayload, QString::number(ApplicationMode::TransmitterReplyMessage),
                         QString::number(relay.size()), sId});
        return;
    }

    // The type is the frame's first byte, at offset 2 of the relay, after the leading byte and the
    // RSSI. Other types than these four are logged and dropped.
    const unsigned char frameType = static_cast<unsigned char>(relay.at(s_nRelayFrameOffset));
    if (frameType != 2 && frameType != 3 && frameType != 6 && frameType != 7)
    {
        Utils::LogDebug({s_sInvalidFrameType, QString::number(frameType), sId});
        return;
    }

    // The high byte comes first: 0x01 at offset 8 and 0x2C at offset 9 make 0x012C, so the peer id
    // is "300".
    const quint16 address = qFromBigEndian<quint16>(relay.constData() + s_nRelaySourceOffset);
    // The text of an address is made once and then shared by later relays, which come in large
    // numbers. The cache grows by one entry per address and cannot exceed 65536.
    auto text = m_addressTexts.find(address);
    if (text == m_addressTexts.end())
        text = m_addressTexts.insert(address, {QString::number(address)});
    const QStringList &targets = *text;

    auto pPayload = QSharedPointer<DevicePayload>::create();
    pPayload->nKind = DevicePayload::TransmitterReply;
    pPayload->sSourceId = sId;
    pPayload->sPeerId = targets.first();
    pPayload->targetDeviceIds = targets;
    pPayload->data = relay;
    // Every relay carries the same settings until the gateway's channel changes: one shared map.
    if (!m_pRfChannelLeaf)
        m_pRfChannelLeaf = GetAttributes()->GetMapItem(Item::sRfChannel);
    const QVariant rfChannel = m_pRfChannelLeaf ? m_pRfChannelLeaf->GetValue() : QVariant();
    // The map is replaced only when the channel differs from the stored one. Payloads emitted
    // before share the old map's data and keep their channel.
    const auto stored = m_relaySettings.constFind(DevicePayload::Settings::sRfChannel);
    if (stored == m_relaySettings.cend() || *stored != rfChannel)
        m_relaySettings = {{DevicePayload::Settings::sRfChannel, rfChannel}};
    pPayload->settings = m_relaySettings;
    emit DevicePayloadAvailable(pPayload);
}

// Sends the stop and returns; nothing here waits for an answer.
void GatewayDevice::StopCurrentBroadcast()
{
    const Packet::Payload::MessageKill_t messageKill(QVariant(0xFFFF));
    WritePacket(GatewayPacketBuilder::BuildTransmitterMessageKillPacket(&messageKill, NextTransactionId()));
}

// Appending and parsing happen under one lock, so packets are handled in the order of their bytes.
// Without new bytes nothing is parsed, since a held partial packet cannot have become complete.
void GatewayDevice::AppendIncomingData(const QByteArray &bytes)
{
    const auto lock = IncomingBufferLock();
    if (bytes.isEmpty())
        return;
    m_incomingBuffer.Append(bytes);
    ParseIncomingData();
}

// As a child the connector moves along when the device is moved to another thread, and it is
// deleted with the device unless DetachConnector is called first.
void GatewayDevice::AttachConnector(Connector &connector)
{
    connector.setParent(this);
    connect(&connector, &Connector::IncomingData, this, &GatewayDevice::OnIncomingData);
    connect(&connector, &Connector::Disconnected, this, &GatewayDevice::OnDisconnected);
}

void GatewayDevice::DetachConnector(Connector &connector)
{
    // Removes the connections to this device only. Clearing the parent then keeps the device's
    // destructor from deleting the connector.
    connector.disconnect(this);
    connector.setParent(nullptr);
}

bool GatewayDevice::InitOverConnector(Connector &connector)
{
    if (!connector.Init())
    {
        connector.Close();
        return false;
    }
    // The qualified call bypasses virtual dispatch, so a derived Init can use this method without
    // ending up in itself again.
    return GatewayDevice::Init();
}

void GatewayDevice::CloseConnector(Connector &connector)
{
    // Disconnects every receiver before closing, so that whatever Close signals no longer reaches
    // this device.
    connector.disconnect();
    connector.Close();
}

// A failed write is only logged. The sender learns of it through the missing answer, and a probe
// or switch then makes its next attempt.
void GatewayDevice::WriteToConnector(const Connector &connector, const QByteArray &packet, const QString &sFailure)
{
    if (!connector.Write(packet))
        Utils::LogWarning({sFailure, GetId()});
}

qsizetype GatewayDevice::ReadFromConnector(const Connector &connector, const QString &sFailure)
{
    // Taken before the read: otherwise two threads could each read a piece and append the pieces
    // in the wrong order. A result of 0 means either a failure or that no bytes were there.
    const auto lock = IncomingBufferLock();
    QByteArray bytes;
    if (!connector.Read(bytes))
    {
        Utils::LogWarning({sFailure, GetId()});
        return 0;
    }
    AppendIncomingData(bytes);
    return bytes.size();
}

// Sends a probe and waits, up to three times, for the parser to confirm the mode. On success the
// confirmed mode stays in force; on failure or at quit the mode from before the call returns, so
// an unsuccessful probe changes nothing for the caller.
bool GatewayDevice::Probe(OperationMode_e eProbingMode, const std::function<QByteArray()> &buildProbe,
                          WaitFunction_t wait)
{
    const OperationMode_e eEntryMode = m_eOperationMode;
    for (int attempt = 0; attempt < s_nAttempts && !Utils::GetAboutToQuitFlag(); ++attempt)
    {
        // Set before the write, because the answer is read by the parser of the mode in force and
        // may arrive at once.
        m_eOperationMode = eProbingMode;
        WritePacket(buildProbe());
        if ((this->*wait)())
            return true;
    }
    m_eOperationMode = eEntryMode;
    return false;
}

// Commands the gateway into another mode and then probes for it, with command, pause and probe
// repeated in each attempt. It does not check the mode it starts from, so the caller must know
// that the gateway understands the command.
bool GatewayDevice::Switch(OperationMode_e eTarget, OperationMode_e eCommandingMode,
                           const std::function<QByteArray()> &buildCommand, unsigned int nPauseMs,
                           OperationMode_e eProbingMode, const std::function<QByteArray()> &buildProbe,
                           WaitFunction_t wait, const QString &sFailure)
{
    if (m_eOperationMode == eTarget)
        return true;
    for (int attempt = 0; attempt < s_nAttempts; ++attempt)
    {
        // Until the pause ends, late answers are still in the old format. One of them may confirm
        // the old mode again, which the assignment after the pause overrides.
        m_eOperationMode = eCommandingMode;
        WritePacket(buildCommand());
        // A pause cut short by the quit ends the switch.
        if (!Utils::QSleep(nPauseMs))
            break;
        m_eOperationMode = eProbingMode;
        WritePacket(buildProbe());
        if ((this->*wait)())
            return true;
    }
    // After commands without a confirmed answer the gateway may be in either mode. Unknown keeps
    // ParseIncomingData from reading the bytes in a wrong format.
    m_eOperationMode = Unknown;
    if (!Utils::GetAboutToQuitFlag())
        Utils::LogWarning({sFailure, GetId()});
    return false;
}

// Returns true only for the confirmed mode; the probing value set before the wait does not count.
bool GatewayDevice::WaitForMode(OperationMode_e eTarget, unsigned int nPeriodMs)
{
    return WaitForAnswer(nPeriodMs, [this, eTarget]() { return m_eOperationMode == eTarget; });
}

bool GatewayDevice::WaitForAnswer(unsigned int nPeriodMs, const std::function<bool()> &condition) const
{
    // The condition can become true only through packets parsed while this waits, so the link must
    // keep delivering bytes meanwhile.
    return m_pClock->WaitForCondition(nPeriodMs, AnswerWaitMs(), condition);
}

// Joins the stored parts into the version text: 1, 10 and 4 become major, minor and revision with
// a separator between them. Without a revision the text ends after the minor part, as it does when
// only the metrics reply has come.
void GatewayDevice::UpdateVersionAttribute(const QString &sKey)
{
    const auto pAttributes = GetAttributes();
    const QString sMajor = pAttributes->GetSubItemValue(sKey, Item::SubItem::sMajor).toString();
    const QString sMinor = pAttributes->GetSubItemValue(sKey, Item::SubItem::sMinor).toString();
    const QString sRevision = pAttributes->GetSubItemValue(sKey, Item::SubItem::sRevision).toString();
    QString sVersion = sMajor + K7V::Attributes::sVersionSeparator + sMinor;
    if (!sRevision.isEmpty())
        sVersion += K7V::Attributes::sVersionSeparator + sRevision;
    pAttributes->SetValue(sKey, sVersion);
}
} // namespace K7V::Mivo
