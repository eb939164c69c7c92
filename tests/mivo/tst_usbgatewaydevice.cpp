/*
 * Runs the USB gateway device against a scripted FTDI driver, so no converter has to be plugged
 * in. A test adds a converter to the fake, either a plain one that stays silent or a gateway that
 * answers, and gives the device a connector with the same serial number, which ties the two
 * together. After Init the tests look at the device's id, attributes and mode on one side, and at
 * the bytes, rates and call order the driver saw on the other. Init writes to the gateway itself,
 * so tests about later traffic clear the recorded calls or keep a copy of the written bytes first.
 */
#include "FtdiTestSupport.h"
#include "GatewayTestLog.h"
#include "MivoUsbConnector.h"
#include "ScriptedFtdiBackend.h"
#include "UsbGatewayDevice.h"

#include <QSignalSpy>
#include <QTest>

using namespace K7V::Mivo;
using namespace K7V::Mivo::GatewayDevicePayload;
using Item = K7V::GatewayDevice::Attributes::Item;
using K7V::Ftdi::FtdiBackend;

namespace
{
// Used for both the fake converter and the connector; if the two differed, the device would look
// for a converter that is not attached. Several expected ids and log texts spell the value out and
// must change with it.
const QByteArray s_serial = "GW000123";

/// The USB gateway with its protected operations in reach.
class ExposedUsbGatewayDevice : public UsbGatewayDevice
{
public:
    using UsbGatewayDevice::UsbGatewayDevice;
    void SetMode(OperationMode_e eMode) { m_eOperationMode = eMode; }
    void Write(const QByteArray &packet) { WritePacket(packet); }
    void Commands(const K7V::AttributeItem::ItemViewList_t &items) { SendCommand(items); }
    void LoadBootloader() { LoadBootloaderModeAttributes(); }
    void LoadFromConnector() { LoadAttributesFromConnector(); }
};

/// The connector the USB scanner reports for a converter.
QSharedPointer<UsbConnector> ScannerConnector(const QByteArray &description, const QByteArray &serial)
{
    using ConnectorItem = K7V::UsbConnector::Attributes::Item;
    // The connector id joins both parts, so "Gateway" and "GW000123" give "Gateway::GW000123". The
    // device reports this id until Init has read the gateway's own serial number.
    auto pConnector = QSharedPointer<UsbConnector>::create(QString::fromLatin1(description + "::" + serial));
    pConnector->GetAttributes()->SetValues({
        {ConnectorItem::sSerialNumber, QString::fromLatin1(serial)},
        {ConnectorItem::sDescription, QString::fromLatin1(description)},
        {ConnectorItem::sBaudRate, 115200},
        {ConnectorItem::sPort, 0},
    });
    return pConnector;
}

/// The rates set on the driver, in order.
QList<unsigned int> BaudRateCalls(const ScriptedFtdiBackend &fake)
{
    // Repeated requests for the same rate stay in the list, which lets a test tell one driver call
    // from several. The rate is the first recorded argument.
    QList<unsigned int> rates;
    for (const auto &call : fake.Calls())
        if (call.sName == QStringLiteral("FT_SetBaudRate"))
            rates.append(call.args.value(0).toUInt());
    return rates;
}
} // namespace

class TestUsbGatewayDevice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new fake for each test keeps converters, queued data and recorded calls from leaking into
    // the next one.
    void init() { m_fake = TestSupport::InstallFakeFtdi<ScriptedFtdiBackend>(); }
    void cleanup() { TestSupport::RemoveFakeFtdi(m_fake); }

    void aGatewayInTerminalModeIsInitialisedThroughTheTerminalProbes();
    void aGatewayWithFirmwareUpTo19HasNoTerminalMode_data();
    void aGatewayWithFirmwareUpTo19HasNoTerminalMode();
    void aSilentConverterFailsToInitialise();
    void aConverterThatCannotBeOpenedFailsAndIsClosed();
    void aBootloaderProbeSwitchesTheRateTo38400First();
    void dataInModeUnknownWarnsAndIsStillTakenIn();
    void theLinkCheckWritesNothing();
    void commandsAreRefusedWithOneDebugLine_data();
    void commandsAreRefusedWithOneDebugLine();
    void bootloaderModeAttributesTakeTheFtdiSerialNumber();
    void connectorAttributesGiveProtocolAndPort();
    void theDeviceKeepsItsOwnCopyOfTheConnector();

