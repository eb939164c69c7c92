/*
 * Tests the base controller's handling of adds, removals, config items, commands and payloads by
 * way of a fake controller with fake devices. Requests go in through the controller, answers come
 * back through OperationCompleted, and each fake device leaves its calls, counts and threads in a
 * probe that can still be read once the device is gone. Every test row gets a fresh controller
 * from init(). Add() puts devices in place first, and Answer() then runs one request and insists
 * on exactly one response.
 */
#include "SimulatedDeviceController.h"
#include "SimulationTestSupport.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace K7V;
using Response_t = SimulatedDeviceController::Response_t;
using ResponseCode_e = SimulatedDeviceController::ResponseCode_e;

namespace
{
// The optional flag becomes a key set to true, which tells the fake controller what kind of device
// to make. "w" with "worker" gives {deviceId: "w", worker: true}; an empty flag adds no key.
QVariantMap Settings(const QString &sId, const QString &sFlag = QString())
{
    QVariantMap settings{{QStringLiteral("deviceId"), sId}};
    if (!sFlag.isEmpty())
        settings.insert(sFlag, true);
    return settings;
}

// The index must be below the spy's count, so callers first check or wait for the count.
Response_t ResponseAt(const QSignalSpy &spy, qsizetype index)
{
    return spy.at(index).at(0).value<Response_t>();
}

Response_t Expected(int nCode, const QString &sText)
{
    return {ResponseCode_e(nCode), {sText}};
}
} // namespace

class SimulatedDeviceControllerTest : public QObject
{
    Q_OBJECT

private:
    // Replaced for every test row, so ids and probes do not carry over from one row to the next.
    std::unique_ptr<FakeSimulatedController> m_pController;

    /// Adds the devices one by one and checks that each add succeeded.
    void Add(const QList<QVariantMap> &settingsList)
    {
        QSignalSpy completed(m_pController.get(), &SimulatedDeviceController::OperationCompleted);
        for (const QVariantMap &settings : settingsList)
            m_pController->RequestAddDevice(settings);
        // A failing check in here returns from this helper only. The test is marked as failed, but
        // the calling slot carries on with its next line.
        QTRY_COMPARE(completed.count(), settingsList.size());
        for (qsizetype i = 0; i < completed.count(); ++i)
            QCOMPARE(ResponseAt(completed, i).first, ResponseCode_e::Success);
    }

    /// Runs the request and returns its one response.
    template <typename Request> Response_t Answer(Request request)
    {
        // A spy local to the call sees this request's answers alone, whatever was answered
        // earlier.
        QSignalSpy completed(m_pController.get(), &SimulatedDeviceController::OperationCompleted);
        request();
        // Some requests answer before they return. QSignalSpy::wait() reacts only to further
        // emissions, so without the isEmpty() check such a request would run into the 2 s limit.
        if (completed.isEmpty() && !completed.wait(2000))
            return {ResponseCode_e::Reserved1, {QStringLiteral("no answer")}};
        // Lets an answer still in the queue arrive, so that a second response is noticed here and
        // not taken for the next request's.
        QCoreApplication::processEvents();
        if (completed.count() != 1)
            return {ResponseCode_e::Reserved2, {QStringLiteral("more than one answer")}};
        return ResponseAt(completed, 0);
    }

private slots:
    // Qt Test calls this before each test function and, for a function with a data table, before
    // each row; cleanup() follows in the same rhythm.
    void init() { m_pController = std::make_unique<FakeSimulatedController>(); }
    void cleanup() { m_pController.reset(); }

    void metaTypesAreRegisteredUnderTheirNames()
    {
        // The lookup goes by the exact text, without the namespace, so the aliases have to be
        // registered under these spellings.
        for (const char *name :
             {"AttributeItem::SubItemMap_t", "SimulatedDevice::Ptr_t", "DevicePayload::Ptr_t", "Response_t"})
            QVERIFY2(QMetaType::fromName(name).isValid(), name);
    }

