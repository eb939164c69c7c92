/*
 * Represents one two-channel EM373x receiver: it turns its datagrams into attribute values and
 * attribute requests into packets. Init opens the connector and loads both channels and the
 * firmware version by sending queries until the replies have filled the attribute tree. Datagrams
 * arrive through OnIncomingPacket, which notes the time for IsConnected and passes them to
 * ParsePacket, where the packet id picks the parser. SetConfig checks requests, records them in
 * the tree and sends packets. IsConnected also sends the keep-alive, so the connection depends on
 * its being called regularly.
 */
#include "Em373xReceiverDevice.h"

#include "Em373xReceiverPacketBuilder.h"
#include "Em373xReceiverPacketParser.h"
#include "Utils.h"

#include <QMap>
#include <QRegularExpression>
#include <QtEndian>

namespace
{
using namespace K7V::Em373x::DevicePayload;
using K7V::AttributeItem;
using Packet::Frame::Header_t;
using Packet::Frame::RawHeader_t;
using Packet::Payload::Config_t;
using Packet::Payload::Constants_t;
using Packet::Payload::RawConfig_t;
using Packet::Payload::RawStream_t;
using Packet::Payload::Stream_t;
using Packet::Payload::StreamConfig_t;
using DeviceItem = K7V::ReceiverDevice::Attributes::Item::DeviceItem;
using BaseChannelItem = K7V::ReceiverDevice::Attributes::Item::ChannelItem;
using AntennaItem = K7V::ReceiverDevice::Attributes::Item::AntennaItem;
using UdpItem = K7V::UdpConnector::Attributes::Item;
using Em373xItem = K7V::Em373x::UdpConnector::Attributes::Item;

const QString s_sChannelFailedToLoad = QStringLiteral("Sennheiser EM373x Receiver channel attribute failed to load");
const QString s_sFirmwareFailedToLoad = QStringLiteral("Sennheiser EM373x Receiver failed to load firmware version");
const QString s_sFailedToWrite = QStringLiteral("Failed to write data to Sennheiser EM373x receiver");
const QString s_sInvalidChannelItemFormat = QStringLiteral("Invalid Sennheiser EM373x Receiver channel item format");
const QString s_sInvalidChannelId = QStringLiteral("Invalid Sennheiser EM373x Receiver channel ID");
const QString s_sInvalidPayload = QStringLiteral("Invalid packet payload");
const QString s_sInvalidSquelch = QStringLiteral("Invalid Sennheiser EM373x squelch item");
const QString s_sInvalidChannelName = QStringLiteral("Invalid Sennheiser EM373x channel name");
const QString s_sInvalidIndex = QStringLiteral("Invalid Sennheiser EM373x index request");
const QString s_sAnswerNotUsable = QStringLiteral("Ignoring an EM373x mDNS answer");
const QString s_sNoId = QStringLiteral("no device id");
const QString s_sNoPort = QStringLiteral("no service port");
const QString s_sForeignAddress = QStringLiteral("address differs from the sender");

constexpr unsigned int s_nPollPeriodMs = 5;
// Applies to one wait. Loading waits three times in a row, for two channels and the firmware
// version, so a load may take about three seconds.
constexpr unsigned int s_nLoadTimeoutMs = 1000;
// A query goes out again every this many polls (about every 200 ms).
constexpr int s_nPollsPerQuery = 40;
constexpr quint16 s_nProbePort = 5353;
// The gain travels as an unsigned byte, so -10 dB is sent as 0 and 18 dB as 28.
constexpr int s_nAudioGainOffset = 10;
// Squelch indexes 0 to 12 travel as 2 to 14. A received 0 or 1 is also read as index 0.
constexpr int s_nSquelchOffset = 2;
constexpr int s_nLabelSize = 6;
// The label's padding; the receiver's reply drops it.
constexpr QChar s_labelPadding = QLatin1Char('?');

AttributeItem::NestedItems_t ChannelPath(const QString &sChannelId)
{
    return {{DeviceItem::s_sChannels, sChannelId}};
}

AttributeItem::NestedItems_t AntennaPath(const QString &sChannelId, const QString &sAntennaId)
{
    // The order is outermost first: the antenna entry lies inside the channel entry.
    return {{DeviceItem::s_sChannels, sChannelId}, {BaseChannelItem::s_sAntennas, sAntennaId}};
}

// An index request within [0, nMax]; anything else (text, negative, too large) is refused.
bool IsIndexWithin(const QVariant &value, qlonglong nMax)
{
    bool bOk = false;
    const qlonglong index = value.toLongLong(&bOk);
    return bOk && index >= 0 && index <= nMax;
}
} // namespace

