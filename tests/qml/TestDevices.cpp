/*
 * Lets QML tests attach scripted USB gateways, fake receivers and simulated transmitters to the
 * host's device controllers. Install() swaps in a scripted FTDI backend and its own controller
 * creators, so it has to run before the host makes its controllers; the creators note each
 * controller for the later calls. A gateway is a scripted converter found by a scan, and a
 * heartbeat is a frame built by a simulated transmitter and queued on that converter. Frames the
 * host sends are read back from the converter's log. Because the host creates devices in the
 * background, two timers repeat gateway scans and first heartbeats until the device is there or a
 * deadline passes.
 */
#include "TestDevices.h"

#include "ControllerFactory.h"
#include "DummyConnector.h"
#include "FakeReceivers.h"
#include "FtdiTestSupport.h"
#include "GatewayDevicePayload.h"
#include "GatewayPacketBuilder.h"
#include "MivoGatewayDevice.h"
#include "MivoSimulatedTransmitterDevice.h"
#include "MivoTransmitterDevice.h"
#include "MivoUsbConnector.h"
#include "QuietControllers.h"
#include "ScriptedFtdiBackend.h"
#include "TransmitterDevice.h"
#include "TransmitterPacketParser.h"
#include "UsbGatewayDevice.h"

#include <QDebug>
#include <QMutexLocker>
#include <QtEndian>

namespace
{
using K7V::Mivo::SimulatedTransmitterDevice;
using TxItem = K7V::TransmitterDevice::Attributes::Item;
using ApplicationCommand_e = K7V::Mivo::GatewayDevicePayload::ApplicationMode::CommandId_e;
using FrameCommand_e = K7V::Mivo::TransmitterDevicePayload::CommandId_e;

const QString s_sGatewayFamily = QStringLiteral("mivoGateway");
const QString s_sTransmitterFamily = QStringLiteral("mivoTransmitter");
const QString s_sAxientFamily = QStringLiteral("axientReceiver");
const QString s_sEm373xFamily = QStringLiteral("em373xReceiver");

// The host creates transmitters and loads gateways on its pool: a new transmitter is looked for
// every 10 ms and a new gateway's converter scanned again every 100 ms until it is there, for up to
// a minute of wall-clock time, however loaded the machine.
constexpr int s_nFirstRelayPeriodMs = 10;
constexpr int s_nGatewayScanPeriodMs = 100;
constexpr qint64 s_nArrivalDeadlineMs = 60000;

// A KV-MN30 with the basic user interface.
constexpr uint s_nTransmitterProductId = 3;
constexpr uint s_nTransmitterUiType = 1;

// Transmitters have the addresses 1 to 0xFEFF; the ones above are groups and the host.
constexpr uint s_nHighestTransmitterAddress = 0xFEFF;

// A TransmitterLoadMessage payload: 0x01, the expiry in seconds, then the frame. A transmitter
// frame has its destination in bytes 8 and 9.
constexpr int s_nLoadExpiryOffset = 1;
constexpr int s_nLoadFrameOffset = 2;
constexpr int s_nFrameDestinationOffset = 8;

// Gives tests a readable command. None and a value without a case fall through to the decimal
// number, so a frame with such a command still appears in sentFrames with something to compare.
QString CommandName(FrameCommand_e command)
{
    switch (command)
    {
    case FrameCommand_e::IdentifyMe:
        return QStringLiteral("IdentifyMe");
    case FrameCommand_e::ConfigSet:
        return QStringLiteral("ConfigSet");
    case FrameCommand_e::PowerModeSet:
        return QStringLiteral("PowerModeSet");
    case FrameCommand_e::MuteModeSet:
        return QStringLiteral("MuteModeSet");
    case FrameCommand_e::Heartbeat:
        return QStringLiteral("Heartbeat");
    case FrameCommand_e::LinkIdSet:
        return QStringLiteral("LinkIdSet");
    case FrameCommand_e::None:
        break;
    }
    return QString::number(int(command));
}

// Turns bytes into a list of numbers that QML can compare. The cast through quint8 matters where
// char is signed: 0xFF becomes 255 and not -1.
QVariantList Bytes(const QByteArray &bytes)
{
    QVariantList list;
    list.reserve(bytes.size());
    for (const char byte : bytes)
        list.append(int(quint8(byte)));
    return list;
}

/// One frame the host loaded into a gateway, as sentFrames describes it; empty when it is no frame.
QVariantMap DescribeLoadedFrame(const QByteArray &loadPayload)
{
    // The length check also covers the read of the expiry byte further down, at(1), which needs
    // two bytes. A payload of exactly two bytes leaves an empty frame, and ParseFramePacket
    // decides about that.
    if (loadPayload.size() < s_nLoadFrameOffset)
        return {};
    const QByteArray frame = loadPayload.mid(s_nLoadFrameOffset);
    FrameCommand_e command = FrameCommand_e::None;
    quint16 transactionId = 0;
    quint16 linkId = 0;
    bool bSecured = false;
    QByteArray payload;
    // The parser does not hand out the destination, so it is read from the raw frame below: the
    // bytes 0x01 0x02 at offsets 8 and 9 give 258. That read depends on a successful parse meaning
    // a frame of at least ten bytes.
    if (!K7V::Mivo::TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, bSecured, payload))
        return {};
    return {
        {QStringLiteral("kind"), QStringLiteral("frame")},
        {QStringLiteral("expireTime"), int(quint8(loadPayload.at(s_nLoadExpiryOffset)))},
        {QStringLiteral("command"), CommandName(command)},
        {QStringLiteral("destination"), int(qFromBigEndian<quint16>(frame.constData() + s_nFrameDestinationOffset))},
        {QStringLiteral("linkId"), int(linkId)},
        {QStringLiteral("secured"), bSecured},
        {QStringLiteral("payload"), Bytes(payload)},
    };
}
} // namespace

