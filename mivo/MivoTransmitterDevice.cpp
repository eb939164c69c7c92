/*
 * Turns the frames that gateways relay from one transmitter into attribute values, and requests
 * for that transmitter into frames for the gateways. A relayed payload first updates the signal
 * list; a new heartbeat then passes through properties, limits, configuration and status in that
 * order, since later steps rely on what earlier ones wrote. The last applied heartbeat is kept, so
 * that repeats are dropped and mostly changed fields are written. In the other direction,
 * configuration and command requests become frames emitted as DevicePayloadAvailable, while group
 * payloads come from static functions that need no device.
 */
#include "MivoTransmitterDevice.h"

#include "MapAttributeItem.h"
#include "MapListAttributeItem.h"
#include "MivoDevicePayload.h"
#include "TransmitterPacketBuilder.h"
#include "TransmitterPacketParser.h"
#include "Utils.h"

namespace K7V::Mivo
{
namespace
{
using Item = TransmitterDevice::Attributes::Item;
using SubItem = MapAttributeItem::Item::SubItem;
using ItemView_t = AttributeItem::ItemView_t;
using SubItemView_t = AttributeItem::SubItemView_t;
using TransmitterDevicePayload::CommandId_e;
using TransmitterDevicePayload::ProductId_e;
using TransmitterDevicePayload::UiType_e;
namespace Payload = TransmitterDevicePayload::Packet::Payload;

const QString s_sCannotHandlePayloadType = QStringLiteral("Cannot handle device payload type");
const QString s_sInvalidRelay = QStringLiteral("Invalid MIVO Gateway relay packet");
const QString s_sInvalidFrame = QStringLiteral("Invalid MIVO Transmitter frame packet");
const QString s_sNestedConfig = QStringLiteral("Cannot update the value of MIVO Transmitter nested config attributes");
const QString s_sNoConfigFrame = QStringLiteral("Cannot update value for MIVO Transmitter attribute");
const QString s_sNestedCommand = QStringLiteral("Cannot send MIVO Transmitter nested command attributes");
const QString s_sUnknownCommand = QStringLiteral("Unknown MIVO Transmitter command");
const QString s_sValueNotCarried = QStringLiteral("MIVO Transmitter value not sent: the wire does not carry it");
const QString s_sCannotBroadcast = QStringLiteral("Cannot broadcast update value for MIVO Transmitter attribute");
// The best-RSSI gateway while no gateway hears the transmitter.
const QString s_sNoGateway;

using MivoPayload = K7V::Mivo::DevicePayload;

// The best-RSSI search starts below every reading a gateway can report but the
// lowest.
constexpr qint8 nNoRssi = -128;
// A repeated heartbeat counter, or one up to this far behind the last accepted
// one, is a repeat.
constexpr int nRepeatWindow = 2;

// Keys whose values travel as ConfigSet properties (or, for "name", the name
// payload).
bool IsConfigSetKey(const QString &key)
{
    // Link id, power mode and mute mode are absent because SendSetConfigToGateway gives each of
    // them a frame of its own. A key that matches none of its branches is logged and dropped
    // there, so a new ConfigSet key has to be listed here to be sent.
    return key == Item::sName || key == Item::sSleepWakeInterval || key == Item::sSleepWakeDuration ||
           key == Item::sPaPowerSelected || key == Item::sRfModemChannel || key == Item::sAudioMicGain ||
           key == Item::sGroupMask || key == Item::sDebugFunction || key == Item::sFrequency ||
           key == Item::sCompandingTableSelected || key == Item::sLowFreqRolloffSelected;
}

// Keys that the UI feature mask carries, all five in one ConfigSet.
bool IsUiFeatureKey(const QString &key)
{
    return key == Item::sOnOffButtonMode || key == Item::sHeartbeatLedEnabled || key == Item::sStatLedBrightness ||
           key == Item::sAudioLedsMode || key == Item::sAuxButtonMode;
}

QString VersionText(std::initializer_list<quint8> parts)
{
    // The parts keep the order given and get no padding: 2 and 5 become "2", the separator and
    // "5".
    QStringList texts;
    for (quint8 part : parts)
        texts << QString::number(part);
    return texts.join(K7V::Attributes::sVersionSeparator);
}

// A null QVariant leaves a leaf without a value.
QVariant OptionalInt(bool bHasValue, int value)
{
    return bHasValue ? QVariant(value) : QVariant();
}
} // namespace

const QString TransmitterDevice::Attributes::Item::Family::sMivoTransmitter = QStringLiteral("mivoTransmitter");
// Has to hold the same text as TransmitterController::Item::sSessionLinkId: for a single
// transmitter the controller passes the whole list on, and TakeLinkId finds the link id in it by
// this key.
const QString TransmitterDevice::Attributes::Item::sSessionLinkId = QStringLiteral("sessionLinkId");
const QString TransmitterDevice::Attributes::Item::sUiFeatureBitmask = QStringLiteral("uiFeatureBitMask");

// Takes nothing but the id from the given connector: the device holds a new DummyConnector with
// that id, and GetConnector returns that one. A null connector gives an empty id, for which
// GetAddress answers 0. A null clock is replaced by the system clock.
TransmitterDevice::TransmitterDevice(QSharedPointer<DummyConnector> pConnector, TransmitterClock::Ptr_t pClock)
    : K7V::TransmitterDevice(Attributes::Item::Family::sMivoTransmitter, pConnector ? pConnector->GetId() : QString()),
      m_pAttributes(GetAttributes()), m_sId(GetId()), m_sFamily(GetFamily()),
      m_pConnector(new DummyConnector(pConnector ? pConnector->GetId() : QString())),
      m_pClock(pClock ? pClock : TransmitterClock::System())
{
    // May stay null; AddRssiEntry and the report at the end of ParseHeartbeatPayload test for
    // that.
    m_pRssiList = m_pAttributes ? m_pAttributes->GetMapList(Item::sRssiList) : nullptr;
    m_pInRangeTimer = m_pClock->CreateTimer(s_nInRangeTimeoutMs, this);
    // The timer is also the context object, so the connection ends with the timer and the lambda
    // runs in the timer's thread.
    connect(m_pInRangeTimer, &TransmitterClockTimer::Timeout, m_pInRangeTimer, [this] { OnInRangeTimeout(); });
}

TransmitterDevice::~TransmitterDevice() = default;

bool TransmitterDevice::Init()
{
    return true;
}

bool TransmitterDevice::IsUpdateable()
{
    return false;
}

bool TransmitterDevice::UpdateFirmware(FirmwareFiles_t)
{
    return false;
}

// The device has no link of its own that could be open or closed, since its frames travel through
// gateways. Whether the transmitter is being heard is told by Item::sInMivoRange instead.
bool TransmitterDevice::IsConnected()
{
    return true;
}

void TransmitterDevice::Close() {}

Connector::Ptr_t TransmitterDevice::GetConnector() const
{
    return m_pConnector;
}

// Ends the in-range state, unless the transmitter was heard after the timer started. NoteHeard
// does not restart a running timer, it just records the time, so the timeout works out what is
// left. Started at 0 ms and last heard at 400 ms, the timer fires at s_nInRangeTimeoutMs, finds
// 400 ms remaining and runs once more for those 400 ms.
void TransmitterDevice::OnInRangeTimeout()
{
    // Cleared before the decision: if the transmitter is out of range, the next NoteHeard must
    // find the flag false, or it would not start the timer again.
    m_bInRangeTimerRunning = false;
    const qint64 remainingMs = m_nLastHeardMs + s_nInRangeTimeoutMs - m_pClock->MonotonicMs();
    if (remainingMs > 0)
    {
        m_pInRangeTimer->SetInterval(int(remainingMs));
        m_pInRangeTimer->Start();
        m_bInRangeTimerRunning = true;
        return;
    }
    // A restart above may have left a short remainder as the interval. NoteHeard starts the timer
    // without setting one, so the full length has to be put back here.
    m_pInRangeTimer->SetInterval(s_nInRangeTimeoutMs);
    m_pAttributes->SetValue(Item::sInMivoRange, false);
}

// ---------------------------------------------------------------------------------------------
// Reception

void TransmitterDevice::ReadDevicePayload(K7V::DevicePayload::Ptr_t pPayload)
{
    if (!pPayload)
        return;
    // Replies relayed by a gateway are the one kind read here; the other kinds this class uses are
    // for payloads it sends out.
    if (pPayload->nKind != MivoPayload::TransmitterReply)
    {
        Utils::LogDebug({s_sCannotHandlePayloadType, QString::number(pPayload->nKind), GetId()});
        return;
    }

    QString gatewayId;
    qint8 rssi = 0;
    QByteArray frame;
    if (!TransmitterPacketParser::ParseGatewayRelayPayload(pPayload, gatewayId, rssi, frame))
    {
        Utils::LogDebug({s_sInvalidRelay, GetId()});
        return;
    }
    // A payload without this setting gives channel 0, because an invalid QVariant converts to 0.
    const auto rfChannel = quint8(pPayload->settings.value(MivoPayload::Settings::sRfChannel).toUInt());
    // Comes before the repeat test and before the frame is parsed, so that each gateway's reading
    // counts even when its copy of the frame is a repeat or does not decode.
    UpdateRssi(gatewayId, rssi, rfChannel);
    // The frame of the heartbeat applied last, relayed by another gateway: a repeat, which only
    // keeps the transmitter in range; it is neither checked nor decoded again.
    if (!m_lastAppliedFrame.isEmpty() && frame == m_lastAppliedFrame)
    {
        NoteHeard();
        return;
    }

    CommandId_e command = CommandId_e::None;
    quint16 transactionId = 0;
    quint16 linkId = 0;
    bool secured = false;
    QByteArray payload;
    if (!TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, secured, payload))
    {
        Utils::LogDebug({s_sInvalidFrame, GetId()});
        return;
    }
    // A frame with another command has updated the signal list by now, but it does not keep the
    // transmitter in range and writes no further attributes.
    if (command == CommandId_e::Heartbeat)
    {
        // ParseHeartbeatPayload returns nothing, so a moved count is the sign that it applied the
        // heartbeat. The frame is kept in that case alone: keeping a refused one would let its
        // later copies pass the shortcut above and count as heard although they never decoded.
        const quint64 nApplied = m_nHeartbeatsApplied;
        ParseHeartbeatPayload(payload, linkId, secured);
        if (m_nHeartbeatsApplied != nApplied)
            m_lastAppliedFrame = frame;
    }
}