namespace K7V::Em373x
{
const QString ReceiverDevice::Attributes::Item::Family::sEm373xReceiver = QStringLiteral("em373xReceiver");
const QString ReceiverDevice::Attributes::Item::ChannelIds::sChannel1 = QStringLiteral("1");
const QString ReceiverDevice::Attributes::Item::ChannelIds::sChannel2 = QStringLiteral("2");
const QString ReceiverDevice::Attributes::Item::AntennaIds::sAntennaA = QStringLiteral("A");
const QString ReceiverDevice::Attributes::Item::AntennaIds::sAntennaB = QStringLiteral("B");
const QString ReceiverDevice::Attributes::Item::ChannelItem::s_sUserFreqBank = QStringLiteral("userFreqBank");

using Item = ReceiverDevice::Attributes::Item;

ReceiverDevice::ReceiverDevice(const QSharedPointer<UdpConnector> &pConnector, quint32 requesterId,
                               Clock::Ptr_t pClock)
    : K7V::ReceiverDevice(Item::Family::sEm373xReceiver,
                          pConnector ? pConnector->GetValue(Em373xItem::sDeviceId).toString() : QString()),
      m_pConnector(QSharedPointer<UdpConnector>::create(pConnector.staticCast<Connector>())), m_requesterId(requesterId),
      m_pClock(pClock ? pClock : Clock::System())
{
    // A child moves along when its parent is moved to another thread, so the connector stays on
    // the same thread as the device.
    m_pConnector->setParent(this);

    const QString sId = m_pConnector->GetValue(Em373xItem::sDeviceId).toString();
    const auto pTree = GetAttributes();
    // The visible id is built from the last six characters in capitals: an id ending in "12ab9f"
    // gives "EM373-12AB9F". The base class was given the full id instead.
    pTree->SetValue(DeviceItem::s_sDeviceId, Constants_t::sDeviceIdBase + sId.right(6).toUpper());
    pTree->SetValue(DeviceItem::s_sMacAddress, m_pConnector->GetValue(Em373xItem::sMacAddress));
    pTree->SetValue(DeviceItem::s_sModel, m_pConnector->GetValue(Em373xItem::sDeviceModel));

    // Queued even where sender and receiver share a thread: the shared socket emits on the
    // controller's thread, and a posted call reaches the device on whichever thread it lives on,
    // also while it is being handed from the pool thread to the controller's.
    connect(m_pConnector.data(), &UdpConnector::IncomingSharedData, this, &ReceiverDevice::OnIncomingPacket,
            Qt::QueuedConnection);
    connect(m_pConnector.data(), &Connector::Disconnected, this, &ReceiverDevice::OnDisconnected);
}

// Members are destroyed before the QObject base. If another holder got the connector through
// GetConnector, it would outlive the member, then be deleted as a child by the base and once more
// by its last holder.
ReceiverDevice::~ReceiverDevice()
{
    // The shared pointer owns it; the QObject parent only carried it across threads.
    m_pConnector->setParent(nullptr);
}

// Turns the scanner's generic connector and the raw mDNS answer into a connector with the
// receiver's identity and addresses. An empty pointer means the answer can't be used, and the
// controller then ignores it.
QSharedPointer<UdpConnector> ReceiverDevice::BuildUdpConnectorFromScanner(const Connector::Ptr_t &pScannerConnector,
                                                                          const ExternalDevicePayload::Ptr_t &pPayload)
{
    if (!pScannerConnector || !pPayload)
        return {};
    QString sDeviceId, sDeviceModel, sMacAddress, sIpAddress;
    quint16 nPort = 0;
    if (!ReceiverPacketParser::ParseMulticastResponsePacket(pPayload->GetPayload(), sDeviceId, sDeviceModel,
                                                            sMacAddress, sIpAddress, nPort))
        return {};

    // The address must be the answer's own: otherwise any host could aim requests anywhere.
    const QString sSenderIp = pScannerConnector->GetValue(UdpItem::sDestinationIp).toString();
    // The first failed test supplies the reason, in the order id, port, address. An empty string
    // means that the answer passed.
    const QString sReason = sDeviceId.isEmpty() ? s_sNoId
                            : nPort == 0        ? s_sNoPort
                            : sIpAddress != sSenderIp ? s_sForeignAddress
                                                      : QString();
    if (!sReason.isEmpty())
    {
        Utils::LogDebug({s_sAnswerNotUsable, sReason, sSenderIp, sIpAddress, sDeviceId});
        return {};
    }

    // The new connector takes over the scanner connector's id, so both stand for the same find.
    auto pConnector = QSharedPointer<UdpConnector>::create(pScannerConnector->GetId());
    // Requests go to the port announced in the answer, while the listening port is the shared one,
    // 8138, for any receiver.
    pConnector->SetValues({AttributeItem::ItemView_t(Em373xItem::sMacAddress, sMacAddress),
                           AttributeItem::ItemView_t(Em373xItem::sDeviceId, sDeviceId),
                           AttributeItem::ItemView_t(Em373xItem::sDeviceModel, sDeviceModel),
                           AttributeItem::ItemView_t(UdpItem::sDestinationIp, sIpAddress),
                           AttributeItem::ItemView_t(UdpItem::sDestinationPort, int(nPort)),
                           AttributeItem::ItemView_t(UdpItem::sHasListener, true),
                           AttributeItem::ItemView_t(UdpItem::sListenIp, sIpAddress),
                           AttributeItem::ItemView_t(UdpItem::sListenPort, int(UdpConstants_t::nSharedSocketPort))});
    return pConnector;
}

QByteArray ReceiverDevice::GetUdpProbePacket()
{
    return ReceiverPacketBuilder::BuildMulticastQueryPacket();
}

QString ReceiverDevice::GetUdpProbeIp()
{
    return UdpConstants_t::sDiscoveryIp;
}

quint16 ReceiverDevice::GetUdpProbePort()
{
    return s_nProbePort;
}

quint16 ReceiverDevice::GetUdpListenerMulticastPort()
{
    return UdpConstants_t::nMdnsPort;
}

QString ReceiverDevice::GetUdpListenerMulticastIp()
{
    return UdpConstants_t::sListenMulticastIp;
}

QByteArray ReceiverDevice::GetExpectedUdpListenerMulticastPacketHeader()
{
    return UdpConstants_t::ListenMulticastExpectedPacketHeader;
}

unsigned int ReceiverDevice::GetKeepAlivePeriod()
{
    return 5000;
}

bool ReceiverDevice::Init()
{
    // The connector must be open first, because loading sends queries and waits for their replies.
    if (!m_pConnector->Init())
        return false;
    return LoadAttributes();
}

bool ReceiverDevice::IsUpdateable()
{
    return false;
}

bool ReceiverDevice::UpdateFirmware(FirmwareFiles_t files)
{
    return false;
}

bool ReceiverDevice::IsConnected()
{
    // A negative time means that nothing has arrived yet or that the device was closed. It has its
    // own test because subtracting it from the clock would give a meaningless age.
    const qint64 nLast = m_nLastDatagramMs.load();
    if (nLast < 0 || m_pClock->MonotonicMs() - nLast >= s_nConnectionTimeoutMs)
        return false;
    // Sends four packets, two for each channel. Their replies renew the time tested above. Once
    // the timeout has passed, this method returns earlier and sends no more.
    SendKeepAlive();
    return true;
}

void ReceiverDevice::Close()
{
    // A closed receiver is not connected.
    m_nLastDatagramMs.store(-1);
    // Signals are cut before closing, so that a Disconnected emitted by Close doesn't reach
    // OnDisconnected.
    m_pConnector->disconnect();
    m_pConnector->Close();
}

Connector::Ptr_t ReceiverDevice::GetConnector() const
{
    return m_pConnector;
}

QList<QString> ReceiverDevice::GetAllChannels()
{
    static const QList<QString> channels{Item::ChannelIds::sChannel1, Item::ChannelIds::sChannel2};
    return channels;
}

QList<QString> ReceiverDevice::GetAllAntennas()
{
    // The order counts: ParseStreamPacket takes entry 0 as antenna A and entry 1 as antenna B.
    static const QList<QString> antennas{Item::AntennaIds::sAntennaA, Item::AntennaIds::sAntennaB};
    return antennas;
}

void ReceiverDevice::SendCommand(AttributeItem::ItemViewList_t itemViewList)
{
}

void ReceiverDevice::ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload)
{
}

