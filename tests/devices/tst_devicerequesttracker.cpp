#include "Clock.h"
#include "DeviceController.h"
#include "DeviceRequestTracker.h"
#include "MapAttributeItem.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

using namespace K7V;

namespace
{
const QString s_sFamily = QStringLiteral("trackedFamily");
const QString s_sName = QStringLiteral("name");
const QString s_sGain = QStringLiteral("gain");
const QString s_sChannels = QStringLiteral("channels");
const AttributeItem::NestedItems_t s_channel1{{s_sChannels, QStringLiteral("1")}};

/// A device that records what it is asked in its tree and sends it nowhere: the test speaks for
/// it by writing its tree (the device's reports) on the GUI thread, where it lives.
class RecordingDevice : public Device
{
public:
    explicit RecordingDevice(const QString &sDeviceId) : Device(Tree(), sDeviceId) {}

    static QSharedPointer<DeviceAttributes> Tree()
    {
        auto pTree = QSharedPointer<DeviceAttributes>::create(s_sFamily);
        pTree->AddConfig(s_channel1, s_sName, AttributeItem::String, QStringLiteral("VOX"));
        pTree->AddConfig(s_channel1, s_sGain, AttributeItem::SignedInteger, 0);
        pTree->SetSubItemValue(s_channel1, s_sGain, MapAttributeItem::Item::SubItem::sValueMin, -10);
        pTree->SetSubItemValue(s_channel1, s_sGain, MapAttributeItem::Item::SubItem::sValueMax, 18);
        pTree->SetSubItemValue(s_channel1, s_sGain, MapAttributeItem::Item::SubItem::sValueStep, 2);
        pTree->SetSubItemValue(s_channel1, s_sName, MapAttributeItem::Item::SubItem::sLengthMax, 8);
        return pTree;
    }

    bool Init() override { return true; }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(FirmwareFiles_t) override { return false; }
    void Close() override {}
    Connector::Ptr_t GetConnector() const override { return {}; }

    /// The requests the tree took (and a family would send), as "item=value".
    QStringList sent;

protected:
    void SetConfig(AttributeItem::ItemViewList_t list) override
    {
        for (const auto &view : list)
        {
            // Names are recorded in capitals, as the family's rule (the controller's) says.
            const QVariant value = view.sItem == s_sName ? QVariant(view.value.toString().toUpper()) : view.value;
            const QVariant requested = GetAttributes()->SetRequestedValue(view.nestedItems, view.sItem, value);
            if (!requested.isNull())
                sent.append(view.sItem + u'=' + requested.toString());
        }
    }
    void SendCommand(AttributeItem::ItemViewList_t) override {}
    void ReadDevicePayload(DevicePayload::Ptr_t) override {}
};

class TrackedController : public DeviceController
{
public:
    QString GetFamily() const override { return s_sFamily; }
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override { return RecordingDevice::Tree(); }
    void CreateDevice(Connector::Ptr_t) override {}
    TextRule GetTextRule(const AttributeItem::NestedItems_t &, const QString &sItem) const override
    {
        if (sItem != s_sName)
            return {};
        // A label shows capitals and no "~".
        return TextRule(TextRule::Characters_e::PrintableLatin1, 0, QStringLiteral("the receiver"))
            .ShownInCapitals()
            .Without(QStringLiteral("~"), QStringLiteral("a label shows no ~"));
    }

    QSharedPointer<RecordingDevice> Add(const QString &sDeviceId)
    {
        auto pDevice = QSharedPointer<RecordingDevice>::create(sDeviceId);
        OnDeviceInitialized(pDevice);
        return pDevice;
    }
};
} // namespace

class DeviceRequestTrackerTest : public QObject
{
    Q_OBJECT

private:
    Clock::Ptr_t m_pClock;
    std::unique_ptr<TrackedController> m_pController;
    std::unique_ptr<DeviceRequestTracker> m_pTracker;
    QSharedPointer<RecordingDevice> m_pDevice;
    /// What the tracker told, in the QML form the views get.
    std::unique_ptr<QSignalSpy> m_pStarted;
    std::unique_ptr<QSignalSpy> m_pEnded;