    void nestedPathsAreCheckedAfterTheDeviceId_data()
    {
        QTest::addColumn<QString>("deviceId");
        // A null and an empty QString compare equal but mean different things here: null addresses
        // the root and is accepted, empty is an invalid path. The flag keeps the two apart.
        QTest::addColumn<bool>("nullPath");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<AttributeItem::NestedItems_t>("nestedItems");

        const QString ok = QStringLiteral("Config item value set successfully");
        const QString invalid = QStringLiteral("Invalid nested value");
        QTest::newRow("null is the root") << "a" << true << QString() << 0 << ok << AttributeItem::NestedItems_t{};
        QTest::newRow("one pair") << "a" << false << "channels;1" << 0 << ok
                                  << AttributeItem::NestedItems_t{{"channels", "1"}};
        // The path is read as pairs of name and id, so four parts give two nested items, in the
        // order written.
        QTest::newRow("two pairs") << "a" << false << "channels;1;antennas;2" << 0 << ok
                                   << AttributeItem::NestedItems_t{{"channels", "1"}, {"antennas", "2"}};
        // Splitting "channels;" gives "channels" and "", an even number of parts, so an empty id
        // is accepted. A lone ";" passes for the same reason, with both parts empty.
        QTest::newRow("empty id") << "a" << false << "channels;" << 0 << ok
                                  << AttributeItem::NestedItems_t{{"channels", ""}};
        QTest::newRow("lone separator") << "a" << false << ";" << 0 << ok << AttributeItem::NestedItems_t{{"", ""}};
        // An empty text is a single part and "channels;1;" is three. An odd number cannot form
        // pairs, so both are refused.
        QTest::newRow("empty text") << "a" << false << QStringLiteral("") << 3 << invalid
                                    << AttributeItem::NestedItems_t{};
        QTest::newRow("trailing separator")
            << "a" << false << "channels;1;" << 3 << invalid << AttributeItem::NestedItems_t{};
        QTest::newRow("odd parts") << "a" << false << "channels;1;antennas" << 3 << invalid
                                   << AttributeItem::NestedItems_t{};
        // Both the id and the path are wrong here. The answer names the id, which shows that it is
        // checked first.
        QTest::newRow("unknown id first") << "zz" << false << "channels;1;antennas" << 3 << "Device id does not exist"
                                          << AttributeItem::NestedItems_t{};
        QTest::newRow("unknown id, root")
            << "zz" << true << QString() << 3 << "Device id does not exist" << AttributeItem::NestedItems_t{};
    }

    void nestedPathsAreCheckedAfterTheDeviceId()
    {
        QFETCH(QString, deviceId);
        QFETCH(bool, nullPath);
        QFETCH(QString, path);
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(AttributeItem::NestedItems_t, nestedItems);
        // Settles null or empty explicitly from the flag, so the outcome does not depend on how
        // the table stored the text.
        if (nullPath)
            path = QString();
        else if (path.isNull())
            path = QStringLiteral("");
        Add({Settings(QStringLiteral("a"))});

        const Response_t expected = Expected(code, message);
        // A config item and a command follow the same path rules and, when accepted, give the same
        // answer text.
        QCOMPARE(Answer([&] { m_pController->RequestSetConfig(deviceId, path, QStringLiteral("key"), "v1"); }),
                 expected);
        QCOMPARE(Answer([&] { m_pController->RequestSendCommand(deviceId, path, QStringLiteral("cmd"), "v2"); }),
                 expected);

        const QSharedPointer<FakeProbe_t> pProbe = m_pController->Probe(QStringLiteral("a"));
        // Gives a call queued for the device the chance to arrive, so the empty lists below mean
        // that nothing was passed on.
        QCoreApplication::processEvents();
        if (code != 0)
        {
            QVERIFY(pProbe->configs.isEmpty());
            QVERIFY(pProbe->commands.isEmpty());
            return;
        }
        // The answer can precede the device's own handling of the call, hence the wait before the
        // probe is read.
        QTRY_COMPARE(pProbe->configs.size(), 1);
        QTRY_COMPARE(pProbe->commands.size(), 1);
        QCOMPARE(pProbe->configs.at(0).nestedItems, nestedItems);
        QCOMPARE(pProbe->configs.at(0).sItem, QStringLiteral("key"));
        QCOMPARE(pProbe->configs.at(0).value, QVariant(QStringLiteral("v1")));
        QCOMPARE(pProbe->commands.at(0).nestedItems, nestedItems);
        QCOMPARE(pProbe->commands.at(0).sItem, QStringLiteral("cmd"));
    }

