/*
 * Pins down the exact bytes GatewayPacketBuilder produces and what GatewayPacketParser recovers
 * from a receive buffer, for terminal lines that start with a dollar sign and end in a carriage
 * return and for bootloader frames that start with byte 02. The parser tests share one contract: a
 * successful call sets nextOffset just past the message it took, and a failed one sets it to the
 * first byte worth keeping. A caller can therefore drop everything before nextOffset, append newly
 * received bytes and parse again. The tables feed buffers through the ParseLine and ParseAck
 * helpers, while a few tests call the parser directly because they depend on what the output
 * variables held beforehand.
 */
#include "GatewayPacketBuilder.h"
#include "GatewayPacketParser.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace K7V::Mivo;
using namespace K7V::Mivo::GatewayDevicePayload;
using TestSupport::ExactBytes_t;

namespace
{
// Gathers the parser's return value and output arguments so that a test can check them after one
// call. The starting values are those of a parse that wrote nothing.
struct ParsedLine_t
{
    bool ok = false;
    OperationMode_e mode = Unknown;
    TerminalMode::CommandId_e command{};
    unsigned short reg = 0;
    QByteArray value;
    // No row expects 12345, so a parser that returns without setting the offset fails the
    // comparison, even when it correctly reports that there is no line.
    unsigned int nextOffset = 12345;
};

// Starts from a fresh ParsedLine_t on each call, so nothing carries over between two parses of the
// same buffer. To walk through several lines, pass the nextOffset of one result as the offset of
// the next call.
ParsedLine_t ParseLine(const QByteArray &buffer, unsigned int offset = 0)
{
    const ExactBytes_t exact(buffer);
    ParsedLine_t parsed;
    parsed.ok = GatewayPacketParser::ParseNextTerminalModePacket(exact.array, offset, parsed.mode, parsed.command,
                                                                 parsed.reg, parsed.value, parsed.nextOffset);
    return parsed;
}

// Bootloader counterpart of ParsedLine_t: an acknowledgement carries one code byte in place of a
// register and a value.
struct ParsedAck_t
{
    bool ok = false;
    OperationMode_e mode = Unknown;
    // Preset to a cast number instead of being zero-initialised, so that a later match with Poke
    // has to come from the parser's own assignment.
    BootloaderMode::CommandId_e command = static_cast<BootloaderMode::CommandId_e>(9);
    BootloaderMode::AckCode_e ackCode{};
    unsigned int nextOffset = 12345;
};

ParsedAck_t ParseAck(const QByteArray &buffer, unsigned int offset = 0)
{
    const ExactBytes_t exact(buffer);
    ParsedAck_t parsed;
    parsed.ok = GatewayPacketParser::ParseNextBootloaderModePacket(exact.array, offset, parsed.mode, parsed.command,
                                                                   parsed.ackCode, parsed.nextOffset);
    return parsed;
}
} // namespace

