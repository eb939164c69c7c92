// Devices of every family come and go while their loads fail on purpose: peers that never answer,
// answer wrongly or close during the load, and the shared EM373x port taken by another socket. Runs
// a few seconds and at least one round of each way of failing by default; TESS_STRESS_SECONDS sets a
// longer run. A round waits for the loads that can succeed to have succeeded, however long a busy
// machine takes, before everything goes again. Whatever a family leaves behind
// on the wrong thread (a timer still registered on a pool thread, a device dying away from its
// controller's thread) shows as one of Qt's thread warnings, as the controller's hand-over warning,
// or as a crash when a stale timer fires on a freed object.
#include "AxientReceiverController.h"
#include "Em373xReceiverController.h"
#include "Em373xUdpConnector.h"
#include "LogCapture.h"
#include "MivoGatewayController.h"
#include "MivoSimulatedGatewayController.h"
#include "MivoSimulatedTransmitterController.h"
#include "MivoTransmitterController.h"
#include "TcpSocketConnector.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <array>
#include <memory>

using namespace K7V;
using TestSupport::LogCapture;

namespace
{
constexpr int s_nDefaultSeconds = 5;
// Three rounds see every way the failing EM373x peer fails and the shared port taken once.
constexpr int s_nMinRounds = 3;
// What a round waits for comes within this, however busy the machine.
constexpr int s_nSettleTimeoutMs = 60000;
constexpr quint16 s_nSharedPort = 8138;
constexpr quint16 s_nEmPeerPort = 53300;
// The answering EM373x peer lives on veth1, the failing one on veth0: the shared socket hands a
// datagram to every receiver registered under its sender's address.
const QString s_sGoodPeerIp = QStringLiteral("192.168.0.2");
const QString s_sBadPeerIp = QStringLiteral("192.168.0.1");
constexpr int s_nEmReceiversPerPeer = 4;

constexpr quint32 s_nConfigQuery1 = 0x06120601;
constexpr quint32 s_nConfigQuery2 = 0x06120606;
constexpr quint32 s_nConfigReply1 = 0x06120602;
constexpr quint32 s_nConfigReply2 = 0x06120607;
constexpr quint32 s_nStreamRequest1 = 0x07010701;
constexpr quint32 s_nStreamRequest2 = 0x06121001;
constexpr quint32 s_nStream1 = 0x06120605;
constexpr quint32 s_nVersionQuery = 0xCA1E3A87;
constexpr quint32 s_nVersionReply = 0xCA1E3774;
constexpr qsizetype s_nHeaderSize = 31;
constexpr qsizetype s_nConfigSize = 333;

/// Run length: TESS_STRESS_SECONDS when set to a positive number, a few seconds otherwise.
int StressSeconds()
{
    bool bOk = false;
    const int nSeconds = qEnvironmentVariableIntValue("TESS_STRESS_SECONDS", &bOk);
    return bOk && nSeconds > 0 ? nSeconds : s_nDefaultSeconds;
}

QByteArray Header(quint32 nPacketId)
{
    QByteArray header(s_nHeaderSize, '\0');
    qToLittleEndian<quint32>(nPacketId, header.data());
    return header;
}

QByteArray ConfigPayload()
{
    QByteArray payload(s_nConfigSize, '\0');
    qToLittleEndian<quint32>(518000, payload.data());
    payload.replace(297, 6, "VOX???");
    payload[308] = 10;
    return payload;
}

/// A fake EM373x receiver on one address, serving every receiver id registered under it.
class EmPeer : public QObject
{
    Q_OBJECT

public:
    enum class Mode_e
    {
        Answers,   // configuration, version and streams
        NoVersion, // never answers the version query
        Wrong,     // answers with payloads of the wrong size and a version text without a version
        Closing,   // answers channel 1, then closes its socket during the load (open again later)
    };

    explicit EmPeer(const QString &sIp) : m_sIp(sIp)
    {
        connect(&m_streamTimer, &QTimer::timeout, this, &EmPeer::Stream);
        m_streamTimer.start(20);
        Open();
    }

