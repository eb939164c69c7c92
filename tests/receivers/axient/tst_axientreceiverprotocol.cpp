/*
 * Checks how a receiver device turns bytes into tree values and change reports, and commands into
 * bytes. Some tests use a real local TCP link, built by the link fixture. The others pass packets
 * straight to ProcessIncomingData on a device without a link, which makes cuts and malformed input
 * exact. Results are read from three places: the attribute tree, a spy on the change signal and
 * the captured log. Reports may arrive through the event loop, so tests run pending events before
 * counting them.
 */
#include "AxientTestSupport.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace AxientTestSupport;
using TestSupport::LogCapture;

namespace
{
// Two packets back to back with nothing between them. The first touches only channel 2 and the
// second only channel 1, so a correct parse gives two reports that can be told apart by channel.
const QByteArray s_replyAndSample = "< REP 2 AUDIO_GAIN 030 >< SAMPLE 1 ALL 004 031 090 085 BX 31 083 00 000 >";

// A device with an AD4Q tree whose connector is linked to a server socket of the test.
struct Link_t
{
    // The tree is built before the link is opened, by feeding the model reports as if they had
    // been received. Without a model there would be no channels to create attributes for.
    Link_t()
    {
        server.listen(QHostAddress::LocalHost, 0);
        pDevice = QSharedPointer<Device>::create(Connector(server.serverPort()));
        pDevice->ProcessIncomingData("< REP MODEL {AD4Q} >< REP QUADVERSITY_MODE OFF >");
        for (const QString &c : pDevice->GetAllChannels())
            pDevice->CreateChannelAttributes(c);
        // The connector's Init runs this thread's events while it connects: the server may have
        // taken the link then.
        connected =
            pDevice->GetConnector()->Init() && (server.hasPendingConnections() || server.waitForNewConnection(30000));
        // Stays null when the link failed, so a test has to verify `connected` before it uses the
        // peer.
        pPeer = connected ? server.nextPendingConnection() : nullptr;
        QCoreApplication::processEvents();
    }

    // Everything the device wrote until 50 ms passed without more.
    QByteArray Written()
    {
        // The 50 ms start again with each arrival, so a command that comes in several pieces is
        // still collected whole. The price is at least 50 ms per call, even when nothing was
        // written.
        QByteArray bytes;
        while (pPeer->waitForReadyRead(50))
            bytes += pPeer->readAll();
        return bytes + pPeer->readAll();
    }

