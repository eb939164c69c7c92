/*
 * Tests the helper functions in Utils: checksums, byte order, fixed-size text fields, byte search,
 * MAC addresses, random values, time and network interfaces. Most tests pair a table of rows with
 * a function that runs once per row. The checksum is also compared with Python's binascii, which
 * gets all buffers in one run and returns its answers in the same order. The network tests depend
 * on the interfaces of the sandbox they require, while the others build their own input.
 */
#include "TestSupport.h"
#include "Utils.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <set>
#include <thread>
#include <vector>

using namespace K7V;

namespace
{
// One buffer per line as hexadecimal; the oracle answers one CRC per line.
QList<unsigned> OracleCrcs(const QList<QByteArray> &buffers, const QList<unsigned> &starts)
{
    QByteArray input;
    // An empty buffer gives a line with the start value and a trailing space. The script strips
    // the space and finds no separator, so the data is empty and the start value comes back as the
    // CRC.
    for (qsizetype i = 0; i < buffers.size(); ++i)
        input += QByteArray::number(starts[i]) + ' ' + buffers[i].toHex() + '\n';
    const auto result =
        TestSupport::RunPython(QStringLiteral("import binascii, sys\n"
                                              "for line in sys.stdin:\n"
                                              "    start, _, data = line.strip().partition(' ')\n"
                                              "    print(binascii.crc_hqx(bytes.fromhex(data), int(start)))\n"),
                               {}, input);
    QList<unsigned> crcs;
    // A failed run gives an empty list, which the caller notices by comparing sizes.
    if (result.exitCode != 0)
    {
        qWarning() << "python failed:" << result.err;
        return crcs;
    }
    for (const QByteArray &line : result.out.split('\n'))
    {
        if (!line.isEmpty())
            crcs.append(line.toUInt());
    }
    return crcs;
}

// The length is narrowed to 16 bits, so buffers must stay below 65536 bytes; the longest one used
// here has 4096.
unsigned short Crc(const QByteArray &bytes, unsigned short start = 0)
{
    return Utils::Crc16(bytes.constData(), static_cast<unsigned short>(bytes.size()), start);
}
} // namespace

class UtilsBytesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crcMatchesKnownCheckValues_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("expected");

        // Both check values come from the same polynomial over the same nine digits; only the
        // start value differs.
        QTest::newRow("XMODEM check value") << QByteArray("123456789") << 0 << 0x31C3;
        QTest::newRow("CCITT-FALSE check value") << QByteArray("123456789") << 0xFFFF << 0x29B1;
        QTest::newRow("no bytes keeps start 0") << QByteArray() << 0 << 0;
        QTest::newRow("no bytes keeps any start") << QByteArray() << 0xBEEF << 0xBEEF;
        // With start 0 and one byte of input, nothing else is mixed in, so the result is the table
        // entry for that byte.
        QTest::newRow("byte 1 is table entry 1") << QByteArray(1, '\x01') << 0 << 0x1021;
        QTest::newRow("byte 255 is last table entry") << QByteArray(1, '\xFF') << 0 << 0x1EF0;
    }

    void crcMatchesKnownCheckValues()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, start);
        QFETCH(int, expected);
        QCOMPARE(int(Crc(data, static_cast<unsigned short>(start))), expected);
    }

    void crcEqualsPythonOnRandomBuffersAndChainedSplits()
    {
        // The fixed seed makes each run use the same buffers, so a mismatch can be reproduced.
        QRandomGenerator random(20260412);
        QList<QByteArray> buffers;
        QList<unsigned> starts;
        for (int i = 0; i < 200; ++i)
        {
            // The upper bound is exclusive: the first ten buffers have 0 to 7 bytes, the others 0
            // to 4096. Leaving the memory uninitialized is fine because the loop below writes
            // every byte.
            QByteArray buffer(random.bounded(i < 10 ? 8 : 4097), Qt::Uninitialized);
            for (char &c : buffer)
                c = static_cast<char>(random.bounded(256));
            buffers.append(buffer);
            // Every fourth buffer starts from a random 16-bit value, the others from 0.
            starts.append(i % 4 == 0 ? random.bounded(0x10000) : 0);
        }
        const QList<unsigned> expected = OracleCrcs(buffers, starts);
        // This also protects the indexing below, since a mismatch ends the test before expected[i]
        // is read.
        QCOMPARE(expected.size(), buffers.size());

        for (qsizetype i = 0; i < buffers.size(); ++i)
        {
            const QByteArray &buffer = buffers[i];
            const auto start = static_cast<unsigned short>(starts[i]);
            QCOMPARE(unsigned(Crc(buffer, start)), expected[i]);

            // Every split point of short buffers, a few random ones of long buffers.
            QList<qsizetype> splits;
            // A split at 0 or at the full size leaves one part empty, which must not disturb the
            // chain. Long buffers have at least 17 bytes here, so size() - 1 is a valid split.
            if (buffer.size() <= 16)
                for (qsizetype s = 0; s <= buffer.size(); ++s)
                    splits.append(s);
            else
                splits = {0,
                          1,
                          buffer.size() / 2,
                          buffer.size() - 1,
                          buffer.size(),
                          random.bounded(qsizetype(0), buffer.size() + 1)};
            for (const qsizetype split : splits)
            {
                // The CRC of the first part is the start value for the second, and the result must
                // equal the CRC of the whole buffer.
                const unsigned short head = Crc(buffer.left(split), start);
                const unsigned short chained = Crc(buffer.mid(split), head);
                // A null pointer with length 0 must return the start value unchanged, so this
                // extra call tests that case without altering the result.
                QCOMPARE(unsigned(Utils::Crc16(nullptr, 0, chained)), expected[i]);
            }
        }
    }

    void swapBytesReversesByteOrder()
    {
        // The cast selects the 16-bit form, as a plain literal would be an int; the u suffix
        // selects the 32-bit one. Swapping twice must restore the input.
        QCOMPARE(Utils::SwapBytes(static_cast<unsigned short>(0x1234)), static_cast<unsigned short>(0x3412));
        QCOMPARE(Utils::SwapBytes(0x12345678u), 0x78563412u);
        QCOMPARE(Utils::SwapBytes(Utils::SwapBytes(0xA1B2C3D4u)), 0xA1B2C3D4u);
        QCOMPARE(Utils::SwapBytes(Utils::SwapBytes(static_cast<unsigned short>(0xFE01))),
                 static_cast<unsigned short>(0xFE01));
    }

    void convertAndFillPadsOrTruncates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("empty is all zeros") << QString() << QByteArray(8, '\0');
        // The size is given because the constructor would otherwise stop at the first zero byte. A
        // text of eight or more characters leaves no room for a terminator, so the field is not
        // always a C string.
        QTest::newRow("short is zero padded") << "abc" << QByteArray("abc\0\0\0\0\0", 8);
        QTest::newRow("exact fills without zero") << "abcdefgh" << QByteArray("abcdefgh");
        QTest::newRow("long is cut") << "abcdefghij" << QByteArray("abcdefgh");
        // The first character exists in Latin-1 as the single byte 0xE9; the euro sign does not,
        // and becomes a question mark.
        QTest::newRow("outside Latin-1 is question mark")
            << QString::fromUtf8("\u00e9\u20ac") << QByteArray("\xe9?\0\0\0\0\0\0", 8);
    }

    void convertAndFillPadsOrTruncates()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        // Two bytes longer than the field and filled with 0x55, so padding counts only if zeros
        // were really written, and a write one byte too far changes field[8].
        unsigned char field[10];
        std::memset(field, 0x55, sizeof field);
        Utils::ConvertAndFill(text, field, 8);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(field), 8), expected);
        QCOMPARE(field[8], 0x55); // nothing written past the field
    }

    void findSequenceFindsFirstOccurrence_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("sequence");
        QTest::addColumn<int>("expected");

        QTest::newRow("at start") << QByteArray("V3V3abc") << QByteArray("V3") << 0;
        QTest::newRow("first of two") << QByteArray("xxabab") << QByteArray("ab") << 2;
        QTest::newRow("at the very end") << QByteArray("0123456789") << QByteArray("789") << 7;
        QTest::newRow("whole data") << QByteArray("abc") << QByteArray("abc") << 0;
        QTest::newRow("absent") << QByteArray("abcdef") << QByteArray("abd") << -1;
        QTest::newRow("longer than data") << QByteArray("ab") << QByteArray("abc") << -1;
        // An empty sequence matches at index 0, even in empty data; -1 is kept for a sequence that
        // does not occur.
        QTest::newRow("empty sequence") << QByteArray("ab") << QByteArray() << 0;
        QTest::newRow("empty data, empty sequence") << QByteArray() << QByteArray() << 0;
        QTest::newRow("empty data") << QByteArray() << QByteArray("a") << -1;
        // The search goes by length, not by terminator. Index 1 holds 00 00 and fails, index 2
        // holds 00 02 and matches. The explicit sizes keep the zeros in the test data.
        QTest::newRow("zero bytes") << QByteArray("\x01\x00\x00\x02", 4) << QByteArray("\x00\x02", 2) << 2;
    }

    void findSequenceFindsFirstOccurrence()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, sequence);
        QFETCH(int, expected);
        // Exact-size heap copies, so the sanitizer sees any read past either buffer.
        std::vector<unsigned char> dataCopy(data.begin(), data.end());
        std::vector<unsigned char> sequenceCopy(sequence.begin(), sequence.end());
        // An empty vector may return a null data pointer, so the empty rows can also pass null
        // with length 0.
        QCOMPARE(Utils::FindSequence(dataCopy.data(), static_cast<unsigned>(dataCopy.size()), sequenceCopy.data(),
                                     static_cast<unsigned>(sequenceCopy.size())),
                 expected);
    }

    void macAddressFromBytesFormatsSixBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        QTest::newRow("six bytes") << QByteArray::fromHex("001a2b3c4d5e") << "00:1a:2b:3c:4d:5e";
        QTest::newRow("all ones") << QByteArray::fromHex("ffffffffffff") << "ff:ff:ff:ff:ff:ff";
        // Any length other than six gives the all-zero address, not an empty text or a partial
        // one.
        QTest::newRow("five bytes") << QByteArray::fromHex("001a2b3c4d") << "00:00:00:00:00:00";
        QTest::newRow("seven bytes") << QByteArray::fromHex("001a2b3c4d5e6f") << "00:00:00:00:00:00";
        QTest::newRow("empty") << QByteArray() << "00:00:00:00:00:00";
    }

    void macAddressFromBytesFormatsSixBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(Utils::MacAddressFromBytes(bytes), expected);
    }

    void macAddressFromStringReadsSixParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("expected");

        const QByteArray zeros(6, '\0');
        QTest::newRow("lower case") << "00:1a:2b:3c:4d:5e" << QByteArray::fromHex("001a2b3c4d5e");
        QTest::newRow("upper case") << "00:1A:2B:3C:4D:5E" << QByteArray::fromHex("001a2b3c4d5e");
        QTest::newRow("single digits") << "0:1:2:3:4:f" << QByteArray::fromHex("00010203040f");
        // A part may have more than two digits; only its low byte is kept, so 0x15e becomes 0x5e.
        QTest::newRow("long part keeps low byte") << "00:1a:2b:3c:4d:15e" << QByteArray::fromHex("001a2b3c4d5e");
        // Splitting at the colons still gives six parts here, so a count alone would accept the
        // text; the empty fourth part is what makes it invalid.
        QTest::newRow("five separators, one empty") << "00:1a:2b::4d:5e" << zeros;
        QTest::newRow("not hexadecimal") << "00:1a:2b:3g:4d:5e" << zeros;
        QTest::newRow("five parts") << "00:1a:2b:3c:4d" << zeros;
        QTest::newRow("seven parts") << "00:1a:2b:3c:4d:5e:6f" << zeros;
        QTest::newRow("dashes") << "00-1a-2b-3c-4d-5e" << zeros;
        QTest::newRow("empty") << QString() << zeros;
    }

    void macAddressFromStringReadsSixParts()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, expected);
        QCOMPARE(Utils::MacAddressFromString(text), expected);
    }

    void generateUuidGivesDistinctVersion4Texts()
    {
        // The 4 opening the third group marks the version, and 8, 9, a or b opening the fourth
        // marks the variant. Upper case or surrounding braces would not match.
        static const QRegularExpression form(
            QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QSet<QString> seen;
        for (int i = 0; i < 100; ++i)
        {
            const QString uuid = Utils::GenerateUuid();
            QVERIFY2(form.match(uuid).hasMatch(), qPrintable(uuid));
            seen.insert(uuid);
        }
        QCOMPARE(seen.size(), 100);
    }

    void randomStaysInClosedRange_data()
    {
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");

        QTest::newRow("equal bounds") << 7 << 7;
        QTest::newRow("two values") << 0 << 1;
        QTest::newRow("negative range") << -3 << 2;
        QTest::newRow("byte range") << 0 << 255;
        // Here the number of possible values is 2^32, which does not fit in an int, so this row
        // covers a width that plain int arithmetic would overflow.
        QTest::newRow("full int range") << std::numeric_limits<int>::min() << std::numeric_limits<int>::max();
    }

    void randomStaysInClosedRange()
    {
        QFETCH(int, min);
        QFETCH(int, max);
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i)
        {
            const int value = Utils::Random(min, max);
            QVERIFY(value >= min && value <= max);
            seen.insert(value);
        }
        // Small ranges must be covered fully, both bounds included. For 0 to 255, with even draws,
        // the chance that 5000 of them miss some value is below one in a million. The qint64 keeps
        // the subtraction from overflowing in the full-range row.
        if (qint64(max) - min < 1000)
            QCOMPARE(qint64(seen.size()), qint64(max) - min + 1); // every value turns up
    }

    void randomIsSafeFromSeveralThreads()
    {
        constexpr int threads = 8;
        constexpr int draws = 20000;
        // Each thread writes only its own row here and its own slot in "outside", so Utils::Random
        // is the one thing they share. The results are read after all threads are joined.
        std::vector<std::vector<int>> counts(threads, std::vector<int>(4, 0));
        std::vector<std::thread> workers;
        bool outside[threads] = {};
        for (int t = 0; t < threads; ++t)
        {
            // The index t is captured by value because the loop changes it while the threads run;
            // the rest is captured by reference and outlives them, as they are joined below.
            workers.emplace_back([&, t] {
                for (int i = 0; i < draws; ++i)
                {
                    const int value = Utils::Random(0, 3);
                    if (value < 0 || value > 3)
                        outside[t] = true;
                    else
                        ++counts[t][value];
                }
            });
        }
        for (auto &worker : workers)
            worker.join();
        for (int t = 0; t < threads; ++t)
        {
            QVERIFY(!outside[t]);
            // The limit is loose: 20000 draws over four values give about 5000 each, and a count
            // passes above 2500.
            for (int v = 0; v < 4; ++v)
                QVERIFY2(counts[t][v] > draws / 8, "each value drawn about a quarter of the time");
        }
    }

    void epochTimeFollowsSystemClock()
    {
        // The two readings around the call enclose its result. The bounds are inclusive because
        // all three may fall in the same millisecond.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 now = Utils::GetEpochTime();
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY(now >= before && now <= after);
    }

    void networkInterfacesLeaveOutLoopback()
    {
        TESS_REQUIRE_SANDBOX();
        QStringList names;
        for (const auto &networkInterface : Utils::GetNetworkInterfaces())
            names.append(networkInterface.name());
        // Sorted so that the check does not depend on the order in which the system lists its
        // interfaces.
        names.sort();
        QCOMPARE(names, (QStringList{"veth0", "veth1"}));
    }

    void localIpAddressIsFirstUsableIpv4_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("sandbox side A") << "veth0"
                                        << "192.168.0.1";
        QTest::newRow("sandbox side B") << "veth1"
                                        << "192.168.0.2";
        // Loopback addresses do not count as usable, so an existing interface can still yield a
        // null address, just like an unknown name. An empty expected text stands for that null
        // address.
        QTest::newRow("loopback has only 127.0.0.1 and ::1") << "lo" << QString();
        QTest::newRow("unknown name") << "nosuchif0" << QString();
        QTest::newRow("name is case-sensitive") << "VETH0" << QString();
    }

    void localIpAddressIsFirstUsableIpv4()
    {
        TESS_REQUIRE_SANDBOX();
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QHostAddress address = Utils::GetLocalIpAddress(name);
        if (expected.isEmpty())
            QVERIFY(address.isNull());
        else
            QCOMPARE(address, QHostAddress(expected));
        // The overload taking an interface must agree with the one taking a name, also when both
        // give null for "lo". Names that match no interface skip this step.
        const auto networkInterface = QNetworkInterface::interfaceFromName(name);
        if (networkInterface.isValid())
            QCOMPARE(Utils::GetLocalIpAddress(networkInterface), address);
    }
};

QTEST_GUILESS_MAIN(UtilsBytesTest)
#include "tst_utilsbytes.moc"