    /// Called on the peer's thread.
    void SetMode(Mode_e eMode)
    {
        m_eMode = eMode;
        if (!m_pSocket)
            Open();
    }

private:
    void Open()
    {
        m_pSocket = std::make_unique<QUdpSocket>();
        if (!m_pSocket->bind(QHostAddress(m_sIp), s_nEmPeerPort))
            qWarning() << "EM373x peer cannot bind" << m_sIp << m_pSocket->errorString();
        connect(m_pSocket.get(), &QUdpSocket::readyRead, this, &EmPeer::Serve);
    }

    void Serve()
    {
        while (m_pSocket && m_pSocket->hasPendingDatagrams())
        {
            const QNetworkDatagram datagram = m_pSocket->receiveDatagram();
            const QByteArray data = datagram.data();
            if (data.size() < s_nHeaderSize)
                continue;
            const QHostAddress sender = datagram.senderAddress();
            const quint32 nId = qFromLittleEndian<quint32>(data.constData());
            if (!m_streamTargets.contains(sender))
                m_streamTargets.append(sender);
            if (nId == s_nConfigQuery1 || nId == s_nConfigQuery2)
            {
                const quint32 nReply = nId == s_nConfigQuery1 ? s_nConfigReply1 : s_nConfigReply2;
                if (m_eMode == Mode_e::Closing && nId == s_nConfigQuery2)
                {
                    // The peer goes away in the middle of the load and comes back a little later. The
                    // socket is inside its own readyRead here: it is deleted once that has returned.
                    QUdpSocket *pGone = m_pSocket.release();
                    pGone->disconnect(this);
                    pGone->close();
                    pGone->deleteLater();
                    QTimer::singleShot(300, this, [this] {
                        if (!m_pSocket)
                            Open();
                    });
                    return;
                }
                const QByteArray payload = m_eMode == Mode_e::Wrong ? QByteArray(100, '\x7F') : ConfigPayload();
                Send(Header(nReply) + payload, sender);
            }
            else if (nId == s_nVersionQuery && m_eMode != Mode_e::NoVersion)
            {
                const QByteArray text = m_eMode == Mode_e::Wrong
                                            ? QByteArray("Name: EM3732\r\nDevice: none\r\n")
                                            : QByteArray("Name: EM3732\r\nDevice: 2.10.4\r\nBoot: 1.0.0\r\n");
                Send(Header(s_nVersionReply) + text, sender);
            }
            else if (nId == s_nStreamRequest1 || nId == s_nStreamRequest2)
            {
                // Streams go to every address that asked anything already.
            }
        }
    }

    void Stream()
    {
        QByteArray payload(60, '\0');
        qToLittleEndian<quint32>(470000, payload.data() + 8);
        qToLittleEndian<quint32>(560000, payload.data() + 12);
        payload[17] = 1;
        for (const QHostAddress &target : std::as_const(m_streamTargets))
            Send(Header(s_nStream1) + payload, target);
    }

    void Send(const QByteArray &packet, const QHostAddress &target)
    {
        if (m_pSocket)
            m_pSocket->writeDatagram(packet, target, s_nSharedPort);
    }

    QString m_sIp;
    Mode_e m_eMode = Mode_e::Answers;
    std::unique_ptr<QUdpSocket> m_pSocket;
    QTimer m_streamTimer;
    QList<QHostAddress> m_streamTargets;
};

/// A TCP peer that accepts and then fails every load: it stays silent, answers garbage, or closes
/// the connection at the first request.
class TcpPeer : public QObject
{
    Q_OBJECT

public:
    enum class Mode_e
    {
        Silent,
        Garbage,
        Closing,
    };

    explicit TcpPeer(Mode_e eMode) : m_eMode(eMode)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, &TcpPeer::Accept);
    }

    quint16 Port() const { return m_server.serverPort(); }

private:
    void Accept()
    {
        while (QTcpSocket *pSocket = m_server.nextPendingConnection())
        {
            connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
            connect(pSocket, &QTcpSocket::readyRead, pSocket, [this, pSocket] {
                pSocket->readAll();
                if (m_eMode == Mode_e::Garbage)
                    pSocket->write(QByteArray("< ?? WRONG ANSWER >\xff\xfe\x00\x01", 24));
                else if (m_eMode == Mode_e::Closing)
                    pSocket->disconnectFromHost();
            });
        }
    }

    Mode_e m_eMode;
    QTcpServer m_server;
};