void ReceiverDevice::OnIncomingPacket(QByteArray incomingPacket)
{
    // The time is noted before parsing, so a datagram with an unknown id or an odd size counts as
    // a sign of life too.
    m_nLastDatagramMs.store(m_pClock->MonotonicMs());
    ParsePacket(incomingPacket);
}

void ReceiverDevice::CreateChannelAttributes(const QString &sChannelId)
{
    const auto pTree = GetAttributes();
    const QString sDeviceId = pTree->GetValue(DeviceItem::s_sDeviceId).toString();
    // The base's default entries come first, since the lines below add to that channel or adjust
    // its items.
    K7V::ReceiverDevice::CreateDefaultChannelAttributesMap(Item::Family::sEm373xReceiver, GetId(), sDeviceId,
                                                           sChannelId, pTree);
    const AttributeItem::NestedItems_t path = ChannelPath(sChannelId);
    pTree->AddConfig(path, Item::ChannelItem::s_sUserFreqBank, AttributeItem::Variant);

    QVariantList squelchList;
    // The list is copied into a QVariantList element by element so that the tree can hold it as a
    // variant. Position in the list is the squelch index: index 3 stands for 5.
    for (int value : Constants_t::SquelchAvailableList)
        squelchList.append(value);
    bool bChanged = false;
    pTree->SetValue(path, BaseChannelItem::s_sSquelchAvailable, squelchList, bChanged, false);
    // Limits that this receiver puts on the general channel items: names of six characters, and a
    // gain from -10 to 18 in steps of 1. These gain limits match the offset of 10, which keeps the
    // sent byte at 0 or above.
    pTree->SetSubItemValues({AttributeItem::SubItemView_t(path, BaseChannelItem::s_sChannelName,
                                                          QStringLiteral("lengthMax"), quint64(s_nLabelSize)),
                             AttributeItem::SubItemView_t(path, BaseChannelItem::s_sAudioGain,
                                                          QStringLiteral("valueMax"), 18),
                             AttributeItem::SubItemView_t(path, BaseChannelItem::s_sAudioGain,
                                                          QStringLiteral("valueMin"), -10),
                             AttributeItem::SubItemView_t(path, BaseChannelItem::s_sAudioGain,
                                                          QStringLiteral("valueStep"), 1)},
                            false);
    for (const QString &sAntennaId : GetAllAntennas())
        K7V::ReceiverDevice::CreateDefaultChannelAntennaAttributesMap(sChannelId, sAntennaId, pTree);
}