    // Members are destroyed in reverse order, so the device goes before the server. The server
    // owns the socket behind pPeer, which must not be deleted by the test.
    QTcpServer server;
    QSharedPointer<Device> pDevice;
    bool connected = false;
    QTcpSocket *pPeer = nullptr;
};

// A change report in a comparable form: per item its path, key and whole sub-item map.
QVariantList Comparable(const QList<QList<QVariant>> &reports)
{
    QVariantList all;
    for (const auto &report : reports)
    {
        QVariantList items;
        for (const auto &view : report.at(2).value<K7V::AttributeItem::ItemViewList_t>())
        {
            // The path is flattened to key, id, key, id and so on, so that nested items compare as
            // plain string lists.
            QStringList path;
            for (const auto &step : view.nestedItems)
                path << step.first << step.second;
            items.append(QVariantList{path, view.sItem, view.value});
        }
        // The QVariant around the list matters: appending a bare QVariantList would join its
        // elements to `all`. Wrapped, each report stays one element and the size of the result is
        // the number of reports.
        all.append(QVariant(QVariantList{report.at(0), report.at(1), items}));
    }
    return all;
}

QList<QList<QVariant>> Reports(QSignalSpy &spy)
{
    // Lets reports that are still queued reach the spy before it is copied. The spy itself is not
    // emptied, so a second call returns the earlier reports again.
    QCoreApplication::processEvents();
    QList<QList<QVariant>> reports;
    for (const auto &args : spy)
        reports.append(args);
    return reports;
}

// The reports that name at least one leaf of channel `c`.
int ReportsForChannel(const QList<QList<QVariant>> &reports, const QString &c)
{
    // A report counts once however many leaves of the channel it names. The outermost path step
    // holds the channel id; items with an empty path belong to the device itself and are passed
    // over.
    int n = 0;
    for (const auto &report : reports)
    {
        const auto items = report.at(2).value<K7V::AttributeItem::ItemViewList_t>();
        n += std::any_of(
                 items.begin(), items.end(),
                 [&](const auto &view) { return !view.nestedItems.isEmpty() && view.nestedItems.first().second == c; })
                 ? 1
                 : 0;
    }
    return n;
}

// A failing QCOMPARE in here returns from this helper only. The calling test goes on with its next
// line, although it is already marked as failed.
void CheckReplyAndSample(Device &device)
{
    const auto pTree = device.GetAttributes();
    const QVariant gain = pTree->GetValue(Channel("2"), ChannelKey::s_sAudioGain);
    // The type is checked apart from the value, because toInt() below would also accept an
    // unsigned number or a text. The value is the reported 030 less 18, which gives 12.
    QCOMPARE(gain.typeId(), QMetaType::Int);
    QCOMPARE(gain.toInt(), 12);
    QCOMPARE(pTree->GetValue(Channel("1"), ChannelKey::s_sChannelQuality).toUInt(), 4u);
    QCOMPARE(pTree->GetValue(Channel("1"), ChannelKey::s_sAudioLedBitmap).toUInt(), 31u);
    QCOMPARE(pTree->GetValue(Channel("1"), ChannelKey::s_sAudioLevelPeak).toUInt(), 90u);
    QCOMPARE(pTree->GetValue(Channel("1"), ChannelKey::s_sAudioLevelRms).toUInt(), 85u);
    QCOMPARE(pTree->GetValue(Channel("1"), ChannelKey::s_sAntennaStatus).toString(), QStringLiteral("BX"));
    QCOMPARE(pTree->GetValue(Antenna("1", "1"), AntennaKey::s_sRssiLedBitmap).toUInt(), 31u);
    QCOMPARE(pTree->GetValue(Antenna("1", "1"), AntennaKey::s_sRssi).toInt(), 83);
    // Zero is a reading like any other: 00 and 000 have to be stored as numbers and not leave the
    // leaves null, as they were before the sample.
    QCOMPARE(pTree->GetValue(Antenna("1", "2"), AntennaKey::s_sRssiLedBitmap), QVariant(0u));
    QCOMPARE(pTree->GetValue(Antenna("1", "2"), AntennaKey::s_sRssi), QVariant(0));
    // The sample writes no further antenna.
    QVERIFY(pTree->GetValue(Antenna("1", "3"), AntennaKey::s_sRssi).isNull());
}
} // namespace

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once per row, so
// the two must be renamed together. The init and cleanup slots also run around each row, which
// installs the log capture anew for it.
class TestAxientReceiverProtocol : public QObject
{
    Q_OBJECT

private slots:
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void sendsWriteExactlyTheCommand_data()
    {
        // The number selects a branch of the switch in the test; 6 goes to its default branch. A
        // new row needs a new case there.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("device GET") << 0 << QByteArray("< GET DEVICE_ID >");
        QTest::newRow("channel GET") << 1 << QByteArray("< GET 2 AUDIO_GAIN >");
        QTest::newRow("antenna GET") << 2 << QByteArray("< GET 1 RSSI 2 >");
        QTest::newRow("slot GET, same text") << 3 << QByteArray("< GET 1 RSSI 2 >");
        // The antenna and the slot request share one wire format, with the index after the item
        // name. The text alone therefore does not show which of the two was meant.
        QTest::newRow("device SET") << 4 << QByteArray("< SET DEVICE_ID {Stage-L} >");
        // The braces come from the caller: the send functions put the value into the command as it
        // is given.
        QTest::newRow("channel SET") << 5 << QByteArray("< SET 1 CHAN_NAME {Vox 1} >");
        QTest::newRow("raw write") << 6 << QByteArray("< GET 3 METER_RATE >");
    }

    void sendsWriteExactlyTheCommand()
    {
        QFETCH(int, operation);
        QFETCH(QByteArray, written);
        Link_t link;
        QVERIFY(link.connected);
        Device &device = *link.pDevice;
        bool fSent = false;
        switch (operation)
        {
        case 0:
            fSent = device.SendDeviceRequest("DEVICE_ID");
            break;
        case 1:
            fSent = device.SendChannelRequest("AUDIO_GAIN", "2");
            break;
        case 2:
            fSent = device.SendChannelAntennaRequest("RSSI", "1", "2");
            break;
        case 3:
            fSent = device.SendChannelSlotRequest("RSSI", "1", "2");
            break;
        case 4:
            fSent = device.SendDeviceConfigSet("DEVICE_ID", "{Stage-L}");
            break;
        case 5:
            fSent = device.SendChannelConfigSet("CHAN_NAME", "1", "{Vox 1}");
            break;
        default:
            fSent = device.TcpExecute("< GET 3 METER_RATE >");
            break;
        }
        QVERIFY(fSent);
        // The whole output is compared, so a line ending, a repeat or a second command would fail
        // the test as well.
        QCOMPARE(link.Written(), written);
    }

    void sendsFailWithoutLink()
    {
        // This device has a tree but was never connected, so the send has to report failure
        // through its return value.
        const auto pDevice = LoadedTree(QStringLiteral("AD4D"));
        QVERIFY(!pDevice->SendDeviceRequest("DEVICE_ID"));
    }