// Runs for repeats too, so it does little: it notes the time and starts the timer when none is
// running. OnInRangeTimeout subtracts MonotonicMs from this value, so both must read the same
// clock; a value from NowMs would mix two time bases.
void TransmitterDevice::NoteHeard()
{
    m_nLastHeardMs = m_pClock->MonotonicMs();
    if (!m_bInRangeTimerRunning)
    {
        m_pInRangeTimer->Start();
        m_bInRangeTimerRunning = true;
    }
}

// Works in three steps: store the reading in the gateway's entry, bring m_nBestRssiIndex up to
// date with as little searching as possible, then write the three values that describe the best
// gateway if they changed. Writes to the entry itself are silent; they go out with a heartbeat
// when IsRssiListReported says so. The three summary values are reported at once.
void TransmitterDevice::UpdateRssi(const QString &gatewayId, qint8 rssi, quint8 rfChannel)
{
    // Runs for every relay of every gateway: only the relaying gateway's entry is found (through
    // the index) and written; the others are looked at only when one of them may have gone stale
    // or the best one fell.
    const qint64 nowMs = m_pClock->NowMs();
    qsizetype index = m_rssiIndex.value(gatewayId, -1);
    if (index < 0)
        index = AddRssiEntry(gatewayId, nowMs);
    // The tree took no entry for this gateway, so its reading is dropped and the summary stays.
    // Nothing was indexed either, which means the gateway's next relay tries again.
    if (index < 0)
        return;

    // The reference and the index hold until RemoveStaleRssiEntries runs, since that may move
    // entries to other positions. The code after that call therefore goes through m_nBestRssiIndex
    // again.
    RssiEntry_t &entry = m_rssiEntries[index];
    // Read before the entry is overwritten; a fall of the best entry can be recognised only by
    // comparing with this old value.
    const qint8 previousRssi = entry.rssi;
    // Written without a report, like a batch write with reports off. The entry holds what its
    // leaves hold, so a leaf whose value stays is not written: a write to a leaf that the last
    // report still shares copies its map first.
    bool bChanged = false;
    // The leaves of a new entry have no reading yet, so bWritten forces the first write even if
    // the reading happens to equal what the field started with.
    if (!entry.bWritten || rssi != entry.rssi)
        entry.pRssi->SetValue(int(rssi), false, bChanged);
    // AddRssiEntry has already set stampMs to nowMs, so for a new entry the two are equal and
    // bWritten alone gets the time into the leaf.
    if (!entry.bWritten || nowMs != entry.stampMs)
        entry.pTimestamp->SetValue(TransmitterClock::LocalDateTime(nowMs), false, bChanged);
    if (!entry.bWritten || rfChannel != entry.rfChannel)
        entry.pChannel->SetValue(uint(rfChannel), false, bChanged);
    entry.bWritten = true;
    entry.rssi = rssi;
    entry.rfChannel = rfChannel;
    entry.stampMs = nowMs;
    // A lower bound, not the exact oldest stamp. With stamps 1000 and 5000, a relay at 6000 from
    // the first gateway leaves the bound at 1000 although the oldest is now 5000. The cost is at
    // most a RemoveStaleRssiEntries pass that finds nothing to remove and sets the bound right.
    // Taking the minimum also covers a clock that was set back.
    m_nOldestRssiStampMs = qMin(m_nOldestRssiStampMs, nowMs);

    // Every stamp is at or after m_nOldestRssiStampMs: while that is fresh, every entry is.
    if (nowMs - m_nOldestRssiStampMs > s_nRssiFreshMs)
        RemoveStaleRssiEntries(nowMs);
    else if (index == m_nBestRssiIndex)
    {
        // The best entry that did not fall stays the best: every entry before it is lower than
        // it was, every one after it at most as high.
        if (rssi < previousRssi)
            FindBestRssi();
    }
    else
    {
        // Any other entry takes the lead when it is higher than the best, or as high and earlier
        // in the list (the first of equals leads).
        const qint8 best = m_nBestRssiIndex < 0 ? nNoRssi : m_rssiEntries[m_nBestRssiIndex].rssi;
        // With the best at -60 in position 2, a reading of -60 from position 1 takes the lead and
        // one from position 3 does not. While nothing leads, a reading of -128 equals nNoRssi but
        // fails the index test, so it still does not lead. FindBestRssi gives the same answers,
        // and the two must stay in agreement.
        if (rssi > best || (rssi == best && m_nBestRssiIndex >= 0 && index < m_nBestRssiIndex))
            m_nBestRssiIndex = index;
    }

    // Most relays leave the summary as it is; an unchanged summary is not written at all.
    const RssiEntry_t *pBest = m_nBestRssiIndex < 0 ? nullptr : &m_rssiEntries[m_nBestRssiIndex];
    // With no leader the summary becomes -128, channel 0 and an empty gateway id.
    // SendSetConfigToGateway reads that channel for a link id request, which then carries 0.
    const qint8 bestRssi = pBest ? pBest->rssi : nNoRssi;
    const quint8 bestChannel = pBest ? pBest->rfChannel : 0;
    const QString &bestId = pBest ? pBest->gatewayId : s_sNoGateway;
    // The flag lets the first summary through even if it equals the values the remembered fields
    // started with.
    if (m_bRssiSummaryWritten && m_nSummaryRssi == bestRssi && m_nSummaryRfChannel == bestChannel &&
        m_sSummaryGatewayId == bestId)
        return;
    m_bRssiSummaryWritten = true;
    m_nSummaryRssi = bestRssi;
    m_nSummaryRfChannel = bestChannel;
    m_sSummaryGatewayId = bestId;
    ItemViewList_t changes;
    WriteRootValues({ItemView_t(Item::sMaxRssi, int(bestRssi)), ItemView_t(Item::sMaxRssiGatewayId, bestId),
                     ItemView_t(Item::sMaxRssiGatewayRfChannel, uint(bestChannel))},
                    changes);
    // Reported as the tree reports a batch of values.
    if (!changes.isEmpty())
        emit m_pAttributes->AttributesUpdated(m_sId, changes);
}

