/*
 * Runs a ReceiverStore against two fake receiver controllers and checks how it handles receivers
 * that are added, report values, fall silent and are removed. Constructing a store makes the
 * registered creators build the fakes, so a test builds its store first and only then steers the
 * fakes through the two guarded pointers. Receivers added to a fake, and reports from it, become
 * rows in the store's unit and channel models, requests back to the controllers and relayed
 * signals. Requests and watched relays go into one shared event list, so a single comparison
 * checks both content and order, while captured log lines show which input the store complained
 * about.
 */
#include "DeviceLiveData.h"
#include "FakeReceivers.h"
#include "LiveReadingMonitor.h"
#include "LogCapture.h"
#include "MapListAttributeItem.h"
#include "ReceiverStore.h"
#include "UtilsModel.h"

#include <QJSEngine>
#include <QPointer>
#include <QQmlPropertyMap>
#include <QSignalSpy>
#include <QtTest>

using namespace K7V;
using TestSupport::FakeReceiverController;
using TestSupport::LogCapture;
using DeviceItem = ReceiverDevice::Attributes::Item::DeviceItem;
using ChannelItem = ReceiverDevice::Attributes::Item::ChannelItem;
using AntennaItem = ReceiverDevice::Attributes::Item::AntennaItem;

namespace
{
// These family names serve as the key a controller creator is registered under, the family
// argument of the controllers' signals and the "szFamily" of dispatched messages, so all three
// places must use the same spelling.
const QString s_sAxient = QStringLiteral("axientReceiver");
const QString s_sEm373x = QStringLiteral("em373xReceiver");
// This is both the name of the channel list in a receiver's tree and the first key of every path
// built by Channel() and Antenna().
const QString s_sChannels = QStringLiteral("channels");

/// A store warning as the store writes it: the message, ": " and the detail.
QString Warning(const char *szMessage, const QString &sDetail)
{
    // The expected text is streamed through QDebug so that it gets the same quotes and spaces as a
    // logged line: the detail appears in double quotes, and an empty detail still shows as "".
    QString text;
    // The QDebug object is a temporary, so it is destroyed and its output complete at the end of
    // this statement, before the text is shortened.
    QDebug(&text) << szMessage << ": " << sDetail;
    // Qt's handler gets the line without the separator QDebug leaves at the end.
    text.chop(1);
    return text;
}

/// A warning that is the message alone.
QString Warning(const char *szMessage)
{
    QString text;
    QDebug(&text) << szMessage;
    // Only the one separator added by QDebug is cut. A message that itself ends in a space, such
    // as "Failed to find requested attribute: ", keeps that space.
    text.chop(1);
    return text;
}

// The warning expected once for each call or action that names a family the store does not serve.
QString Unsupported(const QString &sFamily)
{
    return Warning("Unsupported device family", sFamily);
}

// Path to a channel itself, used for values that lie directly on the channel, such as its audio
// level.
AttributeItem::NestedItems_t Channel(const QString &sChannel)
{
    return {{s_sChannels, sChannel}};
}

// Path two lists deep: the channel is chosen in the receiver's channel list, then the antenna in
// that channel's own list.
AttributeItem::NestedItems_t Antenna(const QString &sChannel, const QString &sAntenna)
{
    return {{s_sChannels, sChannel}, {ChannelItem::s_sAntennas, sAntenna}};
}

// The line a fake logs when it is asked to set a channel's metering rate. MeterRate("AX1", "2",
// 200) gives "config AX1 channels=2 meterRate=200 (uint)", so a comparison checks the type of the
// value as well as the number.
QString MeterRate(const QString &sUuid, const QString &sChannel, unsigned int rate)
{
    // The first arg() call fills %1 and %2 together and leaves %3 as the lowest marker for the
    // rate.
    return QStringLiteral("config %1 channels=%2 meterRate=%3 (uint)").arg(sUuid, sChannel).arg(rate);
}

// The ids come in row order, so comparing the list checks the order of the rows as well as which
// ones exist.
QStringList RowIds(QSListModel *pModel)
{
    QStringList ids;
    for (int i = 0; i < pModel->count(); ++i)
        ids.append(pModel->get(i).value(Store::s_szModelUuid).toString());
    return ids;
}

// The id is the receiver's uuid in the unit model and "uuid|channel", for example "AX1|2", in the
// channel model.
QVariantMap Row(QSListModel *pModel, const QString &sId)
{
    return pModel->get(pModel->indexOf(Store::s_szModelUuid, sId));
}

// Each attribute in a row is itself a map with the reading under "value". If the attribute or its
// "value" is absent, the result is an invalid QVariant, which is how a test recognises a reading
// that was not written.
QVariant RowValue(QSListModel *pModel, const QString &sId, const QString &sItem)
{
    return Row(pModel, sId).value(sItem).toMap().value(QStringLiteral("value"));
}
} // namespace

// Each test function builds its own store on the stack, so the store is destroyed before cleanup()
// runs. The members below outlive the stores and are refilled for each test by init() and the
// creators.
class tst_ReceiverStore : public QObject
{
    Q_OBJECT

private:
    // The message objects belong to this engine, so it has to live at least as long as any value
    // made by Message().
    QJSEngine m_engine;
    /// Requests the fake controllers saw and the store's relayed signals, in the order they came.
    QStringList m_events;
    // A guarded pointer only observes the fake, which is owned by the shared pointer the creator
    // returns. It is null until a store has been constructed and becomes null again when the fake
    // is destroyed.
    QPointer<FakeReceiverController> m_pAxient;
    QPointer<FakeReceiverController> m_pEm373x;

    QJSValue Message(const QString &script)
    {
        // Without the parentheses JavaScript would read the leading brace as the start of a block
        // and not of an object.
        return m_engine.evaluate(QStringLiteral("(") + script + QStringLiteral(")"));
    }

    // Emits the store's own signal in place of a real dispatcher. The callers compare the results
    // directly afterwards without running the event loop, so the store has to finish its work
    // inside this call.
    void Dispatch(ReceiverStore &store, const QString &type, const QString &message)
    {
        emit store.dispatched(type, Message(message));
    }