    void receivedPacketsFillTheTreeThroughTheLink()
    {
        Link_t link;
        QVERIFY(link.connected);
        QSignalSpy reports(link.pDevice.data(), &Device::AttributesUpdated);
        link.pPeer->write(s_replyAndSample);
        link.pPeer->flush();
        // Antenna 2's RSSI is the last field of the last packet. Once it is no longer null, both
        // packets have been processed and the other values can be checked.
        QTRY_VERIFY(!link.pDevice->GetAttributes()->GetValue(Antenna("1", "2"), AntennaKey::s_sRssi).isNull());
        CheckReplyAndSample(*link.pDevice);
        // The tree may be filled before the reports have gone out, so the count is waited for and
        // not read at once.
        QTRY_COMPARE(reports.size(), 2);
        const auto all = Reports(reports);
        QCOMPARE(ReportsForChannel(all, "1"), 1);
        QCOMPARE(ReportsForChannel(all, "2"), 1);
        // A report carries the family, the device id and the changed items, in that order. The
        // second report belongs to the sample, and its 9 items are the nine fields, each of which
        // was null before.
        QCOMPARE(all.at(1).at(0).toString(), QStringLiteral("axientReceiver"));
        QCOMPARE(all.at(1).at(1).toString(), sCid);
        QCOMPARE(all.at(1).at(2).value<K7V::AttributeItem::ItemViewList_t>().size(), 9);
        QVERIFY2(LogCapture::Raw().isEmpty(), qPrintable(LogCapture::Dump()));
    }

    void oneBytePerReadThroughTheLinkGivesTheSameTree()
    {
        Link_t link;
        QVERIFY(link.connected);
        QSignalSpy reports(link.pDevice.data(), &Device::AttributesUpdated);
        for (const char byte : s_replyAndSample)
        {
            // Each byte is flushed and events are run before the next one is written. The device
            // thus gets the chance to read the packets in fragments and has to keep the unfinished
            // part between reads.
            link.pPeer->write(QByteArray(1, byte));
            link.pPeer->flush();
            link.pPeer->waitForBytesWritten(100);
            QCoreApplication::processEvents();
        }
        QTRY_VERIFY(!link.pDevice->GetAttributes()->GetValue(Antenna("1", "2"), AntennaKey::s_sRssi).isNull());
        CheckReplyAndSample(*link.pDevice);
        QTRY_COMPARE(reports.size(), 2);
        QVERIFY2(LogCapture::Raw().isEmpty(), qPrintable(LogCapture::Dump()));
    }

    void packetsCutAtAnyOffsetGiveTheSameTreeAndReports()
    {
        const auto pWhole = LoadedTree(QStringLiteral("AD4Q"));
        QSignalSpy wholeSpy(pWhole.data(), &Device::AttributesUpdated);
        pWhole->ProcessIncomingData(s_replyAndSample);
        const QVariantList wholeReports = Comparable(Reports(wholeSpy));
        const QVariantMap wholeTree = pWhole->GetAttributes()->GetMap();
        // Guards the reference itself. If the whole input produced no reports, the comparisons
        // below would pass with nothing on either side.
        QCOMPARE(wholeReports.size(), 2);

        // Every single cut, then one byte per read.
        QList<QList<QByteArray>> chunkings;
        // The cut runs from 0 up to and including the size, so the first and last chunkings
        // contain an empty read. The input has 73 bytes, which gives 74 cuts; the cut at 24 falls
        // exactly between the two packets.
        for (int cut = 0; cut <= s_replyAndSample.size(); ++cut)
            chunkings.append({s_replyAndSample.left(cut), s_replyAndSample.mid(cut)});
        QList<QByteArray> bytes;
        for (const char byte : s_replyAndSample)
            bytes.append(QByteArray(1, byte));
        chunkings.append(bytes);

        for (const auto &chunks : chunkings)
        {
            // Each chunking needs a fresh device. In a tree that already holds the values, the
            // reply would change nothing and the reports would differ from the reference.
            const auto pDevice = LoadedTree(QStringLiteral("AD4Q"));
            QSignalSpy spy(pDevice.data(), &Device::AttributesUpdated);
            for (const QByteArray &chunk : chunks)
                pDevice->ProcessIncomingData(chunk);
            QCOMPARE(Comparable(Reports(spy)), wholeReports);
            QCOMPARE(pDevice->GetAttributes()->GetMap(), wholeTree);
        }
        QVERIFY2(LogCapture::Raw().isEmpty(), qPrintable(LogCapture::Dump()));
    }

    void anEndlessPacketIsDroppedOnceAndTheNextParses_data()
    {
        QTest::addColumn<int>("reads");
        QTest::newRow("one read") << 1;
        QTest::newRow("five reads") << 5;
    }