// Remembers the leaf of each root item, so that frequent writes skip the search in the tree. A
// null answer is remembered as well: an item has to be in the tree before it is first asked for
// here, or it will not be found later.
MapAttributeItem *TransmitterDevice::RootLeaf(const QString &sItem)
{
    auto it = m_rootLeaves.find(sItem);
    if (it == m_rootLeaves.end())
        it = m_rootLeaves.insert(sItem, m_pAttributes->GetMapItem(sItem));
    return it->data();
}

// Writes straight to the leaves and appends to the list what really changed, leaving earlier
// entries of the list in place. It emits nothing; UpdateRssi and ParseHeartbeatPayload do the
// reporting. An item without a leaf is skipped.
void TransmitterDevice::WriteRootValues(const ItemViewList_t &items, ItemViewList_t &changes)
{
    for (const ItemView_t &view : items)
    {
        MapAttributeItem *pLeaf = RootLeaf(view.sItem);
        if (!pLeaf)
            continue;
        bool bChanged = false;
        pLeaf->SetValue(view.value, false, bChanged);
        // Reports what the leaf now holds instead of the value passed in, since the leaf may store
        // it in another form.
        if (bChanged)
            changes.append(ItemView_t(view.sItem, pLeaf->Convert()));
    }
}

// Creates the gateway's nested map with its three leaves and keeps pointers to them, so that later
// relays write without searching the tree. Returns the new position, or -1 when there is no list
// or a leaf is missing; in that case neither m_rssiEntries nor m_rssiIndex is touched.
qsizetype TransmitterDevice::AddRssiEntry(const QString &gatewayId, qint64 nowMs)
{
    using RssiMap = Item::RssiMap;
    if (!m_pRssiList)
        return -1;
    const NestedItems_t path{{Item::sRssiList, gatewayId}};
    m_pAttributes->AddStatus(path, RssiMap::sRssi, AttributeItem::SignedInteger);
    m_pAttributes->AddStatus(path, RssiMap::sTimestamp, AttributeItem::Variant);
    m_pAttributes->AddStatus(path, RssiMap::sRfChannel, AttributeItem::UnsignedInteger);
    const auto pEntry = m_pRssiList->GetNestedMap(gatewayId);
    RssiEntry_t entry;
    entry.gatewayId = gatewayId;
    if (pEntry)
    {
        entry.pRssi = pEntry->GetMapItem(RssiMap::sRssi);
        entry.pTimestamp = pEntry->GetMapItem(RssiMap::sTimestamp);
        entry.pChannel = pEntry->GetMapItem(RssiMap::sRfChannel);
    }
    // The tree refused the entry (logged there).
    if (!entry.pRssi || !entry.pTimestamp || !entry.pChannel)
        return -1;
    entry.stampMs = nowMs;
    // With no entries left, the bound still dates from an earlier moment. Carried over, it could
    // send UpdateRssi into a stale pass for a list whose sole entry is brand new.
    if (m_rssiEntries.isEmpty())
        m_nOldestRssiStampMs = nowMs;
    m_rssiEntries.append(entry);
    const qsizetype index = m_rssiEntries.size() - 1;
    m_rssiIndex.insert(gatewayId, index);
    return index;
}

// Drops the entries that were not refreshed in time and closes the gaps in place. The variable
// kept is the next free position: if B of A, B, C is stale, A stays at 0, C moves to 1, and the
// list shrinks to 2. The order survives, which matters because the first of equal readings leads.
void TransmitterDevice::RemoveStaleRssiEntries(qint64 nowMs)
{
    qsizetype kept = 0;
    for (qsizetype i = 0; i < m_rssiEntries.size(); ++i)
    {
        if (nowMs - m_rssiEntries.at(i).stampMs > s_nRssiFreshMs)
        {
            m_pRssiList->RemoveNestedMap(m_rssiEntries.at(i).gatewayId);
            continue;
        }
        if (kept != i)
            m_rssiEntries[kept] = std::move(m_rssiEntries[i]);
        ++kept;
    }
    // Positions move only when an entry went.
    if (kept != m_rssiEntries.size())
    {
        m_rssiEntries.resize(kept);
        // Rebuilt from scratch, because entries behind a removed one have new positions and the
        // removed ids must go. An old position left here would make UpdateRssi write one gateway's
        // reading into another's entry.
        m_rssiIndex.clear();
        for (qsizetype i = 0; i < m_rssiEntries.size(); ++i)
            m_rssiIndex.insert(m_rssiEntries.at(i).gatewayId, i);
    }
    // Starting from now and lowering gives the exact oldest stamp again; an empty list is left
    // with the present time.
    m_nOldestRssiStampMs = nowMs;
    for (const RssiEntry_t &entry : std::as_const(m_rssiEntries))
        m_nOldestRssiStampMs = qMin(m_nOldestRssiStampMs, entry.stampMs);
    // Needed even when nothing was removed: UpdateRssi skips its own comparisons when it takes
    // this path, so the reading just stored has not yet been weighed against the others.
    FindBestRssi();
}