    void setConfigAnswersLaterAndSendCommandAtOnceOnTheControllersThread()
    {
        Add({Settings(QStringLiteral("a"))});
        QSignalSpy completed(m_pController.get(), &SimulatedDeviceController::OperationCompleted);

        m_pController->RequestSetConfig(QStringLiteral("a"), QString(), QStringLiteral("nothing"), "1");
        // Still 0 directly after the call: the answer needs a turn of the event loop, which the
        // next line provides.
        QCOMPARE(completed.count(), 0);
        QTRY_COMPARE(completed.count(), 1);

        m_pController->RequestSendCommand(QStringLiteral("a"), QString(), QStringLiteral("cmd"), "1");
        // No event loop runs in between, so the command's answer must have been emitted inside the
        // call.
        QCOMPARE(completed.count(), 2);
        // A key the device does not have is still "passed on".
        QCOMPARE(ResponseAt(completed, 0), Expected(0, QStringLiteral("Config item value set successfully")));
    }

    void addAnswersWithFamilyAndIdAndKeepsTheFirstOfTwoIds()
    {
        QSignalSpy forwarded(m_pController.get(), &SimulatedDeviceController::DevicePayloadAvailable);
        QCOMPARE(Answer([&] { m_pController->RequestAddDevice(Settings(QStringLiteral("a"))); }),
                 Expected(0, QStringLiteral("Device added successfully - fam - a")));
        QCOMPARE(Answer([&] { m_pController->RequestAddDevice(Settings(QStringLiteral("a"))); }),
                 Expected(4, QStringLiteral("Device id already in use - fam - a")));

        // The second argument of Probe() picks among the devices made for one id. The duplicate at
        // index 1 was made but never initialized, and the first was not closed because of it.
        QCOMPARE(m_pController->Probe(QStringLiteral("a"), 0)->initCount.load(), 1);
        QCOMPARE(m_pController->Probe(QStringLiteral("a"), 1)->initCount.load(), 0);
        QCOMPARE(m_pController->Probe(QStringLiteral("a"), 0)->closeCount.load(), 0);
        // The refused duplicate may be destroyed a little after the answer, so this waits.
        QTRY_VERIFY(m_pController->Probe(QStringLiteral("a"), 1)->bDestroyed);
        QCOMPARE(m_pController->GetDeviceIds(), QStringList{QStringLiteral("a")});

        // The first device still forwards its payloads.
        const QSharedPointer<FakeSimulatedDevice> pFirst = m_pController->Device(QStringLiteral("a"));
        QVERIFY(pFirst);
        auto pPayload = DevicePayload::Ptr_t::create();
        pFirst->Produce(pPayload);
        QCOMPARE(forwarded.count(), 1);
        // Comparing the shared pointers proves that the same payload object is forwarded, not a
        // copy.
        QCOMPARE(forwarded.at(0).at(0).value<DevicePayload::Ptr_t>(), pPayload);
    }