// Loads the channels one after the other and then the firmware version, and gives up at the first
// part that stays unanswered. A channel becomes active only once its configuration has arrived,
// and the receiver is marked connected only after everything has loaded.
bool ReceiverDevice::LoadAttributes()
{
    const auto pTree = GetAttributes();
    for (const QString &sChannelId : GetAllChannels())
    {
        CreateChannelAttributes(sChannelId);
        if (!LoadChannelAttributes(sChannelId))
            return false;
        pTree->SetValue(ChannelPath(sChannelId), BaseChannelItem::s_sActive, true);
    }

    SendServiceCommandVersionQuery();
    int nPolls = 0;
    // The version isn't returned by the query. ParseServiceCommandPacket stores it in the tree
    // when the reply comes in, and this loop watches for it there. Replies arrive through a queued
    // connection, so events must be processed on this device's thread during the wait.
    const bool bLoaded = Utils::WaitForCondition(s_nPollPeriodMs, s_nLoadTimeoutMs, [this, &pTree, &nPolls] {
        if (!pTree->GetValue(DeviceItem::s_sFirmwareVersion).toString().isEmpty())
            return true;
        // Again about every 200 ms, like the channel queries, not at every poll.
        if (++nPolls % s_nPollsPerQuery == 0)
            SendServiceCommandVersionQuery();
        return false;
    });
    if (!bLoaded)
    {
        Utils::LogWarning({s_sFirmwareFailedToLoad, GetId()});
        return false;
    }
    pTree->SetValue(DeviceItem::s_sConnected, true);
    // Starts the timeout at the end of loading, so that the first IsConnected call has a full
    // period ahead of it.
    m_nLastDatagramMs.store(m_pClock->MonotonicMs());
    return true;
}

