/*
 * Checks which FT_ driver calls a UsbConnector makes, in what order, and what it returns, stores
 * and logs when one of them fails. A fake backend stands in for the driver: it records calls with
 * their arguments and can be told to fail a named call, cut a write short, overstate its queue or
 * lose the device. A test typically prepares the fake, acts on a connector, then compares the
 * recorded calls, the captured log and the connector's values. Fake and log capture are installed
 * anew for each test, before any connector is made. Tests on IncomingData also run the event loop,
 * since the signal is not raised during Open itself.
 */
#include "FtdiTestSupport.h"
#include "LogCapture.h"

#include "DummyConnector.h"
#include "FakeFtdiBackend.h"
#include "UsbConnector.h"

#include <QtTest>

using K7V::AttributeItem;
using K7V::Connector;
using K7V::UsbConnector;
using K7V::Ftdi::FakeFtdiBackend;
using K7V::Ftdi::FtdiBackend;
using Item = K7V::UsbConnector::Attributes::Item;
using TestSupport::LogCapture;

namespace
{
// Description and serial number joined by "::", matching the device that init adds. The expected
// log texts are built from it.
const QString s_sId = QStringLiteral("Gateway::A1");

// The seven calls expected between FT_OpenEx and FT_SetEventNotification, in order. Both the
// successful open and the failing set-up are compared with this list, so a change to the order in
// the connector has to be made here too.
const QStringList s_setUpCalls{"FT_SetUSBParameters", "FT_SetTimeouts", "FT_SetLatencyTimer",
                               "FT_SetFlowControl",   "FT_SetBaudRate", "FT_SetDataCharacteristics",
                               "FT_GetComPortNumber"};
} // namespace

class UsbConnectorTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<FakeFtdiBackend> m_fake;

    /// A connector for the fake's device "A1", as the scanner reports it.
    QSharedPointer<UsbConnector> MakeConnector(unsigned int nBaudRate = 115200)
    {
        auto pConnector = QSharedPointer<UsbConnector>::create(s_sId);
        // The numbers are passed as unsigned, the type the tests later expect back in the
        // QVariant. Port 0 stands until Open has asked the driver.
        pConnector->SetValues({AttributeItem::ItemView_t(Item::sDescription, QStringLiteral("Gateway")),
                               AttributeItem::ItemView_t(Item::sSerialNumber, QStringLiteral("A1")),
                               AttributeItem::ItemView_t(Item::sBaudRate, nBaudRate),
                               AttributeItem::ItemView_t(Item::sPort, 0u)});
        return pConnector;
    }

    // Gives a connector whose opening has already been wiped from the recorded calls and the log,
    // so a test sees only what it causes itself. The pointer is null if Init fails.
    QSharedPointer<UsbConnector> OpenConnector()
    {
        auto pConnector = MakeConnector();
        if (!pConnector->Init())
            return {};
        m_fake->ClearCalls();
        LogCapture::Clear();
        return pConnector;
    }

    int Warnings(const QString &text) { return LogCapture::Count(QtWarningMsg, text); }