namespace QmlTestSupport
{
UsbGatewayController::UsbGatewayController() : m_usbScanner(this)
{
    // Scan() runs on this thread, so each find is handled before it returns.
    connect(&m_usbScanner, &K7V::Scanner::ConnectorFound, this,
            [this](K7V::Connector::Ptr_t pConnector, K7V::ExternalDevicePayload::Ptr_t pPayload) {
                // A find without a connector is ignored. The others are wrapped as UsbConnector,
                // the type CreateDevice looks for first.
                if (pConnector)
                    OnConnectorFound(QSharedPointer<K7V::Mivo::UsbConnector>::create(pConnector), pPayload);
            });
}

UsbGatewayController::~UsbGatewayController()
{
    // CreateDevice is this class's: no creation may still be running once it is gone.
    WaitForDeviceCreation();
}

QString UsbGatewayController::GetFamily() const
{
    return K7V::Mivo::GatewayDevice::Attributes::Item::Family::sMivoGateway;
}

// The periodic scanner is switched off by these three empty overrides. Scans come from TestDevices
// instead, in addGateway and on its timer, so a converter is looked for when the test has set it
// up.
void UsbGatewayController::SetScannerPeriod(unsigned int) {}

void UsbGatewayController::StartScanner() {}

void UsbGatewayController::StopScanner() {}

QSharedPointer<K7V::DeviceAttributes> UsbGatewayController::GetDefaultAttributesMap() const
{
    return K7V::GatewayDevice::GetDefaultAttributesMap(QString());
}

K7V::TextRule UsbGatewayController::GetTextRule(const K7V::AttributeItem::NestedItems_t &nestedItems,
                                                const QString &sItem) const
{
    return K7V::Mivo::GatewayDevice::GetTextRule(nestedItems, sItem);
}

// Uses the connector as it is when it is a UsbConnector already and wraps it otherwise, so the
// gateway device gets the USB type in both cases.
void UsbGatewayController::CreateDevice(K7V::Connector::Ptr_t pConnector)
{
    auto pUsbConnector = pConnector.dynamicCast<K7V::Mivo::UsbConnector>();
    if (!pUsbConnector)
        pUsbConnector = QSharedPointer<K7V::Mivo::UsbConnector>::create(pConnector);
    InitializeDevice(QSharedPointer<K7V::Mivo::UsbGatewayDevice>::create(pUsbConnector));
}

void UsbGatewayController::Scan()
{
    m_usbScanner.Scan();
}

// Affects the transmitters created from now on; CreateDevice hands each new device the clock that
// is set at that moment. The mutex is needed because the host creates transmitters on pool threads
// while a test may change the clock.
void ClockedTransmitterController::SetClock(K7V::Mivo::TransmitterClock::Ptr_t pClock)
{
    const QMutexLocker lock(&m_clockMutex);
    m_pClock = pClock;
}

void ClockedTransmitterController::CreateDevice(K7V::Connector::Ptr_t pConnector)
{
    const QSharedPointer<K7V::DummyConnector> pDummyConnector = pConnector.dynamicCast<K7V::DummyConnector>();
    if (!pDummyConnector)
    {
        // The family's own refusal.
        K7V::Mivo::TransmitterController::CreateDevice(pConnector);
        return;
    }
    K7V::Mivo::TransmitterClock::Ptr_t pClock;
    {
        // The lock covers just the copy of the shared pointer. The device is built after it is
        // released, so a slow creation does not hold up SetClock, and the copy keeps the clock
        // alive if it is replaced meanwhile.
        const QMutexLocker lock(&m_clockMutex);
        pClock = m_pClock;
    }
    InitializeDevice(QSharedPointer<K7V::Mivo::TransmitterDevice>::create(pDummyConnector, pClock));
}

// Sets up both timers without starting them. addGateway and relayHeartbeat start them when
// something has to be waited for, and the timer handlers stop them once nothing is left.
TestDevices::TestDevices()
{
    m_firstRelayTimer.setInterval(s_nFirstRelayPeriodMs);
    connect(&m_firstRelayTimer, &QTimer::timeout, this, &TestDevices::RelayToNewTransmitters);
    m_gatewayScanTimer.setInterval(s_nGatewayScanPeriodMs);
    connect(&m_gatewayScanTimer, &QTimer::timeout, this, &TestDevices::ScanForPendingGateways);
}

TestDevices::~TestDevices() = default;

// Prepares the backend and the clocks before registering the creators that depend on them. The
// creators capture this object, so it must still exist whenever the factory runs one of them.
void TestDevices::Install()
{
    m_pUsb = TestSupport::InstallFakeFtdi<ScriptedFtdiBackend>();
    // Both clocks start at the current time and then stand still until they are advanced.
    // Transmitters use the first one, and GetViewClock hands out the second.
    m_pManualClock = K7V::Mivo::TransmitterClock::CreateManual(QDateTime::currentDateTime());
    m_pViewClock = K7V::Clock::CreateManual(QDateTime::currentDateTime());
    K7V::ControllerFactory::SetCreator(s_sGatewayFamily, [this] {
        auto pController = QSharedPointer<UsbGatewayController>::create();
        // Kept for calls from the tests without owning the controller: the returned shared pointer
        // does. If the factory runs the creator again, the newer controller takes the place of the
        // older one here.
        m_pGateways = pController.data();
        return pController.staticCast<K7V::DeviceController>();
    });
    K7V::ControllerFactory::SetCreator(s_sTransmitterFamily, [this] {
        auto pController = QSharedPointer<ClockedTransmitterController>::create();
        // Set before the controller is handed out, so that its first transmitter runs on the
        // manual clock already.
        pController->SetClock(m_pManualClock);
        m_pTransmitters = pController.data();
        return pController.staticCast<K7V::DeviceController>();
    });
    for (const QString &family : {s_sAxientFamily, s_sEm373xFamily})
    {
        // The family is captured by value, because the creator runs long after the loop variable
        // is gone.
        K7V::ControllerFactory::SetCreator(family, [this, family] {
            // Made as the harness makes its own controllers.
            QSharedPointer<K7V::DeviceController> pController(new AppStoreTestSupport::QuietController(family));
            // The entry is removed when the controller is destroyed, so the receiver methods find
            // no controller for the family and refuse the call instead of using a dangling
            // pointer.
            m_receiverControllers.insert(family, pController.data());
            connect(pController.data(), &QObject::destroyed, this,
                    [this, family] { m_receiverControllers.remove(family); });
            return pController;
        });
    }
}

// Ends all waiting and drops the simulated transmitters. The timers are stopped along with their
// lists so that no further tick acts on them. A transmitter id used again later starts with a new
// record, without the attributes set before.
void TestDevices::Release()
{
    m_firstRelayTimer.stop();
    m_firstRelays.clear();
    m_gatewayScanTimer.stop();
    m_pendingGateways.clear();
    m_transmitters.clear();
}

// Plugs in a scripted converter and starts the search for it. True means that the converter is
// attached, not that the host has loaded the gateway; a test has to wait for that before it relays
// heartbeats through it.
bool TestDevices::addGateway(const QString &id, const QString &name, bool stopSupported)
{
    bool bOk = false;
    const uint serialNumber = id.toUInt(&bOk);
    // Comparing the printed number with the id allows one spelling for each serial number. "007"
    // parses as 7 but prints as "7" and is refused; otherwise the map would not match it with the
    // id "7".
    if (!bOk || serialNumber == 0 || serialNumber > 0xFFFF || QString::number(serialNumber) != id)
    {
        qWarning() << "TestDevices: a gateway id is its serial number, 1 to 65535:" << id;
        return false;
    }
    if (!m_pUsb || !m_pGateways || m_gatewayConverters.contains(id))
    {
        qWarning() << "TestDevices: gateway" << id << "is attached already, or no gateway controller exists";
        return false;
    }
    // A fresh converter each time: an unplugged one stays unplugged.
    const QByteArray converter = "TESTGW" + QByteArray::number(++m_nConverters);
    // The script has to be filled in through this reference before Scan() is called below, because
    // the scan handles its finds before it returns and the host may begin to load the gateway at
    // once.
    GatewayScript &gateway =
        m_pUsb->AddGateway(K7V::Mivo::GatewayDevice::GetExpectedUsbDescription().toLatin1(), converter);
    gateway.metrics.serialNumber = static_cast<unsigned short>(serialNumber);
    gateway.config.name = name;
    // Firmware 1.10.x; stopping a broadcast needs revision 4.
    gateway.registers[K7V::Mivo::GatewayDevicePayload::TerminalMode::FirmwareVersionRevision] =
        stopSupported ? QStringLiteral("4") : QStringLiteral("3");
    m_gatewayConverters.insert(id, converter);
    m_pGateways->Scan();
    // The gateway's load has a time limit of its own; a load that failed leaves the converter to the
    // next scan.
    m_pendingGateways.insert(id, QDeadlineTimer(s_nArrivalDeadlineMs));
    m_gatewayScanTimer.start();
    return true;
}

// Unplugs the converter first and has the controller validate its devices afterwards, so that it
// finds the connection gone. Removing the pending entry ends the repeated scans for a gateway that
// never finished loading. The id is free again after this, and addGateway gives it a new
// converter.
bool TestDevices::removeGateway(const QString &id)
{
    const auto it = m_gatewayConverters.constFind(id);
    if (it == m_gatewayConverters.constEnd() || !m_pUsb)
    {
        qWarning() << "TestDevices: no gateway" << id;
        return false;
    }
    // Has to come before the erase, which invalidates the iterator that holds the converter's
    // name.
    m_pUsb->Unplug(it.value());
    m_gatewayConverters.erase(it);
    m_pendingGateways.remove(id);
    if (m_pGateways)
        m_pGateways->ValidateDevices();
    return true;
}

// Receivers need no scan or connector: a finished fake device is handed straight to the
// controller, as if its initialisation had just ended.
bool TestDevices::addReceiver(const QString &family, const QString &uuid, const QString &deviceId, int channels)
{
    K7V::DeviceController *pController = m_receiverControllers.value(family);
    if (!pController || pController->HasDevice(uuid))
    {
        qWarning() << "TestDevices: no receiver family" << family << "or it holds" << uuid << "already";
        return false;
    }
    // Install() registers two receiver families and an unknown one was refused above, so whatever
    // is not Axient here is EM 373-x.
    const TestSupport::FakeReceiverSpec_t spec = family == s_sAxientFamily
                                                     ? TestSupport::AxientSpec(uuid, channels, deviceId)
                                                     : TestSupport::Em373xSpec(uuid, channels, deviceId);
    pController->OnDeviceInitialized(K7V::Device::Ptr_t(new TestSupport::FakeReceiver(family, spec)));
    return true;
}

// Writes values into a receiver's attribute tree as if it had reported them. A key is "leaf" or
// "map/key/leaf", with an optional ":subItem". For "a/b/c:d" the step {a, b} is added to the path,
// c is the leaf and d its sub-item, so the value goes to the limits. A key with two path parts,
// such as "a/b", is refused. An empty channel addresses the receiver itself. Nothing is written
// until every key has been checked, so a refused call leaves the tree as it was.
bool TestDevices::reportReceiver(const QString &family, const QString &uuid, const QString &channel,
                                 const QVariantMap &values)
{
    K7V::DeviceController *pController = m_receiverControllers.value(family);
    const auto pTree = pController && pController->HasDevice(uuid) ? pController->GetAttributes(uuid) : nullptr;
    if (!pTree)
    {
        qWarning() << "TestDevices: no receiver" << uuid << "of family" << family;
        return false;
    }
    const K7V::AttributeItem::NestedItems_t path =
        channel.isEmpty() ? K7V::AttributeItem::NestedItems_t()
                          : K7V::AttributeItem::NestedItems_t{
                                {K7V::ReceiverDevice::Attributes::Item::DeviceItem::s_sChannels, channel}};
    K7V::AttributeItem::ItemViewList_t items;
    QList<K7V::AttributeItem::SubItemView_t> limits;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
    {
        // A fresh copy for each key, so that the nested step of one key does not end up in the
        // path of the next.
        K7V::AttributeItem::NestedItems_t leafPath = path;
        const QStringList leafAndSubItem = it.key().split(QLatin1Char(':'));
        const QStringList parts = leafAndSubItem.first().split(QLatin1Char('/'));
        if (parts.size() == 3)
            leafPath.append({parts.at(0), parts.at(1)});
        if ((parts.size() != 1 && parts.size() != 3) || leafAndSubItem.size() > 2 ||
            !pTree->GetMapAttributeItem(leafPath, parts.last()))
        {
            qWarning() << "TestDevices: channel" << channel << "of receiver" << uuid << "has no" << it.key();
            return false;
        }
        if (leafAndSubItem.size() == 2)
            limits.append(K7V::AttributeItem::SubItemView_t(leafPath, parts.last(), leafAndSubItem.last(), it.value()));
        else
            items.append(K7V::AttributeItem::ItemView_t(leafPath, parts.last(), it.value()));
    }
    // The limits first, as a receiver knows them before it reports values within them.
    pTree->SetSubItemValues(limits);
    pTree->SetValues(items);
    return true;
}

bool TestDevices::removeReceiver(const QString &family, const QString &uuid)
{
    K7V::DeviceController *pController = m_receiverControllers.value(family);
    if (!pController || !pController->HasDevice(uuid))
    {
        qWarning() << "TestDevices: no receiver" << uuid << "of family" << family;
        return false;
    }
    pController->RemoveDevice(uuid, true);
    return true;
}

// Returns the simulated transmitter for an id and makes it on first use. The map owns it, so the
// pointer must not be kept beyond Release(). The id is not checked here; callers do that first.
SimulatedTransmitterDevice *TestDevices::Transmitter(const QString &txId)
{
    // operator[] inserts an empty entry for a new id, and the reference lets the creation below
    // fill that same entry.
    auto &pTransmitter = m_transmitters[txId];
    if (!pTransmitter)
    {
        pTransmitter = QSharedPointer<SimulatedTransmitterDevice>::create(txId, QVariantMap());
        // The simulator's own product has no name; this model has one, and the same record.
        pTransmitter->GetAttributes()->SetValues(
            {{TxItem::sProductId, s_nTransmitterProductId}, {TxItem::sUiType, s_nTransmitterUiType}});
    }
    return pTransmitter.data();
}

// Sends one heartbeat from a transmitter through a gateway. The fields stay in the simulated
// record, so later heartbeats carry them too until they are changed. True means that the heartbeat
// is queued; the host handles it later.
bool TestDevices::relayHeartbeat(const QString &txId, const QString &gatewayId, int rssi, const QVariantMap &fields)
{
    bool bOk = false;
    const uint address = txId.toUInt(&bOk);
    if (!bOk || address == 0 || address > s_nHighestTransmitterAddress || QString::number(address) != txId)
    {
        qWarning() << "TestDevices: a transmitter id is its address, 1 to 65279:" << txId;
        return false;
    }
    // Asks the host's controller and not m_gatewayConverters: a gateway that is attached but still
    // loading is refused.
    if (!m_pGateways || !m_pGateways->GetDeviceIds().contains(gatewayId))
    {
        qWarning() << "TestDevices: the host has no gateway" << gatewayId << "yet";
        return false;
    }
    const QSharedPointer<K7V::DeviceAttributes> pRecord = Transmitter(txId)->GetAttributes();
    // All names are checked before the first value is written, so a refused call changes no
    // attribute.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
    {
        if (!pRecord->GetMapAttributeItem({}, it.key()))
        {
            qWarning() << "TestDevices: a transmitter has no attribute" << it.key();
            return false;
        }
    }
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        pRecord->SetValue(it.key(), it.value());

    // A first heartbeat still waiting for its transmitter to be made goes before this one, so that
    // the transmitter hears them in the order they were sent (on a busy machine the wait's timer
    // can come after the test's next heartbeat).
    RelayToNewTransmitters();
    if (!Relay(txId, gatewayId, rssi))
        return false;
    if (m_pTransmitters && !m_pTransmitters->HasDevice(txId))
    {
        // This heartbeat makes the host create the transmitter and does not reach it.
        m_firstRelays.insert(txId, {gatewayId, rssi, QDeadlineTimer(s_nArrivalDeadlineMs)});
        m_firstRelayTimer.start();
    }
    return true;
}

// Builds a heartbeat from the record as it stands now, wraps it as a gateway's reply message and
// queues it on the converter. A repeated first heartbeat is therefore a new frame, with its own
// counter value and any attributes set since.
bool TestDevices::Relay(const QString &txId, const QString &gatewayId, int rssi)
{
    const QByteArray converter = m_gatewayConverters.value(gatewayId);
    if (converter.isEmpty() || !m_pUsb)
        return false;
    SimulatedTransmitterDevice *pTransmitter = Transmitter(txId);
    const QSharedPointer<K7V::DeviceAttributes> pRecord = pTransmitter->GetAttributes();
    // The host takes a heartbeat only when its counter moves on.
    pRecord->SetValue(TxItem::sHeartbeatCounter, (pRecord->GetValue(TxItem::sHeartbeatCounter).toUInt() + 1) % 65536);
    // Built after the counter was raised, so that the frame carries the new value. The counter
    // wraps at 16 bits: 65535 is followed by 0.
    const QByteArray frame = pTransmitter->BuildHeartbeatFramePacket();
    if (frame.isEmpty())
    {
        qWarning() << "TestDevices: no heartbeat could be built for transmitter" << txId;
        return false;
    }
    // The rssi travels as one signed byte, so it has to lie within -128 to 127; -60 arrives as
    // -60. Each message gets the next transaction id.
    m_pUsb->QueueReceive(converter, K7V::Mivo::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(
                                        frame, ++m_wRelayTransactionId, static_cast<signed char>(rssi)));
    return true;
}

// Repeats the first heartbeat for each transmitter the host has created by now. Runs on the timer
// and also at the start of a further heartbeat. An entry leaves the map when it is repeated or
// when its deadline has passed; the device is looked for first, so one that appears at the last
// moment still gets its heartbeat.
void TestDevices::RelayToNewTransmitters()
{
    for (auto it = m_firstRelays.begin(); it != m_firstRelays.end();)
    {
        if (m_pTransmitters && m_pTransmitters->HasDevice(it.key()))
        {
            Relay(it.key(), it->sGatewayId, it->nRssi);
            // erase() returns the next entry, so the iterator is stepped by hand only where the
            // entry stays.
            it = m_firstRelays.erase(it);
        }
        else if (it->deadline.hasExpired())
        {
            qWarning() << "TestDevices: the host did not create transmitter" << it.key();
            it = m_firstRelays.erase(it);
        }
        else
        {
            ++it;
        }
    }
    if (m_firstRelays.isEmpty())
        m_firstRelayTimer.stop();
}

// Drops the gateways that have arrived and those whose time is up, then scans once for all the
// others together. The scan waits until the loop is done, because it handles its finds before
// returning.
void TestDevices::ScanForPendingGateways()
{
    bool bScan = false;
    for (auto it = m_pendingGateways.begin(); it != m_pendingGateways.end();)
    {
        if (m_pGateways && m_pGateways->HasDevice(it.key()))
        {
            it = m_pendingGateways.erase(it);
        }
        else if (!m_pGateways || it->hasExpired())
        {
            qWarning() << "TestDevices: the host did not take gateway" << it.key();
            it = m_pendingGateways.erase(it);
        }
        else
        {
            // Reached only with a controller present, since the branch above takes the other case.
            // The Scan() after the loop relies on this.
            bScan = true;
            ++it;
        }
    }
    // A converter whose gateway is loading or loaded is known to the controller and not tried twice.
    if (bScan)
        m_pGateways->Scan();
    if (m_pendingGateways.isEmpty())
        m_gatewayScanTimer.stop();
}

// Changes a known transmitter's attributes in the host's tree directly, without a heartbeat. The
// same values go into the simulated record, as the next heartbeat is built from it and would
// otherwise report the old ones. The names are checked against the host's tree before anything is
// written.
bool TestDevices::setTransmitterAttributes(const QString &txId, const QVariantMap &attributes)
{
    if (!m_pTransmitters || !m_pTransmitters->HasDevice(txId))
    {
        qWarning() << "TestDevices: the host does not know transmitter" << txId << "yet";
        return false;
    }
    const QSharedPointer<K7V::DeviceAttributes> pTree = m_pTransmitters->GetAttributes(txId);
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
    {
        if (!pTree->GetMapAttributeItem({}, it.key()))
        {
            qWarning() << "TestDevices: a transmitter has no attribute" << it.key();
            return false;
        }
    }
    const QSharedPointer<K7V::DeviceAttributes> pRecord = Transmitter(txId)->GetAttributes();
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
    {
        pTree->SetValue(it.key(), it.value());
        // The host's tree may have attributes that the simulated record lacks; those are set in
        // the tree alone.
        if (pRecord->GetMapAttributeItem({}, it.key()))
            pRecord->SetValue(it.key(), it.value());
    }
    return true;
}

// Lists what the host loaded into a gateway, in the order of the converter's log: entries of kind
// "frame" for loaded messages and "stop" for stopped ones. Other packets and loads that do not
// parse are left out. An unknown or removed gateway gives an empty list.
QVariantList TestDevices::sentFrames(const QString &gatewayId) const
{
    QVariantList frames;
    const QByteArray converter = m_gatewayConverters.value(gatewayId);
    if (converter.isEmpty() || !m_pUsb)
        return frames;
    for (const GatewayScript::Received_t &packet : m_pUsb->Received(converter))
    {
        if (!packet.bApplication)
            continue;
        if (packet.command == ApplicationCommand_e::TransmitterLoadMessage)
        {
            const QVariantMap frame = DescribeLoadedFrame(packet.payload);
            if (!frame.isEmpty())
                frames.append(frame);
        }
        else if (packet.command == ApplicationCommand_e::TransmitterMessageKill)
        {
            const K7V::Mivo::GatewayDevicePayload::Packet::Payload::MessageKill_t stop(packet.payload);
            frames.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("stop")},
                                      {QStringLiteral("destination"), int(stop.address)}});
        }
    }
    return frames;
}
// Starts a new transmitter clock at the given time. With no controller yet, the creator from
// Install() picks it up, because it reads m_pManualClock when it runs. Install() sets a clock of
// its own, so this has to be called after it. The view clock keeps its time.
void TestDevices::setManualClock(const QDateTime &start)
{
    m_pManualClock = K7V::Mivo::TransmitterClock::CreateManual(start);
    if (m_pTransmitters)
        m_pTransmitters->SetClock(m_pManualClock);
}

void TestDevices::advanceClock(int ms)
{
    if (m_pManualClock)
        m_pManualClock->Advance(ms);
    if (m_pViewClock)
        m_pViewClock->Advance(ms);
}

// Hands out the very clock that advanceClock moves, so whoever holds it follows the test's time.
// Install() creates it, so it has to be fetched after that.
K7V::Clock::Ptr_t TestDevices::GetViewClock() const
{
    return m_pViewClock;
}
} // namespace QmlTestSupport