// Sends the configuration query and waits for its effect. The channel name has no value after
// CreateChannelAttributes and gets one from ParseConfigPacket, so a non-null name shows that a
// valid reply was stored.
bool ReceiverDevice::LoadChannelAttributes(const QString &sChannelId)
{
    const auto pTree = GetAttributes();
    if (!pTree->Contains(ChannelPath(sChannelId)))
    {
        qWarning().noquote() << s_sChannelFailedToLoad + QStringLiteral(": ") + sChannelId;
        return false;
    }

    const AttributeItem::NestedItems_t path = ChannelPath(sChannelId);
    int nPolls = 0;
    SendChannelConfigQuery(sChannelId);
    const bool bLoaded = Utils::WaitForCondition(s_nPollPeriodMs, s_nLoadTimeoutMs, [&] {
        if (!pTree->Contains(path, BaseChannelItem::s_sChannelName))
            return false;
        ++nPolls;
        if (!pTree->GetValue(path, BaseChannelItem::s_sChannelName).isNull())
            return true;
        // UDP may lose a query or its reply, so the query is repeated at polls 40, 80 and so on
        // until the name arrives or the wait ends.
        if (nPolls % s_nPollsPerQuery == 0)
            SendChannelConfigQuery(sChannelId);
        return false;
    });
    if (!bLoaded)
    {
        Utils::LogWarning({s_sChannelFailedToLoad, GetId()});
        return false;
    }
    return true;
}

// A failed write is logged and not repeated here. The load loops and the keep-alive ignore the
// result, because they send the same query again later anyway.
bool ReceiverDevice::WritePacket(const QByteArray &packet)
{
    if (m_pConnector->Write(packet))
        return true;
    Utils::LogWarning({s_sFailedToWrite, GetId()});
    return false;
}

bool ReceiverDevice::SendChannelConfigQuery(const QString &sChannelId)
{
    return WritePacket(ReceiverPacketBuilder::BuildConfigQueryPacket(m_requesterId, sChannelId));
}

bool ReceiverDevice::SendStreamConfigQuery(const QString &sChannelId)
{
    // The rate comes from the tree, so a new rate must be stored there before this method is
    // called. Without one, the default of 100 is sent.
    QVariant meterRate = GetAttributes()->GetValue(ChannelPath(sChannelId), BaseChannelItem::s_sMeterRate);
    if (meterRate.isNull())
        meterRate = QVariant::fromValue(uint(StreamConfig_t::nDefaultMeterRate));
    const StreamConfig_t config(meterRate, QVariant::fromValue(uint(StreamConfig_t::nStreamParameter)));
    return WritePacket(ReceiverPacketBuilder::BuildStreamConfigSetPacket(m_requesterId, sChannelId, &config));
}

bool ReceiverDevice::SendServiceCommandVersionQuery()
{
    // Unlike the other requests, this one takes neither a requester id nor a channel; it concerns
    // the whole receiver.
    return WritePacket(ReceiverPacketBuilder::BuildServiceCommandVersionQueryPacket());
}

void ReceiverDevice::SendKeepAlive()
{
    // The configuration query brings back current settings, and the stream request asks for meter
    // data at the channel's rate.
    for (const QString &sChannelId : GetAllChannels())
    {
        SendChannelConfigQuery(sChannelId);
        SendStreamConfigQuery(sChannelId);
    }
}

TextRule ReceiverDevice::GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem)
{
    // The rule applies to a channel's name only, hence the test for a nested path. Other items get
    // a default rule that takes any text.
    if (sItem != BaseChannelItem::s_sChannelName || nestedItems.isEmpty())
        return {};
    // "?" has to be refused because ParseConfigPacket removes it from received labels: "A?B" would
    // come back as "AB" and not match what was requested.
    return TextRule(TextRule::Characters_e::PrintableLatin1, s_nLabelSize, tr("the receiver"))
        .ShownInCapitals()
        .Without(QString(s_labelPadding), tr("the receiver fills its labels with \"?\""));
}

ValueCheck_t ReceiverDevice::CheckValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                        const QVariant &value)
{
    if (value.isNull())
        return {value, {}};
    const TextRule rule = GetTextRule(nestedItems, sItem);
    // A restricted text rule settles the matter alone; the index tests below are reached only by
    // items without one.
    if (!rule.TakesAnyText())
        return rule.Check(value);
    // Squelch may be 0 to 12, the positions in the list. The command mode has to fit one byte,
    // because the cast in SetConfig would turn 256 into 0.
    if ((sItem == BaseChannelItem::s_sSquelchValueIndex &&
         !IsIndexWithin(value, Constants_t::SquelchAvailableList.size() - 1)) ||
        (sItem == BaseChannelItem::s_sCommandModeValueIndex && !IsIndexWithin(value, 255)))
        return {QVariant(), tr("Not one of the receiver's settings")};
    return {value, {}};
}

