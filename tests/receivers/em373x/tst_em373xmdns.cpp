/*
 * Checks the receiver's multicast DNS exchange from both sides: the query the builder makes and
 * the answers the parser reads. Name, TxtData and Record encode the pieces of a DNS message, and
 * Answer joins them into a datagram whose flags, counts or last records a test can replace. Parse
 * runs the parser on a datagram and gathers its outputs in one Parsed_t. A Python script is the
 * second source: it checks the query and supplies answers the helpers here didn't build, so a
 * mistake shared by helpers and parser can still show.
 */
#include "Em373xDevicePayload.h"
#include "Em373xReceiverPacketBuilder.h"
#include "Em373xReceiverPacketParser.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>

using K7V::Em373x::ReceiverPacketBuilder;
using K7V::Em373x::ReceiverPacketParser;
using K7V::Em373x::DevicePayload::UdpConstants_t;
using RecordType_e = K7V::Em373x::DevicePayload::Mdns::Response::RecordType_e;
using TestSupport::Hex;

namespace
{
struct Parsed_t
{
    bool bAccepted = false;
    QString deviceId;
    QString deviceModel;
    QString macAddress;
    QString ipAddress;
    quint16 port = 0;
};

/// Parses from a heap block of exactly the answer's size, so a read past the end is caught.
Parsed_t Parse(const QByteArray &answer)
{
    const TestSupport::ExactBytes_t exact(answer);
    Parsed_t parsed;
    parsed.bAccepted = ReceiverPacketParser::ParseMulticastResponsePacket(
        exact.array, parsed.deviceId, parsed.deviceModel, parsed.macAddress, parsed.ipAddress, parsed.port);
    return parsed;
}

QString Oracle()
{
    QFile file(TestSupport::SourcePath(QStringLiteral("tests/receivers/em373x/mdns_oracle.py")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The script prints the datagram as hex text, and fromHex skips other characters such as a line
// end. A failed run is only logged and its output still decoded, so callers have to check the
// answer they get.
QByteArray OracleAnswer(bool bCompressed)
{
    const auto result = TestSupport::RunPython(Oracle(), bCompressed ? QStringList{"answer", "compressed"}
                                                                     : QStringList{"answer"});
    if (result.exitCode != 0)
        qWarning() << result.err;
    return QByteArray::fromHex(result.out);
}

// Encodes a DNS name as labels, each behind its length byte, closed by a zero byte: {"h", "local"}
// becomes 01 68 05 6C 6F 63 61 6C 00. A label must not exceed 63 bytes, because DNS uses the top
// two bits of that byte to mark other label types.
QByteArray Name(const QList<QByteArray> &labels)
{
    QByteArray name;
    for (const QByteArray &label : labels)
        name += char(label.size()) + label;
    return name + '\0';
}

// Lays out owner name, type, class 1 (IN), a lifetime of 0x78 = 120 seconds, data length and data,
// with big-endian numbers. The length is taken from the data, so a test that wants the two to
// disagree has to cut the finished record.
QByteArray Record(const QByteArray &name, quint16 type, const QByteArray &data)
{
    QByteArray record = name;
    record += char(type >> 8);
    record += char(type & 0xFF);
    record += Hex("0001 00000078");
    record += char(data.size() >> 8);
    record += char(data.size() & 0xFF);
    return record + data;
}

QByteArray TxtData(const QList<QByteArray> &strings)
{
    QByteArray data;
    for (const QByteArray &string : strings)
        data += char(string.size()) + string;
    return data;
}

const QByteArray s_serviceName = Name({"_em373x", "_sub", "_sennheiser", "_udp", "local"});
const QByteArray s_instanceName = Name({"EM3732-0A1B2C", "_sennheiser", "_udp", "local"});

/// An answer in the receiver's layout, built here; `additional` replaces the three usual records.
QByteArray Answer(const char *flags = "8400", const QList<QByteArray> &additional = {}, const char *counts = nullptr)
{
    // The usual three are TXT (16) for id and model, SRV (33) for the port and A (1) for the
    // address: CFDC is 53212 and 0A000005 is 10.0.0.5. An empty list selects these, so it can't be
    // used to ask for no records.
    const QList<QByteArray> records =
        additional.isEmpty() ? QList<QByteArray>{Record(s_instanceName, 16, TxtData({"ID=0A1B2C3D4E5F", "Model=EM3732"})),
                                                 Record(s_instanceName, 33, Hex("0000 0000 CFDC") + Name({"h", "local"})),
                                                 Record(Name({"h", "local"}), 1, Hex("0A000005"))}
                             : additional;
    QByteArray answer = Hex("0000") + Hex(flags);
    // Questions, answers, authority and additional records are counted in 16 bits each; the last
    // count is a zero byte and the list's size. A `counts` string changes only what the header
    // claims, not the records that follow it.
    answer += counts ? Hex(counts) : Hex("0000 0002 0000") + char(0) + char(records.size());
    answer += Record(s_serviceName, 12, s_instanceName);
    answer += Record(Name({"_sennheiser", "_udp", "local"}), 12, s_instanceName);
    for (const QByteArray &record : records)
        answer += record;
    return answer;
}
} // namespace

class Em373xMdnsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The 53 bytes are a 12-byte header with one question, a 37-byte name, and type 12 (PTR) with
    // class 1. The script then judges the same bytes through its exit code.
    void queryIsTheServicePtrQuestion()
    {
        const QByteArray query = ReceiverPacketBuilder::BuildMulticastQueryPacket();
        QCOMPARE(query.toHex(' '), Hex("0000 0000 0001 000000000000"
                                       "075F656D33373378 045F737562 0B5F73656E6E686569736572 045F756470 056C6F63616C 00"
                                       "000C 0001")
                                       .toHex(' '));
        QCOMPARE(query.size(), 53);

        const auto result = TestSupport::RunPython(Oracle(), {QStringLiteral("check-query")}, query);
        QVERIFY2(result.exitCode == 0, result.err.constData());
    }

    void receiverAnswerGivesItsValues()
    {
        const QByteArray answer = OracleAnswer(false);
        QVERIFY(answer.startsWith(UdpConstants_t::ListenMulticastExpectedPacketHeader));
        const Parsed_t parsed = Parse(answer);
        QVERIFY(parsed.bAccepted);
        QCOMPARE(parsed.deviceId, QStringLiteral("0A1B2C3D4E5F"));
        QCOMPARE(parsed.macAddress, QStringLiteral("0A:1B:2C:3D:4E:5F"));
        QCOMPARE(parsed.deviceModel, QStringLiteral("EM3732"));
        QCOMPARE(parsed.ipAddress, QStringLiteral("10.0.0.5"));
        QCOMPARE(parsed.port, quint16(53212));

        // The answer built here has the same layout.
        QCOMPARE(Parse(Answer()).ipAddress, QStringLiteral("10.0.0.5"));
    }

    void compressedAndTruncatedAnswersAreRejected()
    {
        const QByteArray compressed = OracleAnswer(true);
        // The compressed answer begins with the expected header, so its rejection has to come from
        // what follows those bytes.
        QVERIFY(compressed.startsWith(UdpConstants_t::ListenMulticastExpectedPacketHeader));
        QVERIFY(!Parse(compressed).bAccepted);

        const QByteArray answer = OracleAnswer(false);
        // An empty answer would let the loop below pass without running once. Every shorter prefix
        // has to fail, wherever the cut falls.
        QVERIFY(answer.size() > 48);
        for (qsizetype size = 0; size < answer.size(); ++size)
            QVERIFY2(!Parse(answer.left(size)).bAccepted, qPrintable(QString::number(size)));
    }

    void answersAreAcceptedAsTheFlagsAndCountsSay_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("flags 8400") << Answer("8400") << true;
        // FC00 sets the response and authoritative bits and all four opcode bits, so the opcode is
        // not checked. The rejected flag rows set the truncation bit or a response code, or lack
        // the response bit.
        QTest::newRow("flags FC00 pass") << Answer("FC00") << true;
        QTest::newRow("truncated 8200") << Answer("8200") << false;
        QTest::newRow("response code 3") << Answer("8403") << false;
        QTest::newRow("a query, not a response") << Answer("0400") << false;
        QTest::newRow("one question") << Answer("8400", {}, "0001 0002 0000 0003") << false;
        QTest::newRow("one authority record") << Answer("8400", {}, "0000 0002 0001 0003") << false;
        QTest::newRow("more answers than records") << Answer("8400", {}, "0000 0006 0000 0000") << false;
        QTest::newRow("A data of 3 bytes")
            << Answer("8400", {Record(Name({"h", "local"}), 1, Hex("0A0000"))}) << false;
        QTest::newRow("SRV data of 5 bytes")
            << Answer("8400", {Record(s_instanceName, 33, Hex("0000 0000 CF"))}) << false;
        // The record states 6 bytes of data, a length byte and "ID=AB", but chopping leaves only
        // 5.
        QTest::newRow("data length past the end")
            << Answer("8400", {Record(s_instanceName, 16, TxtData({"ID=AB"})).chopped(1)}) << false;
        // C0 has both top bits set, which marks a pointer to an earlier offset, here 0x0C. The
        // parser rejects it instead of following it.
        QTest::newRow("name that is a compression pointer")
            << Answer("8400", {Record(Hex("C00C"), 16, TxtData({"ID=AB"}))}) << false;
        QTest::newRow("reserved label type 0x40")
            << Answer("8400", {Record(Hex("41") + "x" + '\0', 16, TxtData({"ID=AB"}))}) << false;
        QTest::newRow("unknown type skipped")
            << Answer("8400", {Record(s_instanceName, 99, "whatever"), Record(Name({"h"}), 1, Hex("C0A80002"))})
            << true;
    }

    void answersAreAcceptedAsTheFlagsAndCountsSay()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, accepted);
        QCOMPARE(Parse(answer).bAccepted, accepted);
    }

    void answerWithoutAdditionalRecordsFillsNothing()
    {
        // The three usual records are still in the datagram, but an additional count of 0 keeps
        // them from being read. Acceptance therefore doesn't mean that a value was found; callers
        // have to look at the outputs.
        const Parsed_t parsed = Parse(Answer("8400", {}, "0000 0002 0000 0000"));
        QVERIFY(parsed.bAccepted);
        QVERIFY(parsed.deviceId.isEmpty() && parsed.deviceModel.isEmpty() && parsed.macAddress.isEmpty());
        QVERIFY(parsed.ipAddress.isEmpty());
        QCOMPARE(parsed.port, quint16(0));
    }

    void txtStringsAreWalkedByTheirLengths_data()
    {
        QTest::addColumn<QList<QByteArray>>("strings");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("deviceModel");
        QTest::addColumn<QString>("macAddress");

        // 200 is 0xC8, above 127, so the length has to be read as an unsigned byte. As a signed
        // char it would be -56 and the id behind the string would be missed.
        const QByteArray longString = "X=" + QByteArray(198, 'y');
        QTest::newRow("string of 200 bytes, then the id")
            << QList<QByteArray>{longString, "ID=0A1B2C3D4E5F"} << "0A1B2C3D4E5F" << QString() << "0A:1B:2C:3D:4E:5F";
        QTest::newRow("HWID matches, not anchored")
            << QList<QByteArray>{"HWID=ABC"} << "ABC" << QString() << "AB:C";
        // A colon follows each of the first five pairs and the rest stays together, so 12
        // characters give six pairs while 14 end in the group ABCD.
        QTest::newRow("14 characters: only the first ten are split")
            << QList<QByteArray>{"ID=0123456789ABCD"} << "0123456789ABCD" << QString() << "01:23:45:67:89:ABCD";
        QTest::newRow("four characters") << QList<QByteArray>{"ID=ab12"} << "ab12" << QString() << "ab:12";
        QTest::newRow("later match overwrites")
            << QList<QByteArray>{"ID=first1", "Model=A", "ID=second", "Model=B"} << "second" << "B" << "se:co:nd";
        QTest::newRow("empty values leave the outputs")
            << QList<QByteArray>{"ID=", "Model="} << QString() << QString() << QString();
        QTest::newRow("UTF-8 text") << QList<QByteArray>{"Model=EM\xc3\xa9"} << QString() << QStringLiteral("EM\u00e9")
                                    << QString();
    }

    void txtStringsAreWalkedByTheirLengths()
    {
        QFETCH(QList<QByteArray>, strings);
        QFETCH(QString, deviceId);
        QFETCH(QString, deviceModel);
        QFETCH(QString, macAddress);

        const Parsed_t parsed = Parse(Answer("8400", {Record(s_instanceName, 16, TxtData(strings))}));
        QVERIFY(parsed.bAccepted);
        QCOMPARE(parsed.deviceId, deviceId);
        QCOMPARE(parsed.deviceModel, deviceModel);
        QCOMPARE(parsed.macAddress, macAddress);
    }

    void txtStringRunningPastItsDataIsCut()
    {
        // The last string claims 20 bytes but the record's data ends after 5.
        QByteArray data = TxtData({"ID=AB"});
        data += char(20);
        data += "ID=CD";
        const Parsed_t parsed = Parse(Answer("8400", {Record(s_instanceName, 16, data)}));
        QVERIFY(parsed.bAccepted);
        // The later id replaces AB, which shows that the cut string is still read. A record whose
        // own length passes the end of the datagram gets the whole answer rejected instead.
        QCOMPARE(parsed.deviceId, QStringLiteral("CD"));
    }

    void recordReadingReportsTypeAndNextOffset()
    {
        const QByteArray record = Record(Name({"ab"}), 33, Hex("00000000 1F90"));
        const QByteArray answer = Hex("AA") + record;
        RecordType_e type = RecordType_e(0);
        unsigned int nextOffset = 0;
        const QByteArray data = ReceiverPacketParser::ParseMdnsAnswerData(answer, 2, type, nextOffset);
        QCOMPARE(data, Hex("00000000 1F90"));
        QCOMPARE(type, RecordType_e::SrvRecord);
        QCOMPARE(nextOffset, unsigned(answer.size()));

        // A record without data is found (empty, not null); an offset at the end finds none.
        const QByteArray empty = Hex("AA") + Record(Name({"ab"}), 16, QByteArray());
        // Callers need isNull to tell the two cases apart, since isEmpty is true for both.
        QVERIFY(!ReceiverPacketParser::ParseMdnsAnswerData(empty, 2, type, nextOffset).isNull());
        QVERIFY(ReceiverPacketParser::ParseMdnsAnswerData(empty, unsigned(empty.size()), type, nextOffset).isNull());
    }
};

QTEST_GUILESS_MAIN(Em373xMdnsTest)
#include "tst_em373xmdns.moc"
