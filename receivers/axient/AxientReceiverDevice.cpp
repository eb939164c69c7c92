/*
 * Speaks a text protocol of "< ... >" packets with one receiver over TCP and mirrors its state in
 * the attribute tree. Bytes go from OnIncomingData through ProcessIncomingData, which cuts them at
 * ">", to DispatchPacket and on to a parser that writes the tree. Init connects, then loads by
 * sending GET requests and polling the leaves until those parsers have filled them; the device
 * items come first because model and quadversity mode decide which channels and antennas follow.
 * SetConfig goes the other way, from a requested value to a SET command. A static function turns
 * discovery heartbeats into TCP connectors.
 */
#include "AxientReceiverDevice.h"

#include "AxientItemTables.h"
#include "MapAttributeItem.h"
#include "MapListAttributeItem.h"
#include "UdpConnector.h"
#include "Utils.h"

#include <QDebug>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

namespace K7V::Axient
{
using Item = ReceiverDevice::Attributes::Item;
using DeviceKey = Item::DeviceItem;
using ChannelKey = Item::ChannelItem;
using AntennaKey = Item::AntennaItem;

const QString Item::Family::sAxientReceiver = QStringLiteral("axientReceiver");
const QString Item::Models::sAd4d = QStringLiteral("AD4D");
const QString Item::Models::sAd4q = QStringLiteral("AD4Q");
const QString Item::ChannelIds::sChannel1 = QStringLiteral("1");
const QString Item::ChannelIds::sChannel2 = QStringLiteral("2");
const QString Item::ChannelIds::sChannel3 = QStringLiteral("3");
const QString Item::ChannelIds::sChannel4 = QStringLiteral("4");
const QString Item::AntennaIds::sAntenna1 = QStringLiteral("1");
const QString Item::AntennaIds::sAntenna2 = QStringLiteral("2");
const QString Item::AntennaIds::sAntenna3 = QStringLiteral("3");
const QString Item::AntennaIds::sAntenna4 = QStringLiteral("4");
const QString Item::SlotIds::sSlot1 = QStringLiteral("1");
const QString Item::SlotIds::sSlot2 = QStringLiteral("2");
const QString Item::SlotIds::sSlot3 = QStringLiteral("3");
const QString Item::SlotIds::sSlot4 = QStringLiteral("4");
const QString Item::SlotIds::sSlot5 = QStringLiteral("5");
const QString Item::SlotIds::sSlot6 = QStringLiteral("6");
const QString Item::SlotIds::sSlot7 = QStringLiteral("7");
const QString Item::SlotIds::sSlot8 = QStringLiteral("8");

namespace
{
// One item's time-out during loading; tests may lengthen it.
std::atomic<unsigned int> s_nLoadItemTimeoutMsSet{ReceiverDevice::s_nLoadItemTimeoutMs};

// Relaxed order is enough, as only the number itself is shared. It is read when a wait starts, so
// a new time-out counts from the next item on, not for the one being waited for.
unsigned int LoadItemTimeoutMs()
{
    return s_nLoadItemTimeoutMsSet.load(std::memory_order_relaxed);
}

// Formats with several places are filled by one arg() call in a single pass, so a value that
// itself contains "%1" is sent as it is instead of being filled in again.
const QString s_sDeviceItemRequestCommand = QStringLiteral("< GET %1 >");
const QString s_sChannelItemRequestCommand = QStringLiteral("< GET %1 %2 >");
const QString s_sAntennaSlotItemRequestCommand = QStringLiteral("< GET %1 %2 %3 >");
const QString s_sDeviceItemSetCommand = QStringLiteral("< SET %1 %2 >");
const QString s_sChannelItemSetCommand = QStringLiteral("< SET %1 %2 %3 >");
const QString s_sItemStringTag = QStringLiteral("{%1}");
const char s_cCommandClose = '>';
const QString s_sSampleCommand = QStringLiteral("SAMPLE");
const QString s_szError = QStringLiteral("ERR");
const QString s_sUdpListenerMulticastIp = QStringLiteral("239.255.254.253");

const QString s_sKeepAlivesUnanswered =
    QStringLiteral("Axient Receiver answered none of its last keep alive requests: treated as disconnected");
const QString s_sIncompletePacket = QStringLiteral("Received incomplete data packet");
const QString s_sInvalidPacket = QStringLiteral("Received invalid packet");
const QString s_sErrorFeedback = QStringLiteral("Error feedback from");
const QString s_sInvalidDeviceItem = QStringLiteral("Invalid Axient device item.");
const QString s_sInvalidItem = QStringLiteral("Item is invalid to get/set from");
const QString s_sInvalidSample = QStringLiteral("Invalid sample payload");
const QString s_sAudioGainNotNumber = QStringLiteral("Axient Receiver audio gain is not a decimal number");
const QString s_sDeviceAttributeFailed = QStringLiteral("Axient Receiver device attribute failed to load");
const QString s_sChannelAttributeFailed = QStringLiteral("Axient Receiver channel attribute failed to load");
const QString s_sAntennaAttributeFailed = QStringLiteral("Axient Receiver antenna attribute failed to load");
const QString s_sChannelInactive = QStringLiteral("The channel of interest is inactive");
const QString s_sUnsafeValue = QStringLiteral("Unsafe value not sent");
const QString s_sUnknownCommand = QStringLiteral("Unknown Axient Receiver command");
const QString s_sInvalidDataPacket = QStringLiteral("Invalid DataPacket");
const QString s_sInvalidHeartbeatId = QStringLiteral("Axient Receiver heartbeat id refused");

/// One packet: type, optional channel digit, item, optional value up to the final " >".
const QRegularExpression &PacketPattern()
{
    // For "< REP 1 CHAN_NAME {Lead} >" the groups are REP, 1, CHAN_NAME and {Lead}; "< REP MODEL
    // AD4D >" leaves the digit group empty. The match is not anchored, so line breaks left in
    // front of "<" do not spoil it, and the greedy last group keeps spaces inside the value.
    static const QRegularExpression pattern(QStringLiteral("< (REP|SAMPLE) (?:(\\d) )?(?:(\\S+) )(?:(.*) )?>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

/// The usual form of a metering sample, "< SAMPLE d ITEM payload >", taken apart by hand on the
/// Latin-1 bytes: the channel digit and the payload, the same parts PacketPattern gives. False for
/// anything else, which is left to the pattern.
bool SplitPlainSample(QByteArrayView packet, QByteArrayView &channel, QByteArrayView &payload)
{
    // In "< SAMPLE 1 ALL 005 >" the prefix is 9 characters long, so the digit is at index 9, its
    // space at 10, and the item starts at 11. The size test must stay first in the condition
    // below, because at() may not be called beyond the end.
    static constexpr QByteArrayView s_prefix("< SAMPLE ");
    const qsizetype nDigit = s_prefix.size();
    const qsizetype nItem = nDigit + 2;
    if (packet.size() <= nItem || !packet.startsWith(s_prefix) || packet.at(nDigit) < '0' || packet.at(nDigit) > '9' ||
        packet.at(nDigit + 1) != ' ')
        return false;
    // The item: printable ASCII up to a space (anything else may be matched differently).
    qsizetype nItemEnd = nItem;
    // Stops at the first byte that cannot belong to the item, at index 14 for "ALL". If that byte
    // is not a space, the packet is left to the pattern.
    while (nItemEnd < packet.size() && uchar(packet.at(nItemEnd)) > ' ' && uchar(packet.at(nItemEnd)) < 0x7f)
        ++nItemEnd;
    if (nItemEnd == nItem || nItemEnd >= packet.size() || packet.at(nItemEnd) != ' ')
        return false;
    // What follows the item's space is either ">" alone, a sample without payload, or the payload
    // with " >" behind it: "005 >" gives "005". Nothing is copied, so both results are valid only
    // as long as the packet's bytes.
    const QByteArrayView rest = packet.sliced(nItemEnd + 1);
    if (rest == ">")
        payload = QByteArrayView();
    else if (rest.endsWith(" >"))
        payload = rest.chopped(2);
    else
        return false;
    channel = packet.sliced(nDigit, 1);
    return true;
}

/// The value of a channel report: an optional antenna or slot digit, then the rest of the line.
const QRegularExpression &ChannelPayloadPattern()
{
    // For the value "2 083" the groups are 2 and 083; for "083" the first stays empty, because the
    // digit must be followed by a space. A name in braces gives no index either, since it starts
    // with "{".
    static const QRegularExpression pattern(QStringLiteral("(?:(\\d) )?(.*)?"));
    return pattern;
}

// From a payload such as "(cid=abc),(acn-fctn=AD4D)" this captures abc. The id has to come before
// the function field, whose value must start with AD4. The middle group does not capture, so a
// match has exactly one capture.
const QString s_sScannerUniqueIdRegex = QStringLiteral("\\(cid=(.*?)\\)(?:.*)\\(acn-fctn=AD4");

// The protocol's warnings: the family key, ": " and the message.
void WarnFamily(const QString &sMessage)
{
    qWarning() << Item::Family::sAxientReceiver << ": " << sMessage;
}

AttributeItem::NestedItems_t ChannelPath(const QString &sChannelId)
{
    return {{DeviceKey::s_sChannels, sChannelId}};
}

// One pair of list key and id per level, outermost first. SetConfig depends on this order when it
// takes the channel id from the first pair.
AttributeItem::NestedItems_t AntennaPath(const QString &sChannelId, const QString &sAntennaId)
{
    return {{DeviceKey::s_sChannels, sChannelId}, {ChannelKey::s_sAntennas, sAntennaId}};
}

// Paths of the ten possible channel digits and their four antennas, built once so that a metering
// sample copies shared lists instead of building new ones.
struct SamplePaths_t
{
    SamplePaths_t()
    {
        // All ten digits get paths, whatever channels the model has, so a checked digit can be
        // used as an index directly.
        for (int digit = 0; digit < 10; ++digit)
        {
            const QString sChannel = QString::number(digit);
            channel[digit] = ChannelPath(sChannel);
            // Five places per digit let the antenna number itself be the index. Place 0 stays an
            // empty path and is not used, because antenna 0 in a layout selects the channel path.
            for (int antenna = 1; antenna <= 4; ++antenna)
                antennas[digit][antenna] = AntennaPath(sChannel, QString::number(antenna));
        }
    }
    std::array<AttributeItem::NestedItems_t, 10> channel;
    std::array<std::array<AttributeItem::NestedItems_t, 5>, 10> antennas;
};

const SamplePaths_t &SamplePaths()
{
    static const SamplePaths_t paths;
    return paths;
}

// How the receiver tree stores a sample field: the status texts as they come, the levels and
// bitmaps as unsigned and the signal strengths as signed integers.
enum class FieldKind_e : quint8
{
    Text,
    Unsigned,
    Signed
};

// Where each field of a metering sample goes: antenna 0 is the channel itself; a null key skips
// the field.
struct SampleField_t
{
    int nAntenna;
    const QString *pKey;
    FieldKind_e eKind;
};

constexpr auto s_eText = FieldKind_e::Text;
constexpr auto s_eUnsigned = FieldKind_e::Unsigned;
constexpr auto s_eSigned = FieldKind_e::Signed;

using SampleLayout_t = QList<SampleField_t>;

const SampleLayout_t *SampleLayout(qsizetype nFields)
{
    // The entries stand in the order of the fields on the wire, since ParseSamplePayload matches
    // them by position alone; inserting or moving one shifts the meaning of those behind it. The
    // longer lists below are built from this one, so it must be initialised before them.
    static const SampleLayout_t common{
        {0, &ChannelKey::s_sChannelQuality, s_eUnsigned},
        {0, &ChannelKey::s_sAudioLedBitmap, s_eUnsigned},
        {0, &ChannelKey::s_sAudioLevelPeak, s_eUnsigned},
        {0, &ChannelKey::s_sAudioLevelRms, s_eUnsigned},
        {0, &ChannelKey::s_sAntennaStatus, s_eText},
        {1, &AntennaKey::s_sRssiLedBitmap, s_eUnsigned},
        {1, &AntennaKey::s_sRssi, s_eSigned},
        {2, &AntennaKey::s_sRssiLedBitmap, s_eUnsigned},
        {2, &AntennaKey::s_sRssi, s_eSigned},
    };
    // The 9 common fields and a bitmap and level for each of antennas 3 and 4 make 13.
    static const SampleLayout_t fourAntennas = common + SampleLayout_t{
                                                            {3, &AntennaKey::s_sRssiLedBitmap, s_eUnsigned},
                                                            {3, &AntennaKey::s_sRssi, s_eSigned},
                                                            {4, &AntennaKey::s_sRssiLedBitmap, s_eUnsigned},
                                                            {4, &AntennaKey::s_sRssi, s_eSigned},
                                                        };
    // The 9 common fields, one more status and two fields for each of two antennas make 14.
    static const SampleLayout_t twoAntennasF2 =
        common + SampleLayout_t{
                     {0, &ChannelKey::s_sAntennaStatusF2, s_eText}, {1, &AntennaKey::s_sRssiLedBitmapF2, s_eUnsigned},
                     {1, &AntennaKey::s_sRssiF2, s_eSigned},        {2, &AntennaKey::s_sRssiLedBitmapF2, s_eUnsigned},
                     {2, &AntennaKey::s_sRssiF2, s_eSigned},
                 };
    // The 13 fields of the four-antenna list and 9 more make 22. The entry with the null key
    // stands for a field that is not stored; without it the fields behind it would be read one
    // place too early.
    static const SampleLayout_t fourAntennasF2 = fourAntennas + SampleLayout_t{
                                                                    {0, nullptr, s_eText},
                                                                    {1, &AntennaKey::s_sRssiLedBitmapF2, s_eUnsigned},
                                                                    {1, &AntennaKey::s_sRssiF2, s_eSigned},
                                                                    {2, &AntennaKey::s_sRssiLedBitmapF2, s_eUnsigned},
                                                                    {2, &AntennaKey::s_sRssiF2, s_eSigned},
                                                                    {3, &AntennaKey::s_sRssiLedBitmapF2, s_eUnsigned},
                                                                    {3, &AntennaKey::s_sRssiF2, s_eSigned},
                                                                    {4, &AntennaKey::s_sRssiLedBitmapF2, s_eUnsigned},
                                                                    {4, &AntennaKey::s_sRssiF2, s_eSigned},
                                                                };
    // The number of fields alone picks the layout, so no two layouts may have the same length, and
    // a case must change together with the length of its list.
    switch (nFields)
    {
    case 9:
        return &common;
    case 13:
        return &fourAntennas;
    case 14:
        return &twoAntennasF2;
    case 22:
        return &fourAntennasF2;
    default:
        return nullptr;
    }
}

// A number field of one to nine decimal digits (the wire pads them to three) as the number the
// tree would make of its text, without the text; anything else goes in as text, which the tree
// converts as it converts every write.
QVariant SampleFieldValue(QByteArrayView field, FieldKind_e eKind)
{
    // Nine digits give at most 999999999, below the largest int, 2147483647, so neither the sum
    // nor the cast to int can overflow.
    if (eKind != FieldKind_e::Text && !field.isEmpty() && field.size() <= 9)
    {
        uint nNumber = 0;
        bool bDigits = true;
        for (const char c : field)
        {
            // The sign is no digit either, so "-83" goes in as text, while "083" becomes the
            // number 83.
            if (c < '0' || c > '9')
            {
                bDigits = false;
                break;
            }
            nNumber = nNumber * 10 + uint(c - '0');
        }
        if (bDigits)
            return eKind == FieldKind_e::Signed ? QVariant(int(nNumber)) : QVariant(nNumber);
    }
    return QVariant(QString::fromLatin1(field));
}

// What a value's text may be on the wire: it may go only when it cannot end the command or open
// another one: for a name (`fString`) 1 to `nLengthMax` (0: any number of) printable ASCII
// characters without braces or angle brackets and without spaces at its ends, which the receiver's
// reports drop; for any other value one such token without spaces.
TextRule WireTextRule(bool fString, int nLengthMax)
{
    TextRule rule(TextRule::Characters_e::PrintableAscii, nLengthMax, ReceiverDevice::tr("the receiver"));
    rule.Without(QStringLiteral("{}<>"), ReceiverDevice::tr("the receiver takes no { } < >")).NotEmpty();
    // A name travels in braces, so spaces inside it are allowed. Any other value goes bare, where
    // a space would read as the start of another field.
    if (fString)
        rule.WithoutOuterSpaces();
    else
        rule.WithoutSpaces();
    return rule;
}

// Why a value's text cannot go on the wire (WireTextRule), in a few words for the person; empty
// when it can.
QString TextRefusal(const QString &sText, bool fString, int nLengthMax)
{
    return WireTextRule(fString, nLengthMax).Refusal(sText);
}

// The leaves whose values go as text in braces: the unit's and the channels' names.
bool IsTextItem(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem)
{
    // Below the top level the leaf's name alone decides; the depth of the path is not tested.
    return nestedItems.isEmpty() ? sItem == DeviceKey::s_sDeviceId : sItem == ChannelKey::s_sChannelName;
}

// The text a value of the leaf goes on the wire as: the gain with its wire offset, a decimal as its
// whole part, anything else as its text.
QString WireText(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem, const QVariant &value)
{
    // A gain of -18 goes out as "0" and one of 42 as "60". ParseChannelPayload takes the same 18
    // off again, so the two must change together.
    if (sItem == ChannelKey::s_sAudioGain && !nestedItems.isEmpty())
        return QString::number(value.toLongLong() + 18);
    // The cast cuts towards zero: 2.9 goes out as "2" and -2.9 as "-2".
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(qint64(value.toDouble()));
    return value.toString();
}

// A heartbeat id is used in connector and device ids: letters, digits, "-", "_" and "." only.
bool IsValidHeartbeatId(const QString &sId)
{
    if (sId.isEmpty() || sId.size() > 64)
        return false;
    for (const QChar c : sId)
    {
        // The ranges are compared by code unit because QChar's own letter and digit tests also
        // accept characters outside ASCII.
        const char16_t u = c.unicode();
        const bool fAllowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                              u == u'-' || u == u'_' || u == u'.';
        if (!fAllowed)
            return false;
    }
    return true;
}
} // namespace

TextRule ReceiverDevice::GetTextRule(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem)
{
    if (!IsTextItem(nestedItems, sItem))
        return {};
    // The same limit is put into the tree by the constructor and by CreateChannelAttributes, and
    // SetConfig reads it from there, so a name accepted here is not refused for its length later.
    return WireTextRule(true, s_nNameLengthMax);
}

ValueCheck_t ReceiverDevice::CheckValue(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                                        const QVariant &value)
{
    // Null has no text to judge: it goes back unchanged and without a refusal text.
    if (value.isNull())
        return {value, {}};
    if (IsTextItem(nestedItems, sItem))
        return GetTextRule(nestedItems, sItem).Check(value);
    // The wire form is judged, but the caller's own value is returned: a gain of 5 is tested as
    // "23" and comes back as 5. On refusal the value is null and the text says why.
    const QString sRefusal = TextRefusal(WireText(nestedItems, sItem, value), false, 0);
    return {sRefusal.isEmpty() ? value : QVariant(), sRefusal};
}

void ReceiverDevice::SetLoadItemTimeoutMs(unsigned int nTimeoutMs)
{
    s_nLoadItemTimeoutMsSet.store(nTimeoutMs, std::memory_order_relaxed);
}

// The device works on a connector of its own, built from the given one. For a null argument it
// builds one with an empty id, so m_pConnector is set in either case and the other methods use it
// without a check. The device also takes over the connector's id, which for a discovered receiver
// is the id from its heartbeat.
ReceiverDevice::ReceiverDevice(QSharedPointer<TcpSocketConnector> pConnector, Clock::Ptr_t pClock)
    : K7V::ReceiverDevice(Item::Family::sAxientReceiver, pConnector ? pConnector->GetId() : QString()),
      m_pConnector(pConnector ? QSharedPointer<TcpSocketConnector>::create(pConnector.staticCast<Connector>())
                              : QSharedPointer<TcpSocketConnector>::create(QString())),
      m_pClock(pClock ? pClock : Clock::System())
{
    // A child so that it moves threads with the device; the shared pointer owns it.
    m_pConnector->setParent(this);
    GetAttributes()->SetSubItemValue(DeviceKey::s_sDeviceId, MapAttributeItem::Item::SubItem::sLengthMax,
                                     uint(s_nNameLengthMax));
    // Connected before Init opens the connector, since the answers that loading waits for arrive
    // through IncomingData.
    connect(m_pConnector.data(), &Connector::IncomingData, this, &ReceiverDevice::OnIncomingData);
    connect(m_pConnector.data(), &Connector::Disconnected, this, &ReceiverDevice::OnDisconnected);
}

ReceiverDevice::~ReceiverDevice()
{
    // GetConnector hands out shared pointers, so the connector may outlive the device. Cutting the
    // signals keeps it from calling into a device that is being destroyed; clearing the parent
    // keeps QObject from deleting, as a child, an object that another shared pointer still owns.
    m_pConnector->disconnect(this);
    m_pConnector->setParent(nullptr);
    m_pConnector.reset();
}

bool ReceiverDevice::Init()
{
    // The connection has to be up first, because loading starts by sending a request. When loading
    // fails, the connection is not closed here.
    if (!m_pConnector->Init())
        return false;
    return LoadAttributes();
}

bool ReceiverDevice::IsUpdateable()
{
    return false;
}

// Refuses any files, in line with IsUpdateable.
bool ReceiverDevice::UpdateFirmware(FirmwareFiles_t)
{
    return false;
}

bool ReceiverDevice::IsConnected()
{
    // More than a query: a call that finds the connector open and the count below the limit also
    // sends a GET for the device id and counts it. Calling this more often therefore uses up the
    // unanswered requests sooner.
    if (!m_pConnector->IsConnected())
        return false;
    // The count is tested before another request goes out. With a limit of 3, three calls could go
    // unanswered and the fourth would return false. Setting the count to the limit plus one keeps
    // later calls returning false without a second warning, until OnIncomingData puts it back to
    // 0.
    if (m_nUnansweredKeepAlives >= s_nUnansweredKeepAlivesToLose)
    {
        // Said once: the controller removes the device at the first false.
        if (m_nUnansweredKeepAlives == s_nUnansweredKeepAlivesToLose)
            Utils::LogWarning({s_sKeepAlivesUnanswered, QString::number(m_nUnansweredKeepAlives), GetId()});
        m_nUnansweredKeepAlives = s_nUnansweredKeepAlivesToLose + 1;
        return false;
    }
    SendDeviceRequest(AxientRxItems::DeviceItem::s_sDeviceId);
    ++m_nUnansweredKeepAlives;
    return true;
}

void ReceiverDevice::Close()
{
    // The signals are cut before closing, so the closing does not set off OnDisconnected, and
    // bytes that arrive afterwards no longer reach the parsers.
    m_pConnector->disconnect();
    m_pConnector->Close();
}

Connector::Ptr_t ReceiverDevice::GetConnector() const
{
    return m_pConnector;
}

QList<QString> ReceiverDevice::GetAllChannels()
{
    static const QList<QString> allChannelsAd4d{Item::ChannelIds::sChannel1, Item::ChannelIds::sChannel2};
    static const QList<QString> allChannelsAd4q{Item::ChannelIds::sChannel1, Item::ChannelIds::sChannel2,
                                                Item::ChannelIds::sChannel3, Item::ChannelIds::sChannel4};
    // The model is known only after the MODEL report has been parsed. Until then, and for a model
    // that is not recognised, the list is empty, and LoadAttributes has no channel to go through.
    switch (m_nModelNumber)
    {
    case Ad4d:
        return allChannelsAd4d;
    case Ad4q:
        return allChannelsAd4q;
    default:
        return {};
    }
}

QList<QString> ReceiverDevice::GetAllAntennas()
{
    static const QList<QString> allAntennasAd4d{Item::AntennaIds::sAntenna1, Item::AntennaIds::sAntenna2};
    static const QList<QString> allAntennasAd4q{Item::AntennaIds::sAntenna1, Item::AntennaIds::sAntenna2,
                                                Item::AntennaIds::sAntenna3, Item::AntennaIds::sAntenna4};
    switch (m_nModelNumber)
    {
    case Ad4d:
        return allAntennasAd4d;
    case Ad4q:
        return allAntennasAd4q;
    default:
        return {};
    }
}

QList<QString> ReceiverDevice::GetAllSlots()
{
    static const QList<QString> allSlots{Item::SlotIds::sSlot1, Item::SlotIds::sSlot2, Item::SlotIds::sSlot3,
                                         Item::SlotIds::sSlot4, Item::SlotIds::sSlot5, Item::SlotIds::sSlot6,
                                         Item::SlotIds::sSlot7, Item::SlotIds::sSlot8};
    return allSlots;
}

QList<QString> ReceiverDevice::GetActiveChannels()
{
    // In quadversity mode two of the four channels remain, 1 and 3, and GetActiveAntennas gives
    // each of them four antennas instead of two. Both loading and SetConfig go by this list.
    static const QList<QString> activeChannelsQuadversity{Item::ChannelIds::sChannel1, Item::ChannelIds::sChannel3};
    if (m_nModelNumber == Ad4q && m_fQuadversityMode)
        return activeChannelsQuadversity;
    return GetAllChannels();
}

QList<QString> ReceiverDevice::GetActiveAntennas()
{
    static const QList<QString> activeAntennasDiversity{Item::AntennaIds::sAntenna1, Item::AntennaIds::sAntenna2};
    if (m_nModelNumber == Ad4q && m_fQuadversityMode)
        return GetAllAntennas();
    return activeAntennasDiversity;
}

QList<QString> ReceiverDevice::GetActiveSlots()
{
    // No slot counts as active: the slot branches are created with each channel, but
    // LoadAttributes asks for none of their items.
    return {};
}

int ReceiverDevice::GetModelNumber() const
{
    return m_nModelNumber;
}

bool ReceiverDevice::IsQuadversityMode() const
{
    return m_fQuadversityMode;
}

// Loading.

bool ReceiverDevice::WaitForValue(const QSharedPointer<MapAttributeItem> &pLeaf, const std::function<void()> &send)
{
    // A leaf that already holds a value still gets one GET, sent by the first poll, and ends the
    // wait in that same poll. The answer is not matched to the request: any report that fills the
    // leaf will do.
    bool bSent = false;
    int nPolls = 0;
    return m_pClock->WaitForCondition(s_nLoadPollPeriodMs, LoadItemTimeoutMs(), [&]() {
        // The first poll sends: the item's time starts before its GET goes out.
        if (!bSent)
        {
            send();
            bSent = true;
        }
        // A missing leaf can never fill: the wait runs out.
        if (!pLeaf)
            return false;
        ++nPolls;
        // Any value counts, the empty text included (a channel without transmitter answers its
        // transmitter id with blanks only).
        if (!pLeaf->GetValue().isNull())
            return true;
        // Repeats the request when no answer has come. The first poll counts too, so with a
        // setting of 5 the GET would go out again on polls 5, 10 and so on until the time-out.
        if (nPolls % s_nLoadResendPolls == 0)
            send();
        return false;
    });
}

bool ReceiverDevice::LoadAttributes()
{
    // The device items bring the model and the quadversity mode, without which the lists of
    // channels and antennas below cannot be chosen. A failure in any step ends the whole load and
    // leaves what has arrived so far in the tree.
    if (!LoadDeviceAttributes())
        return false;

    const auto pAttributes = GetAttributes();
    const QList<QString> activeChannels = GetActiveChannels();
    for (const QString &sChannelId : GetAllChannels())
    {
        // Channels that are not active get their branch as well, but are only marked as such; none
        // of their items is asked for.
        CreateChannelAttributes(sChannelId);
        if (!activeChannels.contains(sChannelId))
        {
            pAttributes->SetValue(ChannelPath(sChannelId), ChannelKey::s_sActive, false);
            continue;
        }
        if (!LoadChannelAttributes(sChannelId))
            return false;
        for (const QString &sAntennaId : GetActiveAntennas())
        {
            if (!LoadAntennasAttributes(sChannelId, sAntennaId))
                return false;
        }
        // Set last, so the channel becomes active only after its own items and those of its active
        // antennas have values.
        pAttributes->SetValue(ChannelPath(sChannelId), ChannelKey::s_sActive, true);
    }
    return true;
}

bool ReceiverDevice::LoadDeviceAttributes()
{
    const auto pAttributes = GetAttributes();
    const ItemTable_t &table = DeviceItems();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
    {
        // A leaf whose item cannot be read would get no answer to a GET; its wait would run out
        // and fail the whole load.
        if (!it->fReadable)
            continue;
        const QString &sItem = it.key();
        const auto pLeaf = pAttributes->GetMapAttributeItem({}, it->sKey);
        if (!WaitForValue(pLeaf, [&]() { SendDeviceRequest(sItem); }))
        {
            Utils::LogDebug({s_sDeviceAttributeFailed, GetId(), sItem});
            return false;
        }
    }
    // Reached only when each readable device item has a value; the channels are still to be loaded
    // at this point.
    pAttributes->SetValue(DeviceKey::s_sConnected, true);
    return true;
}

bool ReceiverDevice::LoadChannelAttributes(const QString &sChannelId)
{
    const auto pAttributes = GetAttributes();
    const auto pChannel = pAttributes->GetNestedMapAttributeItem(ChannelPath(sChannelId), false);
    if (!pChannel)
    {
        qWarning() << s_sChannelAttributeFailed << ": " << sChannelId;
        return false;
    }
    const ItemTable_t &table = ChannelItems();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
    {
        if (!it->fReadable || it->fSecondFrequencyOnly)
            continue;
        const QString &sItem = it.key();
        const auto pLeaf = pAttributes->GetMapAttributeItem(ChannelPath(sChannelId), it->sKey);
        // The items are asked for one after the other, each GET waiting for its leaf. The first
        // item left without a value ends the loading of the device, so an item that passes the
        // filter above must be one the receiver answers.
        if (!WaitForValue(pLeaf, [&]() { SendChannelRequest(sItem, sChannelId); }))
        {
            Utils::LogWarning({s_sChannelAttributeFailed, GetId(), sItem});
            return false;
        }
    }
    return true;
}

bool ReceiverDevice::LoadAntennasAttributes(const QString &sChannelId, const QString &sAntennaId)
{
    const auto pAttributes = GetAttributes();
    const AttributeItem::NestedItems_t path = AntennaPath(sChannelId, sAntennaId);
    // Never ask for the items of an antenna the tree does not hold.
    if (!pAttributes->Contains(path))
    {
        Utils::LogWarning({s_sAntennaAttributeFailed, GetId(), sChannelId, sAntennaId});
        return false;
    }
    const ItemTable_t &table = AntennaItems();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
    {
        if (!it->fReadable || it->fSecondFrequencyOnly)
            continue;
        const QString &sItem = it.key();
        const auto pLeaf = pAttributes->GetMapAttributeItem(path, it->sKey);
        // The antenna comes after the item in the request, as in "< GET 1 RSSI 2 >" for channel 1
        // and antenna 2. In the report it comes as a digit in front of the value, where
        // ParseChannelPayload splits it off.
        if (!WaitForValue(pLeaf, [&]() { SendChannelAntennaRequest(sItem, sChannelId, sAntennaId); }))
        {
            Utils::LogWarning({s_sAntennaAttributeFailed, GetId(), sItem});
            return false;
        }
    }
    return true;
}

bool ReceiverDevice::LoadSlotsAttributes(const QString &sChannelId, const QString &sSlotId)
{
    const auto pAttributes = GetAttributes();
    const AttributeItem::NestedItems_t path{{DeviceKey::s_sChannels, sChannelId}, {ChannelKey::s_sSlots, sSlotId}};
    if (!pAttributes->Contains(path))
    {
        Utils::LogDebug({s_sDeviceAttributeFailed, GetId(), sChannelId, sSlotId});
        return false;
    }
    const ItemTable_t &table = SlotItems();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
    {
        const QString &sItem = it.key();
        const auto pLeaf = pAttributes->GetMapAttributeItem(path, it->sKey);
        if (!WaitForValue(pLeaf, [&]() { SendChannelSlotRequest(sItem, sChannelId, sSlotId); }))
        {
            Utils::LogDebug({s_sDeviceAttributeFailed, GetId(), sItem});
            return false;
        }
    }
    return true;
}

void ReceiverDevice::CreateChannelAttributes(const QString &sChannelId)
{
    using SubItem = MapAttributeItem::Item::SubItem;
    const auto pAttributes = GetAttributes();
    // The new channel starts with the id the receiver has now; when the id changes later,
    // ParseDevicePayload copies it to the channels.
    const QString sDeviceId = pAttributes->GetValue(DeviceKey::s_sDeviceId).toString();
    // The channel's branch has to exist before the limits below are set on its leaves and before
    // the antenna and slot branches are added to it.
    CreateDefaultChannelAttributesMap(GetFamily(), GetId(), sDeviceId, sChannelId, pAttributes);
    const AttributeItem::NestedItems_t path = ChannelPath(sChannelId);
    pAttributes->SetSubItemValue(path, ChannelKey::s_sChannelName, SubItem::sLengthMax, uint(s_nNameLengthMax));
    // The tree fits a requested gain to these limits before SetConfig sends it: a request of 50 is
    // recorded as 42 and goes out as "60".
    pAttributes->SetSubItemValue(path, ChannelKey::s_sAudioGain, SubItem::sValueMax, 42);
    pAttributes->SetSubItemValue(path, ChannelKey::s_sAudioGain, SubItem::sValueMin, -18);
    pAttributes->SetSubItemValue(path, ChannelKey::s_sAudioGain, SubItem::sValueStep, 1);
    // All antennas of the model get a branch, active or not; LoadAttributes asks only for the
    // active ones.
    for (const QString &sAntennaId : GetAllAntennas())
        CreateDefaultChannelAntennaAttributesMap(sChannelId, sAntennaId, pAttributes);
    for (const QString &sSlotId : GetAllSlots())
        CreateDefaultChannelSlotAttributesMap(sChannelId, sSlotId, pAttributes);
}

bool ReceiverDevice::WaitForInit(QSharedPointer<MapAttributeItem> pItem, const QVariant &initialValue)
{
    // Sends nothing itself, unlike WaitForValue. A null item never meets the condition, so the
    // wait then lasts its full time and gives false.
    return m_pClock->WaitForCondition(s_nLoadPollPeriodMs, LoadItemTimeoutMs(),
                                      [&]() { return pItem && pItem->GetValue() != initialValue; });
}

// Commands.

bool ReceiverDevice::WriteCommand(const QString &sCommand)
{
    // Latin-1 both ways; what is sent stays printable ASCII.
    return m_pConnector->Write(sCommand.toLatin1());
}

bool ReceiverDevice::SendDeviceRequest(const QString &sItem)
{
    return WriteCommand(s_sDeviceItemRequestCommand.arg(sItem));
}

bool ReceiverDevice::SendChannelRequest(const QString &sItem, const QString &sChannel)
{
    // On the wire the channel stands before the item, the other way round from the parameters: "<
    // GET 1 AUDIO_GAIN >".
    return WriteCommand(s_sChannelItemRequestCommand.arg(sChannel, sItem));
}

bool ReceiverDevice::SendChannelAntennaRequest(const QString &sItem, const QString &sChannel, const QString &sAntenna)
{
    return WriteCommand(s_sAntennaSlotItemRequestCommand.arg(sChannel, sItem, sAntenna));
}

bool ReceiverDevice::SendChannelSlotRequest(const QString &sItem, const QString &sChannel, const QString &sSlot)
{
    return WriteCommand(s_sAntennaSlotItemRequestCommand.arg(sChannel, sItem, sSlot));
}

bool ReceiverDevice::SendDeviceConfigSet(const QString &sItem, const QString &sValue)
{
    // The value must already be in its wire form, braces included; SetConfig brings it there.
    return WriteCommand(s_sDeviceItemSetCommand.arg(sItem, sValue));
}

bool ReceiverDevice::SendChannelConfigSet(const QString &sItem, const QString &sChannel, const QString &sValue)
{
    return WriteCommand(s_sChannelItemSetCommand.arg(sChannel, sItem, sValue));
}

bool ReceiverDevice::TcpExecute(const QByteArray &data)
{
    // The bytes go out exactly as given; the text rules are applied in SetConfig, not here.
    return m_pConnector->Write(data);
}

// Receiving.

void ReceiverDevice::OnIncomingData()
{
    QByteArray bytes;
    if (!m_pConnector->Read(bytes))
        return;
    // Any bytes count as a sign of life, not just the answer to the keep-alive's GET, so a
    // receiver that only sends samples stays connected. An empty read leaves the count as it is.
    if (!bytes.isEmpty())
        m_nUnansweredKeepAlives = 0;
    ProcessIncomingData(bytes);
}

void ReceiverDevice::ProcessIncomingData(const QByteArray &bytes)
{
    // Taken out first, so that nothing the packets set off can see a half-handled buffer. Latin-1
    // gives every byte one character, so the packets are cut and read on the bytes themselves.
    QByteArray text;
    text.swap(m_incompletePacket);
    // The bytes kept from the last read go in front: "< REP 1 AUDIO_" from one read and "GAIN 018
    // >" from the next make one packet.
    if (text.isEmpty())
        text = bytes;
    else
        text.append(bytes);

    qsizetype nStart = 0;
    // Each packet is a view into text, so text must not be changed before the loop ends. A ">"
    // inside a value would cut its packet short, which is why WireTextRule keeps that character
    // out of what is sent.
    for (qsizetype nClose = text.indexOf(s_cCommandClose); nClose >= 0; nClose = text.indexOf(s_cCommandClose, nStart))
    {
        // Two closers in a row enclose nothing.
        if (nClose > nStart)
            DispatchPacket(QByteArrayView(text).sliced(nStart, nClose - nStart + 1));
        nStart = nClose + 1;
    }

    // A packet split over reads completes with a later one; an endless one is dropped.
    if (text.size() - nStart > s_nMaxIncompletePacketSize)
    {
        // The buffer was swapped out above, so returning here leaves it empty. The rest of the
        // dropped packet, up to its ">", is then taken as a packet of its own.
        qWarning() << s_sIncompletePacket;
        return;
    }
    if (nStart < text.size())
        m_incompletePacket = text.mid(nStart);
}

void ReceiverDevice::DispatchPacket(QByteArrayView packet)
{
    QByteArrayView sampleChannel;
    QByteArrayView samplePayload;
    // Tried first because it needs neither a QString nor the regular expression. A sample in
    // another form, for instance behind a line break, reaches ParseSamplePayload through the
    // pattern below with the same two parts.
    if (SplitPlainSample(packet, sampleChannel, samplePayload))
    {
        ParseSamplePayload(sampleChannel, samplePayload);
        return;
    }
    const QString sPacket = QString::fromLatin1(packet);
    const QRegularExpressionMatch match = PacketPattern().match(sPacket);
    if (!match.hasMatch())
    {
        WarnFamily(s_sInvalidPacket);
        return;
    }
    const QStringView type = match.capturedView(1);
    const QStringView index = match.capturedView(2);
    const QStringView item = match.capturedView(3);
    const QStringView value = match.capturedView(4);
    if (type == s_sSampleCommand)
    {
        // The Latin-1 copies are temporaries that live until the call returns; the views made from
        // them must not be kept any longer.
        ParseSamplePayload(index.toLatin1(), value.toLatin1());
        return;
    }
    // Tested before the channel digit, so errors about a channel and errors about the unit both
    // end here and nothing is written to the tree.
    if (item == s_szError)
    {
        qWarning() << Item::Family::sAxientReceiver << ": " << s_sErrorFeedback << GetId();
        return;
    }
    if (!index.isEmpty())
        ParseChannelPayload(item.toString(), index.toString(), value.toString());
    else
        ParseDevicePayload(item.toString(), value.toString());
}

QString ReceiverDevice::RemovePacketPayloadTags(const QString &sValue)
{
    // "{Lead 1   }" becomes "Lead 1". Braces are taken out wherever they stand, and only then are
    // the spaces trimmed, as the padding lies inside the braces.
    QString sCleaned = sValue;
    sCleaned.remove(u'{');
    sCleaned.remove(u'}');
    return sCleaned.trimmed();
}

void ReceiverDevice::ParseDevicePayload(const QString &sItem, const QString &sValue)
{
    const ItemTable_t &table = DeviceItems();
    const auto it = table.constFind(sItem);
    if (it == table.cend())
    {
        qWarning() << Item::Family::sAxientReceiver << s_sInvalidDeviceItem;
        return;
    }
    const QString sCleaned = RemovePacketPayloadTags(sValue);
    // The mode and the model go into their members before the leaf is written below. Loading moves
    // on once it sees the leaf filled and then reads these members to choose channels and
    // antennas, so the reverse order could give it old values.
    if (sItem == AxientRxItems::DeviceItem::s_sQuadversityMode)
        m_fQuadversityMode = sCleaned == QLatin1String("ON");
    if (sItem == AxientRxItems::DeviceItem::s_sModel)
    {
        // Only the beginning of the text counts, in upper or lower case, so a longer model name
        // such as "AD4D-X" is also taken as Ad4d.
        if (sCleaned.startsWith(Item::Models::sAd4d, Qt::CaseInsensitive))
            m_nModelNumber = Ad4d;
        else if (sCleaned.startsWith(Item::Models::sAd4q, Qt::CaseInsensitive))
            m_nModelNumber = Ad4q;
        else
            m_nModelNumber = UnknownModel;
    }

    const auto pAttributes = GetAttributes();
    pAttributes->SetValue(it->sKey, sCleaned);
    if (it->sKey == DeviceKey::s_sDeviceId)
    {
        // Every channel carries the receiver's id.
        for (const QString &sChannelId : pAttributes->GetIdsList(DeviceKey::s_sChannels))
            pAttributes->SetValue(ChannelPath(sChannelId), ChannelKey::s_sDeviceId, sCleaned);
    }
}

void ReceiverDevice::ParseChannelPayload(const QString &sItem, const QString &sChannel, const QString &sValue)
{
    // "< REP 1 RSSI 2 083 >" arrives here as channel 1 with the value "2 083". The index is 2, and
    // "083" is stored under antenna 2 of channel 1.
    const QRegularExpressionMatch match = ChannelPayloadPattern().match(sValue);
    const QString sIndex = match.captured(1);
    const QString sCleaned = RemovePacketPayloadTags(match.captured(2));
    const auto pAttributes = GetAttributes();

    if (!sIndex.isEmpty())
    {
        const auto antenna = AntennaItems().constFind(sItem);
        if (antenna != AntennaItems().cend())
        {
            pAttributes->SetValue(AntennaPath(sChannel, sIndex), antenna->sKey, sCleaned);
            return;
        }
        // Slot reports are recognised but not stored.
        if (!SlotItems().contains(sItem))
            WarnFamily(s_sInvalidItem);
        return;
    }

    // An unknown item without an index is dropped silently, whereas one with an index gets a
    // warning above.
    const auto channel = ChannelItems().constFind(sItem);
    if (channel == ChannelItems().cend())
        return;
    if (sItem == AxientRxItems::ChannelItem::s_sAudioGain)
    {
        // The wire carries the gain plus 18.
        bool fNumber = false;
        // Base 10 keeps a padded number decimal: "018" is 18, which is stored as a gain of 0, and
        // "060" is stored as 42. Text that is no number leaves the old gain in place.
        const int nWireGain = sCleaned.toInt(&fNumber, 10);
        if (!fNumber)
        {
            Utils::LogDebug({s_sAudioGainNotNumber, GetId(), sChannel, sCleaned});
            return;
        }
        // Worked out in 64 bits so that the subtraction cannot overflow. A wire value within 18 of
        // the smallest int would fall below it and is held at that limit by qBound.
        const qint64 nGain = qint64(nWireGain) - 18;
        pAttributes->SetValue(ChannelPath(sChannel), channel->sKey,
                              int(qBound(qint64(std::numeric_limits<int>::min()), nGain, qint64(nWireGain))));
        return;
    }
    pAttributes->SetValue(ChannelPath(sChannel), channel->sKey, sCleaned);
}

void ReceiverDevice::ParseSamplePayload(QByteArrayView channel, QByteArrayView payload)
{
    // There is one space fewer than there are fields, so 8 spaces mean 9 fields. An empty payload
    // counts as one field, finds no layout and ends in the warning.
    const SampleLayout_t *pLayout = SampleLayout(std::count(payload.begin(), payload.end(), ' ') + 1);
    if (!pLayout)
    {
        WarnFamily(s_sInvalidSample);
        return;
    }
    // A sample without channel digit has nowhere to go.
    if (channel.size() != 1 || channel.at(0) < '0' || channel.at(0) > '9')
        return;
    // The check above leaves 0 to 9, exactly the range of the path arrays.
    const int nDigit = channel.at(0) - '0';
    const SamplePaths_t &paths = SamplePaths();

    // The list of the previous sample is reused (a call set off by this one finds none and makes
    // its own).
    AttributeItem::ItemViewList_t items;
    items.swap(m_sampleItems);
    items.reserve(pLayout->size());
    qsizetype nFieldStart = 0;
    for (const SampleField_t &field : *pLayout)
    {
        // The field count equals the number of layout entries, so nFieldStart is never beyond the
        // payload's end when a field is cut out. Only the last field finds no further space and
        // runs to the end. Two spaces in a row enclose an empty field, which goes in as empty
        // text.
        qsizetype nFieldEnd = payload.indexOf(' ', nFieldStart);
        if (nFieldEnd < 0)
            nFieldEnd = payload.size();
        if (field.pKey)
        {
            const auto &path = field.nAntenna == 0 ? paths.channel[nDigit] : paths.antennas[nDigit][field.nAntenna];
            items.emplaceBack(path, *field.pKey,
                              SampleFieldValue(payload.sliced(nFieldStart, nFieldEnd - nFieldStart), field.eKind));
        }
        // Moves on for a field without a key as well, so the layout entries behind it stay in step
        // with the payload.
        nFieldStart = nFieldEnd + 1;
    }
    // A sample that changes nothing is still reported, empty: the views judge by the reports
    // whether the meters they show are current.
    if (GetAttributes()->SetValues(items).isEmpty())
        OnAttributesUpdated(GetId(), {});
    // Clearing keeps the list's memory, and the swap hands it back to the member for the next
    // sample.
    items.clear();
    m_sampleItems.swap(items);
}

// Configuration and the rest of the device entries.

void ReceiverDevice::SetConfig(AttributeItem::ItemViewList_t itemViewList)
{
    // The views are handled one by one in their order; one that is refused does not stop those
    // after it.
    for (const auto &view : itemViewList)
        SetConfig(view.nestedItems, view.sItem, view.value);
}

// A gain of 5 for channel 1 passes CheckValue, is recorded as requested, becomes "23" in WireText
// and leaves as "< SET 1 AUDIO_GAIN 23 >"; the name Lead leaves as "< SET 1 CHAN_NAME {Lead} >".
// Only the request is recorded here: the current value is written by the parsers when the receiver
// reports it.
void ReceiverDevice::SetConfig(const AttributeItem::NestedItems_t &nestedItems, const QString &sItem,
                               const QVariant &value)
{
    const ValueCheck_t check = CheckValue(nestedItems, sItem, value);
    if (!check.IsTaken())
    {
        qWarning() << Item::Family::sAxientReceiver << ": " << s_sUnsafeValue << sItem;
        return;
    }
    const auto pAttributes = GetAttributes();
    // What the tree recorded (clamped, stepped) is what the receiver gets; null means the tree
    // refused the request or it is met already.
    const QVariant requested = pAttributes->SetRequestedValue(nestedItems, sItem, check.form);
    if (requested.isNull())
        return;

    QString sAxientItem;
    QString sChannelId;
    if (nestedItems.isEmpty())
    {
        sAxientItem = GetAxientItem(DeviceItems(), sItem);
    }
    else
    {
        if (nestedItems.first().first != DeviceKey::s_sChannels)
            return;
        sChannelId = nestedItems.first().second;
        // The active list depends on the mode: in quadversity mode a request for channel 2 or 4 of
        // an AD4Q ends here without a command.
        if (!GetActiveChannels().contains(sChannelId))
        {
            WarnFamily(s_sChannelInactive);
            return;
        }
        // Antenna and slot leaves are never set.
        if (nestedItems.size() != 1)
            return;
        sAxientItem = GetAxientItem(ChannelItems(), sItem);
    }
    // A config leaf without Axient item stays requested and fails after the request time-out.
    if (sAxientItem.isNull())
        return;

    const bool fString = pAttributes->GetValueType(nestedItems, sItem) == AttributeItem::String;
    QString sText = WireText(nestedItems, sItem, requested);

    // An invalid value converts to 0, which WireTextRule takes as no limit.
    const int nLengthMax =
        pAttributes->GetSubItemValue(nestedItems, sItem, MapAttributeItem::Item::SubItem::sLengthMax).toInt();
    // Judged again because CheckValue saw the value before the tree recorded it, possibly clamped,
    // and because the type and length limit now come from the tree instead of the leaf's name.
    if (!TextRefusal(sText, fString, nLengthMax).isEmpty())
    {
        qWarning() << Item::Family::sAxientReceiver << ": " << s_sUnsafeValue << sItem;
        return;
    }
    // The braces go on after the check, since the check refuses any text that contains one.
    if (fString)
        sText = s_sItemStringTag.arg(sText);

    if (nestedItems.isEmpty())
        SendDeviceConfigSet(sAxientItem, sText);
    else
        SendChannelConfigSet(sAxientItem, sChannelId, sText);
}

void ReceiverDevice::SendCommand(AttributeItem::ItemViewList_t)
{
    // The list is ignored whatever it holds; a debug line is the only effect.
    Utils::LogDebug({s_sUnknownCommand});
}

void ReceiverDevice::ReadDevicePayload(DevicePayload::Ptr_t pPayload)
{
    if (!pPayload)
        Utils::LogWarning({s_sInvalidDataPacket});
}

// Discovery.

QString ReceiverDevice::GetUdpListenerMulticastIp()
{
    return s_sUdpListenerMulticastIp;
}

quint16 ReceiverDevice::GetUdpListenerMulticastPort()
{
    return 8427;
}

Connector::Ptr_t ReceiverDevice::BuildTcpConnectorFromScanner(Connector::Ptr_t pConnector,
                                                              ExternalDevicePayload::Ptr_t pPayload)
{
    using UdpItem = UdpConnector::Attributes::Item;
    using TcpItem = TcpSocketConnector::Attributes::Item;
    if (!pConnector || !pPayload || pConnector->GetProtocol() != UdpItem::Protocol::sUdp)
        return nullptr;
    const QVariantMap settings = pPayload->GetSettings();
    const QStringList captures = Utils::QMatch(QString::fromLatin1(pPayload->GetPayload()), s_sScannerUniqueIdRegex);
    // No capture means that the payload does not announce an AD4 receiver in the expected form.
    // This is not logged, unlike an id with characters that are not allowed, which gets a debug
    // line below.
    if (captures.size() != 1)
        return nullptr;
    const QString &sId = captures.first();
    if (!IsValidHeartbeatId(sId))
    {
        Utils::LogDebug({s_sInvalidHeartbeatId, pConnector->GetId()});
        return nullptr;
    }

    const QString sIp = pConnector->GetValue(UdpItem::sDestinationIp).toString();
    // The settings are only tested for being empty: without them the port is s_nCommandPort,
    // otherwise it is the destination port held by the connector.
    const uint nPort = settings.isEmpty() ? s_nCommandPort : pConnector->GetValue(UdpItem::sDestinationPort).toUInt();
    // The heartbeat's id becomes the connector's id and, through the constructor, the device's, so
    // repeated heartbeats of one receiver lead to the same id.
    auto pTcpConnector = QSharedPointer<TcpSocketConnector>::create(sId);
    pTcpConnector->SetValues({{TcpItem::sIp, sIp}, {TcpItem::sPort, nPort}});
    return pTcpConnector;
}
} // namespace K7V::Axient