// Handles a list of requests. Flash, meter rate and frequency send their packets at once, while
// the other channel settings are collected and sent after the loop as one packet per channel. A
// refused item is logged and skipped, and the rest of the list still goes ahead.
void ReceiverDevice::SetConfig(AttributeItem::ItemViewList_t itemViewList)
{
    const auto pTree = GetAttributes();
    const QList<QString> channelIds = GetAllChannels();
    QMap<QString, QSharedPointer<Config_t>> pendingConfigs;

    for (const AttributeItem::ItemView_t &item : std::as_const(itemViewList))
    {
        const ValueCheck_t check = CheckValue(item.nestedItems, item.sItem, item.value);
        // From here on the checked form is used, not the value passed in, since the text rule may
        // have changed it. The reference points into `check` and is valid for this pass of the
        // loop.
        const QVariant &value = check.form;
        if (!check.IsTaken())
        {
            Utils::LogWarning({item.sItem == BaseChannelItem::s_sChannelName ? s_sInvalidChannelName : s_sInvalidIndex,
                               GetId(), item.sItem, item.value.toString()});
            continue;
        }

        // The tree decides what is sent: the packets below are built from the value it returns,
        // and a null result means that there is nothing to send for this item.
        const QVariant requested = pTree->SetRequestedValue(item.nestedItems, item.sItem, value);
        if (requested.isNull())
            continue;

        if (item.nestedItems.isEmpty())
        {
            // The flash command is addressed to a channel, so a request for the whole receiver
            // goes to both channels. Other device items are recorded in the tree without a packet.
            if (item.sItem == DeviceItem::s_sFlash)
            {
                for (const QString &sChannelId : channelIds)
                    WritePacket(ReceiverPacketBuilder::BuildFlashCommandPacket(m_requesterId, sChannelId));
            }
            continue;
        }

        // Only the outermost path entry is read, and it must name the channel list and one of the
        // two known channels.
        const auto &[sListName, sChannelId] = item.nestedItems.first();
        if (sListName != DeviceItem::s_sChannels)
        {
            Utils::LogDebug({s_sInvalidChannelItemFormat, sListName});
            continue;
        }
        if (!channelIds.contains(sChannelId))
        {
            Utils::LogDebug({s_sInvalidChannelId, sChannelId});
            continue;
        }

        const AttributeItem::NestedItems_t path = ChannelPath(sChannelId);
        if (item.sItem == BaseChannelItem::s_sFlash)
        {
            WritePacket(ReceiverPacketBuilder::BuildFlashCommandPacket(m_requesterId, sChannelId));
        }
        else if (item.sItem == BaseChannelItem::s_sMeterRate)
        {
            // Must come before the send, because SendStreamConfigQuery reads the rate from the
            // tree and would otherwise send the old one.
            pTree->SetValues({AttributeItem::ItemView_t(path, item.sItem, requested)});
            SendStreamConfigQuery(sChannelId);
        }
        else if (item.sItem == BaseChannelItem::s_sFrequency)
        {
            const quint32 nFrequency = quint32(requested.toULongLong());
            QByteArray bank = pTree->GetValue(path, Item::ChannelItem::s_sUserFreqBank).toByteArray();
            // The new frequency replaces the first four bytes of the user bank in little-endian
            // order: 500000 (0x0007A120) is stored as 20 A1 07 00. The size test also protects
            // this write from an empty bank. Calling data() detaches the local copy, so the bank
            // in the tree keeps its old content until the receiver reports the new one.
            if (bank.size() == RawConfig_t::nUserFreqBankSize)
                qToLittleEndian<quint32>(nFrequency, bank.data());
            // A bank of another size gives no packet (the builder says why); the frequency still goes.
            const QByteArray bankPacket =
                ReceiverPacketBuilder::BuildSetUserFreqBankPacket(m_requesterId, sChannelId, bank);
            if (!bankPacket.isEmpty())
                WritePacket(bankPacket);
            // Sent after the bank, so the receiver is given the updated bank before it is told to
            // change frequency.
            WritePacket(ReceiverPacketBuilder::BuildSetFrequencyPacket(m_requesterId, sChannelId, nFrequency, 0, 0));
        }
        else
        {
            // Settings for the same channel share one Config_t. A name and a gain requested
            // together thus leave in a single packet with both change flags set.
            QSharedPointer<Config_t> &pConfig = pendingConfigs[sChannelId];
            if (!pConfig)
                pConfig = QSharedPointer<Config_t>::create();
            if (item.sItem == BaseChannelItem::s_sChannelName)
            {
                pConfig->label = requested.toString().leftJustified(s_nLabelSize, s_labelPadding, true);
                pConfig->changeFlags[Packet::Payload::LabelChanged] = true;
            }
            else if (item.sItem == BaseChannelItem::s_sSquelchValueIndex)
            {
                // Index 3 is sent as 5. The check above keeps the index at 12 or below, so the sum
                // fits the byte.
                pConfig->squelchRaw = quint8(requested.toUInt() + s_nSquelchOffset);
                pConfig->changeFlags[Packet::Payload::SquelchRawChanged] = true;
            }
            else if (item.sItem == BaseChannelItem::s_sCommandModeValueIndex)
            {
                pConfig->commandModeValueIndex = quint8(requested.toUInt());
                pConfig->changeFlags[Packet::Payload::CommandModeValueIndexChanged] = true;
            }
            else if (item.sItem == BaseChannelItem::s_sAudioGain)
            {
                // The offset is added while the number is still signed, so -10 becomes 0 before
                // the cast to an unsigned byte.
                pConfig->audioGainRaw = quint8(requested.toInt() + s_nAudioGainOffset);
                pConfig->changeFlags[Packet::Payload::AudioGainRawChanged] = true;
            }
        }
    }

    // QMap iterates in key order, so channel "1" is sent before channel "2" whatever the order of
    // the requests. The map still owns the configs during the call.
    for (auto it = pendingConfigs.cbegin(); it != pendingConfigs.cend(); ++it)
        WritePacket(ReceiverPacketBuilder::BuildConfigSetPacket(m_requesterId, it.key(), it.value().data()));
}

