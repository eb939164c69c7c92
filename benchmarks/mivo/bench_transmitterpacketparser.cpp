// Reading one heartbeat frame into its record, as the transmitter device does for every relay.
// Target: well under 1 us per frame in the release build.
#include "TransmitterPacketBuilder.h"
#include "TransmitterPacketParser.h"

#include <QElapsedTimer>
#include <QtTest>

using K7V::Mivo::TransmitterPacketBuilder;
using K7V::Mivo::TransmitterPacketParser;
using namespace K7V::Mivo::TransmitterDevicePayload;
using Heartbeat_t = Packet::Payload::Heartbeat_t;

namespace
{
QByteArray HeartbeatFrame(quint8 productId, bool secured)
{
    Heartbeat_t heartbeat;
    heartbeat.productId = productId;
    heartbeat.frequency = 606250;
    heartbeat.name = QStringLiteral("Lead Vocal");
    heartbeat.heartbeatCounter = 4711;
    return TransmitterPacketBuilder::BuildHeartbeatFramePacket(&heartbeat, 1234, 0, 99, 0x2468, secured);
}

// The && order matters: the frame parse fills command and payload, so the record is read only from
// an accepted frame that carries a heartbeat. A frame with any other command gives false.
bool ParseOne(const QByteArray &frame, Heartbeat_t &heartbeat)
{
    CommandId_e command = CommandId_e::None;
    quint16 transactionId = 0, linkId = 0;
    bool secured = false;
    QByteArray payload;
    return TransmitterPacketParser::ParseFramePacket(frame, command, transactionId, linkId, secured, payload) &&
           command == CommandId_e::Heartbeat && TransmitterPacketParser::ParseHeartbeatPayload(payload, heartbeat);
}
} // namespace

class TransmitterPacketParserBench : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once per
    // row. The column name and type must match its QFETCH.
    void parseHeartbeatFrame_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("KV-MN30, 84-byte record, plain") << HeartbeatFrame(3, false);
        QTest::newRow("KV-7020, 85-byte record, secured") << HeartbeatFrame(1, true);
    }

    void parseHeartbeatFrame()
    {
        QFETCH(QByteArray, frame);
        Heartbeat_t heartbeat;
        // Checked once up front because the benchmark loop drops the result, and a rejected frame
        // would otherwise be timed as if it had been read.
        QVERIFY(ParseOne(frame, heartbeat));
        QCOMPARE(heartbeat.heartbeatCounter, quint16(4711));
        QBENCHMARK
        {
            ParseOne(frame, heartbeat);
        }
    }

    // Forwards to the same rows, so both figures cover the same two frames.
    void nanosecondsPerHeartbeatFrame_data() { parseHeartbeatFrame_data(); }

    // The same figure in nanoseconds, from one long run.
    void nanosecondsPerHeartbeatFrame()
    {
        QFETCH(QByteArray, frame);
        // At the 1000 ns target, this many frames take 2 s per row.
        constexpr int iterations = 2000000;
        Heartbeat_t heartbeat;
        int accepted = 0;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < iterations; ++i)
            accepted += ParseOne(frame, heartbeat) ? 1 : 0;
        // The clock is read before the check below. For example, 1.2e9 ns over 2000000 frames
        // gives 600 ns. The figure is only printed; a rejected frame fails the test, a slow one
        // does not.
        const double nsPerFrame = double(timer.nsecsElapsed()) / iterations;
        QCOMPARE(accepted, iterations);
        qInfo("%.0f ns per heartbeat frame (target < 1000 ns)", nsPerFrame);
    }
};

QTEST_GUILESS_MAIN(TransmitterPacketParserBench)
#include "bench_transmitterpacketparser.moc"