    void failedAddsLeaveNoDevice_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("closes");
        // With no device made there is no probe to read, and -1 tells the test to skip those
        // checks.
        QTest::newRow("no device made") << "null" << -1;
        QTest::newRow("init fails") << "failInit" << 1;
    }

    void failedAddsLeaveNoDevice()
    {
        QFETCH(QString, flag);
        QFETCH(int, closes);
        QCOMPARE(Answer([&] { m_pController->RequestAddDevice(Settings(QStringLiteral("a"), flag)); }),
                 Expected(4, QStringLiteral("Failed to add device")));
        QVERIFY(!m_pController->HasDevice(QStringLiteral("a")));
        if (closes >= 0)
        {
            // A device whose init fails was still tried once, and it is closed once before being
            // dropped.
            QCOMPARE(m_pController->Probe(QStringLiteral("a"))->initCount.load(), 1);
            QCOMPARE(m_pController->Probe(QStringLiteral("a"))->closeCount.load(), closes);
        }
    }

    void removalClosesOnceAndCutsForwarding()
    {
        Add({Settings(QStringLiteral("a")), Settings(QStringLiteral("b"))});
        QSignalSpy forwarded(m_pController.get(), &SimulatedDeviceController::DevicePayloadAvailable);
        // This reference keeps the device alive past its removal, so that it can still produce a
        // payload below.
        const QSharedPointer<FakeSimulatedDevice> pDevice = m_pController->Device(QStringLiteral("a"));

        QCOMPARE(Answer([&] { m_pController->RequestRemoveDevice(QStringLiteral("zz")); }),
                 Expected(3, QStringLiteral("Device id does not exist")));
        QCOMPARE(Answer([&] { m_pController->RequestRemoveDevice(QStringLiteral("a")); }),
                 Expected(0, QStringLiteral("Device removed successfully")));
        QCOMPARE(m_pController->GetDeviceIds(), QStringList{QStringLiteral("b")});
        QCOMPARE(m_pController->Probe(QStringLiteral("a"))->closeCount.load(), 1);
        QCOMPARE(m_pController->Probe(QStringLiteral("b"))->closeCount.load(), 0);

        // The device still exists and emits, but the controller no longer listens. Events are
        // processed so that a queued delivery would show up too.
        pDevice->Produce(DevicePayload::Ptr_t::create());
        QCoreApplication::processEvents();
        QCOMPARE(forwarded.count(), 0);
        QCOMPARE(Answer([&] { m_pController->RequestSetConfig(QStringLiteral("a"), QString(), "k", "v"); }),
                 Expected(3, QStringLiteral("Device id does not exist")));
    }

    void payloadsReachTheirTargetsInOrder_data()
    {
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QStringList>("received");
        // The devices are added as b, c, a, so receiving a, b, c shows that the order follows the
        // ids and not the adds.
        QTest::newRow("no targets: all, ascending") << QStringList{} << QStringList{"a", "b", "c"};
        QTest::newRow("list order") << QStringList{"c", "a"} << QStringList{"c", "a"};
        // Repeated names are not merged: each mention is one delivery.
        QTest::newRow("named twice") << QStringList{"b", "b"} << QStringList{"b", "b"};
        // A list holding only unknown ids reaches nobody. It does not fall back to all devices as
        // an empty list does.
        QTest::newRow("unknown ids") << QStringList{"x", "y"} << QStringList{};
        QTest::newRow("known and unknown") << QStringList{"x", "c"} << QStringList{"c"};
    }

    void payloadsReachTheirTargetsInOrder()
    {
        QFETCH(QStringList, targets);
        QFETCH(QStringList, received);
        auto pPayload = DevicePayload::Ptr_t::create();
        pPayload->targetDeviceIds = targets;
        m_pController->RequestSendDevicePayload(pPayload); // an empty controller: nothing happens
        QVERIFY(m_pController->received.isEmpty());

        Add({Settings(QStringLiteral("b")), Settings(QStringLiteral("c")), Settings(QStringLiteral("a"))});
        m_pController->RequestSendDevicePayload(pPayload);
        // Read without waiting, so delivery to devices on this thread has to happen inside the
        // request.
        QCOMPARE(m_pController->received, received);
        m_pController->RequestSendDevicePayload(DevicePayload::Ptr_t()); // logged and dropped
        QCOMPARE(m_pController->received, received);
    }

    void payloadsCrossBetweenJoinedControllers()
    {
        auto pOther = QSharedPointer<FakeSimulatedController>::create();
        Add({Settings(QStringLiteral("a"))});
        QSignalSpy completed(pOther.data(), &SimulatedDeviceController::OperationCompleted);
        pOther->RequestAddDevice(Settings(QStringLiteral("t")));
        QTRY_COMPARE(completed.count(), 1);

        // Only one direction is joined.
        m_pController->ConnectDevicePayloadAvailable(pOther);
        // The payload goes from device t through the other controller's signal into this
        // controller, which hands it to its own device a, since no targets are named.
        pOther->Device(QStringLiteral("t"))->Produce(DevicePayload::Ptr_t::create());
        QCOMPARE(m_pController->received, QStringList{QStringLiteral("a")});
        m_pController->Device(QStringLiteral("a"))->Produce(DevicePayload::Ptr_t::create());
        QVERIFY(pOther->received.isEmpty());
    }

    void deviceOnAnotherThreadIsClosedAndDestroyedThere()
    {
        QThread worker;
        worker.start();
        // Set before the add below, whose "worker" flag asks for a device living on this thread.
        m_pController->pWorker = &worker;
        Add({Settings(QStringLiteral("w"), QStringLiteral("worker"))});
        QSharedPointer<FakeProbe_t> pProbe = m_pController->Probe(QStringLiteral("w"));

        QCOMPARE(Answer([&] { m_pController->RequestRemoveDevice(QStringLiteral("w")); }),
                 Expected(0, QStringLiteral("Device removed successfully")));
        // The close ran on the worker before the answer.
        QCOMPARE(pProbe->CloseThreads(), QList<QThread *>{&worker});
        // Destruction may come after the answer, unlike the close. The probe is held separately
        // and so outlives the device.
        QTRY_VERIFY(pProbe->bDestroyed);
        QCOMPARE(pProbe->DestroyThread(), &worker);
        // The thread has to end before the local QThread object goes out of scope, because
        // destroying a running QThread aborts the program.
        worker.quit();
        worker.wait();
    }

    void prepareToQuitCleansEveryDeviceUpOnceOnItsThread()
    {
        m_pController->PrepareToQuit(); // empty: nothing happens
        QThread worker;
        worker.start();
        m_pController->pWorker = &worker;
        // The worker's device sits between two on the test thread, so one pass of the cleanup has
        // to deal with both kinds.
        Add({Settings(QStringLiteral("a")), Settings(QStringLiteral("w"), QStringLiteral("worker")),
             Settings(QStringLiteral("c"))});
        // The spies start after the adds, so the adds' own answers do not disturb the zero counts
        // expected at the end.
        QSignalSpy forwarded(m_pController.get(), &SimulatedDeviceController::DevicePayloadAvailable);
        QSignalSpy completed(m_pController.get(), &SimulatedDeviceController::OperationCompleted);

        m_pController->PrepareToQuit();
        // The list is empty as soon as the call returns, while the destruction checked below may
        // take longer.
        QVERIFY(m_pController->GetDeviceIds().isEmpty());
        for (const QString &sId : {QStringLiteral("a"), QStringLiteral("w"), QStringLiteral("c")})
        {
            const QSharedPointer<FakeProbe_t> pProbe = m_pController->Probe(sId);
            QTRY_VERIFY2(pProbe->bDestroyed, qPrintable(sId));
            QCOMPARE(pProbe->closeCount.load(), 1);
            QThread *pExpected = sId == QStringLiteral("w") ? &worker : QThread::currentThread();
            // Comparing with a one-element list checks two things at once: a single close, and the
            // thread it ran on.
            QCOMPARE(pProbe->CloseThreads(), QList<QThread *>{pExpected});
            QCOMPARE(pProbe->DestroyThread(), pExpected);
        }
        QCoreApplication::processEvents();
        // Quitting is not a request, so it gives no answers, and the closing devices send no
        // payloads through the controller.
        QCOMPARE(completed.count(), 0);
        QCOMPARE(forwarded.count(), 0);
        worker.quit();
        worker.wait();
    }
};

QTEST_GUILESS_MAIN(SimulatedDeviceControllerTest)
#include "tst_simulateddevicecontroller.moc"
