#include "Clock.h"
#include "DeviceController.h"
#include "DeviceRequestTracker.h"
#include "MapAttributeItem.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QtTest>

using namespace K7V;
using Outcome = DeviceRequestTracker::Outcome_e;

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
            // Names are recorded in upper case, as the controller's RequestedForm says.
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
    QVariant RequestedForm(const AttributeItem::NestedItems_t &, const QString &sItem,
                           const QVariant &value) const override
    {
        if (sItem != s_sName)
            return value;
        const QString sName = value.toString().toUpper();
        // A label shows no "~".
        return sName.contains(u'~') ? QVariant() : QVariant(sName);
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

    /// What the device's row holds of the leaf, as a store would pass it.
    QVariantMap Leaf(const QString &sItem) const
    {
        return m_pDevice->GetAttributes()->GetSubItemMap(s_channel1, sItem);
    }

    DeviceRequestTracker::Request_t Ask(const QString &sDeviceId, const QString &sItem, const QVariant &value,
                                        bool bWithLeaf = true)
    {
        return m_pTracker->HandOver(*m_pController, sDeviceId, s_channel1, sItem, value,
                                    bWithLeaf && m_pDevice ? Leaf(sItem) : QVariantMap(),
                                    [&] { m_pController->RequestSetConfig(sDeviceId, s_channel1, sItem, value); });
    }

    /// The device reports the leaf's value.
    void Report(const QString &sItem, const QVariant &value)
    {
        m_pDevice->GetAttributes()->SetValue(s_channel1, sItem, value);
    }

    Outcome OutcomeOf(const QString &sItem) const
    {
        return m_pTracker->LastRequest(m_pDevice->GetId(), s_channel1, sItem).eOutcome;
    }

    /// The notices told so far.
    static QStringList Notices(const QSignalSpy &ended)
    {
        QStringList notices;
        for (const auto &arguments : ended)
        {
            const QString sNotice = arguments.at(0).value<DeviceRequestTracker::Request_t>().sNotice;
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
        m_pDevice = m_pController->Add(QStringLiteral("rx1"));
    }

    void cleanup()
    {
        m_pTracker.reset();
        m_pDevice.reset();
        m_pController.reset();
        m_pClock.reset();
    }

    void twoKeysOfOneDeviceEndEachOnTheirOwn()
    {
        QSignalSpy ended(m_pTracker.get(), &DeviceRequestTracker::RequestEnded);
        Ask(QStringLiteral("rx1"), s_sName, QStringLiteral("lead"));
        Ask(QStringLiteral("rx1"), s_sGain, 4);
        QTRY_COMPARE(m_pDevice->sent, QStringList({QStringLiteral("name=LEAD"), QStringLiteral("gain=4")}));
        QVERIFY(m_pTracker->IsPending(QStringLiteral("rx1"), s_channel1, s_sName));
        QVERIFY(m_pTracker->IsPending(QStringLiteral("rx1"), s_channel1, s_sGain));

        // The gain is confirmed; the name is not, and after the time-out it is told so.
        m_pClock->Advance(5000);
        Report(s_sGain, 4);
        QTRY_COMPARE(OutcomeOf(s_sGain), Outcome::Confirmed);
        QCOMPARE(OutcomeOf(s_sName), Outcome::Pending);
        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs() - 5000);
        QCOMPARE(OutcomeOf(s_sName), Outcome::Unconfirmed);
        QCOMPARE(OutcomeOf(s_sGain), Outcome::Confirmed);
        QCOMPARE(Notices(ended), QStringList{DeviceRequestTracker::s_sNoticeNoAnswer});
        QCOMPARE(ended.count(), 2);
    }

    void aLateConfirmationIsToldOnce()
    {
        QSignalSpy ended(m_pTracker.get(), &DeviceRequestTracker::RequestEnded);
        Ask(QStringLiteral("rx1"), s_sGain, 6);
        QTRY_COMPARE(m_pDevice->sent, QStringList{QStringLiteral("gain=6")});
        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs());
        QCOMPARE(OutcomeOf(s_sGain), Outcome::Unconfirmed);
        QVERIFY(!m_pTracker->LastRequest(QStringLiteral("rx1"), s_channel1, s_sGain).bFinal);

        // The device wakes and reports what it was asked, then again.
        m_pClock->Advance(20000);
        Report(s_sGain, 6);
        QTRY_COMPARE(OutcomeOf(s_sGain), Outcome::AppliedLate);
        Report(s_sGain, 8);
        Report(s_sGain, 6);
        QCoreApplication::processEvents();
        QCOMPARE(Notices(ended),
                 QStringList({DeviceRequestTracker::s_sNoticeNoAnswer, DeviceRequestTracker::s_sNoticeAppliedLate}));
    }

    void aValueReportedAfterTheLateWindowEndsNothing()
    {
        QSignalSpy ended(m_pTracker.get(), &DeviceRequestTracker::RequestEnded);
        Ask(QStringLiteral("rx1"), s_sGain, 6);
        m_pClock->Advance(DeviceRequestTracker::s_nLateWindowMs);
        Report(s_sGain, 6);
        QCoreApplication::processEvents();
        QCOMPARE(OutcomeOf(s_sGain), Outcome::Unconfirmed);
        QCOMPARE(Notices(ended), QStringList{DeviceRequestTracker::s_sNoticeNoAnswer});
    }

    void confirmationInTheDevicesOwnForm_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QVariant>("asked");
        QTest::addColumn<QVariant>("reported");
        QTest::addColumn<bool>("withLeaf");

        QTest::newRow("name in upper case") << s_sName << QVariant(QStringLiteral("Lead")) << QVariant("LEAD") << true;
        QTest::newRow("name, row not known yet")
            << s_sName << QVariant(QStringLiteral("Lead")) << QVariant("LEAD") << false;
        QTest::newRow("gain on its step") << s_sGain << QVariant(5) << QVariant(4) << true;
        QTest::newRow("gain within its limits") << s_sGain << QVariant(40) << QVariant(18) << true;
        QTest::newRow("gain, row not known yet") << s_sGain << QVariant(5) << QVariant(4) << false;
    }

    void confirmationInTheDevicesOwnForm()
    {
        QFETCH(QString, item);
        QFETCH(QVariant, asked);
        QFETCH(QVariant, reported);
        QFETCH(bool, withLeaf);

        QSignalSpy ended(m_pTracker.get(), &DeviceRequestTracker::RequestEnded);
        Ask(QStringLiteral("rx1"), item, asked, withLeaf);
        QTRY_COMPARE(m_pDevice->sent.size(), 1);
        Report(item, reported);
        QTRY_COMPARE(OutcomeOf(item), Outcome::Confirmed);
        QCOMPARE(m_pTracker->LastRequest(QStringLiteral("rx1"), s_channel1, item).expected, reported);
        QCOMPARE(ended.count(), 1);
        QVERIFY(Notices(ended).isEmpty());
    }

    void aValueTheDeviceHoldsIsConfirmedAtOnce()
    {
        // "vox" while it holds "VOX": the device records "VOX", which it has; nothing is sent.
        QSignalSpy ended(m_pTracker.get(), &DeviceRequestTracker::RequestEnded);
        const auto request = Ask(QStringLiteral("rx1"), s_sName, QStringLiteral("vox"));
        QCOMPARE(request.eOutcome, Outcome::Confirmed);
        QCoreApplication::processEvents();
        QVERIFY(m_pDevice->sent.isEmpty());
        QCOMPARE(ended.count(), 1);
        QVERIFY(Notices(ended).isEmpty());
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
        QTest::newRow("value the product does not take")
            << QStringLiteral("rx1") << s_sName << QVariant(QStringLiteral("a~b")) << 8
            << DeviceRequestTracker::s_sNoticeValueNotTaken;
        // A product that takes no names is not offered one; the names-differ mark says it.
        QTest::newRow("name to a product that takes none")
            << QStringLiteral("rx1") << s_sName << QVariant(QStringLiteral("Lead")) << 0 << QString();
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
        QSignalSpy ended(m_pTracker.get(), &DeviceRequestTracker::RequestEnded);
        bool bHandedOver = false;
        const auto request = m_pTracker->HandOver(*m_pController, deviceId, s_channel1, item, asked, Leaf(item),
                                                  [&] { bHandedOver = true; });
        QCOMPARE(request.eOutcome, Outcome::NotSendable);
        QVERIFY(request.bFinal);
        QVERIFY(!bHandedOver);
        QCOMPARE(ended.count(), 1);
        QCOMPARE(Notices(ended), notice.isEmpty() ? QStringList() : QStringList{notice});
        QVERIFY(!m_pTracker->IsPending(deviceId, s_channel1, item));
    }

    void timeCountsFromTheHandOver()
    {
        // A request that waited (in the dispatcher's queue while a session opened) is not late: its
        // time starts when the controller gets it.
        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs() - 1);
        Ask(QStringLiteral("rx1"), s_sGain, 2);
        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs() - 1);
        QCOMPARE(OutcomeOf(s_sGain), Outcome::Pending);
        m_pClock->Advance(1);
        QCOMPARE(OutcomeOf(s_sGain), Outcome::Unconfirmed);
    }

    void aDeviceGoneAfterTheHandOverIsToldThenItsReturnWithTheValue()
    {
        QSignalSpy ended(m_pTracker.get(), &DeviceRequestTracker::RequestEnded);
        Ask(QStringLiteral("rx1"), s_sGain, 8);
        QTRY_COMPARE(m_pDevice->sent, QStringList{QStringLiteral("gain=8")});
        m_pController->RemoveDevice(QStringLiteral("rx1"), false);
        QCOMPARE(OutcomeOf(s_sGain), Outcome::Unconfirmed);
        QCOMPARE(Notices(ended), QStringList{DeviceRequestTracker::s_sNoticeWentOffline});

        // Its own time-out tells nothing more; the device comes back holding the value.
        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs());
        auto pBack = QSharedPointer<RecordingDevice>::create(QStringLiteral("rx1"));
        pBack->GetAttributes()->SetValue(s_channel1, s_sGain, 8);
        m_pController->OnDeviceInitialized(pBack);
        QCOMPARE(OutcomeOf(s_sGain), Outcome::AppliedLate);
        QCOMPARE(Notices(ended),
                 QStringList({DeviceRequestTracker::s_sNoticeWentOffline, DeviceRequestTracker::s_sNoticeAppliedLate}));
        m_pController->RemoveDevice(QStringLiteral("rx1"), false);
    }

    void aNewerRequestTakesTheLeafWithoutAWordOfTheEarlier()
    {
        QSignalSpy ended(m_pTracker.get(), &DeviceRequestTracker::RequestEnded);
        Ask(QStringLiteral("rx1"), s_sGain, 2);
        m_pClock->Advance(MapAttributeItem::RequestTimeoutMs());
        Ask(QStringLiteral("rx1"), s_sGain, 4);
        Report(s_sGain, 2);
        Report(s_sGain, 4);
        QTRY_COMPARE(OutcomeOf(s_sGain), Outcome::Confirmed);
        QCOMPARE(Notices(ended), QStringList{DeviceRequestTracker::s_sNoticeNoAnswer});
        QCOMPARE(ended.count(), 2);
    }

    void theQmlFormNamesTheLeafAndTheOutcome()
    {
        QSignalSpy ended(m_pTracker.get(), &DeviceRequestTracker::requestEnded);
        Ask(QStringLiteral("rx9"), s_sGain, 4);
        QCOMPARE(ended.count(), 1);
        const QVariantMap request = ended.at(0).at(0).toMap();
        QCOMPARE(request.value("family").toString(), s_sFamily);
        QCOMPARE(request.value("deviceId").toString(), QStringLiteral("rx9"));
        QCOMPARE(request.value("nestedItems").toMap(), QVariantMap({{s_sChannels, QStringLiteral("1")}}));
        QCOMPARE(request.value("key").toString(), s_sGain);
        QCOMPARE(request.value("outcome").toString(), QStringLiteral("notSendable"));
        QCOMPARE(request.value("notice").toString(), DeviceRequestTracker::s_sNoticeNotConnected);
        QVERIFY(request.value("final").toBool());
        QCOMPARE(
            m_pTracker->lastRequest(s_sFamily, QStringLiteral("rx9"), {{s_sChannels, QStringLiteral("1")}}, s_sGain)
                .value("id"),
            request.value("id"));
    }
};

QTEST_GUILESS_MAIN(DeviceRequestTrackerTest)
#include "tst_devicerequesttracker.moc"