    void anEndlessPacketIsDroppedOnceAndTheNextParses()
    {
        QFETCH(int, reads);
        const auto pDevice = LoadedTree(QStringLiteral("AD4Q"));
        // 5120 bytes without a closing bracket. In five reads each brings 1024 bytes, so the
        // parser has to notice the excess across calls and not only within one.
        const QByteArray noise(5 * 1024, 'x');
        const int nChunk = int(noise.size()) / reads;
        // The last read takes the rest with a length of -1, so no byte is lost should the size not
        // divide evenly by the number of reads.
        for (int i = 0; i < reads; ++i)
            pDevice->ProcessIncomingData(noise.mid(i * nChunk, i == reads - 1 ? -1 : nChunk));
        // One line is expected for the whole run of noise, not one per read.
        QCOMPARE(CountRaw(QStringLiteral("\"Received incomplete data packet\"")), 1);
        QCOMPARE(LogCapture::Raw().size(), 1);
        pDevice->ProcessIncomingData("< REP 2 AUDIO_GAIN 030 >");
        QCOMPARE(pDevice->GetAttributes()->GetValue(Channel("2"), ChannelKey::s_sAudioGain), QVariant(12));
        // Still the one line from before: the good packet that follows is parsed without a further
        // complaint.
        QCOMPARE(LogCapture::Raw().size(), 1);
    }

