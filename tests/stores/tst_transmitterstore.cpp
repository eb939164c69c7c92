// The transmitter store over fake family controllers: requests and the session link id, the
// broadcast gate and its countdown, the limits and saved form of the store attributes, and the
// gateway and transmitter rows.

#include "AppActionTypes.h"
#include "DeviceRequestTracker.h"
#include "FakeMivoControllers.h"
#include "MapListAttributeItem.h"
#include "QSListModel.h"
#include "TransmitterStore.h"

#include <QJSEngine>
#include <QQmlPropertyMap>
#include <QtTest>

using namespace K7V;
using namespace StoreTest;
using StoreItem = TransmitterStore::Attributes::Item;
using GatewayItem = GatewayDevice::Attributes::Item;
using TxItem = TransmitterDevice::Attributes::Item;

// Each test drives a new store by direct calls, dispatched actions or reports from the fake
// controllers. It then looks in three places: the requests and commands the fakes recorded, the
// store's own attributes, and the rows of the two device models.
class tst_TransmitterStore : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests of the class; the messages it evaluates are values of this engine and
    // must not outlive it.
    QJSEngine m_engine;
    // Installed in init() before the store is built; its controller pointers are checked only
    // after that.
    FakeMivoFamilies m_fakes;
    // Owned by the fixture: made in init(), deleted in cleanup(), and replaced within a test by
    // RecreateStoreWithStep().
    TransmitterStore *m_pStore = nullptr;
    /// The store's clock: the countdown moves only when a test advances it.
    Clock::Ptr_t m_pClock;

    // The parentheses make the script an expression. Without them a leading brace would open a
    // block statement instead of an object.
    QJSValue Message(const QString &script) { return m_engine.evaluate(QStringLiteral("(") + script + u')'); }
    // Emits the store's own signal, so no dispatcher or action creator is needed and a test can
    // read the outcome on the next line.
    void Dispatch(const QString &type, const QString &script) { emit m_pStore->dispatched(type, Message(script)); }
    /// The controllers' reports pass the device's relay and two queued connections.
    static void Drain()
    {
        // One delivered call may post the next, so the loop makes more passes than there are hops.
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }
    // An attribute without a value comes back as a null variant, which is how the tests recognise
    // that no broadcast is running.
    QVariant Value(const QString &szItem) const
    {
        return m_pStore->GetAttributeModel()->value(szItem).toMap().value(QStringLiteral("value"));
    }
    // The accessors follow the pointers in m_fakes on each call, so a test need not hold on to a
    // controller across a rebuilt store.
    FakeMivoController &Gateways() { return *m_fakes.pGateways; }
    FakeMivoController &Transmitters() { return *m_fakes.pTransmitters; }
    /// A gateway entered and announced; `stopSupport` sets its "broadcastStopSupport".
    QSharedPointer<DeviceAttributes> AddGateway(const QString &szId, bool stopSupport = true)
    {
        // The flag has to be set before Drain() lets the announcement through: the store works out
        // whether a broadcast can be stopped when a gateway arrives, and a later change of the
        // attribute alone does not update that.
        auto pTree = Gateways().Add(szId);
        pTree->SetValue(GatewayItem::sBroadcastStopSupport, stopSupport);
        Drain();
        return pTree;
    }
    // Goes through the normal request, so the limits 5 to 30 apply here too.
    void SetExpireTime(int seconds) { m_pStore->RequestSetConfig(StoreItem::s_szMivoBroadcastExpireTime, seconds); }
    // The items of the latest request as "key=value" texts, in the order sent, or an empty list
    // when nothing was requested.
    QStringList LastTransmitterRequest() const
    {
        return m_fakes.pTransmitters->requests.isEmpty() ? QStringList() : m_fakes.pTransmitters->requests.last().items;
    }
    // Negative when the device has no row.
    int RowOf(QSListModel *pModel, const QString &szId) const
    {
        return pModel->indexOf(TransmitterStore::s_szModelUuid, szId);
    }
    /// The value of `szItem` in the row of device `szId`.
    static QVariant ValueOf(QSListModel *pModel, const QString &szId, const QString &szItem)
    {
        return pModel->get(pModel->indexOf(TransmitterStore::s_szModelUuid, szId)).value(szItem).toMap().value("value");
    }
    /// A new store whose reports reach the rows at the end of a step of `nStepMs`.
    void RecreateStoreWithStep(int nStepMs)
    {
        // The step is static and is taken over by a store as it is built. It is therefore set just
        // before the constructor and put back to 0 right after, which leaves the new store its
        // step and gives the stores of later tests none. The manual clock is passed on unchanged.
        delete m_pStore;
        TransmitterStore::SetRowUpdateStep(nStepMs);
        m_pStore = new TransmitterStore(nullptr, m_pClock);
        TransmitterStore::SetRowUpdateStep(0);
    }