    /// The store's relays, logged beside the requests so that their order shows.
    void Watch(ReceiverStore &store)
    {
        // Store and test live in the same thread, so the lambda runs inside the emit and its line
        // lands exactly between the requests made before and after the signal. Tests that do not
        // call Watch() find only requests in the list.
        connect(&store, &ReceiverStore::ReceiverDeviceAdded, this,
                [this](const QString &sFamily, const QString &sUuid) {
                    m_events.append("added " + sFamily + " " + sUuid);
                });
        connect(&store, &ReceiverStore::ReceiverDeviceRemoved, this,
                [this](const QString &sFamily, const QString &sUuid) {
                    m_events.append("removed " + sFamily + " " + sUuid);
                });
    }

    /// Every warning so far (debug lines of the controllers are left out).
    static QStringList Warnings()
    {
        QStringList texts;
        for (const auto &line : LogCapture::Raw())
        {
            // Filtering by type lets a test demand that there are no warnings at all, although the
            // controllers also log debug lines.
            if (line.type == QtWarningMsg)
                texts.append(line.text);
        }
        return texts;
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the events or fakes of an earlier one.
    void init()
    {
        m_events.clear();
        // The creator is only stored here. It runs when a store asks for the family's controller,
        // which is when the pointer kept by the test gets its value.
        ControllerFactory::SetCreator(s_sAxient, [this] {
            // The callback puts each request the fake receives into the same list that Watch()
            // writes to.
            auto pController = QSharedPointer<FakeReceiverController>::create(
                s_sAxient, [this](const QString &sLine) { m_events.append(sLine); });
            m_pAxient = pController.data();
            // The cast shares ownership with the pointer above, so the fake stays alive after the
            // lambda returns for as long as the receiver of this pointer holds it.
            return pController.staticCast<DeviceController>();
        });
        ControllerFactory::SetCreator(s_sEm373x, [this] {
            auto pController = QSharedPointer<FakeReceiverController>::create(
                s_sEm373x, [this](const QString &sLine) { m_events.append(sLine); });
            m_pEm373x = pController.data();
            return pController.staticCast<DeviceController>();
        });
        // Capturing starts before the test function constructs its store, so a warning logged
        // during construction counts too.
        LogCapture::Install();
    }

    // Qt Test also calls this after a failed check, so capturing and the creators, which hold a
    // pointer to this object, are removed in that case as well.
    void cleanup()
    {
        LogCapture::Remove();
        ControllerFactory::Reset();
    }

    // The views ask the store what a typed value becomes and why it is not sent: the family's own
    // rule, the one its controller gives, and the application's for a receiver ID.
    void valueRuleFollowsTheFamilyAndTheApplication_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QVariantMap>("nestedItems");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");    // as the field shows it
        QTest::addColumn<QString>("refusal"); // a part of the reason; empty where the value is taken
        // A rule without a length also reads as 0 here, because toInt() of a missing entry gives
        // 0.
        QTest::addColumn<int>("lengthMax");
        // A channel name is asked for with the path of its channel, whereas the device ID lies on
        // the receiver itself and is asked for with an empty path.
        const QVariantMap channel{{QStringLiteral("channels"), QStringLiteral("1")}};
        QTest::newRow("Axient name") << s_sAxient << channel << "channelName"
                                     << "Mic 1/2"
                                     << "Mic 1/2" << QString() << 8;
        // A refused value keeps its typed text, and the reason names the offending character.
        QTest::newRow("Axient name with an umlaut") << s_sAxient << channel << "channelName" << QStringLiteral("Über")
                                                    << QStringLiteral("Über") << QStringLiteral("Not \"Ü\"") << 8;
        // The same input that Axient refuses is taken here, but changed: "Über" is shown as
        // "ÜBER".
        QTest::newRow("EM373x name with an umlaut") << s_sEm373x << channel << "channelName" << QStringLiteral("Über")
                                                    << QStringLiteral("ÜBER") << QString() << 6;
        // Accepting an umlaut does not mean accepting every character outside ASCII: the euro sign
        // is refused and named.
        QTest::newRow("EM373x name with a euro sign")
            << s_sEm373x << channel << "channelName" << QStringLiteral("5\u20ac") << QStringLiteral("5\u20ac")
            << QStringLiteral("Not \"\u20ac\"") << 6;
        QTest::newRow("Axient ID with a brace") << s_sAxient << QVariantMap() << "deviceId"
                                                << "a<b"
                                                << "a<b"
                                                << "Not \"<\"" << 8;
        // "AX:1" is well within the length of 8, so only the colon can be the cause of the
        // refusal.
        QTest::newRow("Axient ID with a colon") << s_sAxient << QVariantMap() << "deviceId"
                                                << "AX:1"
                                                << "AX:1"
                                                << "\":\"" << 8;
        // The colon is refused in the ID of this family too, which shows that the rule is the
        // application's and not one family's.
        QTest::newRow("EM373x ID with a colon") << s_sEm373x << QVariantMap() << "deviceId"
                                                << "EM:1"
                                                << "EM:1"
                                                << "\":\"" << 0;
        // Counterpart to the ID rows: in a channel name the colon is accepted, so the
        // application's rule must look at the key as well as the value.
        QTest::newRow("a channel's name with a colon") << s_sAxient << channel << "channelName"
                                                       << "A:B"
                                                       << "A:B" << QString() << 8;
        // For a family that is not a receiver family the text comes back unchanged, with no
        // refusal and no length, even with a brace in it.
        QTest::newRow("another family") << "mivoTransmitter" << QVariantMap() << "name"
                                        << "a{b"
                                        << "a{b" << QString() << 0;
    }

    void valueRuleFollowsTheFamilyAndTheApplication()
    {
        QFETCH(QString, family);
        QFETCH(QVariantMap, nestedItems);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(int, lengthMax);
        ReceiverStore store(nullptr);
        const QVariantMap rule = store.valueRule(family, nestedItems, key, value);
        QCOMPARE(rule.value("text").toString(), text);
        const QString given = rule.value("refusal").toString();
        // An empty expectation needs an exact comparison, because contains() with an empty string
        // is true for any text and would let every refusal pass.
        if (refusal.isEmpty())
            QCOMPARE(given, QString());
        else
            QVERIFY2(given.contains(refusal), qPrintable(given));
        QCOMPARE(rule.value("lengthMax").toInt(), lengthMax);
    }