void TransmitterDevice::FindBestRssi()
{
    // The first entry of the highest reading leads; a reading of -128 never does.
    qint8 best = nNoRssi;
    m_nBestRssiIndex = -1;
    for (qsizetype i = 0; i < m_rssiEntries.size(); ++i)
    {
        if (m_rssiEntries.at(i).rssi > best)
        {
            best = m_rssiEntries.at(i).rssi;
            m_nBestRssiIndex = i;
        }
    }
}

// Decides whether a heartbeat is new and, if so, applies it and emits one report for all its
// changes. It filters repeats in growing order of cost: identical bytes first, then, after
// decoding, an equal counter or one slightly behind. When it applies one, it raises
// m_nHeartbeatsApplied, which is how ReadDevicePayload learns of it.
void TransmitterDevice::ParseHeartbeatPayload(const QByteArray &payload, quint16 linkId, bool isSecured)
{
    // Every decodable heartbeat keeps the transmitter in range, repeats included (NoteHeard).
    // The bytes of the heartbeat applied last, relayed again by another gateway: they decode to
    // its counter, a repeat.
    if (!m_lastAppliedPayload.isEmpty() && payload == m_lastAppliedPayload)
    {
        NoteHeard();
        return;
    }
    // A heartbeat shorter than its model's record is refused by the parser
    // (logged there): made-up zeros must never reach the attributes or confirm a
    // request.
    Heartbeat_t heartbeat;
    if (!TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat, m_sId))
        return;
    NoteHeard();

    const quint16 counter = heartbeat.heartbeatCounter;
    if (counter == m_wLastHeartbeatCounter)
        return;
    // Several gateways relay the same heartbeat; a counter just behind the last
    // one is such a late copy. Further behind (a restart, or the wrap from 65535
    // to 0) starts afresh.
    if (counter < m_wLastHeartbeatCounter && m_wLastHeartbeatCounter - counter <= nRepeatWindow)
        return;
    // After a counter of 100, the values 98 to 100 have returned above, while 97 and 101 get here.
    // So does 0 after 65535, since the distance of 65535 is far beyond nRepeatWindow.
    m_wLastHeartbeatCounter = counter;
    m_lastAppliedPayload = payload;
    // Its frame, when it came in one, is kept by ReadDevicePayload once this returns.
    m_lastAppliedFrame.clear();
    ++m_nHeartbeatsApplied;

    ItemViewList_t changes;
    // Null for the first heartbeat, which makes the update steps write everything. Otherwise it
    // points at m_applied itself, so m_applied must not be overwritten until the four steps are
    // done, or they would compare the heartbeat with itself.
    m_pPrevious = m_bHasApplied ? &m_applied : nullptr;
    // Has to follow the line above, because the comparison reads m_pPrevious. The result steers
    // both UpdateConfigConstraints and UpdateConfig.
    m_bLimitSourcesChanged = LimitSourcesChanged(heartbeat);
    // The order of the four steps matters. UpdateConfigConstraints reads the power count and
    // frequency range that UpdateProperties has just put in the tree, and UpdateConfig writes
    // values that are to be held to the limits set in between.
    UpdateProperties(heartbeat, isSecured, changes);
    UpdateConfigConstraints(ProductId_e(heartbeat.productId), changes);
    UpdateConfig(heartbeat, linkId, changes);
    UpdateStatus(heartbeat, changes);
    // Both fields mean something only during the four steps. Outside them they are put back to the
    // state in which a step would write everything.
    m_pPrevious = nullptr;
    m_bLimitSourcesChanged = true;
    m_applied = {heartbeat, isSecured, linkId};
    m_bHasApplied = true;
    // UpdateRssi changes the list without reporting it, so the whole list is added here when it is
    // wanted. Without a list, an empty one is reported.
    if (IsRssiListReported())
        changes.append(ItemView_t(Item::sRssiList, m_pRssiList ? m_pRssiList->Convert() : QVariant(QVariantList())));
    emit AttributesUpdated(m_sFamily, m_sId, changes);
}

// ---------------------------------------------------------------------------------------------
// Heartbeat to attributes