/// Every peer, made, served and destroyed on a thread of their own.
struct Peers_t
{
    QSharedPointer<EmPeer> pGoodEm;
    QSharedPointer<EmPeer> pBadEm;
    QList<QSharedPointer<TcpPeer>> tcp;
    QSharedPointer<Mivo::SimulatedGatewayController> pGateways;
    QSharedPointer<Mivo::SimulatedTransmitterController> pTransmitters;
};

QSharedPointer<Em373x::UdpConnector> EmConnector(const QString &sIp, int nReceiver)
{
    using UdpItem = K7V::UdpConnector::Attributes::Item;
    using EmItem = Em373x::UdpConnector::Attributes::Item;
    const QString sId = QStringLiteral("0a1b2c%1%2")
                            .arg(sIp.endsWith(QLatin1Char('2')) ? 10 : 20)
                            .arg(nReceiver, 4, 10, QLatin1Char('0'));
    auto pConnector = QSharedPointer<Em373x::UdpConnector>::create(QStringLiteral("em-%1-%2").arg(sIp).arg(nReceiver));
    pConnector->SetValues({AttributeItem::ItemView_t(EmItem::sMacAddress, QStringLiteral("0a:1b:2c:3d:4e:5f")),
                           AttributeItem::ItemView_t(EmItem::sDeviceId, sId),
                           AttributeItem::ItemView_t(EmItem::sDeviceModel, QStringLiteral("EM3732")),
                           AttributeItem::ItemView_t(UdpItem::sDestinationIp, sIp),
                           AttributeItem::ItemView_t(UdpItem::sDestinationPort, int(s_nEmPeerPort)),
                           AttributeItem::ItemView_t(UdpItem::sHasListener, true),
                           AttributeItem::ItemView_t(UdpItem::sListenIp, sIp),
                           AttributeItem::ItemView_t(UdpItem::sListenPort, int(s_nSharedPort))});
    return pConnector;
}

QSharedPointer<TcpSocketConnector> TcpConnector(const QString &sId, quint16 nPort)
{
    auto pConnector = QSharedPointer<TcpSocketConnector>::create(sId);
    pConnector->SetValues(
        {AttributeItem::ItemView_t(TcpSocketConnector::Attributes::Item::sIp, QStringLiteral("127.0.0.1")),
         AttributeItem::ItemView_t(TcpSocketConnector::Attributes::Item::sPort, int(nPort))});
    return pConnector;
}

/// Starts a creation for the connector unless one runs for it or its device is there.
void Offer(DeviceController &controller, const Connector::Ptr_t &pConnector)
{
    if (!controller.IsConnectorKnown(pConnector))
        controller.AddNewDevice(pConnector);
}

void RemoveAll(DeviceController &controller)
{
    for (const QString &sId : controller.GetDeviceIds())
        controller.RemoveDevice(sId, false);
}

/// Qt's and our own words for an object used from, or left on, the wrong thread.
const QStringList s_wrongThreadWarnings{
    QStringLiteral("Timers cannot"),
    QStringLiteral("QBasicTimer::stop: Failed"),
    QStringLiteral("Socket notifiers cannot"),
    QStringLiteral("Cannot create children for a parent that is in a different thread"),
    QStringLiteral("Current thread"),
    QStringLiteral("timers running on the thread that loaded it"),
};
} // namespace

class DeviceStressTest : public QObject
{
    Q_OBJECT

private:
    /// Runs `work` on the peers' thread and waits for it.
    template <typename Work> void OnPeerThread(Work work)
    {
        QMetaObject::invokeMethod(m_pPeerContext, work, Qt::BlockingQueuedConnection);
    }

    QThread m_peerThread;
    QObject *m_pPeerContext = nullptr;
    Peers_t m_peers;

private Q_SLOTS:
    void initTestCase()
    {
        TESS_REQUIRE_SANDBOX();
        m_peerThread.start();
        m_pPeerContext = new QObject;
        m_pPeerContext->moveToThread(&m_peerThread);
        OnPeerThread([this] {
            m_peers.pGoodEm = QSharedPointer<EmPeer>::create(s_sGoodPeerIp);
            m_peers.pBadEm = QSharedPointer<EmPeer>::create(s_sBadPeerIp);
            for (TcpPeer::Mode_e eMode : {TcpPeer::Mode_e::Silent, TcpPeer::Mode_e::Garbage, TcpPeer::Mode_e::Closing})
                m_peers.tcp.append(QSharedPointer<TcpPeer>::create(eMode));
            m_peers.pGateways = QSharedPointer<Mivo::SimulatedGatewayController>::create();
            m_peers.pTransmitters = QSharedPointer<Mivo::SimulatedTransmitterController>::create();
            m_peers.pGateways->ConnectDevicePayloadAvailable(m_peers.pTransmitters);
            m_peers.pTransmitters->ConnectDevicePayloadAvailable(m_peers.pGateways);
            m_peers.pTransmitters->RequestAddDevice({{"deviceId", "4660"}});
            m_peers.pTransmitters->RequestAddDevice({{"deviceId", "4661"}});
        });
    }