private Q_SLOTS:
    void init()
    {
        m_fake = TestSupport::InstallFakeFtdi();
        m_fake->AddDevice("Gateway", "A1");
        LogCapture::Install();
    }
    void cleanup()
    {
        LogCapture::Remove();
        TestSupport::RemoveFakeFtdi(m_fake);
    }

    void newConnectorHasTheUsbLeavesWithoutValues()
    {
        UsbConnector connector(s_sId);
        QCOMPARE(connector.GetId(), s_sId);
        QCOMPARE(connector.GetProtocol(), QStringLiteral("usb"));
        const auto map = connector.GetAttributes()->GetMap();
        for (const QString &sItem : {Item::sSerialNumber, Item::sDescription, Item::sBaudRate, Item::sPort})
        {
            // The key is checked separately from its value, because a null value alone would not
            // tell an empty leaf from a missing one.
            QVERIFY2(map.contains(sItem), qPrintable(sItem));
            QVERIFY(connector.GetValue(sItem).isNull());
        }
        QVERIFY(!connector.IsConnected());
    }

    // A connector copied from one of another protocol keeps that protocol, and Init turns it down
    // before the first driver call. The message is a debug line, not a warning.
    void initRefusesAForeignProtocolWithoutTouchingTheDriver()
    {
        const Connector::Ptr_t pDummy(new K7V::DummyConnector(s_sId));
        UsbConnector connector(pDummy);
        QVERIFY(!connector.Init());
        QCOMPARE(LogCapture::Count(QtDebugMsg, "[DBG] Invalid connector type - " + s_sId), 1);
        QVERIFY(m_fake->Calls().isEmpty());
    }

    void openSetsTheLineUpInOrder_data()
    {
        QTest::addColumn<unsigned int>("baudRate");
        QTest::newRow("application mode") << 115200u;
        QTest::newRow("bootloader mode") << 38400u;
    }
    void openSetsTheLineUpInOrder()
    {
        QFETCH(unsigned int, baudRate);
        auto pConnector = MakeConnector(baudRate);
        QVERIFY(pConnector->Init());
        QVERIFY(pConnector->IsConnected());

        const auto calls = m_fake->Calls();
        // Nine names: the open, the seven set-up calls and the event notification. Anything the
        // connector calls after that is not compared.
        QCOMPARE(m_fake->CallNames().mid(0, 9),
                 QStringList{"FT_OpenEx"} + s_setUpCalls + QStringList{"FT_SetEventNotification"});
        // Indexes follow the call order, so 1 to 7 are the entries of s_setUpCalls. Index 7, the
        // COM port query, is left out here because its result has a test of its own.
        QCOMPARE(calls[0].args, (QVariantList{QByteArray("A1"), FT_OPEN_BY_SERIAL_NUMBER}));
        QCOMPARE(calls[1].args, (QVariantList{4096u, 4096u}));
        // Read and write timeouts in milliseconds; they limit how long a transfer can block the
        // calling thread.
        QCOMPARE(calls[2].args, (QVariantList{25u, 25u}));
        QCOMPARE(calls[3].args, (QVariantList{16u}));
        QCOMPARE(calls[4].args, (QVariantList{0u, 0u, 0u}));
        QCOMPARE(calls[5].args, (QVariantList{baudRate}));
        // In the driver's coding this is 8 data bits, one stop bit and no parity.
        QCOMPARE(calls[6].args, (QVariantList{8u, 0u, 0u}));
        QCOMPARE(calls[8].args, (QVariantList{FT_EVENT_RXCHAR, true}));
        QCOMPARE(m_fake->BaudRate("A1"), baudRate);
        QCOMPARE(LogCapture::Taken().size(), 0);
    }

    // The driver reports -1 when no COM port is assigned. The stored value is unsigned, so -1 has
    // to be turned into 0; a plain conversion would store 4294967295.
    void portIsTheDriversNumberOrZero_data()
    {
        QTest::addColumn<int>("reported");
        QTest::addColumn<unsigned int>("stored");
        QTest::newRow("no COM port") << 0 << 0u;
        QTest::newRow("driver says none") << -1 << 0u;
        QTest::newRow("COM7") << 7 << 7u;
    }
    void portIsTheDriversNumberOrZero()
    {
        QFETCH(int, reported);
        QFETCH(unsigned int, stored);
        m_fake->SetComPortNumber("A1", reported);
        auto pConnector = MakeConnector();
        QVERIFY(pConnector->Open());
        QCOMPARE(pConnector->GetValue(Item::sPort), QVariant(stored));
    }

    // Statuses of several failures are joined with a bitwise OR. In the second row FT_IO_ERROR is
    // 4 and FT_INVALID_HANDLE is 1, so the warning ends in 5.
    void failingSetUpCallStillMakesTheOthers_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QList<quint32>>("statuses");
        QTest::addColumn<quint32>("combined");
        QTest::newRow("latency") << QStringList{"FT_SetLatencyTimer"} << QList<quint32>{FT_IO_ERROR} << FT_IO_ERROR;
        QTest::newRow("latency and flow control")
            << QStringList{"FT_SetLatencyTimer", "FT_SetFlowControl"} << QList<quint32>{FT_IO_ERROR, FT_INVALID_HANDLE}
            << (FT_IO_ERROR | FT_INVALID_HANDLE);
        QTest::newRow("port number") << QStringList{"FT_GetComPortNumber"} << QList<quint32>{FT_OTHER_ERROR}
                                     << FT_OTHER_ERROR;
    }
    // A failing set-up call does not stop the ones after it: all seven are made and a single
    // warning carries the combined status. The event notification is then not attempted, so the
    // list of calls ends with the port query.
    void failingSetUpCallStillMakesTheOthers()
    {
        QFETCH(QStringList, failing);
        QFETCH(QList<quint32>, statuses);
        QFETCH(quint32, combined);
        // The two lists are paired by index: the first status belongs to the first failing call.
        for (int i = 0; i < failing.size(); ++i)
            m_fake->FailCall(failing[i], statuses[i]);
        auto pConnector = MakeConnector();

        QVERIFY(!pConnector->Init());
        QCOMPARE(m_fake->CallNames(), QStringList{"FT_OpenEx"} + s_setUpCalls);
        QCOMPARE(Warnings(QStringLiteral("[WRN] Failed to open USB connector - %1 - %2").arg(s_sId).arg(combined)), 1);
        QVERIFY(pConnector->GetValue(Item::sPort).toUInt() == 0);

        // Half open: the device is held until the owner closes the connector.
        QVERIFY(m_fake->IsOpen("A1"));
        pConnector->Close();
        QVERIFY(!m_fake->IsOpen("A1"));
        QVERIFY(!pConnector->IsConnected());
    }

    void openFailsWithTheDriversStatus_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<quint32>("status");
        QTest::newRow("no such device") << "ZZ" << FT_DEVICE_NOT_FOUND;
        QTest::newRow("held by another program") << "B2" << FT_DEVICE_NOT_OPENED;
    }
    void openFailsWithTheDriversStatus()
    {
        QFETCH(QString, serial);
        QFETCH(quint32, status);
        // The third argument marks the device as held by another program, which makes FT_OpenEx
        // answer with FT_DEVICE_NOT_OPENED.
        m_fake->AddDevice("Other", "B2", true);
        auto pConnector = MakeConnector();
        // Only the serial number is replaced. The id stays "Gateway::A1" and still appears in the
        // warning, while the device is looked up by the serial number.
        pConnector->SetValues({AttributeItem::ItemView_t(Item::sSerialNumber, serial)});
        QVERIFY(!pConnector->Open());
        QCOMPARE(Warnings(QStringLiteral("[WRN] Failed to open USB connector - %1 - %2").arg(s_sId).arg(status)), 1);
        // No set-up call may follow a failed open, as there is no handle to use.
        QCOMPARE(m_fake->CallNames(), QStringList{"FT_OpenEx"});
        QVERIFY(!pConnector->IsConnected());
    }

    // A second Open succeeds with a warning. The calls were cleared after the first one, so any
    // FT_OpenEx found here would be a real second open.
    void openingAnOpenConnectorWarnsAndKeepsIt()
    {
        auto pConnector = OpenConnector();
        QVERIFY(pConnector);
        QVERIFY(pConnector->Open());
        QCOMPARE(Warnings("[WRN] USB device is open already - " + s_sId), 1);
        QVERIFY(!m_fake->CallNames().contains("FT_OpenEx"));
    }

    // Open returns false here although the connector is connected: the set-up is complete and the
    // port number stored, only the notification is missing. The caller therefore has to close it
    // even after a failed Open. The 4 in the warning is FT_IO_ERROR.
    void failedNotificationLeavesTheDeviceOpen()
    {
        m_fake->FailCall("FT_SetEventNotification", FT_IO_ERROR);
        m_fake->SetComPortNumber("A1", 3);
        auto pConnector = MakeConnector();
        QVERIFY(!pConnector->Open());
        QCOMPARE(Warnings("[WRN] Failed to set USB connector event notification - " + s_sId + " - 4"), 1);
        QVERIFY(pConnector->IsConnected());
        QCOMPARE(pConnector->GetValue(Item::sPort), QVariant(3u));
        pConnector->Close();
        QVERIFY(!m_fake->IsOpen("A1"));
    }

    void incomingDataComesOnceAfterOpenAndWithEachArrival()
    {
        auto pConnector = MakeConnector();
        QSignalSpy incoming(pConnector.data(), &Connector::IncomingData);
        QVERIFY(pConnector->Open());
        // The first signal comes without any data having been queued. Owners must expect it and
        // cope with an empty read.
        QTRY_COMPARE(incoming.count(), 1);
        // Another round of the event loop shows that the first signal is not repeated.
        QCoreApplication::processEvents();
        QCOMPARE(incoming.count(), 1);

        m_fake->QueueReceive("A1", QByteArray::fromHex("0102a0ff"));
        QTRY_COMPARE(incoming.count(), 2);
        QByteArray data;
        QVERIFY(pConnector->Read(data));
        QCOMPARE(data, QByteArray::fromHex("0102a0ff"));
        // Reading an emptied queue is a success that yields no bytes, not an error.
        QVERIFY(pConnector->Read(data));
        QCOMPARE(data, QByteArray());
    }

    void incomingDataFollowsTheConnectorToItsThread()
    {
        auto pConnector = MakeConnector();
        QVERIFY(pConnector->Open()); // devices open on a worker and move to the controller's thread
        QThread worker;
        worker.start();
        // Atomic because the worker thread writes them while the test thread polls them.
        std::atomic<QThread *> raisedOn{nullptr};
        std::atomic<int> raised{0};
        connect(
            pConnector.data(), &Connector::IncomingData, pConnector.data(),
            [&] {
                // The direct connection runs this in whichever thread raises the signal. The
                // thread is stored before the count goes up, so a test that sees the new count
                // also sees the matching thread.
                raisedOn = QThread::currentThread();
                ++raised;
            },
            Qt::DirectConnection);
        // No event loop has run since Open, so the first signal is still outstanding and has to be
        // raised on the worker after the move.
        pConnector->moveToThread(&worker);
        QTRY_COMPARE(raised.load(), 1);
        QCOMPARE(raisedOn.load(), &worker);
        m_fake->QueueReceive("A1", "x");
        QTRY_COMPARE(raised.load(), 2);
        QCOMPARE(raisedOn.load(), &worker);
        // An object can only be pushed away from the thread it lives in, so the move back runs on
        // the worker. The blocking call keeps this thread waiting until the connector is here
        // again; only then may the worker stop and the connector be closed.
        QMetaObject::invokeMethod(
            pConnector.data(), [&] { pConnector->moveToThread(QCoreApplication::instance()->thread()); },
            Qt::BlockingQueuedConnection);
        worker.quit();
        worker.wait();
        pConnector->Close();
    }

    // An empty queue still leads to one FT_Read, for 0 bytes, and the caller's old content is
    // replaced by an empty array.
    void readWithNothingWaitingAsksForNothingOnce()
    {
        auto pConnector = OpenConnector();
        QByteArray data("stale");
        QVERIFY(pConnector->Read(data));
        QCOMPARE(data, QByteArray());
        QCOMPARE(m_fake->CallNames(), (QStringList{"FT_GetStatus", "FT_GetQueueStatus", "FT_Read"}));
        QCOMPARE(m_fake->Calls().last().args, QVariantList{0u});
    }

    void readTakesExactlyTheBytesWaiting()
    {
        auto pConnector = OpenConnector();
        m_fake->QueueReceive("A1", "0123456789");
        QByteArray data;
        QVERIFY(pConnector->Read(data));
        QCOMPARE(data, QByteArray("0123456789"));
    }

    void shortReadHandsOnOnlyWhatWasRead()
    {
        auto pConnector = OpenConnector();
        m_fake->QueueReceive("A1", "abcde");
        // The driver claims 3 bytes more than it holds: 8 are asked for and 5 arrive. The result
        // must be cut to those 5 rather than padded, and Read returns false, so a failed Read can
        // still hand over usable data.
        m_fake->OverstateQueue("A1", 3);
        QByteArray data;
        QVERIFY(!pConnector->Read(data));
        QCOMPARE(data, QByteArray("abcde"));
        QCOMPARE(Warnings("[WRN] Incomplete read from USB connector - " + s_sId), 1);
    }

    // The caller's buffer depends on where the failure happens. If the queue length cannot be had,
    // it is left untouched; once FT_Read has been tried, it is empty.
    void readFailuresWarn_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("queue status") << "FT_GetQueueStatus" << QByteArray("untouched");
        QTest::newRow("read") << "FT_Read" << QByteArray();
    }
    void readFailuresWarn()
    {
        QFETCH(QString, failing);
        QFETCH(QByteArray, left);
        auto pConnector = OpenConnector();
        m_fake->QueueReceive("A1", "abc");
        m_fake->FailCall(failing, FT_IO_ERROR);
        QByteArray data("untouched");
        QVERIFY(!pConnector->Read(data));
        QCOMPARE(data, left);
        QCOMPARE(Warnings("[WRN] Failed to read from USB connector - " + s_sId), 1);
    }

    void writeHandsOverEveryByte()
    {
        auto pConnector = OpenConnector();
        // The leading zero byte shows that the length comes from the array and not from a string
        // terminator.
        QVERIFY(pConnector->Write(QByteArray::fromHex("00ff10")));
        QCOMPARE(m_fake->Written("A1"), QByteArray::fromHex("00ff10"));
        QCOMPARE(LogCapture::Taken().size(), 0);
    }

    // Only 2 of 4 bytes are accepted. Write returns false and does not send the remaining "cd"
    // itself, so a caller that simply repeats the whole write would send "ab" twice.
    void partialWriteIsNotSentAgain()
    {
        auto pConnector = OpenConnector();
        m_fake->LimitWrite("A1", 2);
        QVERIFY(!pConnector->Write("abcd"));
        QCOMPARE(m_fake->Written("A1"), QByteArray("ab"));
        QCOMPARE(Warnings("[WRN] Incomplete write to USB connector - " + s_sId), 1);
    }

    void failedWriteWarns()
    {
        auto pConnector = OpenConnector();
        m_fake->FailCall("FT_Write", FT_IO_ERROR);
        QVERIFY(!pConnector->Write("abcd"));
        QCOMPARE(Warnings("[WRN] Failed to write to USB connector - " + s_sId), 1);
    }

    // Both directions are refused before the driver is reached, each with its own warning, and the
    // caller's buffer keeps its content.
    void closedConnectorRefusesToMoveBytes()
    {
        auto pConnector = MakeConnector();
        QByteArray data("kept");
        QVERIFY(!pConnector->Write("x"));
        QVERIFY(!pConnector->Read(data));
        QCOMPARE(data, QByteArray("kept"));
        QCOMPARE(Warnings("[WRN] USB connector is not opened - " + s_sId), 2);
        QVERIFY(m_fake->Calls().isEmpty());
    }

    void setBaudRateChangesTheOpenDevice()
    {
        auto pConnector = OpenConnector();
        pConnector->SetBaudRate(38400);
        QCOMPARE(m_fake->CallNames(), QStringList{"FT_SetBaudRate"});
        QCOMPARE(m_fake->BaudRate("A1"), 38400u);
        QCOMPARE(pConnector->GetValue(Item::sBaudRate), QVariant(38400u));
    }

    // The new rate is compared with the stored one first, so repeating 115200 costs no driver
    // call.
    void setBaudRateWithTheStoredRateDoesNothing()
    {
        auto pConnector = OpenConnector();
        pConnector->SetBaudRate(115200);
        QVERIFY(m_fake->Calls().isEmpty());
    }

    void setBaudRateKeepsTheRateWhenRefused_data()
    {
        QTest::addColumn<bool>("open");
        QTest::newRow("closed connector") << false;
        QTest::newRow("driver refuses") << true;
    }
    // The stored rate changes only when the driver has accepted the new one. A closed connector
    // and a refusing driver give the same result: 115200 stays and one warning is logged.
    void setBaudRateKeepsTheRateWhenRefused()
    {
        QFETCH(bool, open);
        auto pConnector = open ? OpenConnector() : MakeConnector();
        m_fake->FailCall("FT_SetBaudRate", FT_INVALID_BAUD_RATE);
        pConnector->SetBaudRate(38400);
        QCOMPARE(pConnector->GetValue(Item::sBaudRate), QVariant(115200u));
        QCOMPARE(Warnings("[WRN] Failed to set USB connector's baud rate - " + s_sId), 1);
    }

    // IsConnected notices the loss at once, without the event loop, but no Disconnected signal
    // follows. Owners have to ask; they are not told. Closing a connector whose device is gone
    // logs nothing.
    void unplugMakesTheConnectorNotConnected()
    {
        auto pConnector = OpenConnector();
        QSignalSpy disconnected(pConnector.data(), &Connector::Disconnected);
        QVERIFY(pConnector->IsConnected());
        m_fake->Unplug("A1");
        QVERIFY(!pConnector->IsConnected());
        QCoreApplication::processEvents();
        QCOMPARE(disconnected.count(), 0);
        pConnector->Close();
        QCOMPARE(LogCapture::Taken().size(), 0);
    }

    // The signal still due from Open must not arrive once the connector is closed. A second Close
    // makes no driver calls, and the same object can be opened again.
    void closeReleasesTheDeviceAndTheNotifier()
    {
        auto pConnector = MakeConnector();
        QSignalSpy incoming(pConnector.data(), &Connector::IncomingData);
        QVERIFY(pConnector->Open());
        pConnector->Close();
        QVERIFY(!m_fake->IsOpen("A1"));
        QVERIFY(!pConnector->IsConnected());
        QCoreApplication::processEvents();
        QCOMPARE(incoming.count(), 0); // the notifier went before the loop ran
        m_fake->ClearCalls();
        pConnector->Close();
        QVERIFY(m_fake->Calls().isEmpty());
        QVERIFY(pConnector->Open()); // and it opens again
    }

    // The handle is kept when FT_Close fails. Otherwise the second Close, after the failure is
    // lifted, would have nothing to release and the device would stay held.
    void refusedCloseLeavesTheConnectorOpen()
    {
        auto pConnector = OpenConnector();
        m_fake->FailCall("FT_Close", FT_IO_ERROR);
        pConnector->Close();
        QCOMPARE(Warnings("[WRN] Failed to close USB device - " + s_sId), 1);
        QVERIFY(pConnector->IsConnected());
        m_fake->ClearFailures();
        pConnector->Close();
        QVERIFY(!pConnector->IsConnected());
    }

    // A copy takes over the id and the values but not the open device, so it starts closed and the
    // original stays connected. The warning points out that the device is already in use.
    void copyOfAnOpenConnectorWarnsAndIsClosed()
    {
        auto pConnector = OpenConnector();
        UsbConnector copy(pConnector.staticCast<Connector>());
        QCOMPARE(Warnings("[WRN] Creating a Device with a Connector that is already in use - " + s_sId), 1);
        QVERIFY(!copy.IsConnected());
        QCOMPARE(copy.GetId(), s_sId);
        QCOMPARE(copy.GetValue(Item::sSerialNumber), QVariant(QStringLiteral("A1")));
        QVERIFY(pConnector->IsConnected());
    }
};

QTEST_GUILESS_MAIN(UsbConnectorTest)
#include "tst_usbconnector.moc"