void TransmitterDevice::UpdateProperties(const Heartbeat_t &heartbeat, bool isSecured, ItemViewList_t &changes)
{
    // Null for the first heartbeat: each test below then comes out true and all properties get a
    // value. Later heartbeats write just what differs from the one applied before.
    const Applied_t *pPrevious = m_pPrevious;
    // Takes a pointer to a member: differs(&H::uiType) compares uiType of this heartbeat with
    // uiType of the previous one.
    const auto differs = [&](auto field) { return !pPrevious || heartbeat.*field != pPrevious->heartbeat.*field; };
    using H = Heartbeat_t;

    const auto productId = ProductId_e(heartbeat.productId);
    // These two products show the revision as a third part of the version text. For firmware 2, 5,
    // 1 they show all three numbers, whereas the other products show 2 and 5.
    const bool bThreePartFirmware = productId == ProductId_e::KvMn30 || productId == ProductId_e::KvBt50;
    // The product counts as a source of the version text because it decides between two and three
    // parts.
    const bool bFirmwareChanged = differs(&H::productId) || differs(&H::firmwareMajor) || differs(&H::firmwareMinor) ||
                                  differs(&H::firmwareRevision);
    const bool bUiChanged = differs(&H::uiType) || differs(&H::uiFeatureBitMask);

    ItemViewList_t items;
    items.reserve(25);
    const auto add = [&items](bool bChanged, const QString &key, const QVariant &value) {
        if (bChanged)
            items.append(ItemView_t(key, value));
    };
    add(!pPrevious || pPrevious->bSecured != isSecured, Item::sIsSecured, isSecured);
    add(differs(&H::productId), Item::sProductId, uint(heartbeat.productId));
    add(differs(&H::hardwareFeatures), Item::sHardwareFeatures, uint(heartbeat.hardwareFeatures));
    add(differs(&H::rfModemPowerInner), Item::sRfModemPowerInner, uint(heartbeat.rfModemPowerInner));
    add(differs(&H::rfModemPowerOuter), Item::sRfModemPowerOuter, uint(heartbeat.rfModemPowerOuter));
    add(differs(&H::ledEnable), Item::sLedEnable, uint(heartbeat.ledEnable));
    add(differs(&H::frequencyMin), Item::sFrequencyMin, uint(heartbeat.frequencyMin));
    add(differs(&H::frequencyMax), Item::sFrequencyMax, uint(heartbeat.frequencyMax));
    add(differs(&H::frequencyStep), Item::sFrequencyStep, uint(heartbeat.frequencyStep));
    add(differs(&H::paPowerCount), Item::sPaPowerCount, uint(heartbeat.paPowerCount));
    add(differs(&H::paPowerLevel1), Item::sPaPowerLevel1, uint(heartbeat.paPowerLevel1));
    add(differs(&H::paPowerLevel2), Item::sPaPowerLevel2, uint(heartbeat.paPowerLevel2));
    add(differs(&H::paPowerLevel3), Item::sPaPowerLevel3, uint(heartbeat.paPowerLevel3));
    add(differs(&H::paPowerLevel4), Item::sPaPowerLevel4, uint(heartbeat.paPowerLevel4));
    add(differs(&H::paPowerLevel5), Item::sPaPowerLevel5, uint(heartbeat.paPowerLevel5));
    add(differs(&H::compandingTableAvailable), Item::sCompandingTableAvailable,
        uint(heartbeat.compandingTableAvailable));
    // UpdateConfig writes this item as well, once the limits are in place.
    add(differs(&H::compandingTableSelected), Item::sCompandingTableSelected, uint(heartbeat.compandingTableSelected));
    add(differs(&H::uiType), Item::sUiType, uint(heartbeat.uiType));
    add(differs(&H::batteryDesignedCapacity), Item::sBatteryDesignedCapacity, uint(heartbeat.batteryDesignedCapacity));
    if (bFirmwareChanged)
    {
        add(true, Item::sFirmwareVersion,
            bThreePartFirmware
                ? VersionText({heartbeat.firmwareMajor, heartbeat.firmwareMinor, heartbeat.firmwareRevision})
                : VersionText({heartbeat.firmwareMajor, heartbeat.firmwareMinor}));
    }
    if (differs(&H::firmwareRevision))
    {
        // The side version shows the last non-zero firmware revision, "0" while
        // there was none.
        QString firmwareSideVersion = QString::number(m_pAttributes->GetValue(Item::sFirmwareSideVersion).toUInt());
        // Revision 7 followed by 0 keeps "7", since the old text was read back above. Where the
        // item has no value yet, the conversion gives 0 and the text is "0".
        if (heartbeat.firmwareRevision != 0)
            firmwareSideVersion = QString::number(heartbeat.firmwareRevision);
        add(true, Item::sFirmwareSideVersion, firmwareSideVersion);
    }
    add(differs(&H::hardwareMajor) || differs(&H::hardwareMinor), Item::sHardwareVersion,
        VersionText({heartbeat.hardwareMajor, heartbeat.hardwareMinor}));
    // One field holds two things: the bits above the lowest three say what is available, the
    // lowest three what is selected (see UpdateConfig). For 0x2B this line gives 5 and the
    // selection is 3.
    add(differs(&H::lowFreqRolloff), Item::sLowFreqRolloffAvailable, uint(heartbeat.lowFreqRolloff >> 3));
    // The meaning of the mask depends on the UI type, so a change of either one decodes both
    // options again. The two variants start out null, and an option that the decoder does not set
    // is written as null.
    if (bUiChanged)
    {
        QVariant statusLedBrightnessSupported;
        QVariant audioLedsSupported;
        Payload::ParseUiFeatureMaskProperties(UiType_e(heartbeat.uiType), heartbeat.uiFeatureBitMask,
                                              statusLedBrightnessSupported, audioLedsSupported);
        add(true, Item::sStatLedBrightnessSupported, statusLedBrightnessSupported);
        add(true, Item::sAudioLedsSupported, audioLedsSupported);
    }
    if (!items.isEmpty())
        changes += m_pAttributes->SetValues(items, false);

    using VersionPart = Item::SubItem;
    QList<SubItemView_t> parts;
    const auto addPart = [&parts](bool bChanged, const QString &key, const QString &part, uint value) {
        if (bChanged)
            parts.append(SubItemView_t(key, part, value));
    };
    addPart(differs(&H::firmwareMajor), Item::sFirmwareVersion, VersionPart::sMajor, heartbeat.firmwareMajor);
    addPart(differs(&H::firmwareMinor), Item::sFirmwareVersion, VersionPart::sMinor, heartbeat.firmwareMinor);
    // The revision is kept as a part for all products, including those whose version text leaves
    // it out.
    addPart(differs(&H::firmwareRevision), Item::sFirmwareVersion, VersionPart::sRevision, heartbeat.firmwareRevision);
    addPart(differs(&H::hardwareMajor), Item::sHardwareVersion, VersionPart::sMajor, heartbeat.hardwareMajor);
    addPart(differs(&H::hardwareMinor), Item::sHardwareVersion, VersionPart::sMinor, heartbeat.hardwareMinor);
    // The heartbeat supplies just major and minor for the hardware, so the revision is a constant
    // 0 and is written once, with the first heartbeat.
    addPart(!pPrevious, Item::sHardwareVersion, VersionPart::sRevision, 0u);
    if (!parts.isEmpty())
        changes += m_pAttributes->SetSubItemValues(parts, false);
}

// Compares the five fields from which UpdateConfigConstraints derives its variable limits. A limit
// that gets a further source needs that source here too; otherwise the old limit would stay until
// one of the five happens to change.
bool TransmitterDevice::LimitSourcesChanged(const Heartbeat_t &heartbeat) const
{
    const Applied_t *pPrevious = m_pPrevious;
    return !pPrevious || heartbeat.productId != pPrevious->heartbeat.productId ||
           heartbeat.paPowerCount != pPrevious->heartbeat.paPowerCount ||
           heartbeat.frequencyMin != pPrevious->heartbeat.frequencyMin ||
           heartbeat.frequencyMax != pPrevious->heartbeat.frequencyMax ||
           heartbeat.frequencyStep != pPrevious->heartbeat.frequencyStep;
}

