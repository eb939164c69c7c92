// Loopback throughput of the TCP client connector: 1 KiB messages written with Write, echoed by a
// peer in the same event loop, and read back with Read on every IncomingData. Prints MB/s.
#include "TcpSocketConnector.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace K7V;
using ItemView_t = AttributeItem::ItemView_t;

class TcpSocketConnectorBench : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row sets how many 1 KiB messages may be unanswered at once. With 1 the round trip
    // dominates; with 256 up to about 256 KiB is under way.
    void echoThroughput_data()
    {
        QTest::addColumn<int>("inFlight");
        QTest::newRow("1 message in flight") << 1;
        QTest::newRow("16 messages in flight") << 16;
        QTest::newRow("256 messages in flight") << 256;
    }

    void echoThroughput()
    {
        QFETCH(int, inFlight);
        constexpr int s_nMessageSize = 1024;
        constexpr qint64 s_nTotal = 64LL * 1024 * 1024;

        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        TcpSocketConnector connector("bench");
        // The server listens without naming a port and so gets a free one, which is known only
        // after listen has succeeded.
        connector.SetValues({ItemView_t("ip", "127.0.0.1"), ItemView_t("port", server.serverPort())});
        QVERIFY(connector.Init());
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket *pPeer = server.nextPendingConnection();
        connect(pPeer, &QTcpSocket::readyRead, pPeer, [pPeer] { pPeer->write(pPeer->readAll()); });

        const QByteArray message(s_nMessageSize, 'm');
        qint64 nWritten = 0;
        qint64 nRead = 0;
        bool bOk = true;
        // Tops up the window until inFlight messages are unanswered. An echo may arrive in pieces:
        // with 1 in flight, reading 100 of 1024 bytes leaves 924 open, which is below the limit,
        // so the next message goes out already. The total is a multiple of the message size (65536
        // messages), so nWritten stops exactly on it.
        auto refill = [&] {
            while (bOk && nWritten < s_nTotal && nWritten - nRead < qint64(inFlight) * s_nMessageSize)
            {
                bOk = connector.Write(message);
                nWritten += s_nMessageSize;
            }
        };
        // Declared after the counters and refill, so it is destroyed before them and takes the
        // connection with it; the lambda cannot run on dead locals.
        QObject context;
        connect(&connector, &Connector::IncomingData, &context, [&] {
            QByteArray chunk;
            // Read comes first in the expression so that it runs even after an earlier failure,
            // while bOk stays false once it has become false.
            bOk = connector.Read(chunk) && bOk;
            nRead += chunk.size();
            refill();
        });

        QElapsedTimer clock;
        clock.start();
        refill();
        // A stalled echo ends the loop after 120 s, and the byte count comparison below then fails
        // the test.
        while (bOk && nRead < s_nTotal && clock.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        const double seconds = clock.nsecsElapsed() / 1e9;
        QVERIFY(bOk);
        QCOMPARE(nRead, s_nTotal);

        // Decimal megabytes: 64 MiB is 67.1 MB, so a run of 0.5 s prints 134.2 MB/s. The same
        // bytes travel out and back, hence "each way".
        const double mb = double(s_nTotal) / 1e6;
        qInfo().noquote() << QStringLiteral("tcp client echo, %1 x 1 KiB in flight: %2 MB written and read in %3 s, "
                                            "%4 MB/s each way")
                                 .arg(inFlight)
                                 .arg(mb, 0, 'f', 1)
                                 .arg(seconds, 0, 'f', 3)
                                 .arg(mb / seconds, 0, 'f', 1);
        connector.Close();
    }
};

QTEST_GUILESS_MAIN(TcpSocketConnectorBench)
#include "bench_tcpsocketconnector.moc"