    void samplesOfEachLayout_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QStringList>("checks"); // "channel/antenna/key=value" triples
        // After four numbers and the antenna status come pairs of LED bitmap and RSSI, one pair
        // per antenna. Fields 9 and 10, counted from 0, are therefore 29 and 060 for antenna 3.
        QTest::newRow("13 fields, four antennas")
            << QByteArray("004 031 090 085 BX 31 083 30 070 29 060 28 050")
            << QStringList{"-/rssi/3=60", "-/rssiLedBitmap/3=29", "-/rssi/4=50", "-/rssiLedBitmap/4=28"};
        // One field more than the layout above changes the meaning from field 9 on. It is now the
        // second frequency's antenna status, followed by the F2 pairs of antennas 1 and 2. The
        // number of fields alone tells the layouts apart.
        QTest::newRow("14 fields, second frequency")
            << QByteArray("004 031 090 085 BX 31 083 30 070 AX 27 040 26 030")
            << QStringList{"c/antennaStatusF2/-=AX", "-/rssiLedBitmapF2/1=27", "-/rssiF2/1=40",
                           "-/rssiLedBitmapF2/2=26", "-/rssiF2/2=30",          "-/rssi/2=70"};
        // The first 13 fields are as in the 13-field layout. Field 13, here 99, belongs to no
        // leaf, and the F2 pairs of the four antennas follow from field 14 on.
        QTest::newRow("22 fields, field 13 unused")
            << QByteArray("004 031 090 085 BX 31 083 30 070 29 060 28 050 99 11 101 12 102 13 103 14 104")
            << QStringList{"-/rssi/4=50",           "-/rssiLedBitmapF2/1=11", "-/rssiF2/1=101",
                           "-/rssiF2/2=102",        "-/rssiLedBitmapF2/3=13", "-/rssiF2/4=104",
                           "-/rssiLedBitmapF2/4=14"};
    }

    void samplesOfEachLayout()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QStringList, checks);
        // Quadversity is on, so the device works with four antennas per active channel, as the
        // layouts with four pairs need.
        const auto pDevice = LoadedTree(QStringLiteral("AD4Q"), QStringLiteral("ON"));
        QSignalSpy spy(pDevice.data(), &Device::AttributesUpdated);
        pDevice->ProcessIncomingData("< SAMPLE 3 ALL " + payload + " >");
        const auto pTree = pDevice->GetAttributes();
        QCOMPARE(pTree->GetValue(Channel("3"), ChannelKey::s_sChannelQuality).toUInt(), 4u);
        for (const QString &check : checks)
        {
            // "-/rssi/3=60" splits into "-", "rssi", "3" and "60": the key, the antenna and the
            // expected value are parts 1 to 3. A "-" as antenna means a leaf of the channel
            // itself. Part 0 is not read.
            const QStringList parts = check.split(QRegularExpression("[/=]"));
            const QVariant value = parts.at(2) == "-" ? pTree->GetValue(Channel("3"), parts.at(1))
                                                      : pTree->GetValue(Antenna("3", parts.at(2)), parts.at(1));
            // Compared as text, so the expected values are written without padding: the field 070
            // is stored as a number and reads back as 70.
            QCOMPARE(value.toString(), parts.at(3));
        }
        // However many leaves a sample fills, they are reported together.
        QCOMPARE(Reports(spy).size(), 1);
        QVERIFY2(LogCapture::Raw().isEmpty(), qPrintable(LogCapture::Dump()));
    }

    // Each sample is one report, an empty one when it changes nothing: the views judge by the
    // reports whether the meters are current.
    void sampleThatChangesNothingIsReportedEmpty()
    {
        const auto pDevice = LoadedTree(QStringLiteral("AD4Q"), QStringLiteral("ON"));
        const QByteArray sample = "< SAMPLE 3 ALL 004 031 090 085 BX 31 083 30 070 29 060 28 050 >";
        pDevice->ProcessIncomingData(sample);
        // Delivers the report of the first sample before the spy exists. Otherwise it could be
        // counted among the two that follow.
        QCoreApplication::processEvents();
        QSignalSpy spy(pDevice.data(), &Device::AttributesUpdated);
        // Both samples arrive in one read and are still reported separately, so the count follows
        // the samples and not the reads.
        pDevice->ProcessIncomingData(sample + sample);
        const auto reports = Reports(spy);
        QCOMPARE(reports.size(), 2);
        for (const auto &report : reports)
            QVERIFY(report.at(2).value<K7V::AttributeItem::ItemViewList_t>().isEmpty());
    }

    void sampleAfterNoiseInTheSamePacketIsStillRead()
    {
        const auto pDevice = LoadedTree(QStringLiteral("AD4Q"));
        // The stray byte belongs to the same packet, since a packet ends at its closing bracket.
        // The parser has to look for the opening bracket and not expect it at the start.
        pDevice->ProcessIncomingData("x< SAMPLE 3 ALL 004 031 090 085 BX 31 083 30 070 >");
        const auto pTree = pDevice->GetAttributes();
        QCOMPARE(pTree->GetValue(Channel("3"), ChannelKey::s_sChannelQuality).toUInt(), 4u);
        QCOMPARE(pTree->GetValue(Antenna("3", "2"), AntennaKey::s_sRssi).toInt(), 70);
    }

    // Sample fields go into the tree as it takes their texts: compared with a tree written field by
    // field from the same texts, values and value types alike, reports included.
    void sampleFieldsAreStoredAsTheTreeTakesTheirText_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("padded numbers") << QByteArray("004 031 090 085 BX 31 083 00 000");
        // The two blanks after +083 enclose an empty field, which brings the count to nine, a
        // valid layout. The last field ends in a byte outside ASCII.
        QTest::newRow("signs, letters, empty") << QByteArray("+04 -31 0x5 4a 007 -83 +083  x\xe9");
        // Probes the limits of 32-bit numbers: 4294967296 is one more than an unsigned value holds
        // and 2147483648 one more than a signed one. The zero-padded runs are long in digits but
        // small in value, so judging by length alone would be wrong.
        QTest::newRow("long digit runs") << QByteArray(
            "999999999 1000000000 4294967296 0000000004 00 000000000012 2147483648 99999999999 9");
        QTest::newRow("22 fields") << QByteArray("004 031 090 085 BX 31 083 30 070 29 060 28 050 99 11 -01 12 "
                                                 "102 1x 103 14 00000000000000000104");
    }

    void sampleFieldsAreStoredAsTheTreeTakesTheirText()
    {
        QFETCH(QByteArray, payload);
        // The position in this list is the field number. The first part is the antenna, or 0 for
        // the channel itself, and an empty key marks the unused field 13. The table fits samples
        // of 9, 13 and 22 fields; a row with 14 would need another one, since its field 9 is a
        // status.
        const QList<std::pair<int, QString>> layout{{0, ChannelKey::s_sChannelQuality},
                                                    {0, ChannelKey::s_sAudioLedBitmap},
                                                    {0, ChannelKey::s_sAudioLevelPeak},
                                                    {0, ChannelKey::s_sAudioLevelRms},
                                                    {0, ChannelKey::s_sAntennaStatus},
                                                    {1, AntennaKey::s_sRssiLedBitmap},
                                                    {1, AntennaKey::s_sRssi},
                                                    {2, AntennaKey::s_sRssiLedBitmap},
                                                    {2, AntennaKey::s_sRssi},
                                                    {3, AntennaKey::s_sRssiLedBitmap},
                                                    {3, AntennaKey::s_sRssi},
                                                    {4, AntennaKey::s_sRssiLedBitmap},
                                                    {4, AntennaKey::s_sRssi},
                                                    {0, QString()},
                                                    {1, AntennaKey::s_sRssiLedBitmapF2},
                                                    {1, AntennaKey::s_sRssiF2},
                                                    {2, AntennaKey::s_sRssiLedBitmapF2},
                                                    {2, AntennaKey::s_sRssiF2},
                                                    {3, AntennaKey::s_sRssiLedBitmapF2},
                                                    {3, AntennaKey::s_sRssiF2},
                                                    {4, AntennaKey::s_sRssiLedBitmapF2},
                                                    {4, AntennaKey::s_sRssiF2}};
        const auto pDevice = LoadedTree(QStringLiteral("AD4Q"));
        const auto pExpected = LoadedTree(QStringLiteral("AD4Q"));
        // The spies listen to the trees and not to the devices, because the expected tree is
        // written directly. In this signal the changed items are argument 1, while in the device's
        // signal they are argument 2.
        QSignalSpy spy(pDevice->GetAttributes().data(), &K7V::Attributes::AttributesUpdated);
        QSignalSpy expectedSpy(pExpected->GetAttributes().data(), &K7V::Attributes::AttributesUpdated);

        pDevice->ProcessIncomingData("< SAMPLE 2 ALL " + payload + " >");
        // Latin-1 maps each byte to one character, so the byte outside ASCII survives the
        // conversion and can be compared.
        const QStringList fields = QString::fromLatin1(payload).split(u' ');
        // Stops a row with too many fields here, before layout.at() is called with an index past
        // the end.
        QCOMPARE_LE(fields.size(), layout.size());
        K7V::AttributeItem::ItemViewList_t texts;
        for (qsizetype i = 0; i < fields.size(); ++i)
        {
            const auto &[nAntenna, sKey] = layout.at(i);
            if (!sKey.isEmpty())
                texts.append(
                    {nAntenna == 0 ? Channel("2") : Antenna("2", QString::number(nAntenna)), sKey, fields.at(i)});
        }
        // All texts go in with a single call, because separate calls would give several reports
        // where the sample gives one.
        pExpected->GetAttributes()->SetValues(texts);

        for (const auto &view : std::as_const(texts))
        {
            const QVariant stored = pDevice->GetAttributes()->GetValue(view.nestedItems, view.sItem);
            const QVariant expected = pExpected->GetAttributes()->GetValue(view.nestedItems, view.sItem);
            // QVariant compares numbers of different types by value, so 4 and 4u would pass as
            // equal. Only the type id shows that the same kind of value was stored.
            QCOMPARE(stored.typeId(), expected.typeId());
            QCOMPARE(stored, expected);
        }
        QCOMPARE(pDevice->GetAttributes()->GetMap(), pExpected->GetAttributes()->GetMap());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(expectedSpy.size(), 1);
        const auto report = spy.at(0).at(1).value<K7V::AttributeItem::ItemViewList_t>();
        const auto expectedReport = expectedSpy.at(0).at(1).value<K7V::AttributeItem::ItemViewList_t>();
        // The sizes must agree before the loop uses one index for both lists. The loop then also
        // requires the same order of items.
        QCOMPARE(report.size(), expectedReport.size());
        for (qsizetype i = 0; i < report.size(); ++i)
        {
            QCOMPARE(report.at(i).nestedItems, expectedReport.at(i).nestedItems);
            QCOMPARE(report.at(i).sItem, expectedReport.at(i).sItem);
            QCOMPARE(report.at(i).value, expectedReport.at(i).value);
        }
    }

    void invalidSamplesSetNothing_data()
    {
        QTest::addColumn<QByteArray>("packet");
        // Ten fields match none of the layouts with 9, 13, 14 or 22.
        QTest::newRow("10 fields") << QByteArray("< SAMPLE 1 ALL 004 031 090 085 BX 31 083 00 000 7 >");
        // The second blank adds an empty field, so nine readings become ten fields and the sample
        // is refused by its count. An empty field as such is accepted, as long as the count fits.
        QTest::newRow("double space") << QByteArray("< SAMPLE 1 ALL 004 031 090 085 BX 31 083  00 000 >");
        QTest::newRow("no fields") << QByteArray("< SAMPLE 1 ALL >");
    }

    void invalidSamplesSetNothing()
    {
        QFETCH(QByteArray, packet);
        const auto pDevice = LoadedTree(QStringLiteral("AD4D"));
        const QVariantMap before = pDevice->GetAttributes()->GetMap();
        pDevice->ProcessIncomingData(packet);
        // The whole map is compared, so a sample that stored its first fields before being refused
        // would show up here.
        QCOMPARE(pDevice->GetAttributes()->GetMap(), before);
        QCOMPARE(CountRaw(FamilyWarning("Invalid sample payload")), 1);
    }

    void modelAndQuadversityReports_data()
    {
        QTest::addColumn<QByteArray>("packets");
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("quadversity");
        QTest::addColumn<int>("activeChannels");
        // The model is recognised regardless of case, suffix and padding inside the braces. Model
        // numbers are 2 for the AD4Q, 1 for the AD4D and 0 for others, which have no channels.
        QTest::newRow("lower-case AD4Q, padded") << QByteArray("< REP MODEL {ad4q-A    } >") << 2 << false << 4;
        QTest::newRow("AD4D") << QByteArray("< REP MODEL {AD4D-Z                         } >") << 1 << false << 2;
        QTest::newRow("other model") << QByteArray("< REP MODEL {ULXD4Q} >") << 0 << false << 0;
        // Braces and blanks around ON are removed before the comparison. Quadversity then halves
        // the active channels of the AD4Q from 4 to 2.
        QTest::newRow("quadversity padded ON")
            << QByteArray("< REP MODEL {AD4Q} >< REP QUADVERSITY_MODE { ON } >") << 2 << true << 2;
        // Unlike the model, the mode is compared with its case. The lower-case report does not
        // count as ON and switches the mode off again, which brings back all 4 channels.
        QTest::newRow("lower-case on clears")
            << QByteArray("< REP MODEL {AD4Q} >< REP QUADVERSITY_MODE ON >< REP QUADVERSITY_MODE on >") << 2 << false
            << 4;
        // The mode itself is remembered, as the expected true shows, but it does not reduce the
        // AD4D's 2 active channels.
        QTest::newRow("AD4D ignores quadversity")
            << QByteArray("< REP MODEL {AD4D} >< REP QUADVERSITY_MODE ON >") << 1 << true << 2;
    }

    void modelAndQuadversityReports()
    {
        QFETCH(QByteArray, packets);
        QFETCH(int, model);
        QFETCH(bool, quadversity);
        QFETCH(int, activeChannels);
        // No link is opened here, so the port is never used; the packets go straight into the
        // parser.
        Device device(Connector(1));
        device.ProcessIncomingData(packets);
        QCOMPARE(device.GetModelNumber(), model);
        QCOMPARE(device.IsQuadversityMode(), quadversity);
        QCOMPARE(device.GetActiveChannels().size(), activeChannels);
        QCOMPARE(device.GetAllSlots().size(), 8);
        QVERIFY(device.GetActiveSlots().isEmpty());
        // Four antennas need both the AD4Q and quadversity. In the other rows the answer is 2,
        // even for the unknown model that has no channels.
        QCOMPARE(device.GetActiveAntennas().size(), model == 2 && quadversity ? 4 : 2);
    }

    void deviceIdReachesEveryChannel()
    {
        const auto pDevice = LoadedTree(QStringLiteral("AD4Q"), QStringLiteral("ON"));
        pDevice->ProcessIncomingData("< REP DEVICE_ID {Stage-L                        } >");
        const auto pTree = pDevice->GetAttributes();
        QCOMPARE(pTree->GetValue(DeviceKey::s_sDeviceId).toString(), QStringLiteral("Stage-L"));
        // The device id is copied into all four channels, including the ones quadversity leaves
        // inactive. The channel's UUID is a separate leaf and keeps the connector's id.
        for (const QString c : {"1", "2", "3", "4"})
            QCOMPARE(pTree->GetValue(Channel(c), ChannelKey::s_sDeviceId).toString(), QStringLiteral("Stage-L"));
        QCOMPARE(pTree->GetValue(Channel("1"), ChannelKey::s_sDeviceUuid).toString(), sCid);
    }

    void channelReportsAreStoredAsTheLeafTakesThem_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("antenna");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        // The stored gain is the reported number less 18, so the ends of the range, 000 and 060,
        // become -18 and 42.
        QTest::newRow("gain 000") << QByteArray("< REP 1 AUDIO_GAIN 000 >") << "1"
                                  << ""
                                  << "audioGain" << QVariant(-18);
        QTest::newRow("gain 060") << QByteArray("< REP 1 AUDIO_GAIN 060 >") << "1"
                                  << ""
                                  << "audioGain" << QVariant(42);
        QTest::newRow("braced name") << QByteArray("< REP 2 CHAN_NAME {Lead Voc                       } >") << "2"
                                     << ""
                                     << "channelName" << QVariant(QStringLiteral("Lead Voc"));
        QTest::newRow("blank transmitter id")
            << QByteArray("< REP 1 TX_DEVICE_ID {                               } >") << "1"
            << ""
            << "txDeviceId" << QVariant(QString(""));
        // The number after the item name selects the antenna, and the value follows it. RSSI is
        // expected as a signed number and the LED bitmap in the next row as an unsigned one.
        QTest::newRow("antenna report") << QByteArray("< REP 1 RSSI 2 083 >") << "1"
                                        << "2"
                                        << "rssi" << QVariant(83);
        QTest::newRow("antenna bitmap") << QByteArray("< REP 2 RSSI_LED_BITMAP 1 031 >") << "2"
                                        << "1"
                                        << "rssiLedBitmap" << QVariant(31u);
    }

    void channelReportsAreStoredAsTheLeafTakesThem()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, channel);
        QFETCH(QString, antenna);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        const auto pDevice = LoadedTree(QStringLiteral("AD4D"));
        pDevice->ProcessIncomingData(packet);
        const auto pTree = pDevice->GetAttributes();
        // An empty antenna column means the key is a leaf of the channel itself.
        const QVariant stored = antenna.isEmpty() ? pTree->GetValue(Channel(channel), key)
                                                  : pTree->GetValue(Antenna(channel, antenna), key);
        // A blank text is a value: the loading waits for exactly that.
        QVERIFY(!stored.isNull());
        QCOMPARE(stored, value);
        QVERIFY2(LogCapture::Raw().isEmpty(), qPrintable(LogCapture::Dump()));
    }

    void reportsThatChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("packet");
        QTest::addColumn<QString>("logged");
        // A null text in the second column means that the packet must be ignored without a log
        // line.
        QTest::newRow("slot report") << QByteArray("< REP 1 SLOT_STATUS 5 STANDBY >") << QString();
        // An unknown item of a channel is passed over silently, while an unknown item of the
        // device, further down, is logged.
        QTest::newRow("unknown channel item") << QByteArray("< REP 1 NOT_AN_ITEM 5 >") << QString();
        // The AD4D's tree has no antenna 3 and, in the next row, no channel 3. Such reports must
        // not create the missing branches.
        QTest::newRow("antenna the AD4D lacks") << QByteArray("< REP 1 RSSI 3 083 >") << QString();
        QTest::newRow("channel the AD4D lacks") << QByteArray("< REP 3 AUDIO_GAIN 030 >") << QString();
        QTest::newRow("error") << QByteArray("< REP ERR >")
                               << QStringLiteral("\"axientReceiver\" :  \"Error feedback from\" \"%1\"").arg(sCid);
        QTest::newRow("channel error")
            << QByteArray("< REP 1 ERR 5 >")
            << QStringLiteral("\"axientReceiver\" :  \"Error feedback from\" \"%1\"").arg(sCid);
        QTest::newRow("unknown device item") << QByteArray("< REP NOT_AN_ITEM 5 >")
                                             << QStringLiteral("\"axientReceiver\" \"Invalid Axient device item.\"");
        // Only a single digit is taken as a channel index. The 12 is therefore treated as the name
        // of a device item and ends in the same message as an unknown one.
        QTest::newRow("two-digit index") << QByteArray("< REP 12 AUDIO_GAIN 030 >")
                                         << QStringLiteral("\"axientReceiver\" \"Invalid Axient device item.\"");
        // The item exists, but on the channel and not on an antenna, so the index after it makes
        // the report invalid.
        QTest::newRow("indexed channel item")
            << QByteArray("< REP 1 CHAN_NAME 1 Vox >") << FamilyWarning("Item is invalid to get/set from");
        QTest::newRow("gain not a number")
            << QByteArray("< REP 1 AUDIO_GAIN abc >")
            << QStringLiteral("[DBG] Axient Receiver audio gain is not a decimal number");
        // The closing bracket ends a packet that never had an opening one, which is logged.
        // Closers with nothing before them, as in the next row, are skipped silently.
        QTest::newRow("no packet") << QByteArray("hello >") << FamilyWarning("Received invalid packet");
        QTest::newRow("only closers") << QByteArray(">>>") << QString();
    }

    void reportsThatChangeNothing()
    {
        QFETCH(QByteArray, packet);
        QFETCH(QString, logged);
        const auto pDevice = LoadedTree(QStringLiteral("AD4D"));
        const QVariantMap before = pDevice->GetAttributes()->GetMap();
        QSignalSpy spy(pDevice.data(), &Device::AttributesUpdated);
        pDevice->ProcessIncomingData(packet);
        QCOMPARE(pDevice->GetAttributes()->GetMap(), before);
        // Looks for empty reports too: unlike a sample that changes nothing, these packets must
        // not be reported at all.
        QCOMPARE(Reports(spy).size(), 0);
        const auto lines = LogCapture::Raw();
        if (logged.isEmpty())
        {
            QVERIFY2(lines.isEmpty(), qPrintable(LogCapture::Dump()));
            return;
        }
        // Exactly one line is required before the first is read, so a packet that logs twice fails
        // as well.
        QCOMPARE(lines.size(), 1);
        // The expected text may begin at the start of the line or one character later, which
        // allows for a leading quote.
        QVERIFY2(lines.first().text.startsWith(logged) || lines.first().text.mid(1).startsWith(logged),
                 qPrintable(LogCapture::Dump()));
    }

    void removePacketPayloadTags_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cleaned");
        // The padding lies inside the braces, so they have to go before the blanks are trimmed.
        // Trimming first would leave "Vox 1" with its trailing blanks. The blank within the name
        // stays.
        QTest::newRow("padded name") << "{Vox 1                          }"
                                     << "Vox 1";
        QTest::newRow("number") << "030"
                                << "030";
        // Braces are removed wherever they stand, not only as an outer pair, so a name cannot keep
        // a brace of its own.
        QTest::newRow("inner braces") << " a{b}c "
                                      << "abc";
        // Padding alone becomes an empty text, which is how a blank transmitter id ends up as an
        // empty value in the tree.
        QTest::newRow("blanks") << "{   }"
                                << "";
    }

    void removePacketPayloadTags()
    {
        QFETCH(QString, value);
        QFETCH(QString, cleaned);
        QCOMPARE(Device::RemovePacketPayloadTags(value), cleaned);
    }
};

QTEST_GUILESS_MAIN(TestAxientReceiverProtocol)
#include "tst_axientreceiverprotocol.moc"