void ReceiverDevice::ParsePacket(const QByteArray &packet)
{
    // A datagram shorter than the 31-byte header is dropped. One of exactly 31 bytes goes on with
    // an empty payload, which the parsers below have to cope with.
    if (packet.size() <= RawHeader_t::nSize - 1)
        return;
    const Header_t header(packet);
    const QByteArray payload = packet.mid(RawHeader_t::nSize);

    AttributeItem::ItemViewList_t items;
    // The packet id alone tells which channel a reply belongs to; the payload parsers get the
    // channel from here.
    switch (header.packetId)
    {
    case Packet::ConfigReplyChannel1:
        ParseConfigPacket(payload, Item::ChannelIds::sChannel1, items);
        break;
    case Packet::ConfigReplyChannel2:
        ParseConfigPacket(payload, Item::ChannelIds::sChannel2, items);
        break;
    case Packet::StreamChannel1:
        ParseStreamPacket(payload, Item::ChannelIds::sChannel1, items);
        break;
    case Packet::StreamChannel2:
        ParseStreamPacket(payload, Item::ChannelIds::sChannel2, items);
        break;
    case Packet::ServiceCommandVersionReply:
        ParseServiceCommandPacket(payload);
        break;
    default:
        break;
    }
    // Emitted for any datagram that has a full header, so the list may be empty: after an unknown
    // id, a refused payload or a version reply, whose value goes straight into the tree.
    Q_EMIT AttributesUpdated(GetFamily(), GetId(), items);
}

void ReceiverDevice::ParseConfigPacket(const QByteArray &payload, const QString &sChannelId,
                                       AttributeItem::ItemViewList_t &items)
{
    // The size must match exactly. Config_t would turn a short payload into zeros, and these would
    // be stored as if the receiver had reported them.
    if (payload.size() != RawConfig_t::nSize)
    {
        Utils::LogWarning({s_sInvalidPayload, GetId(), QString::number(payload.size()),
                           QString::number(RawConfig_t::nSize)});
        return;
    }
    const Config_t config(payload);
    // Raw 0 and 1 are handled apart because subtracting 2 would go below zero. Raw 5 gives index 3
    // with squelch value 5, and raw 14 gives index 12 with value 30.
    const uint nSquelchIndex = config.squelchRaw <= 1 ? 0u : uint(config.squelchRaw - s_nSquelchOffset);
    // Raw 15 gives index 13, past the end of the list. The whole reply is then dropped before
    // anything is stored, so during loading the channel name stays null and the wait continues.
    if (nSquelchIndex >= uint(Constants_t::SquelchAvailableList.size()))
    {
        Utils::LogWarning({s_sInvalidSquelch, QString::number(nSquelchIndex)});
        return;
    }

    const AttributeItem::NestedItems_t path = ChannelPath(sChannelId);
    const AttributeItem::ItemViewList_t values{
        {path, BaseChannelItem::s_sFrequency, QVariant::fromValue(uint(config.frequency))},
        {path, BaseChannelItem::s_sChannelName, QString(config.label).remove(s_labelPadding)},
        {path, BaseChannelItem::s_sCommandModeValueIndex, int(config.commandModeValueIndex)},
        {path, BaseChannelItem::s_sLockMode, int(config.lockMode)},
        {path, BaseChannelItem::s_sAudioGain, int(config.audioGainRaw) - s_nAudioGainOffset},
        {path, BaseChannelItem::s_sSquelchValueIndex, nSquelchIndex},
        {path, BaseChannelItem::s_sSquelchValue, Constants_t::SquelchAvailableList.at(int(nSquelchIndex))},
        {path, BaseChannelItem::s_sBoosterFeed, int(config.boosterFeed)},
        {path, BaseChannelItem::s_sClockValueIndex, int(config.clockValueIndex)},
        {path, Item::ChannelItem::s_sUserFreqBank, config.GetUserFreqBank()}};
    // What SetValues returns is added to the caller's list, which ParsePacket sends out in
    // AttributesUpdated.
    items.append(GetAttributes()->SetValues(values, false));
}