void TransmitterDevice::UpdateConfigConstraints(const ProductId_e &productId, ItemViewList_t &changes)
{
    // The fixed limits are written once, with the first heartbeat.
    if (!m_bFixedLimitsWritten && m_pAttributes->GetSubItemValue(Item::sMuteMode, SubItem::sValueMin).isNull())
    {
        // The minimum of the mute mode, tested above, stands for the whole set: if it is there,
        // the others are taken to be there as well. Both bounds of the wake duration are 50, which
        // leaves 50 as the single value within them.
        changes += m_pAttributes->SetSubItemValues(
            {
                SubItemView_t(Item::sSleepWakeInterval, SubItem::sValueMin, 1000),
                SubItemView_t(Item::sSleepWakeInterval, SubItem::sValueMax, 10000),
                SubItemView_t(Item::sSleepWakeDuration, SubItem::sValueMin, 50),
                SubItemView_t(Item::sSleepWakeDuration, SubItem::sValueMax, 50),
                SubItemView_t(Item::sRfModemChannel, SubItem::sValueMin, 0),
                SubItemView_t(Item::sRfModemChannel, SubItem::sValueMax, 15),
                SubItemView_t(Item::sPowerMode, SubItem::sValueMin, 0),
                SubItemView_t(Item::sPowerMode, SubItem::sValueMax, 4),
                SubItemView_t(Item::sMuteMode, SubItem::sValueMin, 0),
                SubItemView_t(Item::sMuteMode, SubItem::sValueMax, 1),
                SubItemView_t(Item::sPaPowerSelected, SubItem::sValueMin, 0),
                SubItemView_t(Item::sCompandingTableSelected, SubItem::sValueMin, 0),
                SubItemView_t(Item::sLowFreqRolloffSelected, SubItem::sValueMin, 0),
            },
            false);
    }
    // Nothing takes a limit away again: the tree is not asked at every heartbeat.
    m_bFixedLimitsWritten = true;

    // These follow the heartbeat just written (a transmitter may report another
    // range or count); their sources are the product and the four properties read
    // below.
    if (m_pPrevious && !m_bLimitSourcesChanged)
        return;

    const bool bNamed =
        productId == ProductId_e::Kv7020 || productId == ProductId_e::KvMn30 || productId == ProductId_e::KvBt50;
    // The product selects the limits set below. Kv7020 gets names up to 16 and a gain of 0 to 63;
    // KvMn30 and KvBt50 get the same name length and a gain of -12 to 21; any other product gets a
    // name length of 0 and null gain limits.
    const bool bMn30Layout = productId == ProductId_e::KvMn30 || productId == ProductId_e::KvBt50;
    const QVariant micGainMin = productId == ProductId_e::Kv7020 ? QVariant(0) : OptionalInt(bMn30Layout, -12);
    const QVariant micGainMax = productId == ProductId_e::Kv7020 ? QVariant(63) : OptionalInt(bMn30Layout, 21);

    // Count and frequency range are read back from the tree, where UpdateProperties has stored
    // them for this heartbeat. The power count is itself the upper limit: with a count of 5, the
    // selection may run from 0 to 5.
    changes += m_pAttributes->SetSubItemValues(
        {
            SubItemView_t(Item::sName, SubItem::sLengthMax, bNamed ? 16 : 0),
            SubItemView_t(Item::sPaPowerSelected, SubItem::sValueMax, m_pAttributes->GetValue(Item::sPaPowerCount)),
            SubItemView_t(Item::sFrequency, SubItem::sValueMin, m_pAttributes->GetValue(Item::sFrequencyMin)),
            SubItemView_t(Item::sFrequency, SubItem::sValueMax, m_pAttributes->GetValue(Item::sFrequencyMax)),
            SubItemView_t(Item::sFrequency, SubItem::sValueStep, m_pAttributes->GetValue(Item::sFrequencyStep)),
            SubItemView_t(Item::sCompandingTableSelected, SubItem::sValueMax, 255),
            SubItemView_t(Item::sLowFreqRolloffSelected, SubItem::sValueMax, 255),
            SubItemView_t(Item::sAudioMicGain, SubItem::sValueMin, micGainMin),
            SubItemView_t(Item::sAudioMicGain, SubItem::sValueMax, micGainMax),
        },
        false);
}

void TransmitterDevice::UpdateConfig(const Heartbeat_t &heartbeat, quint16 linkId, ItemViewList_t &changes)
{
    // When the limits moved, every value is written again so that each is held to
    // the new limits.
    const Applied_t *pPrevious = m_bLimitSourcesChanged ? nullptr : m_pPrevious;
    const auto differs = [&](auto field) { return !pPrevious || heartbeat.*field != pPrevious->heartbeat.*field; };
    using H = Heartbeat_t;
    namespace Flags = Payload::StatusFlags;

    ItemViewList_t items;
    items.reserve(18);
    const auto add = [&items](bool bChanged, const QString &key, const QVariant &value) {
        if (bChanged)
            items.append(ItemView_t(key, value));
    };
    // Power mode and mute mode share this field with the charge, lock and encryption bits that
    // UpdateStatus reads. A change of any bit therefore writes both modes again, even if neither
    // moved.
    const bool bFlagsChanged = differs(&H::statusFlags);
    add(differs(&H::name), Item::sName, heartbeat.name);
    add(differs(&H::sleepWakeInterval), Item::sSleepWakeInterval, uint(heartbeat.sleepWakeInterval));
    add(differs(&H::sleepWakeDuration), Item::sSleepWakeDuration, uint(heartbeat.sleepWakeDuration));
    add(differs(&H::paPowerSelected), Item::sPaPowerSelected, uint(heartbeat.paPowerSelected));
    add(differs(&H::frequency), Item::sFrequency, uint(heartbeat.frequency));
    add(differs(&H::rfModelChannel), Item::sRfModemChannel, uint(heartbeat.rfModelChannel));
    add(bFlagsChanged, Item::sPowerMode, uint(heartbeat.statusFlags & Flags::nPowerModeMask));
    add(bFlagsChanged, Item::sMuteMode, uint((heartbeat.statusFlags >> Flags::nMuteModeShift) & 1));
    add(differs(&H::groupMask), Item::sGroupMask, uint(heartbeat.groupMask));
    add(differs(&H::audioMicGain), Item::sAudioMicGain, int(heartbeat.audioMicGain));
    // The link id comes from the frame and not from the heartbeat record, hence the separate
    // comparison with the one kept in m_applied.
    add(!pPrevious || pPrevious->wLinkId != linkId, Item::sLinkId, uint(linkId));
    add(differs(&H::compandingTableSelected), Item::sCompandingTableSelected, uint(heartbeat.compandingTableSelected));
    add(differs(&H::lowFreqRolloff), Item::sLowFreqRolloffSelected, uint(heartbeat.lowFreqRolloff & 0x07));
    // All five options come out of one mask, so they are decoded and written together.
    if (differs(&H::uiType) || differs(&H::uiFeatureBitMask))
    {
        QVariant onOffButtonMode, heartbeatLedEnabled, statusLedBrightness, audioLedsMode, auxButtonMode;
        Payload::ParseUiFeatureMaskConfig(UiType_e(heartbeat.uiType), heartbeat.uiFeatureBitMask, onOffButtonMode,
                                          heartbeatLedEnabled, statusLedBrightness, audioLedsMode, auxButtonMode);
        add(true, Item::sOnOffButtonMode, onOffButtonMode);
        add(true, Item::sHeartbeatLedEnabled, heartbeatLedEnabled);
        add(true, Item::sStatLedBrightness, statusLedBrightness);
        add(true, Item::sAudioLedsMode, audioLedsMode);
        add(true, Item::sAuxButtonMode, auxButtonMode);
    }
    if (!items.isEmpty())
        changes += m_pAttributes->SetValues(items, false);
}