    void cleanupTestCase()
    {
        if (!m_pPeerContext)
            return;
        OnPeerThread([this] {
            m_peers.pTransmitters->PrepareToQuit();
            m_peers.pGateways.reset(); // ends and waits for the gateway threads
            m_peers.pTransmitters.reset();
            m_peers.tcp.clear();
            m_peers.pGoodEm.reset();
            m_peers.pBadEm.reset();
            QCoreApplication::sendPostedEvents();
            delete m_pPeerContext;
        });
        m_peerThread.quit();
        m_peerThread.wait();
    }

    void init() { LogCapture::Install(false); }

    void cleanup() { LogCapture::Remove(); }

    void devicesComeAndGoWhileLoadsFail()
    {
        const int nSeconds = StressSeconds();
        QList<quint16> tcpPorts;
        for (const auto &pPeer : std::as_const(m_peers.tcp))
            tcpPorts.append(pPeer->Port());

        auto pEm = QSharedPointer<Em373x::ReceiverController>::create();
        auto pAxient = QSharedPointer<Axient::ReceiverController>::create();
        auto pGateways = QSharedPointer<Mivo::GatewayController>::create();
        auto pTransmitters = QSharedPointer<Mivo::TransmitterController>::create();
        QObject::connect(
            pGateways.data(), &DeviceController::DevicePayloadAvailable, pTransmitters.data(),
            [pTransmitters = pTransmitters.data()](DevicePayload::Ptr_t p) {
                pTransmitters->RequestSendDevicePayload(p);
            },
            Qt::QueuedConnection);
        QObject::connect(
            pTransmitters.data(), &DeviceController::DevicePayloadAvailable, pGateways.data(),
            [pGateways = pGateways.data()](DevicePayload::Ptr_t p) { pGateways->RequestSendDevicePayload(p); },
            Qt::QueuedConnection);
        pGateways->SetScannerPeriod(300);
        pGateways->StartScanner();
        QSignalSpy emAdded(pEm.data(), &DeviceController::DeviceAdded);
        QSignalSpy gatewaysAdded(pGateways.data(), &DeviceController::DeviceAdded);
        QSignalSpy transmittersAdded(pTransmitters.data(), &DeviceController::DeviceAdded);

        QElapsedTimer clock;
        clock.start();
        int nRound = 0;
        int nPortTaken = 0;
        while (clock.elapsed() < nSeconds * 1000LL || nRound < s_nMinRounds)
        {
            // The failing EM373x peer changes its way of failing every round.
            const auto eMode =
                std::array{EmPeer::Mode_e::NoVersion, EmPeer::Mode_e::Wrong, EmPeer::Mode_e::Closing}[nRound % 3];
            OnPeerThread([this, eMode, nRound] {
                m_peers.pBadEm->SetMode(eMode);
                // Simulated gateways come and go; the scanner finds those present.
                const QString sGateway = QString::number(1001 + nRound % 2);
                m_peers.pGateways->RequestAddDevice({{"deviceId", sGateway}, {"port", 3022 + nRound % 2}});
                m_peers.pGateways->RequestRemoveDevice(QString::number(1001 + (nRound + 1) % 2));
            });

            if (nRound % 4 == 1)
            {
                // Another program holds the shared port: every EM373x load fails until it lets go.
                Em373x::UdpConnector::CloseSharedSocket();
                QUdpSocket blocker;
                QVERIFY(blocker.bind(QHostAddress::AnyIPv4, s_nSharedPort, QAbstractSocket::DontShareAddress));
                Em373x::UdpConnector::InitSharedSocket(QThread::currentThread(), s_nSharedPort);
                for (int n = 0; n < s_nEmReceiversPerPeer; ++n)
                    Offer(*pEm, EmConnector(s_sGoodPeerIp, n));
                QTest::qWait(200);
                blocker.close();
                Em373x::UdpConnector::InitSharedSocket(QThread::currentThread(), s_nSharedPort);
                ++nPortTaken;
            }

            for (int n = 0; n < s_nEmReceiversPerPeer; ++n)
            {
                Offer(*pEm, EmConnector(s_sGoodPeerIp, n));
                Offer(*pEm, EmConnector(s_sBadPeerIp, n));
            }
            for (qsizetype n = 0; n < tcpPorts.size(); ++n)
            {
                Offer(*pAxient, TcpConnector(QStringLiteral("axient-%1").arg(n), tcpPorts.at(n)));
                Offer(*pGateways, TcpConnector(QStringLiteral("gateway-%1").arg(n), tcpPorts.at(n)));
            }

            // The answering peer's receivers all load, those offered while the port was taken on a
            // later offer; the scanner finds the simulated gateway present.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    for (int n = 0; n < s_nEmReceiversPerPeer; ++n)
                        Offer(*pEm, EmConnector(s_sGoodPeerIp, n));
                    return pEm->GetDeviceIds().size() >= s_nEmReceiversPerPeer;
                }(),
                s_nSettleTimeoutMs);
            QTRY_VERIFY_WITH_TIMEOUT(!pGateways->GetDeviceIds().isEmpty(), s_nSettleTimeoutMs);
            pEm->ValidateDevices();
            QTest::qWait(400);