    /// What the device's row holds of the leaf, as a store would pass it.
    QVariantMap Leaf(const QString &sItem) const
    {
        return m_pDevice->GetAttributes()->GetSubItemMap(s_channel1, sItem);
    }

    void Ask(const QString &sDeviceId, const QString &sItem, const QVariant &value, bool bWithLeaf = true)
    {
        m_pTracker->HandOver(*m_pController, sDeviceId, s_channel1, sItem, value,
                             bWithLeaf && m_pDevice ? Leaf(sItem) : QVariantMap(), [&](quint64 nRequestId) {
                                 m_pController->RequestSetConfig(sDeviceId, s_channel1, sItem, value, nRequestId);
                             });
    }

    /// The device's reports and answers pass its relay and the controller's queued connections.
    static void Drain()
    {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }

    /// The device reports the leaf's value.
    void Report(const QString &sItem, const QVariant &value)
    {
        m_pDevice->GetAttributes()->SetValue(s_channel1, sItem, value);
    }

    static QList<QVariantMap> Maps(const QSignalSpy &spy)
    {
        QList<QVariantMap> maps;
        for (const auto &arguments : spy)
            maps.append(arguments.at(0).toMap());
        return maps;
    }

    /// The outcomes told of the item's requests so far, in order; a final one marked "!".
    QStringList Outcomes(const QString &sItem) const
    {
        QStringList outcomes;
        for (const QVariantMap &request : Maps(*m_pEnded))
        {
            if (request.value("key").toString() == sItem)
                outcomes.append(request.value("outcome").toString() + (request.value("final").toBool() ? "!" : ""));
        }
        return outcomes;
    }

    /// The outcomes told of one request, by its id, in order; a final one marked "!".
    QStringList OutcomesOfRequest(quint64 nId) const
    {
        QStringList outcomes;
        for (const QVariantMap &request : Maps(*m_pEnded))
        {
            if (request.value("id").toULongLong() == nId)
                outcomes.append(request.value("outcome").toString() + (request.value("final").toBool() ? "!" : ""));
        }
        return outcomes;
    }

    /// The id of the request started last.
    quint64 LastStarted() const
    {
        return m_pStarted->isEmpty() ? 0 : m_pStarted->last().at(0).toMap().value("id").toULongLong();
    }

    /// The notices told so far.
    QStringList Notices() const
    {
        QStringList notices;
        for (const QVariantMap &request : Maps(*m_pEnded))
        {
            const QString sNotice = request.value("notice").toString();
            if (!sNotice.isEmpty())
                notices.append(sNotice);
        }
        return notices;
    }

private slots:
    void init()
    {
        m_pClock = Clock::CreateManual(QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
        m_pController = std::make_unique<TrackedController>();
        m_pTracker = std::make_unique<DeviceRequestTracker>(m_pClock);
        m_pTracker->AddController(m_pController.get());
        // As a store passes each report on once it has written the device's rows.
        connect(m_pController.get(), &DeviceController::AttributesUpdated, m_pTracker.get(),
                [this](const QString &, const QString &sDeviceId, const AttributeItem::ItemViewList_t &views) {
                    m_pTracker->Shown(sDeviceId, views);
                });
        m_pDevice = m_pController->Add(QStringLiteral("rx1"));
        m_pStarted = std::make_unique<QSignalSpy>(m_pTracker.get(), &DeviceRequestTracker::requestStarted);
        m_pEnded = std::make_unique<QSignalSpy>(m_pTracker.get(), &DeviceRequestTracker::requestEnded);
    }

    void cleanup()
    {
        m_pStarted.reset();
        m_pEnded.reset();
        m_pTracker.reset();
        m_pDevice.reset();
        m_pController.reset();
        m_pClock.reset();
    }

    void twoKeysOfOneDeviceEndEachOnTheirOwn()
    {
        Ask(QStringLiteral("rx1"), s_sName, QStringLiteral("LEAD"));
        Ask(QStringLiteral("rx1"), s_sGain, 4);
        QTRY_COMPARE(m_pDevice->sent, QStringList({QStringLiteral("name=LEAD"), QStringLiteral("gain=4")}));
        QCOMPARE(m_pStarted->count(), 2);
        QVERIFY(m_pEnded->isEmpty());

        // The gain is confirmed; the name is not, and after the time-out it is told so.
        m_pClock->Advance(5000);
        Report(s_sGain, 4);
        QTRY_COMPARE(Outcomes(s_sGain), QStringList{"confirmed!"});
        QVERIFY(Outcomes(s_sName).isEmpty());
        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs() - 5000);
        QCOMPARE(Outcomes(s_sName), QStringList{"unconfirmed"});
        QCOMPARE(Outcomes(s_sGain), QStringList{"confirmed!"});
        QCOMPARE(Notices(), QStringList{DeviceRequestTracker::s_sNoticeNoAnswer});
    }