    void constructionStartsDiscoveryAndFixesTheVaultKeys()
    {
        ReceiverStore store(nullptr);
        // The remaining checks dereference both pointers, so stop here if construction did not
        // create both controllers.
        QVERIFY(m_pAxient && m_pEm373x);
        QCOMPARE(m_pAxient->nScannerPeriodMs, 3000u);
        QVERIFY(m_pAxient->bScannerStarted);
        // The EM373x controller is expected to be started with a period of 0, so a started scanner
        // does not imply a period above zero.
        QCOMPARE(m_pEm373x->nScannerPeriodMs, 0u);
        QVERIFY(m_pEm373x->bScannerStarted);
        QCOMPARE(store.GetFamilies(), (QStringList{s_sAxient, s_sEm373x}));
        // The id is the uuid, a bar and the channel number. The bar is present even when the
        // channel is empty, and "AX1|" is not the beginning of "AX10|1", so the ids of two
        // receivers stay distinguishable.
        QCOMPARE(store.GetChannelId("AX1", "2"), QStringLiteral("AX1|2"));
        QCOMPARE(store.GetChannelId("AX1", ""), QStringLiteral("AX1|"));

        m_pAxient->AddReceiver(TestSupport::AxientSpec("AX1", 1));
        m_pEm373x->AddReceiver(TestSupport::Em373xSpec("EM1", 1));

        // A live object holds exactly the row's vault keys: 12 unit keys on the row, and "channels"
        // is a key although no unit row carries it.
        auto *pUnit = qobject_cast<QQmlPropertyMap *>(store.GetUnitLiveDataVault()->CheckOut("AX1"));
        QVERIFY(pUnit);
        QCOMPARE(pUnit->keys().size(), 12 + 1);
        QVERIFY(!pUnit->contains(s_sChannels));
        // Adding "channels" to the row makes it appear in the live object, which proves that it is
        // a vault key. An entry that is no key would stay out, as "userFreqBank" does below.
        QVERIFY(Utils::SetModelValue(store.GetUnitModel(), "AX1", {{s_sChannels, QVariantList{}}}));
        QVERIFY(pUnit->contains(s_sChannels));

        // 56 channel keys ("id", "antennas", "slots" and 53 leaves); the EM373x "userFreqBank" is none.
        auto *pAxientChannel = qobject_cast<QQmlPropertyMap *>(store.GetChannelLiveDataVault()->CheckOut("AX1|1"));
        QCOMPARE(pAxientChannel->keys().size(), 56 + 1);
        auto *pEmChannel = qobject_cast<QQmlPropertyMap *>(store.GetChannelLiveDataVault()->CheckOut("EM1|1"));
        // The first check makes the second one meaningful: the value is in the row, so its absence
        // from the live object comes from the set of keys and not from missing data.
        QVERIFY(Row(store.GetChannelModel(), "EM1|1").contains(QStringLiteral("userFreqBank")));
        QVERIFY(!pEmChannel->contains(QStringLiteral("userFreqBank")));
        QVERIFY(!pEmChannel->contains(ChannelItem::s_sSlots));
        // One key fewer than for an Axient channel, because an EM373x channel has no slots: 56 - 1
        // + 1 = 56.
        QCOMPARE(pEmChannel->keys().size(), 56 - 1 + 1);
        // Each object checked out above is given back under the same id. The pointers are not used
        // after this.
        store.GetUnitLiveDataVault()->CheckIn("AX1");
        store.GetChannelLiveDataVault()->CheckIn("AX1|1");
        store.GetChannelLiveDataVault()->CheckIn("EM1|1");
    }

    void axientReceiverGivesRowsThenRatesThenTheSignal()
    {
        ReceiverStore store(nullptr);
        Watch(store);
        const auto pTree = m_pAxient->AddReceiver(TestSupport::AxientSpec("AX1", 4));

        QCOMPARE(RowIds(store.GetUnitModel()), QStringList{"AX1"});
        const QVariantMap unitRow = store.GetUnitModel()->get(0);
        QVERIFY(!unitRow.contains(s_sChannels));
        // The row holds its model uuid, the one RowIds() reads, beside the receiver's attributes.
        QCOMPARE(unitRow.size(), 12 + 1);
        // The row takes over the attribute's whole map from the tree and not just its "value".
        QCOMPARE(unitRow.value(DeviceItem::s_sDeviceId), QVariant(pTree->GetSubItemMap(DeviceItem::s_sDeviceId)));

        QCOMPARE(RowIds(store.GetChannelModel()), (QStringList{"AX1|1", "AX1|2", "AX1|3", "AX1|4"}));
        // Rows count from 0 while channels count from 1, so row 1 is channel "2".
        const QVariantMap channelRow = store.GetChannelModel()->get(1);
        QCOMPARE(channelRow.value("id").toMap().value("value"), QVariant("2"));
        QCOMPARE(channelRow.value(ChannelItem::s_sAntennas).toList().size(), 2);
        QCOMPARE(channelRow.value(ChannelItem::s_sSlots).toList().size(), 2);
        QCOMPARE(channelRow.value(QStringLiteral("family")).toMap().value("value"), QVariant(s_sAxient));

        // The added signal comes last, after one rate request for each channel in channel order.
        // Whoever reacts to it can rely on the rows being there and the rates having been
        // requested.
        QCOMPARE(m_events,
                 (QStringList{MeterRate("AX1", "1", 200), MeterRate("AX1", "2", 200), MeterRate("AX1", "3", 200),
                              MeterRate("AX1", "4", 200), "added axientReceiver AX1"}));
    }