private slots:
    // The tests read the rows right after the reports; reportsReachTheRowsInSteps sets a step itself.
    void initTestCase() { TransmitterStore::SetRowUpdateStep(0); }

    void init()
    {
        // The fakes must be in place before the store exists, because its constructor already uses
        // the gateway controller to start the search.
        m_fakes.Install();
        // The date is arbitrary; only the time a test adds with Advance() matters.
        m_pClock = Clock::CreateManual(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        m_pStore = new TransmitterStore(nullptr, m_pClock);
        QVERIFY(m_fakes.pGateways && m_fakes.pTransmitters);
    }

    void cleanup()
    {
        // The store goes first, before the clock handle and the factory setup it was built with
        // are given up.
        delete m_pStore;
        m_pStore = nullptr;
        m_pClock.reset();
        ControllerFactory::Reset();
    }

    void discoveryStartsInTheConstructor()
    {
        // No events are handled before these checks, so the scanner must have been started, once,
        // by the constructor itself.
        QCOMPARE(Gateways().scannerPeriods, QList<unsigned int>{3000});
        QCOMPARE(Gateways().scannerStarts, 1);
        // Comparing with QVariant(false) also demands that the flag is there: a missing attribute
        // would give an invalid variant.
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastAvailable), QVariant(false));
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastCanStop), QVariant(false));
    }

    void requestsReachTheirController_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("linkId");
        QTest::addColumn<bool>("accepted");
        // Expected items of the one request each controller gets; an empty list means that it gets
        // none.
        QTest::addColumn<QStringList>("toTransmitters");
        QTest::addColumn<QStringList>("toGateways");

        QTest::newRow("transmitter with link id")
            << "mivoTransmitter"
            << "258"
            << "muteMode" << QVariant(1) << 7 << true << QStringList{"muteMode=1", "sessionLinkId=7"} << QStringList();
        QTest::newRow("no session link still carries 0")
            << "mivoTransmitter"
            << "258"
            << "name" << QVariant("Vox") << 0 << true << QStringList{"name=Vox", "sessionLinkId=0"} << QStringList();
        // 65536 is 0x10000, one more than 16 bits can hold. No gateway is present, so a request
        // taken for a group's would be refused; being accepted, and without an expiry item, shows
        // that it went out as one for a single device.
        QTest::newRow("id above 16 bits is no group")
            << "mivoTransmitter"
            << "65536"
            << "name" << QVariant("A") << 3 << true << QStringList{"name=A", "sessionLinkId=3"} << QStringList();
        // The digits are those of a group used further down, but the text as a whole is no number,
        // so it is treated as the id of a single device.
        QTest::newRow("id that is no number is no group")
            << "mivoTransmitter"
            << "x65281"
            << "name" << QVariant("A") << 3 << true << QStringList{"name=A", "sessionLinkId=3"} << QStringList();
        // The link id is added for transmitters only, so the 7 set here must not turn up in the
        // gateway's request.
        QTest::newRow("gateway request unchanged")
            << "mivoGateway"
            << "4660"
            << "name" << QVariant("Stage") << 7 << true << QStringList() << QStringList{"name=Stage"};
        QTest::newRow("other family dropped")
            << "foo"
            << "258"
            << "name" << QVariant("A") << 7 << false << QStringList() << QStringList();
    }

    void requestsReachTheirController()
    {
        QFETCH(QString, family);
        QFETCH(QString, id);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(int, linkId);
        QFETCH(bool, accepted);
        QFETCH(QStringList, toTransmitters);
        QFETCH(QStringList, toGateways);

        // The link id is an attribute of the store and not part of the call, so it is set first;
        // the store adds it to the request.
        m_pStore->RequestSetConfig(StoreItem::s_szLinkId, linkId);
        QCOMPARE(m_pStore->SetDeviceConfigRequest(family, id, key, value), accepted);
        // Sizes are checked before first() is used, which needs a list that is not empty.
        QCOMPARE(Transmitters().requests.size(), toTransmitters.isEmpty() ? 0 : 1);
        QCOMPARE(Gateways().requests.size(), toGateways.isEmpty() ? 0 : 1);
        if (!toTransmitters.isEmpty())
        {
            QCOMPARE(Transmitters().requests.first().sDeviceId, id);
            QCOMPARE(Transmitters().requests.first().items, toTransmitters);
        }
        if (!toGateways.isEmpty())
            QCOMPARE(Gateways().requests.first().items, toGateways);
        // Commands follow the same family rule. This comes last, after the recorded requests have
        // been compared.
        QCOMPARE(m_pStore->SendDeviceCommandRequest(family, id, key, value), accepted);
    }

    void actionsNeverPassNestedItemsAndCommandsCarryTheLinkId()
    {
        // 9 differs from the default 0, so the items below show that the link id was read from the
        // store.
        m_pStore->RequestSetConfig(StoreItem::s_szLinkId, 9);
        Dispatch(AppActionTypes::SetDeviceConfigRequest,
                 R"({"szFamily": "mivoTransmitter", "szDeviceId": "258", "nestedItems": {"rssiList": "4660"},
                     "szItemKey": "powerMode", "value": 2})");
        Dispatch(AppActionTypes::SendDeviceCommandRequest,
                 R"({"szFamily": "mivoTransmitter", "szDeviceId": "258", "nestedItems": {"rssiList": "4660"},
                     "szCommandKey": "identifyMe", "payload": true})");
        // The gateway's command carries neither the nested items nor a link id.
        Dispatch(AppActionTypes::SendDeviceCommandRequest,
                 R"({"szFamily": "mivoGateway", "szDeviceId": "4660", "nestedItems": {"a": "1"},
                     "szCommandKey": "reboot", "payload": 1})");
        // A family that is not a string, and a missing key: ignored.
        Dispatch(AppActionTypes::SetDeviceConfigRequest,
                 R"({"szFamily": 5, "szDeviceId": "258", "szItemKey": "name", "value": 1})");
        Dispatch(AppActionTypes::SetDeviceConfigRequest, R"({"szFamily": "mivoTransmitter", "szDeviceId": "258"})");

        // One request in all: the action with a numeric family and the one without a key have left
        // no trace.
        QCOMPARE(Transmitters().requests.size(), 1);
        QCOMPARE(Transmitters().requests.first().items, (QStringList{"powerMode=2", "sessionLinkId=9"}));
        QCOMPARE(Transmitters().commands.size(), 1);
        QCOMPARE(Transmitters().commands.first().items, (QStringList{"identifyMe=true", "sessionLinkId=9"}));
        QCOMPARE(Gateways().commands.size(), 1);
        QCOMPARE(Gateways().commands.first().items, QStringList{"reboot=1"});
    }

    void aGroupRequestCountsDownItsExpiry()
    {
        // A group request is refused without a gateway, so one has to be connected before the
        // dispatch.
        AddGateway(QStringLiteral("4660"));
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastAvailable), QVariant(true));
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastCanStop), QVariant(true));

        Dispatch(AppActionTypes::SetDeviceConfigRequest,
                 R"({"szFamily": "mivoTransmitter", "szDeviceId": "65281", "szItemKey": "muteMode", "value": 1})");
        QCOMPARE(Transmitters().requests.size(), 1);
        QCOMPARE(Transmitters().requests.first().sDeviceId, QStringLiteral("65281"));
        // A request to a group gets a third item, the expiry time, here the default of 10 seconds.
        QCOMPARE(Transmitters().requests.first().items,
                 (QStringList{"muteMode=1", "sessionLinkId=0", "broadcastExpireTime=10"}));
        // The countdown and the description of the running broadcast are set at once, before the
        // clock has moved.
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastCountdown).toInt(), 10);
        QCOMPARE(Value(StoreItem::s_szMivoActiveBroadcastAddress).toString(), QStringLiteral("65281"));
        QCOMPARE(Value(StoreItem::s_szMivoActiveBroadcastItem).toString(), QStringLiteral("muteMode"));
        QCOMPARE(Value(StoreItem::s_szMivoActiveBroadcastValue).toInt(), 1);
        QVERIFY(m_pStore->IsMivoBroadcastActive());

        // By the store's clock: each value shows for exactly one second, from 10 down to 1, and the
        // broadcast ends ten seconds after the request.
        for (int nSecond = 1; nSecond <= 10; ++nSecond)
        {
            // In the first round the clock stands at 999 ms and still shows 10, then at 1000 ms
            // and shows 9. In the last round 9999 ms shows 1, and the next millisecond ends the
            // broadcast.
            m_pClock->Advance(999);
            QCOMPARE(Value(StoreItem::s_szMivoBroadcastCountdown).toInt(), 11 - nSecond);
            m_pClock->Advance(1);
            if (nSecond < 10)
                QCOMPARE(Value(StoreItem::s_szMivoBroadcastCountdown).toInt(), 10 - nSecond);
        }
        // The end is tested with isNull(), since toInt() would give 0 for a null value and hide
        // the difference between a cleared countdown and one that stopped at 0.
        QVERIFY(Value(StoreItem::s_szMivoBroadcastCountdown).isNull());
        QVERIFY(!m_pStore->IsMivoBroadcastActive());
        QVERIFY(Value(StoreItem::s_szMivoActiveBroadcastAddress).isNull());
        QVERIFY(Value(StoreItem::s_szMivoActiveBroadcastItem).isNull());
        QVERIFY(Value(StoreItem::s_szMivoActiveBroadcastValue).isNull());
    }

    void aSecondGroupRequestReplacesTheRunningOne()
    {
        AddGateway(QStringLiteral("4660"));
        // 5 is the lowest expiry allowed and differs from the 7 used for the second request, so
        // the countdown shows which of the two it belongs to.
        SetExpireTime(5);
        QVERIFY(m_pStore->SetDeviceConfigRequest(s_szTransmitterFamily, "65281", "muteMode", 1));
        m_pClock->Advance(1000);
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastCountdown).toInt(), 4);
        QVERIFY(m_pStore->IsMivoBroadcastActive());
        SetExpireTime(7);
        QVERIFY(m_pStore->SetDeviceConfigRequest(s_szTransmitterFamily, "65535", "powerMode", 2));
        QCOMPARE(LastTransmitterRequest(), (QStringList{"powerMode=2", "sessionLinkId=0", "broadcastExpireTime=7"}));
        // The countdown starts again from the new expiry and does not go on from 4. Address, item
        // and value now describe the second request as well.
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastCountdown).toInt(), 7);
        QCOMPARE(Value(StoreItem::s_szMivoActiveBroadcastAddress).toString(), QStringLiteral("65535"));
        QCOMPARE(Value(StoreItem::s_szMivoActiveBroadcastItem).toString(), QStringLiteral("powerMode"));
        QCOMPARE(Value(StoreItem::s_szMivoActiveBroadcastValue).toInt(), 2);
    }

    void groupRequestsAreRefused_data()
    {
        QTest::addColumn<QString>("gateways");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("warning");
        QTest::newRow("no gateway") << ""
                                    << "muteMode"
                                    << "Unable to send broadcast command. Please connect a gateway.";
        // A placeholder is an entry of the gateway controller that does not count as a connected
        // gateway, so the outcome is the same as with none at all.
        QTest::newRow("only a placeholder") << "placeholder"
                                            << "muteMode"
                                            << "Unable to send broadcast command. Please connect a gateway.";
        // Here a gateway is connected, so it is the item that causes the refusal. The ".*" stands
        // for the part of the message the test leaves open.
        QTest::newRow("item no group frame carries") << "gateway"
                                                     << "name"
                                                     << "Unable to broadcast item to a transmitter group.*name";
        QTest::newRow("stop without gateway")
            << ""
            << "stopBroadcast"
            << "Can not stop MIVO broadcast. Ensure all gateway devices are running the latest firmware.";
        QTest::newRow("stop with only a placeholder")
            << "placeholder"
            << "stopBroadcast"
            << "Can not stop MIVO broadcast. Ensure all gateway devices are running the latest firmware.";
    }

    void groupRequestsAreRefused()
    {
        QFETCH(QString, gateways);
        QFETCH(QString, key);
        QFETCH(QString, warning);
        if (gateways == QLatin1String("placeholder"))
            Gateways().AddPlaceholder(QStringLiteral("FT1234"));
        if (gateways == QLatin1String("gateway"))
            AddGateway(QStringLiteral("4660"));
        // Presence is recomputed when the attributes are created again.
        m_pStore->Rehydrate(QVariant());
        // A placeholder leaves both flags false, just as having no gateway does.
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastAvailable), QVariant(gateways == QLatin1String("gateway")));
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastCanStop), QVariant(gateways == QLatin1String("gateway")));

        // Escaping makes the full stops in the texts literal, but also turns ".*" into "\.\*"; the
        // replacement turns just that back into a wildcard. A text without ".*" is matched
        // literally.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning).replace(
                                               QStringLiteral("\\.\\*"), QStringLiteral(".*"))));
        // A refusal sends nothing and leaves no trace of a broadcast in the store's attributes.
        QVERIFY(!m_pStore->SetDeviceConfigRequest(s_szTransmitterFamily, "65281", key, 1));
        QVERIFY(Transmitters().requests.isEmpty());
        QVERIFY(Value(StoreItem::s_szMivoBroadcastCountdown).isNull());
        QVERIFY(Value(StoreItem::s_szMivoActiveBroadcastItem).isNull());
    }

    void aStopNeedsEveryGatewayToSupportIt()
    {
        AddGateway(QStringLiteral("4660"), true);
        // One gateway without the support is enough to clear the flag for all of them.
        auto pOld = AddGateway(QStringLiteral("4661"), false);
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastCanStop), QVariant(false));
        // Starting a broadcast asks only for a connected gateway; the stop support does not matter
        // yet.
        QVERIFY(m_pStore->SetDeviceConfigRequest(s_szTransmitterFamily, "65535", "muteMode", 1));
        QCOMPARE(Transmitters().requests.size(), 1);

        QTest::ignoreMessage(QtWarningMsg, "Can not stop MIVO broadcast. Ensure all gateway devices are running the "
                                           "latest firmware.");
        QVERIFY(!m_pStore->SetDeviceConfigRequest(s_szTransmitterFamily, "65535", "stopBroadcast", QVariant()));
        QCOMPARE(Transmitters().requests.size(), 1);
        // The refused stop must leave the running broadcast alone: it still shows 10 and goes on
        // counting, to 9 after a second.
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastCountdown).toInt(), 10);
        m_pClock->Advance(1000);
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastCountdown).toInt(), 9);

        // A change of a gateway's attributes alone does not recompute the flag; the gate asks afresh.
        pOld->SetValue(GatewayItem::sBroadcastStopSupport, true);
        QVERIFY(m_pStore->SetDeviceConfigRequest(s_szTransmitterFamily, "65535", "stopBroadcast", QVariant()));
        // A stop carries the link id but no expiry. The text after "stopBroadcast=" is empty
        // because the value passed is an invalid variant.
        QCOMPARE(LastTransmitterRequest(), (QStringList{"stopBroadcast=", "sessionLinkId=0"}));
        // An accepted stop ends the broadcast at once, without waiting for the clock.
        QVERIFY(!m_pStore->IsMivoBroadcastActive());
        QVERIFY(Value(StoreItem::s_szMivoActiveBroadcastAddress).isNull());
        QVERIFY(Value(StoreItem::s_szMivoActiveBroadcastValue).isNull());
    }

    void onlyTheLastRealGatewayEndsABroadcast()
    {
        // Stays for the whole test, to show that a placeholder does not keep a broadcast alive
        // once the real gateways have gone.
        Gateways().AddPlaceholder(QStringLiteral("FT1234"));
        AddGateway(QStringLiteral("4660"));
        AddGateway(QStringLiteral("4661"));
        QVERIFY(m_pStore->SetDeviceConfigRequest(s_szTransmitterFamily, "65280", "powerMode", 1));

        Gateways().Remove(QStringLiteral("4660"));
        Drain();
        // Two entries are left in the controller but there is one row, so the placeholder has
        // none.
        QCOMPARE(m_pStore->GetConnectedGatewayModel()->count(), 1);
        QVERIFY(m_pStore->IsMivoBroadcastActive());
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastAvailable), QVariant(true));

        Gateways().Remove(QStringLiteral("4661"));
        Drain();
        QCOMPARE(m_pStore->GetConnectedGatewayModel()->count(), 0);
        // The clock has not been advanced, so it is the loss of the last gateway and not the
        // expiry that ended the broadcast.
        QVERIFY(!m_pStore->IsMivoBroadcastActive());
        QVERIFY(Value(StoreItem::s_szMivoActiveBroadcastItem).isNull());
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastAvailable), QVariant(false));
        QCOMPARE(Value(StoreItem::s_szMivoBroadcastCanStop), QVariant(false));
    }

    void aSessionLoadEndsTheCountdown_data()
    {
        QTest::addColumn<bool>("stopSupport");
        QTest::newRow("stop sent") << true;
        QTest::newRow("stop refused") << false;
    }

    void aSessionLoadEndsTheCountdown()
    {
        QFETCH(bool, stopSupport);
        AddGateway(QStringLiteral("4660"), stopSupport);
        QVERIFY(m_pStore->SetDeviceConfigRequest(s_szTransmitterFamily, "65282", "muteMode", 1));
        // Saved while the broadcast runs, then restored into the same store, as when a session is
        // loaded in the middle of a broadcast.
        const QVariant saved = m_pStore->Dehydrate();
        if (!stopSupport)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Can not stop MIVO broadcast"));
        QVERIFY(m_pStore->Rehydrate(saved));
        QVERIFY(!m_pStore->IsMivoBroadcastActive());
        // The countdown goes in both cases, also when the gateway cannot stop and the broadcast is
        // left to run out by itself.
        QVERIFY(Value(StoreItem::s_szMivoBroadcastCountdown).isNull());
        QVERIFY(Value(StoreItem::s_szMivoActiveBroadcastAddress).isNull());
        // Two requests are the broadcast and its stop; one is the broadcast alone.
        QCOMPARE(Transmitters().requests.size(), stopSupport ? 2 : 1);
        if (stopSupport)
        {
            // The stop has to go to the group whose broadcast was running.
            QCOMPARE(Transmitters().requests.last().sDeviceId, QStringLiteral("65282"));
            QCOMPARE(LastTransmitterRequest().first(), QStringLiteral("stopBroadcast="));
        }
        // Nothing ticks any more.
        m_pClock->Advance(1300);
        // 1300 ms is more than one tick, so a countdown still running would have written a number
        // here.
        QVERIFY(Value(StoreItem::s_szMivoBroadcastCountdown).isNull());
    }

    void storeSettingsKeepTheirLimits_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        // 70000 does not fit in 16 bits and would wrap to 4464; the store has to cut it to its
        // maximum of 65534 instead.
        QTest::newRow("link id above its maximum") << StoreItem::s_szLinkId << QVariant(70000) << QVariant(65534);
        QTest::newRow("link id") << StoreItem::s_szLinkId << QVariant(1234) << QVariant(1234);
        QTest::newRow("expiry above 30") << StoreItem::s_szMivoBroadcastExpireTime << QVariant(40) << QVariant(30);
        QTest::newRow("expiry below 5") << StoreItem::s_szMivoBroadcastExpireTime << QVariant(1) << QVariant(5);
    }

    void storeSettingsKeepTheirLimits()
    {
        QFETCH(QString, item);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        // Listens from before the dispatch, so that the one change is counted.
        QSignalSpy changed(m_pStore, &Store::hydratableDataChanged);
        // The value is put into the script without quotes, which makes it a JavaScript number.
        Dispatch(AppActionTypes::SetStoreConfigRequest,
                 QStringLiteral(R"({"szStoreId": "transmitterStore", "szItem": "%1", "value": %2})")
                     .arg(item, value.toString()));
        // Compared as integers, so that the type the value has after passing through JavaScript
        // does not matter.
        QCOMPARE(Value(item).toLongLong(), stored.toLongLong());
        QCOMPARE(changed.count(), 1);
        // Another store's request, or one without a value, changes nothing.
        Dispatch(AppActionTypes::SetStoreConfigRequest,
                 QStringLiteral(R"({"szStoreId": "channelStore", "szItem": "%1", "value": 6})").arg(item));
        Dispatch(AppActionTypes::SetStoreConfigRequest,
                 QStringLiteral(R"({"szStoreId": "transmitterStore", "szItem": "%1"})").arg(item));
        QCOMPARE(Value(item).toLongLong(), stored.toLongLong());
    }

    void aFreshStoreSavesOnlyItsSettings()
    {
        const QVariantMap saved = m_pStore->Dehydrate().toMap();
        QCOMPARE(saved.keys(), QStringList{"transmitterStore"});
        // The attributes sit under the store's name. The flags and the broadcast state are not
        // among them, so a broadcast cannot come back from a saved session.
        QCOMPARE(saved.value("transmitterStore").toMap().keys(),
                 (QStringList{"linkId", "mivoBroadcastExpireTime", "storeId", "storeVersion"}));
        QCOMPARE(saved.value("transmitterStore").toMap().value("linkId").toMap().value("value").toInt(), 0);
        QCOMPARE(
            saved.value("transmitterStore").toMap().value("mivoBroadcastExpireTime").toMap().value("value").toInt(),
            10);

        // A saved link id comes back; a form of another store is refused.
        m_pStore->RequestSetConfig(StoreItem::s_szLinkId, 42);
        const QVariant withLink = m_pStore->Dehydrate();
        // Changed to 1 in between, so that the 42 below can come only from the restored form.
        m_pStore->RequestSetConfig(StoreItem::s_szLinkId, 1);
        QVERIFY(m_pStore->Rehydrate(withLink));
        QCOMPARE(Value(StoreItem::s_szLinkId).toInt(), 42);
        // Apart from the store id this form is complete and still has link id 42.
        QVariantMap foreign = withLink.toMap().value("transmitterStore").toMap();
        foreign.insert("storeId", QVariantMap{{"value", "channelStore"}});
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Store ID mismatch"));
        QVERIFY(!m_pStore->Rehydrate(QVariantMap{{"transmitterStore", foreign}}));
        // A refused form leaves the defaults behind: 0, neither the 42 held before nor the 42 in
        // the form.
        QCOMPARE(Value(StoreItem::s_szLinkId).toInt(), 0);
    }

    void repeatedAnnouncementsKeepTransmitterRowsAndReplaceGatewayRows()
    {
        QSListModel *pTransmitters = m_pStore->GetTxConnectedModel();
        QSListModel *pGateways = m_pStore->GetConnectedGatewayModel();
        // Its announcement is delivered by the Drain() inside AddGateway() on the next line.
        Transmitters().Add(QStringLiteral("258"));
        auto pGateway = AddGateway(QStringLiteral("4660"));
        QCOMPARE(pTransmitters->count(), 1);
        // A new row starts unselected. The selection is a plain value of the row, while a device's
        // items are maps with a "value" in them.
        QCOMPARE(pTransmitters->get(0).value(TransmitterStore::s_szRowSelected), QVariant(false));
        QCOMPARE(pTransmitters->get(0).value(TransmitterStore::s_szModelUuid), QVariant("258"));
        QVERIFY(pTransmitters->get(0).value(TxItem::sMuteMode).toMap().contains("value"));
        QCOMPARE(pGateways->get(0).value(GatewayItem::sBroadcastStopSupport).toMap().value("value"), QVariant(true));

        Dispatch(AppActionTypes::ToggleTransmitterSelection, R"({"szDeviceId": "258", "fNewValue": true})");
        QCOMPARE(pTransmitters->get(0).value(TransmitterStore::s_szRowSelected), QVariant(true));
        // An unknown id gives a warning and adds no row; the count below is still 1.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to update transmitter in model.*999"));
        Dispatch(AppActionTypes::ToggleTransmitterSelection, R"({"szDeviceId": "999", "fNewValue": true})");
        QCOMPARE(pTransmitters->count(), 1);

        // The second announcements: the gateway's row shows its tree of now, the transmitter's stays.
        pGateway->SetValue(GatewayItem::sName, QStringLiteral("Renamed"));
        emit Gateways().DeviceAdded(s_szGatewayFamily, QStringLiteral("4660"));
        emit Transmitters().DeviceAdded(s_szTransmitterFamily, QStringLiteral("258"));
        Drain();
        QCOMPARE(pTransmitters->count(), 1);
        // The selection survives because the row was kept; a row built anew would start
        // unselected, as shown above.
        QCOMPARE(pTransmitters->get(0).value(TransmitterStore::s_szRowSelected), QVariant(true));
        QCOMPARE(pGateways->count(), 1);
        QCOMPARE(pGateways->get(0).value(GatewayItem::sName).toMap().value("value"), QVariant("Renamed"));

        // A transmitter its controller removes keeps its row.
        Transmitters().Remove(QStringLiteral("258"));
        Drain();
        // This differs from gateways, whose rows go when their controller removes them.
        QCOMPARE(pTransmitters->count(), 1);
    }

    void changeReportsReachTheRows()
    {
        QSListModel *pTransmitters = m_pStore->GetTxConnectedModel();
        auto pTree = Transmitters().Add(QStringLiteral("258"));
        AddGateway(QStringLiteral("4660"));
        // Two items in one call, to see that a report with several items is written completely.
        pTree->SetValues({{TxItem::sName, QStringLiteral("Lead")}, {TxItem::sBatteryVoltage, 3700}});
        Drain();
        const int row = RowOf(pTransmitters, QStringLiteral("258"));
        QCOMPARE(pTransmitters->get(row).value(TxItem::sName).toMap().value("value"), QVariant("Lead"));
        QCOMPARE(pTransmitters->get(row).value(TxItem::sBatteryVoltage).toMap().value("value").toInt(), 3700);

        // An entry inside "rssiList" writes the whole list (of a transmitter a view watches).
        QObject monitor;
        // Without a watcher the row's "rssiList" would stay empty whatever is reported.
        m_pStore->watchRssiList(QStringLiteral("258"), &monitor);
        QVERIFY(pTree->GetMapList(TxItem::sRssiList));
        pTree->GetMapList(TxItem::sRssiList)->AddNestedMap(QStringLiteral("4660"));
        pTree->GetMapList(TxItem::sRssiList)->AddNestedMap(QStringLiteral("4661"));
        const AttributeItem::NestedItems_t entry{{TxItem::sRssiList, QStringLiteral("4661")}};
        // The entry must exist before a leaf can be added to it, and the leaf before it can be
        // given a value.
        pTree->AddStatus(entry, TxItem::RssiMap::sRssi, AttributeItem::SignedInteger);
        pTree->SetValue(entry, TxItem::RssiMap::sRssi, -48);
        Drain();
        const QVariantList list = pTransmitters->get(row).value(TxItem::sRssiList).toList();
        // Only the entry for 4661 got a reading, yet the row lists 4660 too, because the list is
        // written as a whole.
        QCOMPARE(list.size(), 2);

        // An entry of a list the tree does not have is dropped with a warning; the rest is written.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Failed to find requested attribute: .*antennas"));
        // The faulty item comes first, so that the name after it is written only if the store goes
        // on past the failure.
        emit Transmitters().AttributesUpdated(
            s_szTransmitterFamily, QStringLiteral("258"),
            {{{{"antennas", "A"}}, "rssi", 1}, {TxItem::sName, QVariantMap{{"value", "Solo"}}}});
        Drain();
        QCOMPARE(pTransmitters->get(row).value(TxItem::sName).toMap().value("value"), QVariant("Solo"));
    }

    // A new transmitter's reports reach its row in the order they came, its first one included: the
    // controller hands a transmitter's reports over merged, and the first one of a transmitter added
    // while a hand-over waits joins that hand-over, posted before the transmitter was added. The row
    // is there when it comes: the store never looks for a row it does not have.
    void aNewTransmittersFirstReportReachesItsRow()
    {
        // Turns the warning into a test failure, which catches a report that arrives before its
        // row exists.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Failed to update transmitter")));
        QSListModel *pTransmitters = m_pStore->GetTxConnectedModel();
        auto pKnown = Transmitters().Add(QStringLiteral("258"));
        Drain();
        // The new transmitter's name as each change of its row shows it.
        QStringList shownNames;
        // The final value alone would not show a lost first report, since the second one
        // overwrites it. Hence each change is recorded as it happens.
        connect(pTransmitters, &QAbstractItemModel::dataChanged, this, [&] {
            // Changes of the first transmitter's row may come while the second has none.
            if (RowOf(pTransmitters, QStringLiteral("259")) >= 0)
                shownNames.append(ValueOf(pTransmitters, QStringLiteral("259"), TxItem::sName).toString());
        });

        // One turn of the event loop: a known transmitter's report has the hand-over posted, the new
        // transmitter is added, and its first report joins the hand-over.
        pKnown->SetValue(TxItem::sName, QStringLiteral("Known"));
        auto pNew = Transmitters().Add(QStringLiteral("259"));
        pNew->SetValue(TxItem::sName, QStringLiteral("First"));
        Drain();
        pNew->SetValue(TxItem::sName, QStringLiteral("Second"));
        Drain();
        QCOMPARE(ValueOf(pTransmitters, QStringLiteral("258"), TxItem::sName), QVariant("Known"));
        QCOMPARE(ValueOf(pTransmitters, QStringLiteral("259"), TxItem::sName), QVariant("Second"));
        // The filter leaves out names shown before the first report. What remains must be both
        // reports, once each and in order; a lost first report would leave only "Second".
        QCOMPARE(shownNames.filter(QRegularExpression("First|Second")), QStringList({"First", "Second"}));
        QCOMPARE(pTransmitters->count(), 2);
    }

    // A row carries the transmitter's "rssiList" only while a view watches it: filled at once when
    // the first watch starts, current while it lasts, empty again when the last watcher moves on,
    // ends its watch or is destroyed. The best reading stays in every row.
    void rssiListOnlyInWatchedRows()
    {
        QSListModel *pTransmitters = m_pStore->GetTxConnectedModel();
        const QString first = QStringLiteral("258");
        const QString second = QStringLiteral("259");
        // The trees are kept by id so that the helpers below can write to them and compare the
        // rows with them.
        QHash<QString, QSharedPointer<DeviceAttributes>> trees{{first, Transmitters().Add(first)},
                                                               {second, Transmitters().Add(second)}};
        Drain();
        // Acts as a device heartbeat: it stores one gateway's reading, adding the entry if it is
        // new, and reports the whole list. The best reading is simply set to the same number and
        // not worked out from the list.
        const auto setReading = [&](const QString &szTx, const QString &szGateway, int rssi) {
            const auto pTree = trees.value(szTx);
            const AttributeItem::NestedItems_t entry{{TxItem::sRssiList, szGateway}};
            if (!pTree->Contains(entry))
                pTree->AddStatus(entry, TxItem::RssiMap::sRssi, AttributeItem::SignedInteger);
            pTree->SetValue(entry, TxItem::RssiMap::sRssi, rssi);
            pTree->SetValue(TxItem::sMaxRssi, rssi);
            // A heartbeat's report ends with the whole list, as the device sends it.
            emit Transmitters().AttributesUpdated(
                s_szTransmitterFamily, szTx, {{TxItem::sRssiList, pTree->GetMapList(TxItem::sRssiList)->Convert()}});
            Drain();
        };
        const auto rowList = [&](const QString &szTx) {
            return pTransmitters->get(RowOf(pTransmitters, szTx)).value(TxItem::sRssiList);
        };
        // The expected content of a watched row, converted the same way as the list in the report.
        const auto treeList = [&](const QString &szTx) {
            return trees.value(szTx)->GetMapList(TxItem::sRssiList)->Convert();
        };
        setReading(first, QStringLiteral("4660"), -48);
        setReading(second, QStringLiteral("4661"), -60);
        // Unwatched rows hold an empty list and not a missing value, although the tree has a
        // reading by now.
        QCOMPARE(rowList(first), QVariant(QVariantList()));
        QCOMPARE(rowList(second), QVariant(QVariantList()));
        QCOMPARE(ValueOf(pTransmitters, first, TxItem::sMaxRssi).toInt(), -48);

        // Filled at once, without waiting for a report.
        QObject monitor;
        m_pStore->watchRssiList(first, &monitor);
        QCOMPARE(treeList(first).toList().size(), 1);
        // No events have been handled since the watch began, so the row must have been filled from
        // the tree inside the call.
        QCOMPARE(rowList(first), treeList(first));
        QCOMPARE(rowList(second), QVariant(QVariantList()));
        // A reading from another gateway makes the list grow from one entry to two, and the
        // watched row has to follow.
        setReading(first, QStringLiteral("4662"), -40);
        setReading(second, QStringLiteral("4661"), -61);
        QCOMPARE(treeList(first).toList().size(), 2);
        QCOMPARE(rowList(first), treeList(first));
        QCOMPARE(rowList(second), QVariant(QVariantList()));
        QCOMPARE(ValueOf(pTransmitters, second, TxItem::sMaxRssi).toInt(), -61);

        {
            // Two watchers of one transmitter: it keeps its list until both have moved on.
            QObject other;
            m_pStore->watchRssiList(first, &other);
            // A watcher has one transmitter at a time: naming another moves its watch. The first
            // transmitter keeps its list here only because of the other watcher.
            m_pStore->watchRssiList(second, &monitor);
            QCOMPARE(rowList(second), treeList(second));
            QCOMPARE(rowList(first), treeList(first));
        }
        // The second watcher was destroyed at the end of the block, which ends its watch without
        // any call.
        QCOMPARE(rowList(first), QVariant(QVariantList()));
        // A report that arrives after the watch must not fill the row again.
        setReading(first, QStringLiteral("4662"), -41);
        QCOMPARE(rowList(first), QVariant(QVariantList()));
        QCOMPARE(rowList(second), treeList(second));

        // An empty id ends the watch; a watch of a transmitter not heard yet waits for its row.
        m_pStore->watchRssiList(QString(), &monitor);
        QCOMPARE(rowList(second), QVariant(QVariantList()));
        m_pStore->watchRssiList(QStringLiteral("260"), &monitor);
        auto pThird = Transmitters().Add(QStringLiteral("260"));
        pThird->GetMapList(TxItem::sRssiList)->AddNestedMap(QStringLiteral("4660"));
        emit Transmitters().AttributesUpdated(s_szTransmitterFamily, QStringLiteral("260"),
                                              {{TxItem::sRssiList, pThird->GetMapList(TxItem::sRssiList)->Convert()}});
        Drain();
        // The watch was set before the transmitter had a row, and it takes effect for the row
        // created later.
        QCOMPARE(rowList(QStringLiteral("260")), pThird->GetMapList(TxItem::sRssiList)->Convert());
        QCOMPARE(rowList(QStringLiteral("260")).toList().size(), 1);
    }

    // With a step, the reports of every device reach the rows together at its end, each row with the
    // last value of every item; without one, each at once. The step's timer is left to run: only the
    // order is checked, never how soon.
    void reportsReachTheRowsInSteps()
    {
        // A step that is long compared with the few calls made before the check that nothing has
        // been written yet.
        RecreateStoreWithStep(5000);
        QSListModel *pTransmitters = m_pStore->GetTxConnectedModel();
        QSListModel *pGateways = m_pStore->GetConnectedGatewayModel();
        auto pFirst = Transmitters().Add(QStringLiteral("258"));
        auto pSecond = Transmitters().Add(QStringLiteral("259"));
        auto pGateway = Gateways().Add(QStringLiteral("4660"));
        Drain();
        QTRY_COMPARE(pTransmitters->count(), 2);
        QTRY_COMPARE(pGateways->count(), 1);
        // Waits until the first reports have been written, so that the spy made next counts only
        // the changes of this test.
        QTRY_COMPARE(ValueOf(pTransmitters, "258", TxItem::sName), pFirst->GetValue(TxItem::sName));

        QSignalSpy rowChanges(pTransmitters, &QAbstractItemModel::dataChanged);
        // Two reports of one device fall into the same step: the later name replaces "Lead", while
        // the voltage is found in the first report only.
        pFirst->SetValues({{TxItem::sName, QStringLiteral("Lead")}, {TxItem::sBatteryVoltage, 3700}});
        pSecond->SetValue(TxItem::sName, QStringLiteral("Spare"));
        pFirst->SetValue(TxItem::sName, QStringLiteral("Lead 2"));
        pGateway->SetValue(GatewayItem::sName, QStringLiteral("Stage"));
        Drain();
        // Reported, not yet written: the step has not ended while no timer event was handled.
        QCOMPARE(rowChanges.count(), 0);
        QTRY_COMPARE(ValueOf(pTransmitters, "258", TxItem::sName), QVariant("Lead 2"));
        // The voltage survives the later report, so reports are merged item by item and a newer
        // one does not replace an older one whole.
        QCOMPARE(ValueOf(pTransmitters, "258", TxItem::sBatteryVoltage).toInt(), 3700);
        QCOMPARE(ValueOf(pTransmitters, "259", TxItem::sName), QVariant("Spare"));
        // Read without waiting: once the transmitter rows are written, the gateway's row must be
        // too.
        QCOMPARE(ValueOf(pGateways, "4660", GatewayItem::sName), QVariant("Stage"));
        // One change of each row.
        QCOMPARE(rowChanges.count(), 2);

        // The next step takes the reports that came after, of a device written before as of others.
        pFirst->SetValue(TxItem::sName, QStringLiteral("Lead 3"));
        pGateway->SetValue(GatewayItem::sName, QStringLiteral("Stage 2"));
        Drain();
        QTRY_COMPARE(ValueOf(pTransmitters, "258", TxItem::sName), QVariant("Lead 3"));
        QCOMPARE(ValueOf(pGateways, "4660", GatewayItem::sName), QVariant("Stage 2"));
        QCOMPARE(ValueOf(pTransmitters, "259", TxItem::sName), QVariant("Spare"));
        // Two changes from the first step and one from this one, since the second transmitter had
        // nothing new.
        QCOMPARE(rowChanges.count(), 3);
    }

    // A request ends only once the device's row shows what the device reported: a view told that
    // it ended shows the new value already, also when the rows are written in steps.
    void aRequestEndsOnceTheRowShowsTheValue_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("stepMs");

        // With step 0 the same rule is tested for rows that are written at once.
        QTest::newRow("transmitter, rows written at once")
            << s_szTransmitterFamily << "258" << TxItem::sAudioMicGain << QVariant(6) << 0;
        QTest::newRow("transmitter, rows written in steps")
            << s_szTransmitterFamily << "258" << TxItem::sAudioMicGain << QVariant(6) << 200;
        QTest::newRow("gateway, rows written in steps")
            << s_szGatewayFamily << "4660" << GatewayItem::sName << QVariant("Stage") << 200;
    }

    void aRequestEndsOnceTheRowShowsTheValue()
    {
        QFETCH(QString, family);
        QFETCH(QString, id);
        QFETCH(QString, item);
        QFETCH(QVariant, value);
        QFETCH(int, stepMs);

        // The store made in init() has step 0, so it is replaced before the tracker and the device
        // are added.
        RecreateStoreWithStep(stepMs);
        DeviceRequestTracker tracker(m_pClock);
        m_pStore->SetRequestTracker(&tracker);
        const bool bGateway = family == s_szGatewayFamily;
        QSListModel *pRows = bGateway ? m_pStore->GetConnectedGatewayModel() : m_pStore->GetTxConnectedModel();
        const auto pTree = bGateway ? Gateways().Add(id) : Transmitters().Add(id);
        QTRY_COMPARE(RowOf(pRows, id), 0);
        // If the row showed the value already, the check at the end would prove nothing.
        QVERIFY(ValueOf(pRows, id, item) != value);
        QStringList outcomes;
        QVariantList shownAtTheEnd;
        // The row is read at the very moment the signal comes. Read later, it would show the new
        // value even if the request had ended too early.
        connect(&tracker, &DeviceRequestTracker::requestEnded, this, [&](const QVariantMap &request) {
            outcomes.append(request.value("outcome").toString());
            shownAtTheEnd.append(ValueOf(pRows, id, item));
        });

        QVERIFY(m_pStore->SetDeviceConfigRequest(family, id, item, value));
        // The device takes the request and confirms it.
        QVERIFY(!pTree->SetRequestedValue(item, value).isNull());
        // Reports the requested value as the device's actual one, which is what confirms the
        // request.
        pTree->SetValue(item, value);
        // The whole list is compared, so the request has to end exactly once, and as confirmed.
        QTRY_COMPARE(outcomes, QStringList{"confirmed"});
        QCOMPARE(shownAtTheEnd, QVariantList{value});
    }

    // A gateway that goes while its reports wait for the step takes them with its row: found again
    // within the step it shows its fresh values (and what it reports after), gone it leaves no failed
    // update behind. A report of a transmitter in the same step tells when the step has ended.
    void aRemovedGatewayTakesItsWaitingReportsWithIt_data()
    {
        QTest::addColumn<bool>("foundAgain");
        QTest::addColumn<QString>("renamedAfter"); // empty: no report after it is found again
        QTest::newRow("found again within the step") << true << QString();
        QTest::newRow("found again and renamed within the step") << true << QStringLiteral("Fresh");
        QTest::newRow("gone") << false << QString();
    }

    void aRemovedGatewayTakesItsWaitingReportsWithIt()
    {
        QFETCH(bool, foundAgain);
        QFETCH(QString, renamedAfter);
        RecreateStoreWithStep(1000);
        // A report written for a row that has gone would log this warning, so the test fails even
        // though the rows look right.
        QTest::failOnWarning(QRegularExpression("Failed to update"));
        QSListModel *pTransmitters = m_pStore->GetTxConnectedModel();
        QSListModel *pGateways = m_pStore->GetConnectedGatewayModel();
        auto pTransmitter = Transmitters().Add(QStringLiteral("258"));
        auto pOld = Gateways().Add(QStringLiteral("4660"));
        Drain();
        // The gateway's row is there right after the announcement; only later reports wait for the
        // step.
        QCOMPARE(pGateways->count(), 1);
        pOld->SetValue(GatewayItem::sName, QStringLiteral("Old"));
        // Serves as the marker: it waits for the same step as the old gateway name, so its arrival
        // shows that the step has ended.
        pTransmitter->SetValue(TxItem::sName, QStringLiteral("Step ended"));
        Drain();
        Gateways().Remove(QStringLiteral("4660"));
        Drain();
        // The row goes at once as well, while the report with "Old" would still be waiting.
        QCOMPARE(pGateways->count(), 0);
        QVariant freshName;
        if (foundAgain)
        {
            const auto pFresh = Gateways().Add(QStringLiteral("4660"));
            freshName = pFresh->GetValue(GatewayItem::sName);
            // Makes sure that the old name and the fresh one can be told apart in the last check.
            QVERIFY(freshName != QVariant("Old"));
            Drain();
            QCOMPARE(pGateways->count(), 1);
            if (!renamedAfter.isEmpty())
            {
                pFresh->SetValue(GatewayItem::sName, renamedAfter);
                // From here on the name reported last is the one the row has to show.
                freshName = renamedAfter;
                Drain();
            }
        }
        QTRY_COMPARE(ValueOf(pTransmitters, "258", TxItem::sName), QVariant("Step ended"));
        QCOMPARE(pGateways->count(), foundAgain ? 1 : 0);
        // A waiting report kept from before the removal would have put "Old" into the new row when
        // the step ended.
        if (foundAgain)
            QCOMPARE(ValueOf(pGateways, "4660", GatewayItem::sName), freshName);
    }

    void payloadsAreRelayedBothWays()
    {
        // Two separate objects, compared by pointer below, so each direction must hand on the very
        // payload it was given.
        auto pFromGateway = DevicePayload::Ptr_t::create();
        auto pFromTransmitter = DevicePayload::Ptr_t::create();
        // A gateway's relays come by the thousand: on the store's thread each passes straight on.
        emit Gateways().DevicePayloadAvailable(pFromGateway);
        // Checked before any event is handled, so the relay has to be a direct call.
        QCOMPARE(Transmitters().payloads, QList<DevicePayload::Ptr_t>{pFromGateway});
        emit Transmitters().DevicePayloadAvailable(pFromTransmitter);
        // The other direction is queued: nothing has arrived yet, and the payload comes only with
        // Drain().
        QVERIFY(Gateways().payloads.isEmpty());
        Drain();
        // Still one payload each, so handling the events has neither delivered the first one twice
        // nor sent one back.
        QCOMPARE(Transmitters().payloads, QList<DevicePayload::Ptr_t>{pFromGateway});
        QCOMPARE(Gateways().payloads, QList<DevicePayload::Ptr_t>{pFromTransmitter});
    }
};

QTEST_GUILESS_MAIN(tst_TransmitterStore)
#include "tst_transmitterstore.moc"
