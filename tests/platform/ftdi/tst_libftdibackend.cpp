/*
 * Checks the FT_ functions with LibFtdiBackend behind them. Apart from the first test, none of
 * them picks a back end, so they run on the default one that it restores.
 */
#include "FtdiApi.h"
#include "FtdiBackend.h"
#include "LibFtdiBackend.h"

#include <QtTest>

using K7V::Ftdi::FtdiBackend;
using K7V::Ftdi::LibFtdiBackend;

// The libftdi1 back end as far as it runs without hardware: the build and CI machines have no
// FTDI converter attached.
class LibFtdiBackendTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Installing null puts the default back end in use again; the cast then checks which class
    // that is.
    void isTheBackendInUseByDefault()
    {
        FtdiBackend::Install(nullptr);
        QVERIFY(dynamic_cast<LibFtdiBackend *>(FtdiBackend::Current().get()));
    }

    void listingWithoutHardwareReportsNoDevices()
    {
        std::uint32_t count = 99;
        QCOMPARE(FT_CreateDeviceInfoList(&count), FT_OK);
        if (count > 0)
            QSKIP("an FTDI device is attached to this machine");
        FT_DEVICE_LIST_INFO_NODE node{};
        // Room for one node goes in and 0 comes back, as capacity returns the number of nodes
        // filled in.
        std::uint32_t capacity = 1;
        QCOMPARE(FT_GetDeviceInfoList(&node, &capacity), FT_OK);
        QCOMPARE(capacity, 0u);
    }

    void openingAnUnknownSerialFailsCleanly()
    {
        FT_HANDLE handle = nullptr;
        QCOMPARE(FT_OpenEx("NO-SUCH-SERIAL", FT_OPEN_BY_SERIAL_NUMBER, &handle), FT_DEVICE_NOT_FOUND);
        QVERIFY(!handle);
    }

    void callsOnAHandleItNeverGaveFail_data()
    {
        QTest::addColumn<FT_HANDLE>("handle");
        QTest::newRow("null") << FT_HANDLE(nullptr);
        // This value was not handed out by FT_OpenEx and points at nothing usable, so the back end
        // has to know its handles by value and refuse others before following one.
        QTest::newRow("made up") << reinterpret_cast<FT_HANDLE>(std::uintptr_t(0x1234));
    }
    void callsOnAHandleItNeverGaveFail()
    {
        QFETCH(FT_HANDLE, handle);
        std::uint32_t count = 0;
        std::int32_t port = 0;
        char buffer[4];
        QCOMPARE(FT_SetBaudRate(handle, 115200), FT_INVALID_HANDLE);
        QCOMPARE(FT_GetComPortNumber(handle, &port), FT_INVALID_HANDLE);
        QCOMPARE(FT_GetStatus(handle, nullptr, nullptr, nullptr), FT_INVALID_HANDLE);
        QCOMPARE(FT_Read(handle, buffer, 4, &count), FT_INVALID_HANDLE);
        QCOMPARE(FT_Write(handle, buffer, 4, &count), FT_INVALID_HANDLE);
        QCOMPARE(FT_Close(handle), FT_INVALID_HANDLE);
    }
};

Q_DECLARE_METATYPE(FT_HANDLE)

QTEST_GUILESS_MAIN(LibFtdiBackendTest)
#include "tst_libftdibackend.moc"