            // Everything that loaded goes again; the next round brings it back.
            RemoveAll(*pEm);
            RemoveAll(*pAxient);
            if (nRound % 2 == 1)
            {
                RemoveAll(*pGateways);
                RemoveAll(*pTransmitters);
            }
            ++nRound;
        }

        // Every family's failing loads have failed (the silent peers' only when their loads give up).
        const QString sFailed = QStringLiteral("[WRN] Failed to initialize device");
        const auto failedLoads = [&sFailed](const char *family) {
            const QList<LogCapture::Line_t> lines = LogCapture::Taken();
            return std::count_if(lines.cbegin(), lines.cend(), [&sFailed, family](const LogCapture::Line_t &line) {
                return line.text.startsWith(sFailed) && line.text.contains(QLatin1String(family));
            });
        };
        const std::array families{"em373xReceiver", "axientReceiver", "mivoGateway"};
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(families.cbegin(), families.cend(),
                                             [&failedLoads](const char *family) { return failedLoads(family) > 0; }),
                                 s_nSettleTimeoutMs);

        // The controllers go while loads are still running.
        for (int n = 0; n < s_nEmReceiversPerPeer; ++n)
            Offer(*pEm, EmConnector(s_sGoodPeerIp, n));
        pGateways->StopScanner();
        pTransmitters.reset();
        pGateways.reset();
        pAxient.reset();
        pEm.reset();
        // Posted releases and timers of the removed devices get their turn.
        QTest::qWait(200);

        const QList<LogCapture::Line_t> lines = LogCapture::Taken();
        // The capture kept the run quiet; the summary is printed.
        LogCapture::Remove();
        qInfo("%d s, %d rounds, the shared port taken %d times; added: %lld EM373x receivers, %lld gateways, %lld "
              "transmitters",
              nSeconds, nRound, nPortTaken, qlonglong(emAdded.size()), qlonglong(gatewaysAdded.size()),
              qlonglong(transmittersAdded.size()));
        QStringList wrongThread;
        for (const LogCapture::Line_t &line : lines)
        {
            for (const QString &sWarning : s_wrongThreadWarnings)
            {
                if (line.text.contains(sWarning))
                    wrongThread.append(line.text);
            }
        }
        wrongThread.removeDuplicates();
        QVERIFY2(wrongThread.isEmpty(), qPrintable(wrongThread.join(QLatin1Char('\n'))));

        // The loads did fail, in every family (waited for above), and some succeeded.
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const LogCapture::Line_t &line) {
            return line.text.startsWith(QLatin1String("[WRN] Failed to bound shared EM373x UDP Socket"));
        }));
        QVERIFY(emAdded.size() > 0);
        QVERIFY(gatewaysAdded.size() > 0);
    }
};

QTEST_GUILESS_MAIN(DeviceStressTest)
#include "tst_devicestress.moc"