    void aLateConfirmationIsToldOnce()
    {
        Ask(QStringLiteral("rx1"), s_sGain, 6);
        QTRY_COMPARE(m_pDevice->sent, QStringList{QStringLiteral("gain=6")});
        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs());
        QCOMPARE(Outcomes(s_sGain), QStringList{"unconfirmed"});

        // The device wakes and reports what it was asked, then again.
        m_pClock->Advance(20000);
        Report(s_sGain, 6);
        QTRY_COMPARE(Outcomes(s_sGain), QStringList({"unconfirmed", "applied!"}));
        Report(s_sGain, 8);
        Report(s_sGain, 6);
        m_pClock->Advance(DeviceRequestTracker::s_nLateWindowMs);
        QCoreApplication::processEvents();
        QCOMPARE(Outcomes(s_sGain), QStringList({"unconfirmed", "applied!"}));
        QCOMPARE(Notices(),
                 QStringList({DeviceRequestTracker::s_sNoticeNoAnswer, DeviceRequestTracker::s_sNoticeAppliedLate}));
    }

    // An unconfirmed request ends for good at the end of the late window, telling nothing more; a
    // report after it ends nothing.
    void anUnconfirmedRequestEndsForGoodAfterTheLateWindow()
    {
        Ask(QStringLiteral("rx1"), s_sGain, 6);
        m_pClock->Advance(DeviceRequestTracker::s_nLateWindowMs - 1);
        QCOMPARE(Outcomes(s_sGain), QStringList{"unconfirmed"});
        m_pClock->Advance(1);
        QCOMPARE(Outcomes(s_sGain), QStringList({"unconfirmed", "unconfirmed!"}));
        Report(s_sGain, 6);
        QCoreApplication::processEvents();
        QCOMPARE(Outcomes(s_sGain), QStringList({"unconfirmed", "unconfirmed!"}));
        QCOMPARE(Notices(), QStringList{DeviceRequestTracker::s_sNoticeNoAnswer});
    }

    // A request is confirmed only by a report of the very value asked; a device that takes it and
    // reports another value (cut, stepped, changed) ends it as not confirmed, told with that value,
    // and its row shows that value.
    void aRequestIsConfirmedOnlyByTheVeryValue_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("asked");
        QTest::addColumn<bool>("withLeaf");
        QTest::addColumn<QVariant>("reported");
        QTest::addColumn<QStringList>("outcomes");

        const QStringList confirmed{"confirmed!"};
        const QStringList notConfirmed{"unconfirmed!"};
        QTest::newRow("the same name") << s_sName << QVariant("LEAD") << true << QVariant("LEAD") << confirmed;
        QTest::newRow("the same name, row not known yet")
            << s_sName << QVariant("LEAD") << false << QVariant("LEAD") << confirmed;
        QTest::newRow("the same number") << s_sGain << QVariant(4) << true << QVariant(4) << confirmed;
        // The view's engine gives whole numbers as doubles.
        QTest::newRow("the same number, asked as a double")
            << s_sGain << QVariant(4.0) << true << QVariant(4) << confirmed;
        // Sent before the row was known, so not refused: the device's leaf cut it.
        QTest::newRow("a cut name, row not known yet")
            << s_sName << QVariant("ABCDEFGHIJ") << false << QVariant("ABCDEFGH") << notConfirmed;
        QTest::newRow("a number stepped, row not known yet")
            << s_sGain << QVariant(5) << false << QVariant(4) << notConfirmed;
        QTest::newRow("a name changed by the device")
            << s_sName << QVariant("LEAD") << true << QVariant("LEAF") << notConfirmed;
        QTest::newRow("a number changed by the device")
            << s_sGain << QVariant(4) << true << QVariant(6) << notConfirmed;
    }

    void aRequestIsConfirmedOnlyByTheVeryValue()
    {
        QFETCH(QString, item);
        QFETCH(QVariant, asked);
        QFETCH(bool, withLeaf);
        QFETCH(QVariant, reported);
        QFETCH(QStringList, outcomes);

        Ask(QStringLiteral("rx1"), item, asked, withLeaf);
        QTRY_COMPARE(m_pDevice->sent.size(), 1);
        Report(item, reported);
        QTRY_COMPARE(Outcomes(item), outcomes);
        const bool bConfirmed = outcomes == QStringList{"confirmed!"};
        QCOMPARE(Notices(), bConfirmed
                                ? QStringList()
                                : QStringList{DeviceRequestTracker::s_sNoticeOtherValue.arg(reported.toString())});
        // The leaf awaits nothing more: the row shows what the device reported.
        const QVariantMap leaf = Leaf(item);
        QVERIFY(leaf.value(MapAttributeItem::Item::SubItem::sRequestedValue).isNull());
        QCOMPARE(leaf.value(MapAttributeItem::Item::SubItem::sValue), reported);
        // Told once: the late window adds nothing.
        m_pClock->Advance(DeviceRequestTracker::s_nLateWindowMs);
        Drain();
        QCOMPARE(Outcomes(item), outcomes);
    }

    void aValueTheDeviceHoldsIsConfirmedAtOnce()
    {
        // "VOX" while it holds "VOX": nothing is sent.
        Ask(QStringLiteral("rx1"), s_sName, QStringLiteral("VOX"));
        QCOMPARE(Outcomes(s_sName), QStringList{"confirmed!"});
        QCoreApplication::processEvents();
        QVERIFY(m_pDevice->sent.isEmpty());
        QCOMPARE(m_pEnded->count(), 1);
        QVERIFY(Notices().isEmpty());
    }

    void notSendableIsToldAtOnceWithoutAHandOver_data()
    {
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("asked");
        QTest::addColumn<int>("lengthMax");
        QTest::addColumn<QString>("notice");

        QTest::newRow("device gone") << QStringLiteral("rx9") << s_sGain << QVariant(4) << 8
                                     << DeviceRequestTracker::s_sNoticeNotConnected;
        // Nothing is sent that the device would not get, and report back, as it is.
        QTest::newRow("a character the family's rule refuses")
            << QStringLiteral("rx1") << s_sName << QVariant(QStringLiteral("A~B")) << 8
            << DeviceRequestTracker::s_sNoticeValueRefused.arg(
                   QStringLiteral("Not \"~\" (U+007E): a label shows no ~"));
        QTest::newRow("a name the family would send in capitals")
            << QStringLiteral("rx1") << s_sName << QVariant(QStringLiteral("Lead")) << 8
            << DeviceRequestTracker::s_sNoticeValueNotTaken;
        QTest::newRow("a name the leaf would cut")
            << QStringLiteral("rx1") << s_sName << QVariant(QStringLiteral("ABCDEFGHIJ")) << 8
            << DeviceRequestTracker::s_sNoticeValueNotTaken;
        QTest::newRow("a number beyond the leaf's limits")
            << QStringLiteral("rx1") << s_sGain << QVariant(40) << 8 << DeviceRequestTracker::s_sNoticeValueNotTaken;
        QTest::newRow("a number off the leaf's step")
            << QStringLiteral("rx1") << s_sGain << QVariant(5) << 8 << DeviceRequestTracker::s_sNoticeValueNotTaken;
        // A product that takes no names is not offered one; the names-differ mark says it.
        QTest::newRow("name to a product that takes none")
            << QStringLiteral("rx1") << s_sName << QVariant(QStringLiteral("LEAD")) << 0 << QString();
    }

    void notSendableIsToldAtOnceWithoutAHandOver()
    {
        QFETCH(QString, deviceId);
        QFETCH(QString, item);
        QFETCH(QVariant, asked);
        QFETCH(int, lengthMax);
        QFETCH(QString, notice);

        m_pDevice->GetAttributes()->SetSubItemValue(s_channel1, s_sName, MapAttributeItem::Item::SubItem::sLengthMax,
                                                    lengthMax);
        bool bHandedOver = false;
        m_pTracker->HandOver(*m_pController, deviceId, s_channel1, item, asked, Leaf(item),
                             [&](quint64) { bHandedOver = true; });
        QVERIFY(!bHandedOver);
        QCOMPARE(m_pStarted->count(), 1);
        QCOMPARE(Outcomes(item), QStringList{"notSendable!"});
        QCOMPARE(Notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        m_pClock->Advance(DeviceRequestTracker::s_nLateWindowMs);
        QCOMPARE(m_pEnded->count(), 1);
    }

    void timeCountsFromTheHandOver()
    {
        // A request that waited (in the dispatcher's queue while a session opened) is not late: its
        // time starts when the controller gets it.
        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs() - 1);
        Ask(QStringLiteral("rx1"), s_sGain, 2);
        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs() - 1);
        QVERIFY(Outcomes(s_sGain).isEmpty());
        m_pClock->Advance(1);
        QCOMPARE(Outcomes(s_sGain), QStringList{"unconfirmed"});
    }

    void aDeviceGoneAfterTheHandOverIsToldThenItsReturnWithTheValue()
    {
        Ask(QStringLiteral("rx1"), s_sGain, 8);
        QTRY_COMPARE(m_pDevice->sent, QStringList{QStringLiteral("gain=8")});
        m_pController->RemoveDevice(QStringLiteral("rx1"), false);
        QCOMPARE(Outcomes(s_sGain), QStringList{"unconfirmed"});
        QCOMPARE(Notices(), QStringList{DeviceRequestTracker::s_sNoticeWentOffline});

        // Its own time-out tells nothing more; the device comes back holding the value.
        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs());
        auto pBack = QSharedPointer<RecordingDevice>::create(QStringLiteral("rx1"));
        pBack->GetAttributes()->SetValue(s_channel1, s_sGain, 8);
        m_pController->OnDeviceInitialized(pBack);
        QCOMPARE(Outcomes(s_sGain), QStringList({"unconfirmed", "applied!"}));
        QCOMPARE(Notices(),
                 QStringList({DeviceRequestTracker::s_sNoticeWentOffline, DeviceRequestTracker::s_sNoticeAppliedLate}));
        m_pController->RemoveDevice(QStringLiteral("rx1"), false);
    }

    // What was asked of a device that went and did not come back within the late window ends for
    // good, and nothing of it is kept: the device back later with the value is told nothing.
    void aRemovedDevicesLeavesAreForgotten()
    {
        Ask(QStringLiteral("rx1"), s_sGain, 8);
        Ask(QStringLiteral("rx1"), s_sName, QStringLiteral("LEAD"));
        QTRY_COMPARE(m_pDevice->sent.size(), 2);
        m_pController->RemoveDevice(QStringLiteral("rx1"), false);
        m_pDevice.reset();
        m_pClock->Advance(DeviceRequestTracker::s_nLateWindowMs);
        QCOMPARE(Outcomes(s_sGain), QStringList({"unconfirmed", "unconfirmed!"}));
        QCOMPARE(Outcomes(s_sName), QStringList({"unconfirmed", "unconfirmed!"}));

        auto pBack = QSharedPointer<RecordingDevice>::create(QStringLiteral("rx1"));
        pBack->GetAttributes()->SetValue(s_channel1, s_sGain, 8);
        m_pController->OnDeviceInitialized(pBack);
        pBack->GetAttributes()->SetValue(s_channel1, s_sName, QStringLiteral("LEAD"));
        QCoreApplication::processEvents();
        QCOMPARE(m_pEnded->count(), 4);
        QCOMPARE(Notices(), QStringList(2, DeviceRequestTracker::s_sNoticeWentOffline));
        m_pController->RemoveDevice(QStringLiteral("rx1"), false);
    }

    // A newer request of a leaf takes the place of an earlier one still open, pending or
    // unconfirmed: the earlier one ends once, as replaced, telling nobody.
    void aReplacedRequestEndsOnceAsReplaced_data()
    {
        QTest::addColumn<bool>("unconfirmedFirst");

        QTest::newRow("pending") << false;
        QTest::newRow("unconfirmed") << true;
    }

    void aReplacedRequestEndsOnceAsReplaced()
    {
        QFETCH(bool, unconfirmedFirst);

        Ask(QStringLiteral("rx1"), s_sGain, 2);
        const quint64 nFirst = LastStarted();
        QTRY_COMPARE(m_pDevice->sent, QStringList{QStringLiteral("gain=2")});
        if (unconfirmedFirst)
            m_pClock->Advance(MapAttributeItem::RequestTimeoutMs());
        // The device takes the first value; before its report reaches the views, the person asks
        // again.
        Report(s_sGain, 2);
        Ask(QStringLiteral("rx1"), s_sGain, 4);
        const quint64 nSecond = LastStarted();
        QVERIFY(nSecond != nFirst);
        const QStringList firstOutcomes =
            unconfirmedFirst ? QStringList({"unconfirmed", "replaced!"}) : QStringList{"replaced!"};
        QCOMPARE(OutcomesOfRequest(nFirst), firstOutcomes);
        QTRY_COMPARE(m_pDevice->sent, QStringList({QStringLiteral("gain=2"), QStringLiteral("gain=4")}));
        Report(s_sGain, 4);
        QTRY_COMPARE(OutcomesOfRequest(nSecond), QStringList{"confirmed!"});
        m_pClock->Advance(DeviceRequestTracker::s_nLateWindowMs);
        QCOMPARE(OutcomesOfRequest(nFirst), firstOutcomes);
        QCOMPARE(m_pEnded->count(), firstOutcomes.size() + 1);
        QCOMPARE(Notices(), unconfirmedFirst ? QStringList{DeviceRequestTracker::s_sNoticeNoAnswer} : QStringList());
    }

    // A leaf that still awaits an earlier request of another value takes no other: the request ends
    // refused, told with its reason, and the earlier request's confirmation confirms nothing of it,
    // whether the views saw the earlier one pending before the hand-over or after. One whose form
    // the leaf awaits already is confirmed with it; one the device has no setting for is refused.
    void aRequestTheLeafDoesNotTakeEndsRefused_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("pending");
        QTest::addColumn<bool>("pendingShownFirst");
        QTest::addColumn<QVariant>("asked");
        QTest::addColumn<QStringList>("outcomes");
        QTest::addColumn<QString>("notice");

        QTest::newRow("another value pending, shown after the hand-over")
            << s_sGain << QVariant(2) << false << QVariant(4) << QStringList{"refused!"}
            << DeviceRequestTracker::s_sNoticeEarlierPending;
        QTest::newRow("another value pending, shown before the hand-over")
            << s_sGain << QVariant(2) << true << QVariant(4) << QStringList{"refused!"}
            << DeviceRequestTracker::s_sNoticeEarlierPending;
        QTest::newRow("its own value pending")
            << s_sGain << QVariant(4) << false << QVariant(4) << QStringList{"confirmed!"} << QString();
        QTest::newRow("no such setting") << QStringLiteral("squelch") << QVariant() << false << QVariant(3)
                                         << QStringList{"refused!"} << DeviceRequestTracker::s_sNoticeValueNotTaken;
    }

    void aRequestTheLeafDoesNotTakeEndsRefused()
    {
        QFETCH(QString, item);
        QFETCH(QVariant, pending);
        QFETCH(bool, pendingShownFirst);
        QFETCH(QVariant, asked);
        QFETCH(QStringList, outcomes);
        QFETCH(QString, notice);

        // An earlier request the device holds, asked by another view.
        if (!pending.isNull())
            QVERIFY(!m_pDevice->GetAttributes()->SetRequestedValue(s_channel1, item, pending).isNull());
        if (pendingShownFirst)
            Drain();
        Ask(QStringLiteral("rx1"), item, asked);
        const quint64 nId = LastStarted();
        QCOMPARE(m_pStarted->count(), 1);
        Drain();
        // The device confirms the earlier request.
        if (!pending.isNull())
            Report(item, pending);
        QTRY_COMPARE(OutcomesOfRequest(nId), outcomes);
        m_pClock->Advance(DeviceRequestTracker::s_nLateWindowMs);
        Drain();
        QCOMPARE(OutcomesOfRequest(nId), outcomes);
        QCOMPARE(m_pEnded->count(), outcomes.size());
        QCOMPARE(Notices(), notice.isEmpty() ? QStringList() : QStringList{notice});
        QVERIFY(m_pDevice->sent.isEmpty());
    }

    // A view's claim is taken by the next request of its device and leaf for its value only; one
    // that no request takes ends at the request time-out.
    void aClaimIsTakenOnlyByItsOwnRequest_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<QVariantMap>("nestedItems");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("claimed");
        QTest::addColumn<bool>("taken");

        const QVariantMap channel1{{s_sChannels, QStringLiteral("1")}};
        QTest::newRow("its own") << s_sFamily << QStringLiteral("rx1") << channel1 << s_sGain << QVariant(4) << true;
        // The view's engine may give a whole number as a double.
        QTest::newRow("its own, as a double")
            << s_sFamily << QStringLiteral("rx1") << channel1 << s_sGain << QVariant(4.0) << true;
        QTest::newRow("another device's request of the same value")
            << s_sFamily << QStringLiteral("rx2") << channel1 << s_sGain << QVariant(4) << false;
        QTest::newRow("another family's device of that id")
            << QStringLiteral("otherFamily") << QStringLiteral("rx1") << channel1 << s_sGain << QVariant(4) << false;
        QTest::newRow("another channel") << s_sFamily << QStringLiteral("rx1")
                                         << QVariantMap{{s_sChannels, QStringLiteral("2")}} << s_sGain << QVariant(4)
                                         << false;
        QTest::newRow("another item") << s_sFamily << QStringLiteral("rx1") << channel1 << s_sName << QVariant(4)
                                      << false;
        QTest::newRow("another value") << s_sFamily << QStringLiteral("rx1") << channel1 << s_sGain << QVariant(6)
                                       << false;
    }

    void aClaimIsTakenOnlyByItsOwnRequest()
    {
        QFETCH(QString, family);
        QFETCH(QString, deviceId);
        QFETCH(QVariantMap, nestedItems);
        QFETCH(QString, item);
        QFETCH(QVariant, claimed);
        QFETCH(bool, taken);

        m_pController->Add(QStringLiteral("rx2"));
        QSignalSpy claimEnded(m_pTracker.get(), &DeviceRequestTracker::claimEnded);
        const quint64 nClaim = m_pTracker->claim(family, deviceId, nestedItems, item, claimed);
        QVERIFY(nClaim != 0);
        // A claim of the gain of the device itself (no channel), made before it, is not taken either.
        const quint64 nOther = m_pTracker->claim(s_sFamily, QStringLiteral("rx1"), {}, s_sGain, 4);
        Ask(QStringLiteral("rx1"), s_sGain, 4);
        QCOMPARE(m_pStarted->count(), 1);
        const QVariantList claims = Maps(*m_pStarted).first().value("claims").toList();
        QCOMPARE(claims, taken ? QVariantList{nClaim} : QVariantList());

        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs() - 1);
        QVERIFY(claimEnded.isEmpty());
        m_pClock->Advance(1);
        QList<quint64> ended;
        for (const auto &arguments : claimEnded)
            ended.append(arguments.at(0).toULongLong());
        QCOMPARE(ended, taken ? QList<quint64>{nOther} : QList<quint64>({nClaim, nOther}));

        // Once ended, no request takes it.
        Ask(deviceId, item, claimed);
        QVERIFY(Maps(*m_pStarted).last().value("claims").toList().isEmpty());
    }

    // Two views claim the one request raised through them (a slider and the live row it sends
    // through); a later request of the leaf takes a later claim.
    void everyOpenClaimOfTheRequestIsTaken()
    {
        const QVariantMap channel1{{s_sChannels, QStringLiteral("1")}};
        const quint64 nSlider = m_pTracker->claim(s_sFamily, QStringLiteral("rx1"), channel1, s_sGain, 4);
        const quint64 nRow = m_pTracker->claim(s_sFamily, QStringLiteral("rx1"), channel1, s_sGain, 4);
        Ask(QStringLiteral("rx1"), s_sGain, 4);
        const quint64 nLater = m_pTracker->claim(s_sFamily, QStringLiteral("rx1"), channel1, s_sGain, 4);
        Ask(QStringLiteral("rx1"), s_sGain, 4);
        const QList<QVariantMap> started = Maps(*m_pStarted);
        QCOMPARE(started.size(), 2);
        QCOMPARE(started.at(0).value("claims").toList(), QVariantList({nSlider, nRow}));
        QCOMPARE(started.at(1).value("claims").toList(), QVariantList{nLater});
    }

    void theQmlFormNamesTheLeafAndTheOutcome()
    {
        Ask(QStringLiteral("rx9"), s_sGain, 4);
        QCOMPARE(m_pEnded->count(), 1);
        const QVariantMap request = Maps(*m_pEnded).first();
        QCOMPARE(request.value("family").toString(), s_sFamily);
        QCOMPARE(request.value("deviceId").toString(), QStringLiteral("rx9"));
        QCOMPARE(request.value("nestedItems").toMap(), QVariantMap({{s_sChannels, QStringLiteral("1")}}));
        QCOMPARE(request.value("key").toString(), s_sGain);
        QCOMPARE(request.value("requested"), QVariant(4));
        QCOMPARE(request.value("outcome").toString(), QStringLiteral("notSendable"));
        QCOMPARE(request.value("notice").toString(), DeviceRequestTracker::s_sNoticeNotConnected);
        QVERIFY(request.value("final").toBool());
        QCOMPARE(request.value("id"), Maps(*m_pStarted).first().value("id"));
        QVERIFY(request.value("id").toULongLong() != 0);
    }
};

QTEST_GUILESS_MAIN(DeviceRequestTrackerTest)
#include "tst_devicerequesttracker.moc"
