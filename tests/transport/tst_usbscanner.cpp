/*
 * Runs single scans of a UsbScanner against the fake FTDI backend and checks which devices are
 * reported, in what order and with what content. A test adds devices to the fake, calls ScanOnce
 * and examines the returned connectors and payloads. The payload is the raw node from the driver's
 * device list, so some checks work with byte offsets into it. Scanning only lists devices; opening
 * one is left to a UsbConnector built from the reported connector, which the last test does.
 */
#include "FtdiTestSupport.h"
#include "LogCapture.h"

#include "FakeFtdiBackend.h"
#include "UsbConnector.h"
#include "UsbScanner.h"

#include <QtTest>

#include <cstring>

using K7V::Connector;
using K7V::ExternalDevicePayload;
using K7V::UsbConnector;
using K7V::UsbScanner;
using K7V::Ftdi::FakeFtdiBackend;
using K7V::Ftdi::FtdiBackend;
using Item = K7V::UsbConnector::Attributes::Item;
using TestSupport::LogCapture;

namespace
{
struct Found_t
{
    Connector::Ptr_t pConnector;
    ExternalDevicePayload::Ptr_t pPayload;
};
} // namespace

class UsbScannerTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<FakeFtdiBackend> m_fake;

    // Scanner and receiver live in the same thread, so the signals are delivered directly and the
    // list is complete when Scan returns, with no event loop needed. The periodic scan is stopped,
    // which leaves exactly one scan per call.
    QList<Found_t> ScanOnce()
    {
        UsbScanner scanner(nullptr);
        scanner.Stop();
        QList<Found_t> found;
        connect(&scanner, &UsbScanner::ConnectorFound, this,
                [&](Connector::Ptr_t pConnector, ExternalDevicePayload::Ptr_t pPayload) {
                    found.append({pConnector, pPayload});
                });
        scanner.Scan();
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_fake = TestSupport::InstallFakeFtdi();
        LogCapture::Install();
    }
    void cleanup()
    {
        LogCapture::Remove();
        TestSupport::RemoveFakeFtdi(m_fake);
    }

    void gatewayIsReportedAndADeviceHeldElsewhereSkipped()
    {
        // Added first, so the scanner has to step over an unusable entry and carry on to the next
        // one.
        m_fake->AddDevice("Other", "B2", true);
        m_fake->AddDevice("Gateway", "A1");
        const auto found = ScanOnce();
        QCOMPARE(found.size(), 1);

        const Connector::Ptr_t pConnector = found[0].pConnector;
        QVERIFY(pConnector.dynamicCast<UsbConnector>());
        QCOMPARE(pConnector->GetId(), QStringLiteral("Gateway::A1"));
        QCOMPARE(pConnector->GetProtocol(), QStringLiteral("usb"));
        QCOMPARE(pConnector->GetValue(Item::sDescription), QVariant(QStringLiteral("Gateway")));
        QCOMPARE(pConnector->GetValue(Item::sSerialNumber), QVariant(QStringLiteral("A1")));
        QCOMPARE(pConnector->GetValue(Item::sBaudRate), QVariant(115200u));
        QCOMPARE(pConnector->GetValue(Item::sPort), QVariant(0u));
        QVERIFY(!pConnector->IsConnected());
        QVERIFY(!m_fake->IsOpen("A1")); // the scanner opens nothing

        const QByteArray node = found[0].pPayload->GetPayload();
        // The node starts with four 4-byte numbers, then come 16 bytes of serial number, 64 of
        // description and an 8-byte handle: 16 + 16 + 64 + 8 = 104. The size relies on 64-bit
        // pointers.
        QCOMPARE(node.size(), 104);
        QCOMPARE(node.mid(16, 16), QByteArray("A1").leftJustified(16, '\0'));
        QCOMPARE(node.mid(32, 64), QByteArray("Gateway").leftJustified(64, '\0'));
        // The handle is zero because nobody in this process has the device open.
        QCOMPARE(node.mid(96, 8), QByteArray(8, '\0'));
        QVERIFY(found[0].pPayload->GetSettings().isEmpty());
    }

    // A device opened by this very process counts as available, unlike one held by another
    // program. Its node carries the open handle, which lets a receiver tell the two states apart.
    void deviceThisProcessHoldsIsReportedAgain()
    {
        m_fake->AddDevice("Gateway", "A1");
        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_OpenEx("A1", FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_OK);
        const auto found = ScanOnce();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].pConnector->GetId(), QStringLiteral("Gateway::A1"));
        FT_HANDLE listed = nullptr;
        // The handle begins at 16 + 16 + 64 = 96. Copying it out avoids reading a pointer from a
        // byte array that need not be aligned for it.
        std::memcpy(&listed, found[0].pPayload->GetPayload().constData() + 96, sizeof listed);
        QCOMPARE(listed, handle);
        FT_Close(handle);
    }

    void noDeviceReportsNothing()
    {
        QVERIFY(ScanOnce().isEmpty());
        // Both listing calls are made even when the count is zero, and an empty list is not worth
        // a log line.
        QCOMPARE(m_fake->CallNames(), (QStringList{"FT_CreateDeviceInfoList", "FT_GetDeviceInfoList"}));
        QCOMPARE(LogCapture::Taken().size(), 0);
    }

    void devicesAreReportedInListOrder()
    {
        m_fake->AddDevice("Gateway", "A1");
        m_fake->AddDevice("Gateway", "C3");
        const auto found = ScanOnce();
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].pConnector->GetId(), QStringLiteral("Gateway::A1"));
        QCOMPARE(found[1].pConnector->GetId(), QStringLiteral("Gateway::C3"));
    }

    void textsAreReadWithinTheirFields_data()
    {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QString>("expectedDescription");
        QTest::addColumn<QString>("expectedSerial");
        // Texts that fill their field leave no room for a terminator, so reading has to stop at
        // the field's width. The serial number lies directly before the description; an unbounded
        // read of the 16 S would run on into the D.
        QTest::newRow("fields filled to the end")
            << QByteArray(64, 'D') << QByteArray(16, 'S') << QString(64, 'D') << QString(16, 'S');
        QTest::newRow("longer texts are cut to the field")
            << QByteArray(80, 'D') << QByteArray(30, 'S') << QString(64, 'D') << QString(16, 'S');
        QTest::newRow("utf-8 description") << QByteArray("Gatew\xc3\xa4y") << QByteArray("A1")
                                           << QString::fromUtf8("Gatew\xc3\xa4y") << QStringLiteral("A1");
        // With both texts empty the device is still reported, and its id is just "::".
        QTest::newRow("empty texts") << QByteArray() << QByteArray() << QString() << QString();
    }
    void textsAreReadWithinTheirFields()
    {
        QFETCH(QByteArray, description);
        QFETCH(QByteArray, serial);
        QFETCH(QString, expectedDescription);
        QFETCH(QString, expectedSerial);
        m_fake->AddDevice(description, serial);
        const auto found = ScanOnce();
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].pConnector->GetId(), expectedDescription + "::" + expectedSerial);
        QCOMPARE(found[0].pConnector->GetValue(Item::sDescription).toString(), expectedDescription);
        QCOMPARE(found[0].pConnector->GetValue(Item::sSerialNumber).toString(), expectedSerial);
    }

    // Each of the two listing calls has its own warning. The total of one log line shows that a
    // failure ends the scan instead of setting off further messages.
    void listingFailureWarnsAndReportsNothing_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("warning");
        QTest::newRow("count") << "FT_CreateDeviceInfoList"
                               << "[WRN] Failed to list USB devices";
        QTest::newRow("nodes") << "FT_GetDeviceInfoList"
                               << "[WRN] Failed to get information from the connected devices";
    }
    void listingFailureWarnsAndReportsNothing()
    {
        QFETCH(QString, failing);
        QFETCH(QString, warning);
        m_fake->AddDevice("Gateway", "A1");
        m_fake->FailCall(failing, FT_IO_ERROR);
        QVERIFY(ScanOnce().isEmpty());
        QCOMPARE(LogCapture::Count(QtWarningMsg, warning), 1);
        QCOMPARE(LogCapture::Taken().size(), 1);
    }

    // The copy made from the reported connector must carry all that Init needs: the serial number
    // to open by and the 115200 rate, which the fake then confirms.
    void reportedConnectorOpensTheDevice()
    {
        m_fake->AddDevice("Gateway", "A1");
        const auto found = ScanOnce();
        QCOMPARE(found.size(), 1);
        UsbConnector connector(found[0].pConnector);
        QVERIFY(connector.Init());
        QCOMPARE(m_fake->BaudRate("A1"), 115200u);
        connector.Close();
    }
};

QTEST_GUILESS_MAIN(UsbScannerTest)
#include "tst_usbscanner.moc"