void TransmitterDevice::UpdateStatus(const Heartbeat_t &heartbeat, ItemViewList_t &changes)
{
    // Uses the previous heartbeat directly, where UpdateConfig ignores it after a change of
    // limits: none of the items below gets a limit in UpdateConfigConstraints, so there is nothing
    // to hold them to again.
    const Applied_t *pPrevious = m_pPrevious;
    const auto differs = [&](auto field) { return !pPrevious || heartbeat.*field != pPrevious->heartbeat.*field; };
    using H = Heartbeat_t;
    namespace Flags = Payload::StatusFlags;

    ItemViewList_t items;
    items.reserve(16);
    const auto add = [&items](bool bChanged, const QString &key, const QVariant &value) {
        if (bChanged)
            items.append(ItemView_t(key, value));
    };
    const bool bFlagsChanged = differs(&H::statusFlags);
    add(differs(&H::batteryVoltage), Item::sBatteryVoltage, uint(heartbeat.batteryVoltage));
    // A two-bit field, giving 0 to 3; lock and encryption below are single bits.
    add(bFlagsChanged, Item::sChargeState, uint((heartbeat.statusFlags >> Flags::nChargeStateShift) & 0x03));
    add(bFlagsChanged, Item::sStatusLock, uint((heartbeat.statusFlags >> Flags::nStatusLockShift) & 1));
    add(bFlagsChanged, Item::sEncryptionEnabled, uint((heartbeat.statusFlags >> Flags::nEncryptionEnabledShift) & 1));
    add(differs(&H::resetCode), Item::sResetCode, uint(heartbeat.resetCode));
    add(differs(&H::heartbeatCounter), Item::sHeartbeatCounter, uint(heartbeat.heartbeatCounter));
    add(differs(&H::mcuTemperature), Item::sMcuTemperature, int(heartbeat.mcuTemperature));
    add(differs(&H::faultCounter), Item::sFaultCounter, uint(heartbeat.faultCounter));
    add(differs(&H::batteryStateOfCharge), Item::sBatteryStateOfCharge, uint(heartbeat.batteryStateOfCharge));
    add(differs(&H::batteryAverageCurrent), Item::sBatteryAverageCurrent, int(heartbeat.batteryAverageCurrent));
    if (differs(&H::batteryTemperature))
    {
        // The battery reports its temperature one degree high above zero, and 0
        // when it has none.
        const int temperature = heartbeat.batteryTemperature;
        // A reading of 26 becomes 25 and 1 becomes 0, while -5 stays -5. A reading of 0 is written
        // as null, so that a missing value does not look like zero degrees.
        add(true, Item::sBatteryTemperature,
            temperature > 0 ? QVariant(temperature - 1) : (temperature < 0 ? QVariant(temperature) : QVariant()));
    }
    add(differs(&H::batteryAveragePower), Item::sBatteryAveragePower, uint(heartbeat.batteryAveragePower));
    add(differs(&H::batteryFullAvailableCapacity), Item::sBatteryFullAvailableCapacity,
        uint(heartbeat.batteryFullAvailableCapacity));
    add(differs(&H::batteryRemainingCapacity), Item::sBatteryRemainingCapacity,
        uint(heartbeat.batteryRemainingCapacity));
    // Always written: the time of this heartbeat, and range, which the in-range
    // timer may have ended.
    add(true, Item::sLastHeartbeat, m_pClock->Now());
    add(true, Item::sInMivoRange, true);
    // No test for an empty list is needed, since time and range are in it each time. This step
    // runs for each new heartbeat with at least these two items, and the remembered leaves save it
    // the search in the tree.
    WriteRootValues(items, changes);
}

// ---------------------------------------------------------------------------------------------
// Configuration and commands

quint16 TransmitterDevice::TakeLinkId(const ItemViewList_t &itemViewList)
{
    // Reads the session's link id without removing it from the list, which is why SetConfig and
    // SendCommand skip that item in their loops. A list without it gives 0.
    return quint16(ItemView_t::GetValue(itemViewList, Attributes::Item::sSessionLinkId, 0u).toUInt());
}

quint16 TransmitterDevice::GetAddress() const
{
    // The id is the address in decimal digits, as the controller creates it. Text that is not a
    // number gives 0.
    bool bOk = false;
    const uint address = GetId().toUInt(&bOk);
    return bOk ? quint16(address) : 0;
}

void TransmitterDevice::SetConfig(K7V::AttributeItem::ItemViewList_t itemViewList)
{
    // Read before the loop, because the link id may stand anywhere in the list and applies to all
    // the other items. Each of those is handled separately, so a refused item does not hold back
    // the rest.
    const quint16 linkId = TakeLinkId(itemViewList);
    for (const auto &item : std::as_const(itemViewList))
    {
        if (item.sItem == Attributes::Item::sSessionLinkId)
            continue;
        SetConfig(item.nestedItems, item.sItem, item.value, linkId);
    }
}

void TransmitterDevice::SetConfig(const NestedItems_t &nestedItems, const QString &key, const QVariant &value,
                                  quint16 linkId)
{
    if (!nestedItems.isEmpty())
    {
        Utils::LogWarning({s_sNestedConfig, GetId()});
        return;
    }
    // A text the wire would carry changed (a character as "?", the end cut off) is not sent.
    const ValueCheck_t check = GetTextRule(nestedItems, key).Check(value);
    // Tested before the tree is touched, so a refused text does not become the requested value
    // either.
    if (!check.IsTaken())
    {
        Utils::LogWarning({s_sValueNotCarried, GetId(), key, value.toString(), check.sRefusal});
        return;
    }
    bool bOk = false;
    // This records a request, not the current value. The value itself follows when UpdateConfig
    // reads it from a later heartbeat. If the tree does not accept the request, nothing is sent.
    m_pAttributes->SetRequestedValue(key, check.form, bOk);
    if (!bOk)
        return;
    // Sends the request as the tree stored it, not the argument, so that the frame and the
    // recorded request agree.
    SendSetConfigToGateway(key, m_pAttributes->GetRequestedValue(key), linkId);
}

TextRule TransmitterDevice::GetTextRule(const NestedItems_t &nestedItems, const QString &key)
{
    // Any other key gets a default rule, which lets SetConfig pass all values through the same
    // check without looking at the key.
    if (!nestedItems.isEmpty() || key != Item::sName)
        return {};
    // The length limit is the size of the name field in the payload, so the rule and the frame
    // cannot drift apart.
    return TextRule(TextRule::Characters_e::PrintableLatin1, Payload::nNameSize, tr("the transmitter"));
}

// Picks the kind of frame by the key: ConfigSet, the UI mask, link id, power mode or mute mode.
// Product and security state are those last written from a heartbeat, as the transmitter itself
// does not take part in the choice. A key without a frame is logged and ends here.
void TransmitterDevice::SendSetConfigToGateway(const QString &key, const QVariant &value, quint16 linkId)
{
    const auto productId = ProductId_e(quint8(m_pAttributes->GetValue(Item::sProductId).toUInt()));
    const bool bSecured = m_pAttributes->GetValue(Item::sIsSecured).toBool();
    const quint16 destinationId = GetAddress();
    using Builder = TransmitterPacketBuilder;
    const quint16 hostId = TransmitterDevicePayload::wHostId;

    QByteArray frame;
    if (IsConfigSetKey(key))
    {
        frame = Builder::BuildConfigSetFramePacket(key, value, productId, hostId, destinationId, GetNextTransactionId(),
                                                   linkId, bSecured);
    }
    else if (IsUiFeatureKey(key))
    {
        // The mask carries all five options: the one requested and the other four
        // as they stand.
        const auto current = [&](const QString &uiKey) {
            return uiKey == key ? value : m_pAttributes->GetValue(uiKey);
        };
        const auto uiType = UiType_e(quint8(m_pAttributes->GetValue(Item::sUiType).toUInt()));
        quint32 mask = 0;
        // When the five options cannot be turned into a mask for this UI type, nothing is sent and
        // no transaction id is used up.
        if (!Payload::BuildUiConfigFeatureMask(uiType, current(Item::sOnOffButtonMode),
                                               current(Item::sHeartbeatLedEnabled), current(Item::sStatLedBrightness),
                                               current(Item::sAudioLedsMode), current(Item::sAuxButtonMode), mask))
            return;
        // The frame is built for the mask item instead of the requested key, because a single
        // option has no place of its own on the wire.
        frame = Builder::BuildConfigSetFramePacket(Attributes::Item::sUiFeatureBitmask, mask, productId, hostId,
                                                   destinationId, GetNextTransactionId(), linkId, bSecured);
    }
    else if (key == Item::sLinkId)
    {
        // The new link id goes with the RF channel of the gateway that hears the
        // transmitter best; the header is secured with the session's link id.
        const auto rfChannel = quint8(m_pAttributes->GetValue(Item::sMaxRssiGatewayRfChannel).toUInt());
        frame = Builder::BuildLinkIdSetFramePacket(quint16(value.toUInt()), rfChannel, hostId, destinationId,
                                                   GetNextTransactionId(), linkId, bSecured);
    }
    else if (key == Item::sPowerMode)
    {
        frame = Builder::BuildPowerModeSetFramePacket(quint8(value.toUInt()), hostId, destinationId,
                                                      GetNextTransactionId(), linkId, bSecured);
    }
    else if (key == Item::sMuteMode)
    {
        frame = Builder::BuildMuteModeSetFramePacket(quint8(value.toUInt()), hostId, destinationId,
                                                     GetNextTransactionId(), linkId, bSecured);
    }
    else
    {
        Utils::LogDebug({s_sNoConfigFrame, key, GetId()});
        return;
    }
    // One test for all branches: an empty frame means the builder produced nothing to send.
    if (!frame.isEmpty())
        SendToGateway(frame);
}