private:
    std::shared_ptr<ScriptedFtdiBackend> m_fake;
};

void TestUsbGatewayDevice::aGatewayInTerminalModeIsInitialisedThroughTheTerminalProbes()
{
    // AddGateway returns a reference, so the changes below reach the script inside the fake. They
    // have to be made before Init, which is when the gateway is questioned.
    GatewayScript &script = m_fake->AddGateway("Gateway", s_serial);
    script.mode = GatewayScript::Terminal;
    // The high byte is the major version and the low byte the minor one: 0x010A gives 1 and 10,
    // the start of the "1.10.4" expected below.
    script.metrics.firmwareVersion = 0x010A;
    script.metrics.serialNumber = 4321;

    UsbGatewayDevice device(ScannerConnector("Gateway", s_serial));
    QCOMPARE(device.GetId(), QStringLiteral("Gateway::GW000123"));
    QVERIFY(device.Init());

    const QList<QByteArray> lines = m_fake->Script(s_serial).Lines();
    // Register 13 must be both read and written with 0. These checks only look for the lines and
    // say nothing about their order.
    QVERIFY(lines.contains("$RR 13\r"));
    QVERIFY(lines.contains("$RW 13,0\r"));
    for (const QByteArray reg : {"5", "14", "15", "16"})
        QVERIFY2(lines.contains("$RR " + reg + "\r"), reg.constData());

    const auto pAttributes = device.GetAttributes();
    // The id has changed from the connector's "Gateway::GW000123" to the serial number in the
    // gateway's metrics, so code that keeps the id from before Init holds an outdated one.
    QCOMPARE(device.GetId(), QStringLiteral("4321"));
    QCOMPARE(pAttributes->GetValue(Item::sHasTerminalMode).toBool(), true);
    QCOMPARE(pAttributes->GetValue(Item::sFirmwareVersion).toString(), QStringLiteral("1.10.4"));
    QCOMPARE(pAttributes->GetValue(Item::sBootloaderVersion).toString(), QStringLiteral("1.3.7"));
    QCOMPARE(pAttributes->GetValue(Item::sBroadcastStopSupport).toBool(), true);
    QCOMPARE(pAttributes->GetValue(Item::sConnectorProtocol).toString(), QStringLiteral("usb"));
    QCOMPARE(pAttributes->GetValue(Item::sSerialPort).toUInt(), 0u);
    // The script started in terminal mode, yet the device ends up in application mode with the
    // driver at 115200.
    QCOMPARE(device.GetOperationMode(), Application);
    QCOMPARE(m_fake->BaudRate(s_serial), 115200u);
    device.Close();
}

void TestUsbGatewayDevice::aGatewayWithFirmwareUpTo19HasNoTerminalMode_data()
{
    QTest::addColumn<int>("firmware");
    QTest::addColumn<bool>("hasTerminalMode");
    // The rows sit on both sides of the limit. The versions must be compared as numbers: 0x0109 is
    // 265 and 0x010A is 266, while as text "1.10" would sort before "1.9".
    QTest::newRow("1.9") << 0x0109 << false;
    QTest::newRow("1.10") << 0x010A << true;
    QTest::newRow("2.0") << 0x0200 << true;
}

void TestUsbGatewayDevice::aGatewayWithFirmwareUpTo19HasNoTerminalMode()
{
    QFETCH(int, firmware);
    QFETCH(bool, hasTerminalMode);
    GatewayScript &script = m_fake->AddGateway("Gateway", s_serial);
    script.metrics.firmwareVersion = quint16(firmware);

    UsbGatewayDevice device(ScannerConnector("Gateway", s_serial));
    QVERIFY(device.Init());
    QCOMPARE(device.GetAttributes()->GetValue(Item::sHasTerminalMode).toBool(), hasTerminalMode);
    // The version registers are read only through terminal mode.
    QCOMPARE(m_fake->Script(s_serial).Lines().contains("$RR 16\r"), hasTerminalMode);
    device.Close();
}

