// The receiver store on the real road: its own controllers, discovery and devices, with a scripted
// receiver of each family inside the network sandbox.

#include "AxientReceiverDevice.h"
#include "LogCapture.h"
#include "ReceiverStore.h"
#include "ScriptedAxientReceiver.h"
#include "ScriptedReceiver.h"
#include "TestSupport.h"

#include <QJSEngine>
#include <QSignalSpy>
#include <QtTest>

using namespace K7V;
using TestSupport::LogCapture;

namespace
{
const QString s_sAxientCid = QStringLiteral("0b2b8b3c-7f3e-4c1d-9a55-2f1e0c6d4a01");
const QString s_sEm373xId = QStringLiteral("0a1b2c3d4e5f");

QStringList RowIds(QSListModel *pModel)
{
    QStringList ids;
    for (int i = 0; i < pModel->count(); ++i)
        ids.append(pModel->get(i).value(Store::s_szModelUuid).toString());
    return ids;
}

QVariant RowValue(QSListModel *pModel, const QString &sId, const QString &sItem)
{
    const int row = pModel->indexOf(Store::s_szModelUuid, sId);
    return row < 0 ? QVariant() : pModel->get(row).value(sItem).toMap().value(QStringLiteral("value"));
}
} // namespace

class tst_ReceiverStoreNetwork : public QObject
{
    Q_OBJECT

private:
    QJSEngine m_engine;

private slots:
    void init()
    {
        TESS_REQUIRE_SANDBOX();
        // Each reply of an Axient load may take as long as a busy machine makes it.
        K7V::Axient::ReceiverDevice::SetLoadItemTimeoutMs(ScriptedAxientReceiver::s_nWaitMs);
        LogCapture::Install(true);
    }

    void cleanup()
    {
        LogCapture::Remove();
        K7V::Axient::ReceiverDevice::SetLoadItemTimeoutMs(K7V::Axient::ReceiverDevice::s_nLoadItemTimeoutMs);
    }

    void axientReceiverBecomesRowsAndTakesTheMeteringRate()
    {
        ScriptedAxientReceiver receiver({"--host", "192.168.0.2", "--port", "2202", "--model", "AD4Q-A", "--heartbeat",
                                         "239.255.254.253:8427", "--heartbeat-ms", "200", "--cid", s_sAxientCid,
                                         "--device-id", "Stage L"});
        QCOMPARE(receiver.Port(), quint16(2202));
        ReceiverStore store(nullptr);
        QSignalSpy added(&store, &ReceiverStore::ReceiverDeviceAdded);

        QVERIFY(receiver.WaitFor([&]() { return added.size() >= 1; }, 60000));
        QCOMPARE(added.first(), (QVariantList{QStringLiteral("axientReceiver"), s_sAxientCid}));
        QCOMPARE(RowIds(store.GetUnitModel()), QStringList{s_sAxientCid});
        QCOMPARE(RowValue(store.GetUnitModel(), s_sAxientCid, "deviceId"), QVariant("Stage L"));
        const QString sRow = store.GetChannelId(s_sAxientCid, "%1");
        QCOMPARE(RowIds(store.GetChannelModel()), (QStringList{sRow.arg(1), sRow.arg(2), sRow.arg(3), sRow.arg(4)}));
        QCOMPARE(store.FindReceiverDevices("axientReceiver", "deviceId", QStringLiteral("Stage L")),
                 QStringList{s_sAxientCid});

        // Every channel is asked for 200, the receiver confirms it, and the rows follow.
        QVERIFY(receiver.WaitFor(
            [&]() {
                const QStringList received = receiver.Received();
                for (int channel = 1; channel <= 4; ++channel)
                {
                    if (!received.contains(QStringLiteral("< SET %1 METER_RATE 200 >").arg(channel)))
                        return false;
                }
                return true;
            },
            60000));
        QVERIFY(receiver.WaitFor(
            [&]() {
                for (int channel = 1; channel <= 4; ++channel)
                {
                    if (RowValue(store.GetChannelModel(), sRow.arg(channel), "meterRate").toUInt() != 200u)
                        return false;
                }
                return true;
            },
            60000));

        // A new rate reaches the connected receiver at once.
        emit store.dispatched(
            QStringLiteral("SetStoreConfigRequest"),
            m_engine.evaluate(R"(({"szStoreId": "receiverStore", "szItem": "axientMeteringRate", "value": 500}))"));
        QVERIFY(receiver.WaitFor(
            [&]() { return RowValue(store.GetChannelModel(), sRow.arg(3), "meterRate").toUInt() == 500u; }, 60000));
        QVERIFY(receiver.Received().contains(QStringLiteral("< SET 3 METER_RATE 500 >")));

        // The receiver goes: its rows go with it.
        QSignalSpy removed(&store, &ReceiverStore::ReceiverDeviceRemoved);
        receiver.SetHeartbeat(false);
        receiver.CloseLinks();
        // A ceiling, not a timing check: under a loaded sanitizer run the controller takes longer to
        // give up on the closed link.
        QVERIFY(receiver.WaitFor([&]() { return removed.size() >= 1; }, 60000));
        QCOMPARE(store.GetUnitModel()->count(), 0);
        QCOMPARE(store.GetChannelModel()->count(), 0);
        // The receiver's last reports, still on their way at the removal, go without a warning.
        bool bPassed = false;
        QMetaObject::invokeMethod(
            this, [&bPassed]() { bPassed = true; }, Qt::QueuedConnection);
        QVERIFY(receiver.WaitFor([&]() { return bPassed; }, 60000));
        QCOMPARE(LogCapture::CountStartingWith(QtWarningMsg, "Failed to update Receiver"), 0);
    }

    void em373xReceiverBecomesRowsAndTakesTheMeteringRate()
    {
        ScriptedReceiver peer;
        QVERIFY(peer.Start());
        ReceiverStore store(nullptr);
        QSignalSpy added(&store, &ReceiverStore::ReceiverDeviceAdded);

        // The EM373x scanner keeps its own 5000 ms period.
        QTRY_VERIFY_WITH_TIMEOUT(added.size() >= 1, 60000);
        QCOMPARE(added.first(), (QVariantList{QStringLiteral("em373xReceiver"), s_sEm373xId}));
        QCOMPARE(RowIds(store.GetUnitModel()), QStringList{s_sEm373xId});
        const QString sRow = store.GetChannelId(s_sEm373xId, "%1");
        QCOMPARE(RowIds(store.GetChannelModel()), (QStringList{sRow.arg(1), sRow.arg(2)}));
        QTRY_COMPARE_WITH_TIMEOUT(RowValue(store.GetChannelModel(), sRow.arg(1), "meterRate").toUInt(), 100u, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(RowValue(store.GetChannelModel(), sRow.arg(2), "meterRate").toUInt(), 100u, 30000);
        // The streams fill the meters of the rows.
        QTRY_VERIFY_WITH_TIMEOUT(!RowValue(store.GetChannelModel(), sRow.arg(2), "audioLevelRms").isNull(), 30000);
    }
};

QTEST_GUILESS_MAIN(tst_ReceiverStoreNetwork)
#include "tst_receiverstorenetwork.moc"