    void em373xReceiverGetsItsRateAgainOnARepeatedAdd()
    {
        ReceiverStore store(nullptr);
        Watch(store);
        m_pEm373x->AddReceiver(TestSupport::Em373xSpec("EM1", 2));
        // With the default rate of 100 a receiver with two channels gives three lines: two
        // requests and the relay.
        const QStringList once{MeterRate("EM1", "1", 100), MeterRate("EM1", "2", 100), "added em373xReceiver EM1"};
        QCOMPARE(m_events, once);
        QVERIFY(!store.GetChannelModel()->get(0).contains(ChannelItem::s_sSlots));

        const QVariantMap unitBefore = store.GetUnitModel()->get(0);
        // The controller announces a receiver the store already has. The whole sequence is
        // expected a second time, six lines in all, while the rows are neither doubled nor
        // changed.
        emit m_pEm373x->DeviceAdded(s_sEm373x, "EM1");
        QCOMPARE(m_events, once + once);
        QCOMPARE(RowIds(store.GetUnitModel()), QStringList{"EM1"});
        QCOMPARE(store.GetUnitModel()->get(0), unitBefore);
        QCOMPARE(RowIds(store.GetChannelModel()), (QStringList{"EM1|1", "EM1|2"}));
    }

    void removingAReceiverLeavesTheRowsOfALongerId()
    {
        ReceiverStore store(nullptr);
        Watch(store);
        // "AX1" is the beginning of "AX10", so removing channel rows by comparing the bare uuid as
        // a prefix would also take the rows of AX10. Only "AX1|1" and "AX1|2" may go.
        m_pAxient->AddReceiver(TestSupport::AxientSpec("AX10", 2));
        m_pAxient->AddReceiver(TestSupport::AxientSpec("AX1", 2));
        // Drops the lines from adding the receivers, so that the removal is compared alone.
        m_events.clear();

        m_pAxient->RemoveDevice("AX1", true);
        QCOMPARE(RowIds(store.GetUnitModel()), QStringList{"AX10"});
        QCOMPARE(RowIds(store.GetChannelModel()), (QStringList{"AX10|1", "AX10|2"}));
        QCOMPARE(m_events, QStringList{"removed axientReceiver AX1"});

        // A receiver without rows changes nothing and says nothing.
        emit m_pAxient->DeviceRemoved(s_sAxient, "AX7");
        QCOMPARE(store.GetChannelModel()->count(), 2);
        QVERIFY(Warnings().isEmpty());
    }

    void receiverThatLosesItsLinkGoesWithoutAWarning()
    {
        ReceiverStore store(nullptr);
        Watch(store);
        m_pAxient->AddReceiver(TestSupport::AxientSpec("AX1", 2));
        // The spy is created after the receiver was added, so it counts only the reports sent from
        // here on.
        QSignalSpy relayed(&store, &ReceiverStore::ReceiverDeviceAttributeUpdated);
        m_events.clear();

        m_pAxient->LoseLink("AX1");
        // The removal is waited for because it need not have happened by the time LoseLink()
        // returns.
        QTRY_COMPARE(m_events, QStringList{"removed axientReceiver AX1"});
        // Whatever the receiver reported on its way out is delivered before a call posted now.
        bool bPassed = false;
        QMetaObject::invokeMethod(
            this, [&bPassed]() { bPassed = true; }, Qt::QueuedConnection);
        QTRY_VERIFY(bPassed);
        QVERIFY(store.GetUnitModel()->count() == 0 && store.GetChannelModel()->count() == 0);
        QVERIFY2(Warnings().isEmpty(), qPrintable(Warnings().join(QLatin1Char('\n'))));
        // Its last reports did come, after the removal, and were dropped with a debug line each.
        QVERIFY(relayed.size() >= 1);
        // Each relayed report must have exactly one debug line. The check above rules out that
        // both counts are 0, which would prove nothing.
        QCOMPARE(LogCapture::Count(QtDebugMsg, "Dropping a report of a receiver that has gone: axientReceiver: AX1"),
                 int(relayed.size()));
    }