void TestUsbGatewayDevice::aSilentConverterFailsToInitialise()
{
    // AddDevice attaches a converter without a gateway script, so it can be opened but no probe
    // gets an answer.
    m_fake->AddDevice("Gateway", s_serial);
    GatewayTestLog log;
    UsbGatewayDevice device(ScannerConnector("Gateway", s_serial));
    QVERIFY(!device.Init());
    // However many probes went unanswered, the failure is reported once.
    QCOMPARE(log.Count(QStringLiteral("Failed to confirm the device is a MIVO Gateway")), 1);
    device.Close();
    // The test closes the device itself before this check, so it shows that Close works after a
    // failed Init, not that Init closes the converter.
    QVERIFY(!m_fake->IsOpen(s_serial));
}

void TestUsbGatewayDevice::aConverterThatCannotBeOpenedFailsAndIsClosed()
{
    // Not attached: the open fails and nothing is probed.
    UsbGatewayDevice device(ScannerConnector("Gateway", s_serial));
    QVERIFY(!device.Init());
    QVERIFY(!m_fake->CallNames().contains(QStringLiteral("FT_Write")));
    QVERIFY(!device.IsConnected());
}

void TestUsbGatewayDevice::aBootloaderProbeSwitchesTheRateTo38400First()
{
    m_fake->AddGateway("Gateway", s_serial);
    ExposedUsbGatewayDevice device(ScannerConnector("Gateway", s_serial));
    QVERIFY(device.Init());
    // Init has already set rates and written probes; without clearing them, the positions and
    // counts below would include its calls.
    m_fake->ClearCalls();

    // Unanswered: three probes in bootloader probing mode, then the mode it had.
    QVERIFY(!device.IsBootloaderMode());
    const QStringList names = m_fake->CallNames();
    const qsizetype firstWrite = names.indexOf(QStringLiteral("FT_Write"));
    QVERIFY(firstWrite >= 0);
    // The rate changes before the first probe goes out.
    const qsizetype rateCall = names.indexOf(QStringLiteral("FT_SetBaudRate"));
    QVERIFY(rateCall >= 0 && rateCall < firstWrite);
    QCOMPARE(names.count(QStringLiteral("FT_Write")), 3);
    // Three writes at the same rate: the driver is asked once.
    QCOMPARE(BaudRateCalls(*m_fake), QList<unsigned int>{38400});
    // The hex escape stops at S, which is not a hex digit, so the probe starts with the single
    // byte 0x02.
    QVERIFY(m_fake->Written(s_serial).endsWith(QByteArray("\x02S0030000FC\n")));

    // Back in application mode the next write sets 115200 again.
    QCOMPARE(device.GetOperationMode(), Application);
    m_fake->ClearCalls();
    // The rate follows the mode only when something is written. Leaving the probing mode made no
    // driver call, as the list above held just 38400, so this one byte is what brings 115200 back.
    device.Write("x");
    QCOMPARE(BaudRateCalls(*m_fake), QList<unsigned int>{115200});
    QCOMPARE(m_fake->BaudRate(s_serial), 115200u);
    device.Close();
}

void TestUsbGatewayDevice::dataInModeUnknownWarnsAndIsStillTakenIn()
{
    m_fake->AddDevice("Gateway", s_serial);
    UsbGatewayDevice device(ScannerConnector("Gateway", s_serial));
    // Opening the connector directly skips Init, which would have settled the operation mode; this
    // way it stays Unknown.
    QVERIFY(device.GetConnector()->Open());
    GatewayTestLog log;
    m_fake->QueueReceive(s_serial, "$REG,13,1\r");
    // The bytes arrive through the event loop, so the check is retried until the buffer holds the
    // whole line. The warning may come more than once, hence the lower bound below.
    QTRY_COMPARE(device.GetIncomingBuffer(), QByteArray("$REG,13,1\r"));
    QVERIFY(log.Count(QStringLiteral("Failed to set baud rate - unknown operation mode - Gateway::GW000123")) >= 1);
    QCOMPARE(device.GetOperationMode(), Unknown);
    device.Close();
}