void TransmitterDevice::SendCommand(K7V::AttributeItem::ItemViewList_t itemViewList)
{
    // The same scheme as in SetConfig: one link id for the whole list, then each item by itself.
    const quint16 linkId = TakeLinkId(itemViewList);
    for (const auto &item : std::as_const(itemViewList))
    {
        if (item.sItem == Attributes::Item::sSessionLinkId)
            continue;
        SendCommand(item.nestedItems, item.sItem, item.value, linkId);
    }
}

void TransmitterDevice::SendCommand(const NestedItems_t &nestedItems, const QString &key, const QVariant &value,
                                    quint16 linkId)
{
    if (!nestedItems.isEmpty())
    {
        Utils::LogWarning({s_sNestedCommand, GetId()});
        return;
    }
    // The leaf's type decides what counts as a command, so a configuration key that arrives here
    // is logged and refused.
    const auto pLeaf = m_pAttributes->GetMapAttributeItem(NestedItems_t(), key);
    if (!pLeaf || !pLeaf->IsTypeCommand())
    {
        Utils::LogDebug({s_sUnknownCommand, key});
        return;
    }
    // Nothing is stored in the tree, unlike in SetConfig: a command leaves no requested value
    // behind.
    SendCommandToGateway(key, value, linkId);
}

void TransmitterDevice::SendCommandToGateway(const QString &key, const QVariant &, quint16 linkId)
{
    // Identify is the one command with a frame. Another command leaf passes the test in
    // SendCommand but ends here without a message. The value is ignored, as the request itself is
    // the whole content.
    if (key != Item::sIdentifyMe)
        return;
    const bool bSecured = m_pAttributes->GetValue(Item::sIsSecured).toBool();
    const QByteArray frame = TransmitterPacketBuilder::BuildIdentifyMeFramePacket(
        TransmitterDevicePayload::wHostId, GetAddress(), GetNextTransactionId(), linkId, bSecured);
    if (!frame.isEmpty())
        SendToGateway(frame);
}

// Wraps a finished frame for the way out. The payload carries the transmitter's id as its source
// and names no gateway, so the choice of gateway is left to whoever receives the signal.
void TransmitterDevice::SendToGateway(const QByteArray &frame)
{
    auto pPayload = K7V::DevicePayload::Ptr_t::create();
    pPayload->nKind = MivoPayload::UnicastFrame;
    pPayload->sSourceId = GetId();
    pPayload->data = frame;
    emit DevicePayloadAvailable(pPayload);
}

quint16 TransmitterDevice::GetNextTransactionId() const
{
    // One counter for every transmitter: all transmitter devices live on the
    // controller's thread.
    static quint16 s_wTransactionId = 0;
    // The first call returns 1; after 0xFEFF comes 0, then 1 again. The counter thus stays below
    // the group ids, which start at 0xFF00 and which group frames use as their transaction ids.
    s_wTransactionId = s_wTransactionId >= 0xFEFF ? 0 : quint16(s_wTransactionId + 1);
    return s_wTransactionId;
}

bool TransmitterDevice::IsBroadcastGroupId(quint16 id)
{
    return TransmitterDevicePayload::IsBroadcastGroupId(id);
}

// Decides what may go to a group. A further item listed here also needs its own branch in
// BuildSetConfigBroadcastRelayPayload, where anything but power mode is built as mute mode.
bool TransmitterDevice::IsBroadcastItem(const QString &key)
{
    return key == Item::sPowerMode || key == Item::sMuteMode;
}

// Builds the payload for a group request without touching any device, so nothing is recorded as
// requested. Returns null when the item cannot be broadcast or no frame results; the controller
// emits nothing in that case and goes on with the next item.
K7V::DevicePayload::Ptr_t TransmitterDevice::BuildSetConfigBroadcastRelayPayload(const QString &key,
                                                                                 const QVariant &value, quint16 groupId,
                                                                                 quint16 linkId, quint8 expireTime)
{
    const quint16 hostId = TransmitterDevicePayload::wHostId;
    if (!IsBroadcastItem(key))
    {
        Utils::LogWarning({s_sCannotBroadcast, key, QString::number(groupId)});
        return {};
    }
    QByteArray frame;
    // A group frame is always secured and carries the group id as its transaction
    // id.
    if (key == Item::sPowerMode)
        frame = TransmitterPacketBuilder::BuildPowerModeSetFramePacket(quint8(value.toUInt()), hostId, groupId, groupId,
                                                                       linkId, true);
    else
        frame = TransmitterPacketBuilder::BuildMuteModeSetFramePacket(quint8(value.toUInt()), hostId, groupId, groupId,
                                                                      linkId, true);
    if (frame.isEmpty())
    {
        Utils::LogDebug({s_sCannotBroadcast, key, QString::number(groupId)});
        return {};
    }
    auto pPayload = K7V::DevicePayload::Ptr_t::create();
    pPayload->nKind = MivoPayload::GroupFrame;
    // No single transmitter is behind a group frame, so the source is "0" and the group id travels
    // as the peer.
    pPayload->sSourceId = QStringLiteral("0");
    pPayload->sPeerId = QString::number(groupId);
    pPayload->data = frame;
    // The controller has already clamped the time to 5 to 30 seconds, so it fits the 8-bit
    // parameter unchanged.
    pPayload->settings.insert(MivoPayload::Settings::sBroadcastExpireTime, int(expireTime));
    return pPayload;
}

// Carries no frame and no expiry, just the kind and the group id; stopping is a matter for the
// gateways and nothing is addressed to the transmitters.
K7V::DevicePayload::Ptr_t TransmitterDevice::BuildStopBroadcastDevicePayload(quint16 groupId)
{
    auto pPayload = K7V::DevicePayload::Ptr_t::create();
    pPayload->nKind = MivoPayload::StopBroadcast;
    pPayload->sSourceId = QStringLiteral("0");
    pPayload->sPeerId = QString::number(groupId);
    return pPayload;
}
} // namespace K7V::Mivo