    void reportWritesTheUnitRowThenTheChannelRow()
    {
        ReceiverStore store(nullptr);
        const auto pTree = m_pAxient->AddReceiver(TestSupport::AxientSpec("AX1", 4));
        QSignalSpy relayed(&store, &ReceiverStore::ReceiverDeviceAttributeUpdated);
        // Both models write into one list, so that it shows in which order the two rows were
        // changed and how often.
        QStringList writes;
        connect(store.GetUnitModel(), &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &index) {
            writes.append(store.GetUnitModel()->get(index.row()).value("modelUuid").toString());
        });
        connect(store.GetChannelModel(), &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &index) {
            writes.append(store.GetChannelModel()->get(index.row()).value("modelUuid").toString());
        });

        // One report from the device's own tree, as the controller relays it.
        pTree->SetValues({{DeviceItem::s_sConnected, false}, {Channel("2"), ChannelItem::s_sAudioLevelRms, 42}});
        // Two values set in one call arrive as a single report, so exactly one relay is expected.
        QTRY_COMPARE(relayed.size(), 1);
        // One write for each row concerned: first the unit for "connected", then channel 2 for its
        // level. A second write to either row, or one to another channel, would make the list
        // longer.
        QCOMPARE(writes, (QStringList{"AX1", "AX1|2"}));
        QCOMPARE(RowValue(store.GetUnitModel(), "AX1", DeviceItem::s_sConnected), QVariant(false));
        QCOMPARE(RowValue(store.GetChannelModel(), "AX1|2", ChannelItem::s_sAudioLevelRms).toUInt(), 42u);
        // Channel 1 was not in the report, so its level must still have no value.
        QCOMPARE(RowValue(store.GetChannelModel(), "AX1|1", ChannelItem::s_sAudioLevelRms), QVariant());
        // The third argument of the signal, after the family and the uuid, is the list of entries.
        // Its order is the order in which the values were set.
        const auto report = relayed.first().at(2).value<AttributeItem::ItemViewList_t>();
        QCOMPARE(report.size(), 2);
        QCOMPARE(report.at(1).nestedItems, Channel("2"));
    }

    void antennaEntryRewritesTheWholeAntennaList()
    {
        ReceiverStore store(nullptr);
        const auto pTree = m_pAxient->AddReceiver(TestSupport::AxientSpec("AX1", 2));
        QSignalSpy relayed(&store, &ReceiverStore::ReceiverDeviceAttributeUpdated);
        // Antenna 2 is deliberately set before antenna 1, so that the order of the report differs
        // from the order of the list.
        pTree->SetValues(
            {{Antenna("1", "2"), AntennaItem::s_sRssi, -71}, {Antenna("1", "1"), AntennaItem::s_sRssi, -65}});
        QTRY_COMPARE(relayed.size(), 1);

        const QVariantList antennas = Row(store.GetChannelModel(), "AX1|1").value(ChannelItem::s_sAntennas).toList();
        QCOMPARE(QVariant(antennas),
                 pTree->GetMapList(s_sChannels)->GetNestedMap("1")->GetMapList("antennas")->Convert());
        // Index 1 holds the -71 set for antenna 2, although that entry came first in the report.
        // Views can therefore rely on the order of the list.
        QCOMPARE(antennas.at(1).toMap().value(AntennaItem::s_sRssi).toMap().value("value").toInt(), -71);
        // The signal strength belongs inside the antenna list and must not also turn up as an
        // attribute of the channel row.
        QVERIFY(!Row(store.GetChannelModel(), "AX1|1").value(AntennaItem::s_sRssi).isValid());

        // Later readings, a slot among them, keep every list of the row equal to the tree's.
        const AttributeItem::NestedItems_t slot{{s_sChannels, "2"}, {ChannelItem::s_sSlots, "1"}};
        // One report that touches antennas of two channels and a slot, so several lists have to be
        // rewritten from a single relay.
        pTree->SetValues({{Antenna("1", "1"), AntennaItem::s_sRssiLedBitmap, 3u},
                          {Antenna("2", "2"), AntennaItem::s_sRssi, -80},
                          {slot, QStringLiteral("slotStatus"), QStringLiteral("ACTIVE")}});
        pTree->SetValues({{Antenna("1", "1"), AntennaItem::s_sRssi, -64}});
        // Counts the first report as well: one from above and two from here.
        QTRY_COMPARE(relayed.size(), 3);
        // Every list of both channels is compared, including those no report has touched, so a
        // list written to the wrong row would show.
        for (const QString &sChannel : {QStringLiteral("1"), QStringLiteral("2")})
        {
            const auto pChannel = pTree->GetMapList(s_sChannels)->GetNestedMap(sChannel);
            for (const QString &sList : {ChannelItem::s_sAntennas, ChannelItem::s_sSlots})
            {
                QCOMPARE(Row(store.GetChannelModel(), "AX1|" + sChannel).value(sList),
                         pChannel->GetMapList(sList)->Convert());
            }
        }
        QVERIFY(Warnings().isEmpty());
    }

    void everyReportOfAReceiverKeepsItsChannelsMetersCurrent_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("Axient") << s_sAxient;
        QTest::newRow("EM373x") << s_sEm373x;
    }

    void everyReportOfAReceiverKeepsItsChannelsMetersCurrent()
    {
        QFETCH(QString, family);
        // This clock moves only through Advance(), so the outcome does not depend on how fast the
        // test runs.
        const auto pClock = Clock::CreateManual(QDateTime(QDate(2026, 12, 15), QTime(20, 0)));
        // Declared before the store and therefore destroyed after it, so the store's pointer to
        // the monitor stays valid for the store's whole life.
        LiveReadingMonitor monitor(pClock);
        ReceiverStore store(nullptr);
        // The monitor has to be set before the receiver is added, because the addition itself
        // counts as hearing from it.
        store.SetLiveReadingMonitor(&monitor);
        FakeReceiverController *pController = family == s_sAxient ? m_pAxient.data() : m_pEm373x.data();
        pController->AddReceiver(family == s_sAxient ? TestSupport::AxientSpec("R1", 2)
                                                     : TestSupport::Em373xSpec("R1", 2));
        auto *pLive = qobject_cast<DeviceLiveData *>(store.GetChannelLiveDataVault()->CheckOut("R1|1"));
        QVERIFY(pLive);

        // Heard when it was added; a report that changes nothing still counts.
        pClock->Advance(1000);
        QVERIFY(pLive->AreReadingsCurrent());
        emit pController->AttributesUpdated(family, "R1", {});
        // By now 2000 ms have passed since the receiver was added but only 1000 ms since the empty
        // report. The readings are still current, so it is the report that counts.
        pClock->Advance(1000);
        QVERIFY(pLive->AreReadingsCurrent());
        // No report arrives in this step, so the silence grows to 1000 ms plus one check period,
        // which is enough to make the readings stale.
        pClock->Advance(LiveReadingMonitor::s_nCheckPeriodMs);
        QVERIFY(!pLive->AreReadingsCurrent());
        // Back at the next report, whatever it holds.
        emit pController->AttributesUpdated(
            family, "R1", {{Channel("2"), ChannelItem::s_sAudioLevelRms, QVariantMap{{"value", 9u}}}});
        // The report named only channel 2, yet channel 1 is current again: the readings are judged
        // by the receiver as a whole and not by the channel.
        QVERIFY(pLive->AreReadingsCurrent());

        // A receiver that has gone is shown offline, not judged.
        pClock->Advance(2000);
        QVERIFY(!pLive->AreReadingsCurrent());
        pController->RemoveDevice("R1", true);
        QTRY_VERIFY(!store.GetChannelModel()->count());
        // The object is still checked out, so the pointer remains usable after the row has gone.
        QVERIFY(pLive->AreReadingsCurrent());
        store.GetChannelLiveDataVault()->CheckIn("R1|1");
    }

    // A silent receiver's readings stay stale while the tree works on a request of another of its
    // channels (recorded, then expired) and while it is removed; its own next report brings them back.
    void aStaleReadingStaysStaleThroughARequestAndARemoval()
    {
        const auto pClock = Clock::CreateManual(QDateTime(QDate(2026, 12, 15), QTime(20, 0)));
        LiveReadingMonitor monitor(pClock);
        ReceiverStore store(nullptr);
        store.SetLiveReadingMonitor(&monitor);
        const auto pTree = m_pEm373x->AddReceiver(TestSupport::Em373xSpec("R1", 2));
        // Gives the gain a known value of 3 first, so that the later request for 5 is a real
        // change. Waiting for the row ensures that this report is over before the silence begins.
        pTree->SetValues({{Channel("2"), ChannelItem::s_sAudioGain, 3}});
        QTRY_COMPARE(RowValue(store.GetChannelModel(), "R1|2", ChannelItem::s_sAudioGain), QVariant(3));
        auto *pLive = qobject_cast<DeviceLiveData *>(store.GetChannelLiveDataVault()->CheckOut("R1|1"));
        QVERIFY(pLive);
        // Starts counting while the readings are still current, so the change to stale below is
        // the first one it sees.
        QSignalSpy currentChanges(pLive, &DeviceLiveData::readingsCurrentChanged);
        pClock->Advance(2000);
        QVERIFY(!pLive->AreReadingsCurrent());

        // A gain key on channel 2: the tree records the request and reports it.
        QSignalSpy relayed(&store, &ReceiverStore::ReceiverDeviceAttributeUpdated);
        // The result only has to be non-null, which shows that the tree accepted the request. The
        // report about it is waited for on the next line.
        QVERIFY(!pTree->SetRequestedValue(Channel("2"), ChannelItem::s_sAudioGain, 5).isNull());
        QTRY_COMPARE(relayed.size(), 1);
        // Its request expires: the tree reports the failed value.
        QVariantMap failed = pTree->GetSubItemMap(Channel("2"), ChannelItem::s_sAudioGain);
        // The item keeps its other entries and only the outcome changes: the request is withdrawn
        // and 5 is noted as the value that failed.
        failed.insert("requestedValue", QVariant());
        failed.insert("failedRequestValue", 5);
        emit m_pEm373x->AttributesUpdated(s_sEm373x, "R1", {{Channel("2"), ChannelItem::s_sAudioGain, failed}});
        // Emitted directly on the controller, this report is relayed at once, so there is no need
        // to wait.
        QCOMPARE(relayed.size(), 2);
        // Gives the monitor another check after both reports, in case one of them had been counted
        // as a sign of life.
        pClock->Advance(LiveReadingMonitor::s_nCheckPeriodMs);
        QVERIFY(!pLive->AreReadingsCurrent());
        // The single change is the one to stale. A brief return to current during the request or
        // its expiry would have added two more, which the final state alone would not show.
        QCOMPARE(currentChanges.size(), 1);

        // Removed: the reading is not shown current while the object still holds it.
        bool bLiveWhileHeld = false;
        // The state is checked at each change, because a wrong state could exist for a moment
        // during the removal and be gone by the end. Becoming current is allowed only once the
        // level has been emptied.
        connect(pLive, &DeviceLiveData::readingsCurrentChanged, this, [&] {
            bLiveWhileHeld = bLiveWhileHeld ||
                             (pLive->AreReadingsCurrent() && !pLive->value(ChannelItem::s_sAudioLevelRms).isNull());
        });
        m_pEm373x->RemoveDevice("R1", true);
        QTRY_VERIFY(!store.GetChannelModel()->count());
        QVERIFY(!bLiveWhileHeld);
        store.GetChannelLiveDataVault()->CheckIn("R1|1");
    }

    void aReportOfTheReceiversOwnBringsItsReadingsBack()
    {
        const auto pClock = Clock::CreateManual(QDateTime(QDate(2026, 12, 15), QTime(20, 0)));
        LiveReadingMonitor monitor(pClock);
        ReceiverStore store(nullptr);
        store.SetLiveReadingMonitor(&monitor);
        // The value set below is on channel 2 while channel 1 is observed, so this again relies on
        // one report counting for all channels of the receiver.
        const auto pTree = m_pAxient->AddReceiver(TestSupport::AxientSpec("R2", 2));
        auto *pLive = qobject_cast<DeviceLiveData *>(store.GetChannelLiveDataVault()->CheckOut("R2|1"));
        QVERIFY(pLive);
        pClock->Advance(2000);
        QVERIFY(!pLive->AreReadingsCurrent());
        // A configuration value the receiver reports changed is its own word.
        pTree->SetValues({{Channel("2"), ChannelItem::s_sAudioGain, 7}});
        // Unlike a requested value, a value set in the tree by SetValues() ends the silence. The
        // report comes through the event loop, so the test waits for it.
        QTRY_VERIFY(pLive->AreReadingsCurrent());
        store.GetChannelLiveDataVault()->CheckIn("R2|1");
    }

    void badEntriesAreDroppedAloneAndTheRestIsWritten_data()
    {
        QTest::addColumn<AttributeItem::NestedItems_t>("badPath");
        QTest::addColumn<QString>("warning");

        // The message is a fixed text with no detail, so it reads the same for a missing channel
        // as for a missing list in the next row.
        QTest::newRow("antenna of a channel the tree lacks")
            << Antenna("9", "1") << Warning("Failed to find requested attribute: ");
        QTest::newRow("list the channel lacks") << AttributeItem::NestedItems_t{{s_sChannels, "1"}, {"pockets", "1"}}
                                                << Warning("Failed to find requested attribute: ");
        // Here the path is valid in form but no row "AX1|7" exists, so the warning names the id
        // that was looked for.
        QTest::newRow("channel leaf without a row")
            << Channel("7") << Warning("Failed to update Receiver in model with device ID: ", "AX1|7");
        // An entry under a list other than the channels is dropped without a warning.
        QTest::newRow("entry under another list") << AttributeItem::NestedItems_t{{"presets", "1"}} << QString();
    }

    void badEntriesAreDroppedAloneAndTheRestIsWritten()
    {
        QFETCH(AttributeItem::NestedItems_t, badPath);
        QFETCH(QString, warning);
        ReceiverStore store(nullptr);
        m_pAxient->AddReceiver(TestSupport::AxientSpec("AX1", 2));
        QSignalSpy relayed(&store, &ReceiverStore::ReceiverDeviceAttributeUpdated);
        const QVariantMap rms{{"value", 7u}};
        const QVariantMap connected{{"value", false}};

        // The bad entry stands first, so the values after it are written only if the store carries
        // on past it instead of giving up on the report.
        emit m_pAxient->AttributesUpdated(s_sAxient, "AX1",
                                          {{badPath, AntennaItem::s_sRssi, QVariantMap{{"value", -50}}},
                                           {DeviceItem::s_sConnected, connected},
                                           {Channel("1"), ChannelItem::s_sAudioLevelRms, rms}});
        QCOMPARE(RowValue(store.GetUnitModel(), "AX1", DeviceItem::s_sConnected), QVariant(false));
        QCOMPARE(RowValue(store.GetChannelModel(), "AX1|1", ChannelItem::s_sAudioLevelRms), QVariant(7u));
        QCOMPARE(Warnings(), warning.isEmpty() ? QStringList() : QStringList{warning});
        // The report is still relayed once, whether or not one of its entries was dropped.
        QCOMPARE(relayed.size(), 1);
    }

    void actions_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QString>("warning");

        QTest::newRow("channel name on an EM373x channel")
            << "SetDeviceConfigRequest"
            << R"({"szFamily": "em373xReceiver", "szDeviceId": "EM1", "nestedItems": {"channels": "2"},
                   "szItemKey": "channelName", "value": "Lead vox"})"
            << QStringList{"config EM1 channels=2 channelName=Lead vox (QString)"} << QString();
        // The message names the slot before the channel, but the request has the channel first.
        // The path follows the order of its keys, not the order in the message.
        QTest::newRow("nested items in key order")
            << "SetDeviceConfigRequest"
            << R"({"szFamily": "axientReceiver", "szDeviceId": "AX1", "nestedItems": {"slots": "3", "channels": "1"},
                   "szItemKey": "flash", "value": "ON"})"
            << QStringList{"config AX1 channels=1/slots=3 flash=ON (QString)"} << QString();
        // An empty path leaves nothing between the uuid and the key, hence the two spaces in the
        // expected line.
        QTest::newRow("unit item with an empty path")
            << "SetDeviceConfigRequest"
            << R"({"szFamily": "axientReceiver", "szDeviceId": "AX1", "nestedItems": {}, "szItemKey": "deviceId",
                   "value": "Rack 2"})"
            << QStringList{"config AX1  deviceId=Rack 2 (QString)"} << QString();
        // A missing path differs from an empty one: nothing is sent, and no warning is logged
        // either.
        QTest::newRow("missing nestedItems")
            << "SetDeviceConfigRequest"
            << R"({"szFamily": "axientReceiver", "szDeviceId": "AX1", "szItemKey": "flash", "value": "ON"})"
            << QStringList{} << QString();
        // Transmitter and gateway families are passed over silently by this store, for settings
        // and commands alike. Only a family it does not know at all, or an empty one, gives the
        // warning.
        QTest::newRow("transmitter config")
            << "SetDeviceConfigRequest"
            << R"({"szFamily": "mivoTransmitter", "szDeviceId": "12", "nestedItems": {}, "szItemKey": "muteMode",
                   "value": 1})"
            << QStringList{} << QString();
        QTest::newRow("transmitter command")
            << "SendDeviceCommandRequest"
            << R"({"szFamily": "mivoTransmitter", "szDeviceId": "12", "nestedItems": {}, "szCommandKey": "identifyMe",
                   "payload": true})"
            << QStringList{} << QString();
        QTest::newRow("gateway command")
            << "SendDeviceCommandRequest"
            << R"({"szFamily": "mivoGateway", "szDeviceId": "7", "nestedItems": {}, "szCommandKey": "reboot",
                   "payload": 1})"
            << QStringList{} << QString();
        QTest::newRow("empty family")
            << "SetDeviceConfigRequest"
            << R"({"szFamily": "", "szDeviceId": "AX1", "nestedItems": {}, "szItemKey": "flash", "value": "ON"})"
            << QStringList{} << Unsupported("");
        QTest::newRow("unknown family command")
            << "SendDeviceCommandRequest"
            << R"({"szFamily": "ulxReceiver", "szDeviceId": "U1", "nestedItems": {}, "szCommandKey": "flash",
                   "payload": "ON"})"
            << QStringList{} << Unsupported("ulxReceiver");
        QTest::newRow("Axient command")
            << "SendDeviceCommandRequest"
            << R"({"szFamily": "axientReceiver", "szDeviceId": "AX1", "nestedItems": {"channels": "2"},
                   "szCommandKey": "flash", "payload": "ON"})"
            << QStringList{"command AX1 channels=2 flash=ON (QString)"} << QString();
        // Three requests are expected: two for the channels of AX1 and one for AX2. EM1 is
        // connected too but must get none.
        QTest::newRow("Axient rate reaches every Axient channel only")
            << "SetStoreConfigRequest"
            << R"({"szStoreId": "receiverStore", "szItem": "axientMeteringRate", "value": 250})"
            << QStringList{MeterRate("AX1", "1", 250), MeterRate("AX1", "2", 250), MeterRate("AX2", "1", 250)}
            << QString();
        // 100 is already the default EM373x rate, so setting it is no change and the connected
        // channels are left alone.
        QTest::newRow("the same rate again sends nothing")
            << "SetStoreConfigRequest"
            << R"({"szStoreId": "receiverStore", "szItem": "em373xMeteringRate", "value": 100})" << QStringList{}
            << QString();
        // The item name is one this store has, so only the store id in the message keeps the value
        // from being applied.
        QTest::newRow("another store's setting")
            << "SetStoreConfigRequest"
            << R"({"szStoreId": "channelStore", "szItem": "axientMeteringRate", "value": 250})" << QStringList{}
            << QString();
    }

    void actions()
    {
        QFETCH(QString, type);
        QFETCH(QString, message);
        QFETCH(QStringList, requests);
        QFETCH(QString, warning);
        ReceiverStore store(nullptr);
        m_pAxient->AddReceiver(TestSupport::AxientSpec("AX1", 2));
        m_pAxient->AddReceiver(TestSupport::AxientSpec("AX2", 1));
        m_pEm373x->AddReceiver(TestSupport::Em373xSpec("EM1", 2));
        // Adding the receivers has already produced rate requests, so the events and the log are
        // emptied to leave only what the action itself causes.
        m_events.clear();
        LogCapture::Clear();

        Dispatch(store, type, message);
        QCOMPARE(m_events, requests);
        QCOMPARE(Warnings(), warning.isEmpty() ? QStringList() : QStringList{warning});
    }

    void rateChangeIsSavedAndReachesLaterReceivers()
    {
        ReceiverStore store(nullptr);
        QSignalSpy changed(&store, &Store::hydratableDataChanged);
        Dispatch(store, "SetStoreConfigRequest",
                 R"({"szStoreId": "receiverStore", "szItem": "em373xMeteringRate", "value": 50})");
        QCOMPARE(changed.size(), 1);
        // The number from the script is stored as an unsigned integer, the type in which it later
        // goes out to the receivers.
        QCOMPARE(store.GetAttributeModel()->value("em373xMeteringRate").toMap().value("value"), QVariant(50u));
        // The receiver is added after the change and gets 50, not the default 100. Watch() is not
        // used here, so the rate request is the only line.
        m_pEm373x->AddReceiver(TestSupport::Em373xSpec("EM1", 1));
        QCOMPARE(m_events, QStringList{MeterRate("EM1", "1", 50)});
    }

    void freshSavedFormHoldsTheDefaultRates()
    {
        ReceiverStore store(nullptr);
        const QVariantMap saved = store.Dehydrate().toMap();
        QCOMPARE(saved.keys(), QStringList{"receiverStore"});
        const QVariantMap attributes = saved.value("receiverStore").toMap();
        // "id" is the framework's, in every store's saved form.
        QCOMPARE(attributes.keys(),
                 (QStringList{"axientMeteringRate", "em373xMeteringRate", "id", "storeId", "storeVersion"}));
        QCOMPARE(attributes.value("axientMeteringRate").toMap().value("value"), QVariant(200u));
        QCOMPARE(attributes.value("em373xMeteringRate").toMap().value("value"), QVariant(100u));
        QCOMPARE(attributes.value("storeId").toMap().value("value"), QVariant("receiverStore"));
        QCOMPARE(attributes.value("storeVersion").toMap().value("value").toInt(), 1);
    }

    void loadingSetsTheRatesWithoutSendingThem()
    {
        ReceiverStore store(nullptr);
        m_pAxient->AddReceiver(TestSupport::AxientSpec("AX1", 2));
        // QVariantMap hands out copies, so the changed rate has to be put back level by level:
        // into the attributes, then into the saved form.
        QVariantMap saved = store.Dehydrate().toMap();
        QVariantMap attributes = saved.value("receiverStore").toMap();
        QVariantMap rate = attributes.value("axientMeteringRate").toMap();
        rate.insert("value", 400u);
        attributes.insert("axientMeteringRate", rate);
        saved.insert("receiverStore", attributes);
        m_events.clear();

        QVERIFY(store.Rehydrate(saved));
        // AX1 is connected at this point, yet loading a rate of 400 sends it nothing. The new rate
        // goes out only to a receiver added later, as AX2 shows.
        QVERIFY(m_events.isEmpty());
        QCOMPARE(store.GetAttributeModel()->value("axientMeteringRate").toMap().value("value"), QVariant(400u));
        m_pAxient->AddReceiver(TestSupport::AxientSpec("AX2", 1));
        QCOMPARE(m_events, QStringList{MeterRate("AX2", "1", 400)});

        // A session without the store's entry goes back to the defaults, again sending nothing.
        m_events.clear();
        QVERIFY(store.Rehydrate(QVariantMap{{"channelStore", QVariantMap{}}}));
        QVERIFY(m_events.isEmpty());
        // The rate falls from 400 back to 200, so a loaded value does not survive a session that
        // lacks the entry.
        QCOMPARE(
            store.Dehydrate().toMap().value("receiverStore").toMap().value("axientMeteringRate").toMap().value("value"),
            QVariant(200u));
        // Loading affects only the settings; the rows of the connected receivers stay.
        QCOMPARE(RowIds(store.GetUnitModel()), (QStringList{"AX1", "AX2"}));
    }

    void lookupsAnswerForConnectedReceivers()
    {
        ReceiverStore store(nullptr);
        m_pAxient->AddReceiver(TestSupport::AxientSpec("b-uuid", 1, "R1"));
        // "b-uuid" is added before "a-uuid", so the expected answer of a before b shows that the
        // result is sorted and not in order of connection.
        m_pAxient->AddReceiver(TestSupport::AxientSpec("a-uuid", 1, "R1"));
        // The ID differs only in case and must not be found under "R1"; nor may the EM373x
        // receiver below, which has the same ID but another family.
        m_pAxient->AddReceiver(TestSupport::AxientSpec("c-uuid", 1, "r1"));
        m_pEm373x->AddReceiver(TestSupport::Em373xSpec("e-uuid", 1, "R1"));

        QCOMPARE(store.FindReceiverDevices(s_sAxient, "deviceId", QStringLiteral("R1")),
                 (QStringList{"a-uuid", "b-uuid"}));
        QCOMPARE(store.FindReceiverDevices(s_sEm373x, "deviceId", QStringLiteral("R1")), QStringList{"e-uuid"});
        // The whole value has to match: "R" finds nothing, although it begins two of the IDs.
        QCOMPARE(store.FindReceiverDevices(s_sAxient, "deviceId", QStringLiteral("R")), QStringList{});
        QCOMPARE(store.GetReceiverDeviceItemValue(s_sAxient, "c-uuid", "deviceId"), QVariant("r1"));
        QVERIFY(Warnings().isEmpty());

        QVERIFY(store.FindReceiverDevices("mivoTransmitter", "deviceId", QStringLiteral("R1")).isEmpty());
        QVERIFY(store.GetReceiverDeviceItemValue("mivoTransmitter", "a-uuid", "deviceId").isNull());
        // One warning for each of the two lookups above. The successful lookups, and the one that
        // found nothing in a known family, logged none.
        QCOMPARE(Warnings(), QStringList(2, Unsupported("mivoTransmitter")));
    }
};

// Gives the tests an application object without a user interface. The event loop is needed because
// several reports and removals are waited for.
QTEST_GUILESS_MAIN(tst_ReceiverStore)
#include "tst_receiverstore.moc"
