// The transmitter store on the real road: the real gateway and transmitter controllers (the
// factory's defaults) find a scripted gateway on 127.0.0.1 through discovery, and the gateway relays
// the heartbeats of transmitter 0x0102. Runs only inside scripts/netns-run.

#include "AppActionTypes.h"
#include "ControllerFactory.h"
#include "GatewayPacketBuilder.h"
#include "QSListModel.h"
#include "ScriptedNetworkGateway.h"
#include "TestSupport.h"
#include "TransmitterControllerTestSupport.h"
#include "TransmitterStore.h"

#include <QJSEngine>
#include <QQmlPropertyMap>
#include <QTemporaryDir>
#include <QtTest>

using namespace K7V;
using StoreItem = TransmitterStore::Attributes::Item;

namespace
{
constexpr quint16 s_wTransmitter = 0x0102;
constexpr int s_nTimeoutMs = 60000;
} // namespace

class tst_TransmitterStoreSandbox : public QObject
{
    Q_OBJECT

private slots:
    void aRelayedHeartbeatBecomesATransmitterRow()
    {
        TESS_REQUIRE_SANDBOX();
        ControllerFactory::Reset();
        ScriptedNetworkGateway gateway(4660, QHostAddress::LocalHost);
        QVERIFY(gateway.IsListening());
        ScriptedProbeResponder responder;
        QVERIFY(responder.IsBound());
        responder.Add(&gateway);

        TransmitterStore store(nullptr);
        QSListModel *pGateways = store.GetConnectedGatewayModel();
        QSListModel *pTransmitters = store.GetTxConnectedModel();
        QTRY_COMPARE_WITH_TIMEOUT(pGateways->count(), 1, s_nTimeoutMs);
        QCOMPARE(pGateways->get(0).value(Store::s_szModelUuid).toString(), QStringLiteral("4660"));
        const auto flag = [&store](const QString &item) {
            return store.GetAttributeModel()->value(item).toMap().value(QStringLiteral("value"));
        };
        QCOMPARE(flag(StoreItem::s_szMivoBroadcastAvailable), QVariant(true));
        // The scripted gateway reports firmware 1.10.4, which can stop a broadcast.
        QCOMPARE(flag(StoreItem::s_szMivoBroadcastCanStop), QVariant(true));

        // The gateway relays a heartbeat every 50 ms; the first one creates the transmitter.
        quint16 counter = 0;
        QTimer relay;
        QObject::connect(&relay, &QTimer::timeout, [&]() {
            const QByteArray frame = TxCtlTest::HeartbeatFrame(s_wTransmitter, TxCtlTest::SampleHeartbeat(++counter));
            gateway.SendToConnections(
                K7V::Mivo::GatewayPacketBuilder::BuildTransmitterReplyMessagePacket(frame, counter, -55));
        });
        relay.start(50);
        const QString sId = QString::number(s_wTransmitter);
        const auto heartbeatOf = [&]() {
            const int row = pTransmitters->indexOf(Store::s_szModelUuid, sId);
            return row < 0 ? -1
                           : pTransmitters->get(row)
                                 .value(QStringLiteral("heartbeatCounter"))
                                 .toMap()
                                 .value("value")
                                 .toInt();
        };
        QTRY_VERIFY_WITH_TIMEOUT(heartbeatOf() >= 2, s_nTimeoutMs);
        QCOMPARE(pTransmitters->count(), 1);
        QCOMPARE(pTransmitters->get(0).value(TransmitterStore::s_szRowSelected), QVariant(false));

        // The same heartbeats land in a log file, one line each.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("258.csv"));
        QJSEngine engine;
        emit store.dispatched(AppActionTypes::StartTransmitterHeartbeatLogRequest,
                              engine.toScriptValue(QVariantMap{
                                  {"szDeviceId", sId}, {"szfileUrlString", QUrl::fromLocalFile(path).toString()}}));
        // Each line is flushed as it is written: the header and three heartbeats.
        const auto lines = [&path] {
            QFile log(path);
            return log.open(QIODevice::ReadOnly) ? log.readAll().split('\n') : QList<QByteArray>();
        };
        QTRY_VERIFY_WITH_TIMEOUT(lines().size() > 4, s_nTimeoutMs);
        relay.stop();
        emit store.dispatched(AppActionTypes::StopTransmitterHeartbeatLogRequest,
                              engine.toScriptValue(QVariantMap{{"szDeviceId", sId}}));
        const QList<QByteArray> written = lines();
        QVERIFY(written.first().startsWith("Time,Voltage (mV),"));
        for (qsizetype line = 1; line < written.size() - 1; ++line)
            QCOMPARE(written.at(line).count(','), 13);
        QCOMPARE(written.last(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(tst_TransmitterStoreSandbox)
#include "tst_transmitterstoresandbox.moc"