// Qt Test runs each private slot as a test, except that a slot with the suffix _data runs first
// and fills the table for its namesake, which is then called once per row. Renaming one of such a
// pair without the other breaks the link.
class GatewayLinesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- terminal mode: building ---

    void terminalLinesAreBuiltAsTheGatewayExpects_data()
    {
        // Both columns hold QByteArray, so the expected text has to be wrapped explicitly: Qt Test
        // streams a bare string literal into a row as a QString, which does not match the column
        // type. The builders run while the table is being filled; the test slot only compares.
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");

        QTest::newRow("probe reads the mode register")
            << GatewayPacketBuilder::BuildReadRegisterPacket(TerminalMode::OperationMode) << QByteArray("$RR 13\r");
        QTest::newRow("back to application mode")
            << GatewayPacketBuilder::BuildSetApplicationModePacket() << QByteArray("$RW 13,0\r");
        QTest::newRow("write 255") << GatewayPacketBuilder::BuildWriteRegisterPacket(TerminalMode::OperationMode, 255)
                                   << QByteArray("$RW 13,255\r");
        QTest::newRow("read serial number")
            << GatewayPacketBuilder::BuildReadRegisterPacket(TerminalMode::SerialNumber) << QByteArray("$RR 2\r");
        QTest::newRow("read bootloader revision")
            << GatewayPacketBuilder::BuildReadRegisterPacket(TerminalMode::BootloaderVersionRevision)
            << QByteArray("$RR 16\r");
        // The value 99 must not show up in the output, because a read line holds nothing but the
        // register number.
        QTest::newRow("read through the generic builder")
            << GatewayPacketBuilder::BuildTerminalModePacket(TerminalMode::ReadRegister,
                                                             TerminalMode::FirmwareVersionMinor, 99)
            << QByteArray("$RR 4\r");
        // RegisterValue is the command the parser reports for $REG lines; when it is passed to the
        // builder, the result is a $RW line, the same form WriteRegister uses.
        QTest::newRow("register value built by the host is a write line")
            << GatewayPacketBuilder::BuildTerminalModePacket(TerminalMode::RegisterValue, TerminalMode::SerialNumber, 7)
            << QByteArray("$RW 2,7\r");
        // The register number is written out as it is, without a check against the enumeration, so
        // 200 reaches the line unchanged.
        QTest::newRow("register outside the enumeration")
            << GatewayPacketBuilder::BuildWriteRegisterPacket(static_cast<TerminalMode::Register_e>(200), 1)
            << QByteArray("$RW 200,1\r");
    }
    void terminalLinesAreBuiltAsTheGatewayExpects()
    {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        QCOMPARE(built, expected);
    }

    void unknownTerminalCommandBuildsNothingAndWarns()
    {
        // The expectation has to be registered before the call that logs. It also makes the test
        // fail if the warning never appears, so both the empty result and the message are covered.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Failed to build MIVO Gateway terminal mode packet")));
        QVERIFY(GatewayPacketBuilder::BuildTerminalModePacket(static_cast<TerminalMode::CommandId_e>(3),
                                                              TerminalMode::SerialNumber, 0)
                    .isEmpty());
    }

    // --- bootloader mode: building ---

    void bootloaderProbeIsStartByteAndRecordHeader()
    {
        const QByteArray expected = QByteArray::fromHex("02533030333030303046430A");
        // Comparing the hex text instead of the raw bytes makes a failure message show the
        // differing byte pairs.
        QCOMPARE(GatewayPacketBuilder::BuildDummyPacket().toHex(' '), expected.toHex(' '));
        QCOMPARE(GatewayPacketBuilder::BuildDummyPacket().size(), 12);
        // One start byte plus 11 payload bytes gives the 12 checked above, so the dummy packet
        // equals a Poke that carries the constant payload.
        QCOMPARE(GatewayPacketBuilder::BuildBootloaderModePacket(BootloaderMode::Poke,
                                                                 BootloaderMode::Constants_t::pbPokePacketPayload, 11),
                 expected);
    }

    void bootloaderPokeWrapsAnyData()
    {
        const unsigned char data[] = {'a', 'b', 'c'};
        // The literal is split on purpose: a, b and c are hex digits, so joined to \x02 they would
        // be read as part of a single escape sequence.
        QCOMPARE(GatewayPacketBuilder::BuildBootloaderModePacket(BootloaderMode::Poke, data, 3), QByteArray("\x02"
                                                                                                            "abc"));
        // A null pointer is accepted together with length 0 and leaves just the start byte.
        QCOMPARE(GatewayPacketBuilder::BuildBootloaderModePacket(BootloaderMode::Poke, nullptr, 0), QByteArray("\x02"));
    }

    void unknownBootloaderCommandBuildsNothingAndWarns()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Failed to build MIVO Gateway bootloader mode packet")));
        const unsigned char data[] = {1};
        QVERIFY(GatewayPacketBuilder::BuildBootloaderModePacket(static_cast<BootloaderMode::CommandId_e>(1), data, 1)
                    .isEmpty());
    }

    // --- terminal mode: parsing ---

    void terminalLinesParse_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("reg");
        QTest::addColumn<QByteArray>("value");
        // Rows must supply exactly this type, hence the u suffix on the offsets; Qt Test checks
        // the type of each streamed value against its column.
        QTest::addColumn<unsigned int>("nextOffset");

        QTest::newRow("register value") << QByteArray("$REG,2,12345\r") << int(TerminalMode::RegisterValue) << 2
                                        << QByteArray("12345") << 13u;
        // The value may be empty as long as its comma is there: 4 characters for $REG, then a
        // comma, 13, a comma and the carriage return make 9.
        QTest::newRow("empty value") << QByteArray("$REG,13,\r") << int(TerminalMode::RegisterValue) << 13
                                     << QByteArray("") << 9u;
        QTest::newRow("empty register is 0")
            << QByteArray("$REG,,5\r") << int(TerminalMode::RegisterValue) << 0 << QByteArray("5") << 8u;
        // A read line has no value field. QCOMPARE treats a null QByteArray and an empty one as
        // equal, so this row and the empty value row ask for the same thing.
        QTest::newRow("read echo") << QByteArray("$RR 13\r") << int(TerminalMode::ReadRegister) << 13 << QByteArray()
                                   << 7u;
        QTest::newRow("write echo") << QByteArray("$RW 13,255\r") << int(TerminalMode::WriteRegister) << 13
                                    << QByteArray("255") << 11u;
        QTest::newRow("after noise") << QByteArray("ab\n$RR 5\r") << int(TerminalMode::ReadRegister) << 5
                                     << QByteArray() << 9u;
        QTest::newRow("unknown line skipped")
            << QByteArray("$FOO\r$REG,3,1\r") << int(TerminalMode::RegisterValue) << 3 << QByteArray("1") << 14u;
        // A line with a known keyword but bad fields is consumed whole and the search goes on: 7
        // bytes skipped plus 9 parsed gives 16.
        QTest::newRow("malformed known line skipped")
            << QByteArray("$REG,x\r$REG,4,2\r") << int(TerminalMode::RegisterValue) << 4 << QByteArray("2") << 16u;
        // 65538 is 65536 + 2, so keeping the low 16 bits leaves register 2. The line is accepted,
        // not rejected as out of range.
        QTest::newRow("register kept in 16 bits")
            << QByteArray("$REG,65538,1\r") << int(TerminalMode::RegisterValue) << 2 << QByteArray("1") << 13u;
        // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number can hold.
        // Such a line still parses, with register 0, unlike one whose register is not numeric.
        QTest::newRow("register above 32 bits is 0")
            << QByteArray("$REG,4294967296,1\r") << int(TerminalMode::RegisterValue) << 0 << QByteArray("1") << 18u;
        QTest::newRow("largest 32-bit register")
            << QByteArray("$REG,4294967295,1\r") << int(TerminalMode::RegisterValue) << 0xFFFF << QByteArray("1")
            << 18u;
        // The line ends at the carriage return, so the offset is 9 in a buffer of 10 bytes. The
        // line feed left behind is noise that the next call skips.
        QTest::newRow("line feed after the carriage return stays")
            << QByteArray("$REG,5,7\r\n") << int(TerminalMode::RegisterValue) << 5 << QByteArray("7") << 9u;
    }
    void terminalLinesParse()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, command);
        QFETCH(int, reg);
        QFETCH(QByteArray, value);
        QFETCH(unsigned int, nextOffset);
        const ParsedLine_t parsed = ParseLine(buffer);
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.mode, Terminal);
        QCOMPARE(int(parsed.command), command);
        QCOMPARE(int(parsed.reg), reg);
        QCOMPARE(parsed.value, value);
        QCOMPARE(parsed.nextOffset, nextOffset);
    }

    void terminalBuffersWithoutALineTellWhatToKeep_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<unsigned int>("offset");
        QTest::addColumn<unsigned int>("nextOffset");

        QTest::newRow("empty") << QByteArray() << 0u << 0u;
        QTest::newRow("line without carriage return") << QByteArray("$REG,2,99") << 0u << 0u;
        // Only the 3 bytes before the dollar sign may be dropped; the unfinished line has to stay
        // until its carriage return arrives.
        QTest::newRow("noise, then a partial line") << QByteArray("xx\r$REG,2,99") << 0u << 3u;
        // Without a dollar sign no line can begin in these bytes, so all 7 are released instead of
        // piling up in the caller's buffer.
        QTest::newRow("noise without dollar") << QByteArray("hello\r\n") << 0u << 7u;
        QTest::newRow("malformed line only") << QByteArray("$REG,x\r") << 0u << 7u;
        QTest::newRow("extra field") << QByteArray("$REG,2,1,3\r") << 0u << 11u;
        QTest::newRow("letters in the value") << QByteArray("$RW 1,a\r") << 0u << 8u;
        // D9 A3 is the UTF-8 form of an Arabic-Indic digit three. Digit tests that follow Unicode
        // would accept it, whereas the parser must take ASCII digits only.
        QTest::newRow("non-ASCII digits") << QByteArray("$REG,\xD9\xA3,1\r") << 0u << 10u;
        QTest::newRow("offset at the end") << QByteArray("$RR 1\r") << 6u << 6u;
        // An offset of 60 is brought back to the buffer size of 6, so the caller never receives a
        // position outside its data.
        QTest::newRow("offset beyond the end") << QByteArray("$RR 1\r") << 60u << 6u;
        // The complete but unknown $X line is given up and the partial read line after it is kept,
        // hence 3 and not 0 or 8.
        QTest::newRow("malformed line, then a partial one") << QByteArray("$X\r$RR 1") << 0u << 3u;
    }
    void terminalBuffersWithoutALineTellWhatToKeep()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(unsigned int, offset);
        QFETCH(unsigned int, nextOffset);
        const ParsedLine_t parsed = ParseLine(buffer, offset);
        QVERIFY(!parsed.ok);
        QCOMPARE(parsed.nextOffset, nextOffset);
    }

    void readEchoThenRegisterValueParseInTurn()
    {
        const QByteArray buffer("$RR 13\r$REG,13,1\r");
        const ParsedLine_t first = ParseLine(buffer);
        QVERIFY(first.ok);
        QCOMPARE(first.command, TerminalMode::ReadRegister);
        QCOMPARE(first.reg, 13);
        QVERIFY(first.value.isEmpty());
        const ParsedLine_t second = ParseLine(buffer, first.nextOffset);
        QVERIFY(second.ok);
        QCOMPARE(second.command, TerminalMode::RegisterValue);
        QCOMPARE(second.reg, 13);
        QCOMPARE(second.value, QByteArray("1"));
        // The first line takes 7 bytes and the second 10, so the offset reaches the end at 17 and
        // one more parse from there finds nothing.
        QCOMPARE(second.nextOffset, static_cast<unsigned int>(buffer.size()));
        QVERIFY(!ParseLine(buffer, second.nextOffset).ok);
    }

    // Calls the parser directly with one shared value variable, since ParseLine would start from
    // an empty value and hide a leftover. The 1 from the register line must be gone after the read
    // echo.
    void readEchoClearsTheValueOfTheLineBefore()
    {
        const QByteArray buffer("$REG,13,1\r$RR 13\r");
        OperationMode_e mode = Unknown;
        TerminalMode::CommandId_e command{};
        unsigned short reg = 0;
        QByteArray value;
        unsigned int nextOffset = 0;
        QVERIFY(GatewayPacketParser::ParseNextTerminalModePacket(buffer, 0, mode, command, reg, value, nextOffset));
        QCOMPARE(value, QByteArray("1"));
        QVERIFY(GatewayPacketParser::ParseNextTerminalModePacket(buffer, nextOffset, mode, command, reg, value,
                                                                 nextOffset));
        QCOMPARE(command, TerminalMode::ReadRegister);
        QCOMPARE(reg, 13);
        QVERIFY(value.isEmpty());
    }

    void partialLineCompletesWhenItsCarriageReturnArrives()
    {
        QByteArray buffer("\r\n$REG,2,99");
        ParsedLine_t parsed = ParseLine(buffer);
        QVERIFY(!parsed.ok);
        QCOMPARE(parsed.nextOffset, 2u);
        // Does what a receiver does: drops the 2 noise bytes, keeps $REG,2,99 and appends the
        // rest. The value then reads 99123, which shows that the early 99 was not taken as
        // complete.
        buffer = buffer.mid(parsed.nextOffset) + "123\r";
        parsed = ParseLine(buffer);
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.value, QByteArray("99123"));
    }

    void singleLineParseStartsAtTheBeginning()
    {
        // Starts in the probing state so that the change to Terminal is visible. This overload
        // takes no offset and reports none.
        OperationMode_e mode = ProbingTerminal;
        TerminalMode::CommandId_e command{};
        unsigned short reg = 0;
        QByteArray value;
        QVERIFY(GatewayPacketParser::ParseTerminalModePacket("$REG,3,2\r", mode, command, reg, value));
        QCOMPARE(mode, Terminal);
        QCOMPARE(command, TerminalMode::RegisterValue);
        QCOMPARE(reg, 3);
        QCOMPARE(value, QByteArray("2"));
    }

    // --- bootloader mode: parsing ---

    void bootloaderAcknowledgementsParse_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("ackCode");
        QTest::addColumn<unsigned int>("nextOffset");

        // Shows the frame the parser looks for: 02 41, one code byte, then 46 46 0A, 6 bytes in
        // total.
        QTest::newRow("alone") << QByteArray::fromHex("02413046460A") << 0x30 << 6u;
        // Written as hex because the noise contains a zero byte, which would end a plain string
        // literal early. The parser must scan past it too: 3 noise bytes plus 6 gives 9.
        QTest::newRow("after noise") << QByteArray::fromHex("FF005502413146460A") << 0x31 << 9u;
        // The first 02 is not followed by 41, but the byte that breaks the match is itself a start
        // byte. The search must resume there and not after it, or the reply would be lost.
        QTest::newRow("after a false start") << QByteArray::fromHex("0202413246460A") << 0x32 << 7u;
        QTest::newRow("after a wrong letter") << QByteArray::fromHex("02423246460A02413346460A") << 0x33 << 12u;
        // The code byte is not limited to a range; FF comes back as 0xFF, not as a negative number
        // from a signed char.
        QTest::newRow("any code byte") << QByteArray::fromHex("0241FF46460A") << 0xFF << 6u;
        QTest::newRow("followed by more") << QByteArray::fromHex("02413446460A0241") << 0x34 << 6u;
    }
    void bootloaderAcknowledgementsParse()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, ackCode);
        QFETCH(unsigned int, nextOffset);
        const ParsedAck_t parsed = ParseAck(buffer);
        QVERIFY(parsed.ok);
        QCOMPARE(parsed.mode, Bootloader);
        QCOMPARE(parsed.command, BootloaderMode::Poke);
        QCOMPARE(int(parsed.ackCode), ackCode);
        QCOMPARE(parsed.nextOffset, nextOffset);
    }

    void bootloaderBuffersWithoutAnAcknowledgementTellWhatToKeep_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<unsigned int>("offset");
        QTest::addColumn<unsigned int>("nextOffset");

        QTest::newRow("empty") << QByteArray() << 0u << 0u;
        QTest::newRow("first three bytes") << QByteArray::fromHex("024130") << 0u << 0u;
        // The 2 noise bytes go and the 5 bytes of the unfinished frame stay, since a final 0A
        // could still complete it.
        QTest::newRow("noise then first five bytes") << QByteArray::fromHex("11220241304646") << 0u << 2u;
        QTest::newRow("noise without start byte") << QByteArray::fromHex("4146460A") << 0u << 4u;
        // With 0D in the last place the frame can no longer become valid, and no other 02 follows,
        // so all 6 bytes are dropped instead of being kept as a partial reply.
        QTest::newRow("wrong terminator") << QByteArray::fromHex("02413046460D") << 0u << 6u;
        // Starting at 1 skips the only start byte; the remaining bytes are treated as noise even
        // though a full reply sits in the buffer.
        QTest::newRow("offset past the reply") << QByteArray::fromHex("02413046460A") << 1u << 6u;
        QTest::newRow("offset beyond the end") << QByteArray::fromHex("02413046460A") << 9u << 6u;
    }
    void bootloaderBuffersWithoutAnAcknowledgementTellWhatToKeep()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(unsigned int, offset);
        QFETCH(unsigned int, nextOffset);
        const ParsedAck_t parsed = ParseAck(buffer, offset);
        QVERIFY(!parsed.ok);
        QCOMPARE(parsed.nextOffset, nextOffset);
    }

    void singleAcknowledgementParseStartsAtTheBeginning()
    {
        // Mode and command both start with values other than the expected ones, so the comparisons
        // below show that a successful parse sets them.
        OperationMode_e mode = ProbingBootloader;
        BootloaderMode::CommandId_e command = static_cast<BootloaderMode::CommandId_e>(5);
        BootloaderMode::AckCode_e ackCode{};
        QVERIFY(GatewayPacketParser::ParseBootloaderModePacket(QByteArray::fromHex("02413946460A"), mode, command,
                                                               ackCode));
        QCOMPARE(mode, Bootloader);
        QCOMPARE(command, BootloaderMode::Poke);
        QCOMPARE(int(ackCode), 0x39);
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc include
// has to follow the class because Q_OBJECT is used in a .cpp file and the generated code needs the
// full definition.
QTEST_GUILESS_MAIN(GatewayLinesTest)
#include "tst_gatewaylines.moc"
