/*
 * Drives a fake FTDI driver through the FT_ functions and checks the statuses, listings and bytes
 * it gives back. The test slots share the fake in m_fake: init puts it in place before a test and
 * cleanup takes it away after, so devices, queued bytes and forced failures don't carry over. A
 * test plugs in devices with AddDevice, opens one to get a handle, and compares what the FT_
 * functions report with what the fake's own methods, such as Calls, Written and BaudRate, have
 * kept.
 */
#include "FakeFtdiBackend.h"
#include "FtdiApi.h"
#include "FtdiEvent.h"
#include "FtdiTestSupport.h"

#include <QtTest>

#include <cstddef>
#include <cstring>

using K7V::Ftdi::FakeFtdiBackend;
using K7V::Ftdi::FtdiBackend;
using K7V::Ftdi::FtdiEvent;

namespace
{
// A text in a device node may fill its field to the last byte, without a NUL. strnlen stops at the
// first NUL or at size, so a 16-byte serial field full of text gives 16 bytes and doesn't run on
// into Description.
QByteArray FieldText(const char *field, int size)
{
    return QByteArray(field, qsizetype(strnlen(field, size_t(size))));
}
} // namespace

class FakeFtdiBackendTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<FakeFtdiBackend> m_fake;

    // The first call builds the list and gives its length, the second copies the nodes out. The
    // result is empty both when there are no devices and when a call fails.
    QList<FT_DEVICE_LIST_INFO_NODE> List()
    {
        std::uint32_t count = 0;
        if (FT_CreateDeviceInfoList(&count) != FT_OK)
            return {};
        QList<FT_DEVICE_LIST_INFO_NODE> nodes(count);
        if (FT_GetDeviceInfoList(nodes.data(), &count) != FT_OK)
            return {};
        nodes.resize(count);
        return nodes;
    }

    FT_HANDLE Open(const char *serial)
    {
        FT_HANDLE handle = nullptr;
        return FT_OpenEx(serial, FT_OPEN_BY_SERIAL_NUMBER, &handle) == FT_OK ? handle : nullptr;
    }