void ReceiverDevice::ParseStreamPacket(const QByteArray &payload, const QString &sChannelId,
                                       AttributeItem::ItemViewList_t &items)
{
    // As with the configuration, a payload of another size must not reach Stream_t, which would
    // read a short one as zeros.
    if (payload.size() != RawStream_t::nSize)
    {
        Utils::LogWarning({s_sInvalidPayload, GetId()});
        return;
    }
    const Stream_t stream(payload);
    const AttributeItem::NestedItems_t path = ChannelPath(sChannelId);
    const QList<QString> antennas = GetAllAntennas();
    const auto pTree = GetAttributes();
    // Diversity 0 is stored as antenna "B" and any other number as "A". The two signal strengths
    // go into the antenna entries below the channel, the rest into the channel itself.
    items.append(pTree->SetValues(
        {{path, BaseChannelItem::s_sAudioMute, int(stream.audioMute)},
         {path, BaseChannelItem::s_sAntennaDiversity, stream.diversity == 0 ? antennas.at(1) : antennas.at(0)},
         {path, BaseChannelItem::s_sAudioLevelRms, int(stream.audioLevelRms)},
         {path, BaseChannelItem::s_sPeakWarning, int(stream.peakWarning)},
         {path, BaseChannelItem::s_sCommandStatusAf, int(stream.commandStatusAf)},
         {path, BaseChannelItem::s_sCommandStatusCom, int(stream.commandStatusCom)},
         {AntennaPath(sChannelId, antennas.at(0)), AntennaItem::s_sRssi, int(stream.rssiA)},
         {AntennaPath(sChannelId, antennas.at(1)), AntennaItem::s_sRssi, int(stream.rssiB)}},
        false));
    // The tuning range comes with the meter stream and not with the configuration. It becomes the
    // lower and upper limit of the frequency item, so these limits are filled in only after a
    // stream packet has arrived.
    items.append(pTree->SetSubItemValues(
        {AttributeItem::SubItemView_t(path, BaseChannelItem::s_sFrequency, QStringLiteral("valueMin"),
                                      QVariant::fromValue(uint(stream.frequencyMin))),
         AttributeItem::SubItemView_t(path, BaseChannelItem::s_sFrequency, QStringLiteral("valueMax"),
                                      QVariant::fromValue(uint(stream.frequencyMax)))},
        false));
}

void ReceiverDevice::ParseServiceCommandPacket(const QByteArray &payload)
{
    // Three groups of digits are required after "Device: ". "Device: 1.2.3" gives "1.2.3", while
    // "Device: 1.2" doesn't match. The expression is static, so it is built once and reused for
    // later replies.
    static const QRegularExpression pattern(QStringLiteral("Device: (\\d+\\.\\d+\\.\\d+)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    // Only the reply's own bytes, at most the first 80.
    const QString text = QString::fromLatin1(payload.left(Constants_t::nVersionReplyTextSize));
    const QRegularExpressionMatch match = pattern.match(text);
    // Without a match the stored version is left as it is. During loading it then stays empty, and
    // LoadAttributes goes on asking until its time runs out.
    if (match.hasMatch())
        GetAttributes()->SetValue(DeviceItem::s_sFirmwareVersion, match.captured(1));
}
} // namespace K7V::Em373x