void TestUsbGatewayDevice::theLinkCheckWritesNothing()
{
    m_fake->AddGateway("Gateway", s_serial);
    UsbGatewayDevice device(ScannerConnector("Gateway", s_serial));
    QVERIFY(device.Init());
    const QByteArray before = m_fake->Written(s_serial);
    // IsConnected has to notice the unplugged converter from the driver alone, because it may not
    // send anything to the gateway. Comparing all bytes written before and after proves that.
    QVERIFY(device.IsConnected());
    QCOMPARE(m_fake->Written(s_serial), before);
    m_fake->Unplug(s_serial);
    QVERIFY(!device.IsConnected());
    device.Close();
}

void TestUsbGatewayDevice::commandsAreRefusedWithOneDebugLine_data()
{
    using ItemView_t = K7V::AttributeItem::ItemView_t;
    QTest::addColumn<K7V::AttributeItem::ItemViewList_t>("commands");
    // Two commands in one list and an empty list both expect a single log line, so the refusal is
    // counted per call and not per item.
    QTest::newRow("reboot and network settings") << K7V::AttributeItem::ItemViewList_t{
        ItemView_t(Item::sCmdReboot, QVariant()), ItemView_t(Item::sCmdNetworkSettings, QVariantMap())};
    QTest::newRow("empty list") << K7V::AttributeItem::ItemViewList_t{};
}

void TestUsbGatewayDevice::commandsAreRefusedWithOneDebugLine()
{
    QFETCH(K7V::AttributeItem::ItemViewList_t, commands);
    m_fake->AddGateway("Gateway", s_serial);
    ExposedUsbGatewayDevice device(ScannerConnector("Gateway", s_serial));
    QVERIFY(device.Init());
    const QByteArray before = m_fake->Written(s_serial);
    GatewayTestLog log;
    device.Commands(commands);
    QCOMPARE(log.Count(QStringLiteral("Unknown USB Gateway command")), 1);
    QCOMPARE(m_fake->Written(s_serial), before);
    device.Close();
}

void TestUsbGatewayDevice::bootloaderModeAttributesTakeTheFtdiSerialNumber()
{
    // No converter is attached and Init is not called, so the serial number can only come from the
    // connector.
    ExposedUsbGatewayDevice device(ScannerConnector("Gateway", s_serial));
    QSignalSpy updates(device.GetAttributes().data(), &K7V::Attributes::AttributesUpdated);
    device.LoadBootloader();
    const auto pAttributes = device.GetAttributes();
    QCOMPARE(pAttributes->GetValue(QStringLiteral("id")).toString(), QStringLiteral("GW000123"));
    QCOMPARE(pAttributes->GetValue(Item::sSerialNumber).toString(), QStringLiteral("GW000123"));
    QCOMPARE(pAttributes->GetValue(Item::sConnectorProtocol).toString(), QStringLiteral("usb"));
}

void TestUsbGatewayDevice::connectorAttributesGiveProtocolAndPort()
{
    ExposedUsbGatewayDevice device(ScannerConnector("Gateway", s_serial));
    // Needs no open converter either: protocol and port are known from the connector alone.
    device.LoadFromConnector();
    const auto pAttributes = device.GetAttributes();
    QCOMPARE(pAttributes->GetValue(Item::sConnectorProtocol).toString(), QStringLiteral("usb"));
    QCOMPARE(pAttributes->GetValue(Item::sSerialPort), QVariant(0u));
}

void TestUsbGatewayDevice::theDeviceKeepsItsOwnCopyOfTheConnector()
{
    const auto pGiven = ScannerConnector("Gateway", s_serial);
    UsbGatewayDevice device(pGiven);
    const auto pOwn = device.GetConnector();
    QVERIFY(pOwn.data() != pGiven.data());
    // The copy must keep its concrete type; a copy made as the base class would fail this cast.
    QVERIFY(pOwn.dynamicCast<UsbConnector>());
    QCOMPARE(pOwn->GetId(), pGiven->GetId());
    QCOMPARE(pOwn->GetValue(K7V::UsbConnector::Attributes::Item::sDescription).toString(), QStringLiteral("Gateway"));
    QCOMPARE(pOwn->parent(), &device);
}

// Starts a core application without a GUI, whose event loop the retried check relies on. The moc
// include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestUsbGatewayDevice)
#include "tst_usbgatewaydevice.moc"