private Q_SLOTS:
    void init() { m_fake = TestSupport::InstallFakeFtdi(); }
    void cleanup() { TestSupport::RemoveFakeFtdi(m_fake); }

    // The offsets are fixed: four 32-bit fields take bytes 0 to 15, the serial 16 to 31, the
    // description 32 to 95 and the handle 96 to 103. The total of 104 holds where a pointer has 8
    // bytes.
    void nodeHasTheDriverLayout()
    {
        QCOMPARE(sizeof(FT_DEVICE_LIST_INFO_NODE), size_t(104));
        QCOMPARE(offsetof(FT_DEVICE_LIST_INFO_NODE, Flags), size_t(0));
        QCOMPARE(offsetof(FT_DEVICE_LIST_INFO_NODE, Type), size_t(4));
        QCOMPARE(offsetof(FT_DEVICE_LIST_INFO_NODE, ID), size_t(8));
        QCOMPARE(offsetof(FT_DEVICE_LIST_INFO_NODE, LocId), size_t(12));
        QCOMPARE(offsetof(FT_DEVICE_LIST_INFO_NODE, SerialNumber), size_t(16));
        QCOMPARE(offsetof(FT_DEVICE_LIST_INFO_NODE, Description), size_t(32));
        QCOMPARE(offsetof(FT_DEVICE_LIST_INFO_NODE, ftHandle), size_t(96));
    }

    // The third argument of AddDevice makes a device count as held by someone else: it is flagged
    // as opened, but its handle stays null because it wasn't opened here.
    void listingReportsEveryDeviceWithItsTexts()
    {
        m_fake->AddDevice("Gateway", "A1");
        m_fake->AddDevice("Other", "B2", true);
        const auto nodes = List();
        QCOMPARE(nodes.size(), 2);
        QCOMPARE(FieldText(nodes[0].Description, FT_DESCRIPTION_SIZE), QByteArray("Gateway"));
        QCOMPARE(FieldText(nodes[0].SerialNumber, FT_SERIAL_NUMBER_SIZE), QByteArray("A1"));
        QCOMPARE(nodes[0].Flags & FT_FLAGS_OPENED, 0u);
        QVERIFY(!nodes[0].ftHandle);
        QCOMPARE(nodes[1].Flags & FT_FLAGS_OPENED, FT_FLAGS_OPENED);
        QVERIFY(!nodes[1].ftHandle);
    }

    void deviceOpenHereIsListedWithItsHandle()
    {
        m_fake->AddDevice("Gateway", "A1");
        const FT_HANDLE handle = Open("A1");
        QVERIFY(handle);
        const auto nodes = List();
        QCOMPARE(nodes.size(), 1);
        QCOMPARE(nodes[0].Flags & FT_FLAGS_OPENED, FT_FLAGS_OPENED);
        QCOMPARE(nodes[0].ftHandle, handle);
        QCOMPARE(FT_Close(handle), FT_OK);
    }

    // The 70 and 20 characters are cut to the field sizes of 64 and 16, which leaves no byte for a
    // terminator.
    void textsThatFillTheirFieldHaveNoTerminator()
    {
        m_fake->AddDevice(QByteArray(70, 'D'), QByteArray(20, 'S'));
        const auto nodes = List();
        QCOMPARE(nodes.size(), 1);
        QCOMPARE(FieldText(nodes[0].SerialNumber, FT_SERIAL_NUMBER_SIZE), QByteArray(16, 'S'));
        QCOMPARE(FieldText(nodes[0].Description, FT_DESCRIPTION_SIZE), QByteArray(64, 'D'));
    }

    void infoListNeverWritesPastTheGivenCapacity()
    {
        m_fake->AddDevice("One", "1");
        std::uint32_t count = 0;
        QCOMPARE(FT_CreateDeviceInfoList(&count), FT_OK);
        QCOMPARE(count, 1u);
        m_fake->AddDevice("Two", "2");
        QCOMPARE(FT_CreateDeviceInfoList(&count), FT_OK);
        QCOMPARE(count, 2u);

        FT_DEVICE_LIST_INFO_NODE nodes[2];
        // The pattern marks memory that nobody has written to. Two devices are plugged in but
        // capacity claims room for one, so Flags of the second node must still read 0x5a5a5a5a
        // afterwards.
        std::memset(nodes, 0x5a, sizeof nodes);
        std::uint32_t capacity = 1;
        QCOMPARE(FT_GetDeviceInfoList(nodes, &capacity), FT_OK);
        QCOMPARE(capacity, 1u);
        QCOMPARE(FieldText(nodes[0].SerialNumber, FT_SERIAL_NUMBER_SIZE), QByteArray("1"));
        QCOMPARE(nodes[1].Flags, 0x5a5a5a5au);
    }

    void openingFailsWithTheDriverStatus_data()
    {
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<quint32>("status");
        QTest::newRow("unknown serial") << QByteArray("ZZ") << FT_OPEN_BY_SERIAL_NUMBER << FT_DEVICE_NOT_FOUND;
        QTest::newRow("held elsewhere") << QByteArray("B2") << FT_OPEN_BY_SERIAL_NUMBER << FT_DEVICE_NOT_OPENED;
        // A1 is plugged in and free, so the mode alone makes this open fail.
        QTest::newRow("unsupported open mode") << QByteArray("A1") << quint32(4) << FT_INVALID_PARAMETER;
    }
    void openingFailsWithTheDriverStatus()
    {
        QFETCH(QByteArray, serial);
        QFETCH(quint32, flags);
        QFETCH(quint32, status);
        m_fake->AddDevice("Gateway", "A1");
        m_fake->AddDevice("Other", "B2", true);
        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_OpenEx(serial.constData(), flags, &handle), status);
        QVERIFY(!handle);
    }

    void secondOpenOfTheSameDeviceFails()
    {
        m_fake->AddDevice("Gateway", "A1");
        const FT_HANDLE handle = Open("A1");
        QVERIFY(handle);
        FT_HANDLE second = nullptr;
        QCOMPARE(FT_OpenEx("A1", FT_OPEN_BY_SERIAL_NUMBER, &second), FT_DEVICE_NOT_OPENED);
        QCOMPARE(FT_Close(handle), FT_OK);
        QVERIFY(Open("A1"));
    }

    // The fake leaves handles and output pointers out of the recorded arguments: FT_OpenEx is kept
    // as serial and mode, FT_SetBaudRate as the rate alone.
    void callsAreRecordedWithTheirArguments()
    {
        m_fake->AddDevice("Gateway", "A1");
        const FT_HANDLE handle = Open("A1");
        QCOMPARE(FT_SetUSBParameters(handle, 4096, 4096), FT_OK);
        QCOMPARE(FT_SetBaudRate(handle, 115200), FT_OK);
        QCOMPARE(FT_SetDataCharacteristics(handle, FT_BITS_8, FT_STOP_BITS_1, FT_PARITY_NONE), FT_OK);
        const auto calls = m_fake->Calls();
        QCOMPARE(m_fake->CallNames(),
                 (QStringList{"FT_OpenEx", "FT_SetUSBParameters", "FT_SetBaudRate", "FT_SetDataCharacteristics"}));
        QCOMPARE(calls[0].args, (QVariantList{QByteArray("A1"), 1u}));
        QCOMPARE(calls[1].args, (QVariantList{4096u, 4096u}));
        QCOMPARE(calls[2].args, (QVariantList{115200u}));
        QCOMPARE(calls[3].args, (QVariantList{8u, 0u, 0u}));
        QCOMPARE(m_fake->BaudRate("A1"), 115200u);
    }

    // FailCall works by function name, so FT_SetLatencyTimer goes through while FT_SetBaudRate
    // fails. The rate stays at 0, its value before one is set, until ClearFailures lets the call
    // act again.
    void failingCallReturnsItsStatusAndDoesNotAct()
    {
        m_fake->AddDevice("Gateway", "A1");
        const FT_HANDLE handle = Open("A1");
        m_fake->FailCall("FT_SetBaudRate", FT_INVALID_BAUD_RATE);
        QCOMPARE(FT_SetBaudRate(handle, 38400), FT_INVALID_BAUD_RATE);
        QCOMPARE(m_fake->BaudRate("A1"), 0u);
        QCOMPARE(FT_SetLatencyTimer(handle, 16), FT_OK);
        m_fake->ClearFailures();
        QCOMPARE(FT_SetBaudRate(handle, 38400), FT_OK);
        QCOMPARE(m_fake->BaudRate("A1"), 38400u);
    }

    // Ten bytes are waiting. The first read takes four; the second asks for 16 and gets the six
    // that are left, with FT_OK and a smaller count instead of an error.
    void queuedBytesAreReadInOrder()
    {
        m_fake->AddDevice("Gateway", "A1");
        const FT_HANDLE handle = Open("A1");
        m_fake->QueueReceive("A1", "0123456789");
        std::uint32_t waiting = 0;
        QCOMPARE(FT_GetQueueStatus(handle, &waiting), FT_OK);
        QCOMPARE(waiting, 10u);
        char buffer[16] = {};
        std::uint32_t read = 0;
        QCOMPARE(FT_Read(handle, buffer, 4, &read), FT_OK);
        QCOMPARE(QByteArray(buffer, read), QByteArray("0123"));
        QCOMPARE(FT_Read(handle, buffer, 16, &read), FT_OK);
        QCOMPARE(QByteArray(buffer, read), QByteArray("456789"));
        QCOMPARE(FT_Read(handle, buffer, 0, &read), FT_OK);
        QCOMPARE(read, 0u);
    }

    // A cut write still returns FT_OK, so the count is what tells the caller. With a limit of 2,
    // "defg" adds just "de" to the "abc" already kept.
    void writtenBytesAreKeptAndCanBeCut()
    {
        m_fake->AddDevice("Gateway", "A1");
        const FT_HANDLE handle = Open("A1");
        std::uint32_t written = 0;
        QCOMPARE(FT_Write(handle, "abc", 3, &written), FT_OK);
        QCOMPARE(written, 3u);
        m_fake->LimitWrite("A1", 2);
        QCOMPARE(FT_Write(handle, "defg", 4, &written), FT_OK);
        QCOMPARE(written, 2u);
        QCOMPARE(m_fake->Written("A1"), QByteArray("abcde"));
    }

    // Bytes queued before the event was registered don't set it: "x" leaves it unsignalled, "y"
    // sets it. The event resets itself, so Take clears the signal it reports.
    void queuedBytesSetTheReceiveEvent()
    {
        m_fake->AddDevice("Gateway", "A1");
        const FT_HANDLE handle = Open("A1");
        const auto event = FtdiEvent::Create(false, false);
        m_fake->QueueReceive("A1", "x");
        QVERIFY(!event->IsSignalled());
        QCOMPARE(FT_SetEventNotification(handle, FT_EVENT_RXCHAR, event), FT_OK);
        m_fake->QueueReceive("A1", "y");
        QVERIFY(event->Take());
        QVERIFY(!event->IsSignalled());
    }

    // Unplugging doesn't free the handle. Calls on it give FT_IO_ERROR while the device is gone
    // from the listing, closing still succeeds, and after that the handle is unknown.
    void unplugMakesTheHandleFailUntilClosed()
    {
        m_fake->AddDevice("Gateway", "A1");
        const FT_HANDLE handle = Open("A1");
        QCOMPARE(FT_GetStatus(handle, nullptr, nullptr, nullptr), FT_OK);
        m_fake->Unplug("A1");
        QCOMPARE(FT_GetStatus(handle, nullptr, nullptr, nullptr), FT_IO_ERROR);
        std::uint32_t written = 0;
        QCOMPARE(FT_Write(handle, "a", 1, &written), FT_IO_ERROR);
        QVERIFY(List().isEmpty());
        QCOMPARE(FT_Close(handle), FT_OK);
        QCOMPARE(FT_GetStatus(handle, nullptr, nullptr, nullptr), FT_INVALID_HANDLE);
    }

    void closedHandleIsInvalid()
    {
        m_fake->AddDevice("Gateway", "A1");
        const FT_HANDLE handle = Open("A1");
        QCOMPARE(FT_Close(handle), FT_OK);
        QCOMPARE(FT_Close(handle), FT_INVALID_HANDLE);
        QCOMPARE(FT_SetBaudRate(handle, 9600), FT_INVALID_HANDLE);
        QCOMPARE(FT_SetBaudRate(nullptr, 9600), FT_INVALID_HANDLE);
    }

    // Arguments are checked before the call is recorded and before the device is looked up: no A1
    // is plugged in, yet the missing output pointer gives FT_INVALID_PARAMETER, not
    // FT_DEVICE_NOT_FOUND.
    void nullArgumentsAreRejected()
    {
        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_CreateDeviceInfoList(nullptr), FT_INVALID_PARAMETER);
        QCOMPARE(FT_OpenEx(nullptr, FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_INVALID_PARAMETER);
        QCOMPARE(FT_OpenEx("A1", FT_OPEN_BY_SERIAL_NUMBER, nullptr), FT_INVALID_PARAMETER);
        std::uint32_t count = 3;
        QCOMPARE(FT_GetDeviceInfoList(nullptr, &count), FT_INVALID_PARAMETER);
        QVERIFY(m_fake->Calls().isEmpty());
    }
};

QTEST_GUILESS_MAIN(FakeFtdiBackendTest)
#include "tst_fakeftdibackend.moc"
