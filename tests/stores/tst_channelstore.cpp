/*
 * Checks a ChannelStore from the outside: its scene, channel and sorter rows, the links from
 * channels to receivers, saved sessions, and spreadsheet export and import. A test calls the store
 * directly or emits its dispatched signal with a script value, then reads the rows back through
 * the list models. Receivers come from fake controllers that must be registered with
 * ControllerFactory before the ReceiverStore is built. Log capture runs around each test function,
 * so many tests end by comparing the warnings logged so far. Scene indices and the two-sided
 * membership between scenes and channels are the rules checked most often.
 */
#include "ChannelInventory.h"
#include "ChannelStore.h"
#include "ControllerFactory.h"
#include "DeviceController.h"
#include "DummyConnector.h"
#include "FrequencyStore.h"
#include "LogCapture.h"
#include "ReceiverStore.h"
#include "SceneInventory.h"
#include "TestSupport.h"
#include "UiModelObjectVault.h"
#include "UtilsExcel.h"
#include "WorkbookTestSupport.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlPropertyMap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <limits>
#include <memory>

using namespace K7V;
using ChannelItem = ChannelInventory::Item;
using TestSupport::LogCapture;

namespace
{
const QString s_szAxient = QStringLiteral("axientReceiver");
const QString s_szEm373x = QStringLiteral("em373xReceiver");
const QString s_szDeviceId = QStringLiteral("deviceId");
// A row holds its uuid as a plain value under this key, so the tests read it with toString()
// directly. The other items sit in a nested map and go through ValueIn.
const QString s_szUuidKey = QStringLiteral("modelUuid");

// ---- a receiver family whose devices the test puts in and takes out ------------------------------

QSharedPointer<DeviceAttributes> ReceiverAttributes(const QString &szFamily)
{
    // A new attributes object is made on each call, so two fake receivers never share a Device ID.
    // The config entry has to exist here, with an empty default, because the controller later sets
    // its value by the same key.
    auto pAttributes = QSharedPointer<DeviceAttributes>::create(szFamily);
    pAttributes->AddConfig(s_szDeviceId, AttributeItem::String, QString());
    return pAttributes;
}

// A device without any transport: initialisation succeeds at once, firmware updates are refused,
// and the config, command and payload hooks do nothing. What matters to the tests is its uuid, its
// family and the Device ID in its attributes.
class FakeReceiver : public Device
{
public:
    FakeReceiver(const QString &szFamily, const QString &szUuid)
        : Device(ReceiverAttributes(szFamily), szUuid), m_pConnector(new DummyConnector(szUuid))
    {}
    // Clearing the QObject parent leaves m_pConnector as the one holder of the connector. A parent
    // deletes its children in its own destructor, which would collide with the release through the
    // pointer. This body runs before the members and the base class are destroyed, so the order
    // holds.
    ~FakeReceiver() override { m_pConnector->setParent(nullptr); }
    bool Init() override { return true; }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(FirmwareFiles_t) override { return false; }
    void Close() override {}
    Connector::Ptr_t GetConnector() const override { return m_pConnector; }

protected:
    void SetConfig(AttributeItem::ItemViewList_t) override {}
    void SendCommand(AttributeItem::ItemViewList_t) override {}
    void ReadDevicePayload(DevicePayload::Ptr_t) override {}

private:
    Connector::Ptr_t m_pConnector;
};

// Stands in for a receiver family in the ReceiverStore. Scanning and device creation are empty, so
// a receiver appears or goes only when a test calls Connect or Disconnect.
class FakeReceiverController : public DeviceController
{
public:
    explicit FakeReceiverController(const QString &szFamily) : m_szFamily(szFamily) {}
    QString GetFamily() const override { return m_szFamily; }
    void SetScannerPeriod(unsigned int) override {}
    void StartScanner() override {}
    void StopScanner() override {}
    // The default map carries an empty family name, unlike the devices made in Connect, which are
    // built with m_szFamily.
    QSharedPointer<DeviceAttributes> GetDefaultAttributesMap() const override { return ReceiverAttributes(QString()); }
    void CreateDevice(Connector::Ptr_t) override {}

    /// Connects a receiver with that Device ID, as discovery would once it is initialised.
    void Connect(const QString &szUuid, const QString &szDeviceId)
    {
        // The Device ID is set before OnDeviceInitialized announces the receiver, so whoever
        // reacts to the announcement already finds it. Set afterwards, it would count as a later
        // change of the ID and take the path of ChangeDeviceId instead.
        Device::Ptr_t pDevice(new FakeReceiver(m_szFamily, szUuid));
        pDevice->GetAttributes()->SetValue(s_szDeviceId, szDeviceId);
        OnDeviceInitialized(pDevice);
    }
    void Disconnect(const QString &szUuid) { RemoveDevice(szUuid, true); }
    /// The operator gives the receiver another Device ID; the report arrives queued, as from a device.
    void ChangeDeviceId(const QString &szUuid, const QString &szDeviceId)
    {
        // The uuid must belong to a receiver that is connected at this moment, since the result of
        // the lookup is used without a check. Because the report is queued, a test has to let the
        // event loop run, as QTRY_COMPARE does, before it reads the links.
        GetAttributes(szUuid)->SetValue(s_szDeviceId, szDeviceId);
    }

private:
    QString m_szFamily;
};

// ---- reading rows ------------------------------------------------------------------------------

QVariantMap RowOf(QSListModel *pModel, const QString &szUuid)
{
    // A uuid without a row yields an empty map, and IndicesOf relies on that to tell a removed
    // scene from a stored one.
    return pModel->get(pModel->indexOf(s_szUuidKey, szUuid));
}

// Unwraps one item of a row. With a row of {"slotIndex": {"value": 7}} the key "slotIndex" gives
// 7. A missing key gives an invalid QVariant, which reads as null, 0, false or an empty string, so
// this function cannot tell a missing item from an empty one.
QVariant ValueIn(const QVariantMap &row, const QString &key)
{
    return row.value(key).toMap().value(QStringLiteral("value"));
}

/// The row's member or scene list as plain ids, whichever form the row holds.
QStringList IdsIn(const QVariantMap &row, const QString &key)
{
    // An entry such as {"id": {"value": "x"}} and a plain "x" both become "x". The order of the
    // row is kept, and some tests compare it, for example the member order of a scene after
    // loading.
    QStringList ids;
    for (const QVariant &entry : row.value(key).toList())
        ids.append(entry.typeId() == QMetaType::QVariantMap
                       ? entry.toMap().value("id").toMap().value("value").toString()
                       : entry.toString());
    return ids;
}

// Keeps just the messages of type QtWarningMsg, in the order they were logged. Debug, info and
// critical messages therefore do not disturb the comparisons with an expected list.
QStringList Warnings()
{
    QStringList texts;
    for (const auto &line : LogCapture::Taken())
    {
        if (line.type == QtWarningMsg)
            texts.append(line.text);
    }
    return texts;
}

// The name is matched exactly, including case. For a sheet that is not in the dump the result is
// an empty object, so a chained value("cells").toArray() then yields an empty array rather than an
// error.
QJsonObject SheetOf(const QJsonObject &dump, const QString &szName)
{
    for (const auto &sheet : dump.value("sheets").toArray())
    {
        if (sheet.toObject().value("name").toString() == szName)
            return sheet.toObject();
    }
    return {};
}

// The names keep the order of the dump's sheet array, so comparing this list checks the position
// of a sheet as well as its presence.
QStringList SheetNamesOf(const QJsonObject &dump)
{
    QStringList names;
    for (const auto &sheet : dump.value("sheets").toArray())
        names.append(sheet.toObject().value("name").toString());
    return names;
}

/// Runs openpyxl code with `book` and `path` (the first argument) defined; true when it succeeded.
bool WriteWithOpenpyxl(const QString &szPath, const QString &szCode)
{
    // This prelude imports the modules and reads the path. The code passed in has to create the
    // workbook under the name it uses and save it to path itself. A Python error ends the script
    // with a non-zero exit code, which turns into a warning with the error text and a false
    // result.
    const QString script = QStringLiteral("import sys, openpyxl\npath = sys.argv[1]\n") + szCode;
    const auto result = TestSupport::RunPython(script, {szPath});
    if (result.exitCode != 0)
        qWarning() << "openpyxl failed:" << result.err;
    return result.exitCode == 0;
}
} // namespace

// Each private slot is a test function, and a slot with the same name plus "_data" supplies its
// rows. Qt Test calls init before and cleanup after each test function, and again for each data
// row, so a test builds its own stores and inherits none from the one before.
class tst_ChannelStore : public QObject
{
    Q_OBJECT

    QJSEngine m_engine;

    // Sends an action the way the script side does, as a type and a script object. The tests read
    // the rows right after the call, so they count on the store handling the signal before emit
    // returns. The engine is a member, so it outlives the script values made from it.
    void Dispatch(ChannelStore &store, const QString &type, const QVariantMap &message)
    {
        emit store.dispatched(type, m_engine.toScriptValue(message));
    }
    void DispatchScript(ChannelStore &store, const QString &type, const QString &szObject)
    {
        // The parentheses make the engine read the braces as an object literal. Without them a
        // leading brace opens a block statement, and the text would not evaluate to the object.
        emit store.dispatched(type, m_engine.evaluate(QStringLiteral("(") + szObject + QStringLiteral(")")));
    }

    /// What the channel list window's Export and Import send: both inventories, one file; each
    /// store gets the action as the root store passes it on, the channel store first.
    void DispatchToBoth(ChannelStore &channels, FrequencyStore &frequencies, const QString &type, const QString &file)
    {
        // Both inventory names go to both stores, so each store has to pick out its own. When the
        // file is new, sending to the channel store first also fixes the sheet order:
        // channelInventory, then frequencyInventory.
        const QVariantMap message{{"szFileUrlString", file},
                                  {"inventoryIds", QStringList{"channelInventory", "frequencyInventory"}}};
        Dispatch(channels, type, message);
        emit frequencies.dispatched(type, m_engine.toScriptValue(message));
    }

    static QString AddScene(ChannelStore &store)
    {
        // The built-in "allChannels" row is counted by the model but is not a stored scene, hence
        // the minus one. With two stored scenes the count is 3, nBefore is 2, and the new scene is
        // found at index 2. This holds only while the indices run from 0 without a gap.
        const int nBefore = store.GetSceneInventoryModel()->count() - 1;
        store.AddScene({});
        return store.FindScene(SceneInventory::Item::s_szIndex, nBefore);
    }

    /// The stored scenes' indices in the order given.
    static QList<qint64> IndicesOf(ChannelStore &store, const QStringList &scenes)
    {
        // The result follows the order of the uuids passed in, not the order of the tabs. For
        // three scenes created in turn, {2, 0, 1} means that the first one created is now the last
        // tab. A scene that no longer has a row is reported as -1.
        QList<qint64> indices;
        for (const QString &szScene : scenes)
        {
            const QVariantMap row = RowOf(store.GetSceneInventoryModel(), szScene);
            indices.append(row.isEmpty() ? -1 : ValueIn(row, SceneInventory::Item::s_szIndex).toLongLong());
        }
        return indices;
    }

    // Describes the receiver link of a channel as "family/uuid", or as an empty string when there
    // is none. The two items have to be set and cleared together. If just one of them is set the
    // result is "half-linked", which matches no expected value and makes the comparison fail.
    static QString Link(ChannelStore &store, const QString &szChannel)
    {
        const QVariantMap row = RowOf(store.GetChannelInventoryModel(), szChannel);
        const QVariant family = ValueIn(row, ChannelItem::s_szRxFamily);
        const QVariant uuid = ValueIn(row, ChannelItem::s_szRxUnitDeviceUuidKey);
        if (family.isNull() != uuid.isNull())
            return QStringLiteral("half-linked");
        return family.isNull() ? QString() : family.toString() + u'/' + uuid.toString();
    }

    /// A receiver store over fake families, wired to the channel store as the root store wires it.
    struct Receivers_t
    {
        // The struct owns the receiver store, while the channel store is handed a plain pointer to
        // it. Keep the struct in scope for as long as the test changes channels or receivers.
        std::unique_ptr<ReceiverStore> pStore;
        QSharedPointer<FakeReceiverController> pAxient;
        QSharedPointer<FakeReceiverController> pEm373x;
    };

    static Receivers_t MakeReceivers(ChannelStore &channels)
    {
        Receivers_t receivers;
        receivers.pAxient = QSharedPointer<FakeReceiverController>::create(s_szAxient);
        receivers.pEm373x = QSharedPointer<FakeReceiverController>::create(s_szEm373x);
        // The lambdas hand out the same controller objects that the struct keeps, so a receiver
        // connected through pAxient or pEm373x reaches the ReceiverStore. They hold shared
        // pointers by value, which keeps the fakes alive until the creators are replaced or
        // cleanup resets the factory.
        ControllerFactory::SetCreator(s_szAxient, [pAxient = receivers.pAxient] { return pAxient; });
        ControllerFactory::SetCreator(s_szEm373x, [pEm373x = receivers.pEm373x] { return pEm373x; });
        receivers.pStore = std::make_unique<ReceiverStore>(nullptr);
        Connect(channels, *receivers.pStore);
        return receivers;
    }

    static void Connect(ChannelStore &channels, ReceiverStore &receivers)
    {
        // The channel store needs both ways in. The signals tell it about receivers that come, go
        // or change from now on. The pointer lets it look up receivers that were there before the
        // connections were made, as a store loaded later has to do.
        channels.SetReceiverStore(&receivers);
        connect(&receivers, &ReceiverStore::ReceiverDeviceAdded, &channels, &ChannelStore::OnReceiverDeviceAdded);
        connect(&receivers, &ReceiverStore::ReceiverDeviceRemoved, &channels, &ChannelStore::OnReceiverDeviceRemoved);
        connect(&receivers, &ReceiverStore::ReceiverDeviceAttributeUpdated, &channels,
                &ChannelStore::OnReceiverAttributeUpdated);
    }

    // Returns the uuid of the new channel. An empty szRxId makes a channel that must not link to
    // any receiver. The slot index is not given, so the store chooses it.
    static QString AddChannel(ChannelStore &store, const QString &szRxId, const QString &szName = QString())
    {
        return store.AddChannel({{ChannelItem::s_szRxUnitDeviceIdKey, szRxId}, {ChannelItem::s_szNameKey, szName}});
    }

private slots:
    void init() { LogCapture::Install(true); }

    // Runs after a failed test too, since a failing QCOMPARE or QVERIFY only returns from the test
    // function. Resetting the factory drops the creators and with them the fake controllers they
    // hold, so the next test starts without these families.
    void cleanup()
    {
        LogCapture::Remove();
        ControllerFactory::Reset();
    }

    void freshStoreAndNewSession()
    {
        ChannelStore store(nullptr);
        QCOMPARE(store.GetSceneInventoryModel()->count(), 1);
        const QVariantMap allChannels = store.GetSceneInventoryModel()->get(0);
        QCOMPARE(allChannels.value(s_szUuidKey).toString(), ChannelStore::s_szAllChannelsSceneUuid);
        // This is the largest 32-bit unsigned value, so the built-in row can never share an index
        // with a stored scene, whose indices count up from 0. A search for index 0 therefore does
        // not find the "allChannels" row.
        QCOMPARE(ValueIn(allChannels, SceneInventory::Item::s_szIndex).toULongLong(), 4294967295ULL);
        QVERIFY(allChannels.value(SceneInventory::Item::s_szChannels).toList().isEmpty());
        QCOMPARE(store.GetChannelInventoryModel()->count(), 0);
        QCOMPARE(store.GetSorterInventoryModel()->count(), 0);

        // An empty map opens a new session and counts as success. The three sorter rows come from
        // this call: the store had none after construction. A test that needs sorters therefore
        // has to rehydrate first.
        QVERIFY(store.Rehydrate(QVariantMap()));
        QCOMPARE(store.GetSorterInventoryModel()->count(), 3);
        for (int i = 0; i < 3; ++i)
        {
            const QVariantMap sorter = store.GetSorterInventoryModel()->get(i);
            QCOMPARE(ValueIn(sorter, "roleName").toString(), QStringLiteral("-"));
            QCOMPARE(ValueIn(sorter, "sortOrder").toUInt(), 0u);
            QCOMPARE(ValueIn(sorter, "enabled").toBool(), false);
            QCOMPARE(ValueIn(sorter, "priority").toUInt(), 0u);
        }
        QCOMPARE(store.GetSceneInventoryModel()->count(), 1);
        const auto *pModel = store.GetAttributeModel();
        QCOMPARE(pModel->value("selectedScene").toMap().value("value").toString(), QStringLiteral("allChannels"));
        QCOMPARE(pModel->value("nameMaximumLength").toMap().value("value").toUInt(), 15u);
        QCOMPARE(pModel->value("hideReceiverPanel").toMap().value("value").toBool(), false);
        QVERIFY(Warnings().isEmpty());
    }

    // The live objects follow every item of their rows, name and colour included.
    void liveObjectsHoldTheItemsOfTheirRows()
    {
        ChannelStore store(nullptr);
        QVERIFY(store.Rehydrate(QVariantMap()));
        store.AddScene({{SceneInventory::Item::s_szNameKey, QStringLiteral("Stage")},
                        {SceneInventory::Item::s_szColor, QStringLiteral("#aa2020")}});
        // Row 0 is the built-in scene, so the first stored scene is at row 1.
        const QString szScene = store.GetSceneInventoryModel()->get(1).value(s_szUuidKey).toString();
        const QString szChannel = AddChannel(store, QStringLiteral("RX1"), QStringLiteral("Vocal"));

        // The live object is a QQmlPropertyMap whose entries have the same {"value": ...} shape as
        // the row. The cast result is checked because the reads below would otherwise go through a
        // null pointer.
        auto *pScene = qobject_cast<QQmlPropertyMap *>(store.GetSceneLiveDataVault()->CheckOut(szScene));
        QVERIFY(pScene);
        QCOMPARE(pScene->value(SceneInventory::Item::s_szNameKey).toMap().value("value").toString(),
                 QStringLiteral("Stage"));
        QCOMPARE(pScene->value(SceneInventory::Item::s_szColor).toMap().value("value").toString(),
                 QStringLiteral("#aa2020"));
        QCOMPARE(pScene->value(SceneInventory::Item::s_szIndex).toMap().value("value").toUInt(), 0u);
        QVERIFY(pScene->contains(SceneInventory::Item::s_szChannels));

        auto *pChannel = qobject_cast<QQmlPropertyMap *>(store.GetChannelLiveDataVault()->CheckOut(szChannel));
        QVERIFY(pChannel);
        QCOMPARE(pChannel->value(ChannelItem::s_szNameKey).toMap().value("value").toString(), QStringLiteral("Vocal"));
        QCOMPARE(pChannel->value(ChannelItem::s_szRxUnitDeviceIdKey).toMap().value("value").toString(),
                 QStringLiteral("RX1"));
        for (const QString &key :
             {ChannelItem::s_szFrequencyKey, ChannelItem::s_szGroupKey, ChannelItem::s_szSlotIndexKey,
              ChannelItem::s_szTxIdKey, ChannelItem::s_szUiTabIndexKey, ChannelItem::s_szSettingsLockKey,
              ChannelItem::s_szRxPanelVisible})
            QVERIFY2(pChannel->contains(key), qPrintable(key));
        // Each object taken with CheckOut is given back once with CheckIn under the same uuid.
        store.GetSceneLiveDataVault()->CheckIn(szScene);
        store.GetChannelLiveDataVault()->CheckIn(szChannel);
    }

    void sceneIndexRequests_data()
    {
        // The column "expected" lists the index of each scene in the order of creation, not the
        // scenes in tab order. "nScene" picks the scene by creation order, and "value" is script
        // source text, so a row can choose the script type as well as the number.
        QTest::addColumn<int>("nScenes");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("nScene");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<qint64>>("expected");

        using L = QList<qint64>;
        // Scene 1 takes index 3, and the scenes between close the gap: scene 2 goes from 2 to 1
        // and scene 3 from 3 to 2. Read by creation order that is {0, 3, 1, 2}. The next row is
        // the opposite move: scenes 1 and 2 step up to 2 and 3 to make room at 1.
        QTest::newRow("move 1 to 3") << 4 << "move" << 1 << "3" << L{0, 3, 1, 2};
        QTest::newRow("move 3 to 1") << 4 << "move" << 3 << "1" << L{0, 2, 3, 1};
        QTest::newRow("move 0 to 0") << 4 << "move" << 0 << "0" << L{0, 1, 2, 3};
        // One step past either end is refused without a warning, which is what the "move left" and
        // "move right" requests produce on the first and last tab. With four scenes the valid
        // targets are 0 to 3, so both -1 and 4 leave the order as it was.
        QTest::newRow("move first left (-1)") << 4 << "move" << 0 << "-1" << L{0, 1, 2, 3};
        QTest::newRow("move last right (n)") << 4 << "move" << 3 << "4" << L{0, 1, 2, 3};
        QTest::newRow("-1 as 32-bit unsigned") << 4 << "move" << 1 << "4294967295" << L{0, 1, 2, 3};
        // Cut to 32 bits this value becomes 1, because -4294967295 + 4294967296 = 1, and scene 3
        // would move to index 1. The unchanged order shows that the range is judged on the full
        // number before any narrowing.
        QTest::newRow("wraps to 1 as 32-bit") << 4 << "move" << 3 << "-4294967295" << L{0, 1, 2, 3};
        QTest::newRow("fraction") << 4 << "move" << 3 << "1.5" << L{0, 1, 2, 3};
        // The inner quotes make this a script string. Text is refused even when it could be
        // converted to a valid index, as are null and a number with a fraction.
        QTest::newRow("text") << 4 << "move" << 3 << "'1'" << L{0, 1, 2, 3};
        QTest::newRow("null") << 4 << "move" << 3 << "null" << L{0, 1, 2, 3};
        // A whole number passes even when written with a decimal point. Scene 0 goes to 2, and
        // scenes 1 and 2 step down to 0 and 1.
        QTest::newRow("whole double") << 4 << "move" << 0 << "2.0" << L{2, 0, 1, 3};
        // The -1 marks the removed scene itself. The scenes behind it move down by one, so the
        // remaining indices again start at 0 without a gap. The value column is not used for
        // removals.
        QTest::newRow("remove index 0 of 3") << 3 << "remove" << 0 << "" << L{-1, 0, 1};
        QTest::newRow("remove the highest") << 3 << "remove" << 2 << "" << L{0, 1, -1};
        QTest::newRow("remove the middle") << 3 << "remove" << 1 << "" << L{0, -1, 1};
    }

    void sceneIndexRequests()
    {
        QFETCH(int, nScenes);
        QFETCH(QString, action);
        QFETCH(int, nScene);
        QFETCH(QString, value);
        QFETCH(QList<qint64>, expected);

        ChannelStore store(nullptr);
        QStringList scenes;
        for (int i = 0; i < nScenes; ++i)
            scenes.append(AddScene(store));
        // The literal covers up to four scenes and is cut to the number of the row. A row with
        // more than four scenes needs a longer list here.
        QCOMPARE(IndicesOf(store, scenes), (QList<qint64>{0, 1, 2, 3}).mid(0, nScenes));
        QCOMPARE(store.GetSceneInventoryModel()->get(0).value(s_szUuidKey).toString(), QStringLiteral("allChannels"));

        if (action == "move")
        {
            // The value goes into the script text without quotes, so the store sees a number, a
            // string or null exactly as the row wrote it.
            DispatchScript(store, "SceneConfigSetRequest",
                           QStringLiteral("{szId: '%1', nestedItems: {}, szItem: 'sceneIndex', value: %2}")
                               .arg(scenes.at(nScene), value));
        }
        else
        {
            Dispatch(store, "RemoveSceneFromInventory", {{"szUuid", scenes.at(nScene)}});
        }
        QCOMPARE(IndicesOf(store, scenes), expected);
        QVERIFY2(Warnings().isEmpty(), qPrintable(Warnings().join('\n')));
    }

    void unknownScenesAndBadShiftsChangeNothing()
    {
        ChannelStore store(nullptr);
        const QStringList scenes{AddScene(store), AddScene(store), AddScene(store)};
        // The built-in scene can be neither moved, removed nor given another index, and an unknown
        // uuid is ignored. The count of 4 below is the three stored scenes plus that row.
        store.MoveScene(ChannelStore::s_szAllChannelsSceneUuid, 0);
        store.RemoveScene(ChannelStore::s_szAllChannelsSceneUuid);
        store.RemoveScene(QStringLiteral("no-such-scene"));
        store.SceneConfigSetRequest(ChannelStore::s_szAllChannelsSceneUuid, "sceneIndex", 1);
        QCOMPARE(store.GetSceneInventoryModel()->count(), 4);
        QCOMPARE(IndicesOf(store, scenes), (QList<qint64>{0, 1, 2}));

        // Runs that would leave -1 to n.
        store.ShiftScenes(3, ChannelStore::Forward, 1);
        store.ShiftScenes(1, ChannelStore::Backward, 3);
        store.ShiftScenes(0, ChannelStore::Forward, 1);
        QCOMPARE(IndicesOf(store, scenes), (QList<qint64>{0, 1, 2}));
        // Each of the three refused shifts logs its own warning, and the indices checked just
        // before are still 0 to 2. The requests that name the built-in or an unknown scene add no
        // warning of this kind.
        QCOMPARE(Warnings().filter("Invalid scene index requested").size(), 3);

        // A new scene is always the last tab.
        store.AddScene({{"sceneIndex", 0}, {"name", "Stage"}});
        const QString szStage = store.FindScene("name", "Stage");
        QCOMPARE(IndicesOf(store, {szStage}), (QList<qint64>{3}));
    }

    void randomSceneSequencesKeepIndicesDense()
    {
        ChannelStore store(nullptr);
        QStringList channels;
        for (int i = 0; i < 6; ++i)
            channels.append(AddChannel(store, QString()));
        // The fixed seed repeats the same sequence of steps on each run, so a failure can be
        // reproduced. The channel and scene uuids are not tied to it.
        QRandomGenerator random(20261213);
        QStringList scenes;
        for (int step = 0; step < 400; ++step)
        {
            // Of ten equally likely values, 0 to 2 add a scene, 3 and 4 remove one, 5 to 7 move
            // one, 8 adds members and 9 removes members. With no scene left the first branch is
            // taken whatever the value, since the others need a scene to pick.
            const int nOp = random.bounded(10);
            if (nOp < 3 || scenes.isEmpty())
            {
                scenes.append(AddScene(store));
            }
            else if (nOp < 5)
            {
                const QString szScene = scenes.takeAt(random.bounded(int(scenes.size())));
                store.RemoveScene(szScene);
            }
            else if (nOp < 8)
            {
                // The targets run from -1 to the number of scenes, both included. With three
                // scenes bounded(5) gives 0 to 4, and the target is -1 to 3. So the sequence also
                // tries the position just before the first tab and the one just after the last.
                const qint64 nTarget = qint64(random.bounded(int(scenes.size()) + 2)) - 1;
                store.SceneConfigSetRequest(scenes.at(random.bounded(int(scenes.size()))), "sceneIndex", nTarget);
            }
            else
            {
                const QString szScene = scenes.at(random.bounded(int(scenes.size())));
                // The two picks are independent, so the same channel can appear twice in one
                // request. A duplicate must not break the agreement checked after the loop.
                const QStringList some{channels.at(random.bounded(6)), channels.at(random.bounded(6))};
                if (nOp == 8)
                    store.AddChannelsToScene(some, szScene);
                else
                    store.RemoveChannelsFromScene(some, szScene);
            }

            // Sorting removes the tab order from the comparison. What must hold after each step is
            // that the indices are exactly 0 to n-1, with no gap and no duplicate. A removed scene
            // has already left the list, so no -1 is expected.
            QList<qint64> indices = IndicesOf(store, scenes);
            std::sort(indices.begin(), indices.end());
            QList<qint64> dense;
            for (qint64 i = 0; i < scenes.size(); ++i)
                dense.append(i);
            QCOMPARE(indices, dense);
            QCOMPARE(store.GetSceneInventoryModel()->count(), scenes.size() + 1);
        }
        // Both sides of every membership agree.
        for (const QString &szScene : scenes)
        {
            // A membership is held twice, in the scene's "channels" and in the channel's "scenes".
            // Each pair is looked up from both sides, so a link that was added or removed on one
            // side alone shows up here.
            const QStringList members = IdsIn(RowOf(store.GetSceneInventoryModel(), szScene), "channels");
            for (const QString &szChannel : channels)
            {
                const QStringList channelScenes = IdsIn(RowOf(store.GetChannelInventoryModel(), szChannel), "scenes");
                QCOMPARE(channelScenes.contains(szScene), members.contains(szChannel));
            }
        }
        QVERIFY(Warnings().isEmpty());
    }

    void membershipsWithEmptyListsWorkBothWays()
    {
        ChannelStore store(nullptr);
        QStringList channels;
        for (int i = 0; i < 5; ++i)
            channels.append(AddChannel(store, QString()));
        // An empty id list stands for the whole channel list, and the store then adds the channels
        // in ascending uuid order. The expected list is sorted for that reason, since the uuids do
        // not follow the order of creation.
        std::sort(channels.begin(), channels.end());
        const QString szScene = AddScene(store);
        QSignalSpy changes(&store, &Store::hydratableDataChanged);

        Dispatch(store, "AddSceneChannels", {{"szSceneUuid", szScene}, {"channelIds", QStringList()}});
        QCOMPARE(IdsIn(RowOf(store.GetSceneInventoryModel(), szScene), "channels"), channels);
        for (const QString &szChannel : channels)
            QCOMPARE(IdsIn(RowOf(store.GetChannelInventoryModel(), szChannel), "scenes"), QStringList{szScene});
        QVERIFY(!changes.isEmpty());

        changes.clear();
        // Repeating the request finds each channel already in the scene. It must neither add
        // duplicates nor emit hydratableDataChanged, since nothing that is saved has changed.
        Dispatch(store, "AddSceneChannels", {{"szSceneUuid", szScene}, {"channelIds", QStringList()}});
        QCOMPARE(changes.size(), 0);
        QCOMPARE(IdsIn(RowOf(store.GetSceneInventoryModel(), szScene), "channels"), channels);

        // Ids that name no channel, and the pseudo-scene, get nothing.
        Dispatch(
            store, "AddSceneChannels",
            {{"szSceneUuid", ChannelStore::s_szAllChannelsSceneUuid}, {"channelIds", QStringList{channels.first()}}});
        const QString szOther = AddScene(store);
        // The unknown id is skipped and the known one in the same request is still added, so one
        // bad id does not cancel the rest.
        Dispatch(store, "AddSceneChannels",
                 {{"szSceneUuid", szOther}, {"channelIds", QStringList{"ghost", channels[1]}}});
        QCOMPARE(IdsIn(RowOf(store.GetSceneInventoryModel(), szOther), "channels"), QStringList{channels[1]});
        QVERIFY(store.GetSceneInventoryModel()->get(0).value("channels").toList().isEmpty());

        // For removal the empty list means each member of this one scene. The channel that was
        // also put into the second scene must keep that membership, as the loop below checks.
        Dispatch(store, "RemoveSceneChannels", {{"szSceneUuid", szScene}, {"channelIds", QStringList()}});
        QVERIFY(IdsIn(RowOf(store.GetSceneInventoryModel(), szScene), "channels").isEmpty());
        for (const QString &szChannel : channels)
        {
            const QStringList expected = szChannel == channels[1] ? QStringList{szOther} : QStringList();
            QCOMPARE(IdsIn(RowOf(store.GetChannelInventoryModel(), szChannel), "scenes"), expected);
        }
    }

    void removingChannelsAndScenesKeepsBothSides()
    {
        ChannelStore store(nullptr);
        const QString szA = AddScene(store);
        const QString szB = AddScene(store);
        const QString szKept = AddChannel(store, QString());
        // The action adds a new channel to its scenes; "allChannels" is no stored scene.
        Dispatch(store, "AddChannelToInventory",
                 {{"channelData", QVariantMap{{"name", "Lead"}}}, {"scenes", QStringList{"allChannels", szA, szB}}});
        const QString szLead = store.FindChannels("name", "Lead").value(0);
        QVERIFY(!szLead.isEmpty());
        store.AddChannelsToScene({szKept}, szA);
        QCOMPARE(IdsIn(RowOf(store.GetChannelInventoryModel(), szLead), "scenes"), (QStringList{szA, szB}));

        // The spy starts after the memberships are in place, so it records just what the removal
        // causes.
        QSignalSpy rowChanges(store.GetSceneInventoryModel(), &QAbstractItemModel::dataChanged);
        Dispatch(store, "RemoveChannelFromInventory", {{"szUuid", szLead}});
        QCOMPARE(IdsIn(RowOf(store.GetSceneInventoryModel(), szA), "channels"), QStringList{szKept});
        QVERIFY(IdsIn(RowOf(store.GetSceneInventoryModel(), szB), "channels").isEmpty());
        // Rows are collected in a set because neither the order of the signals nor the number of
        // signals per row is part of the rule. Both scenes that held the channel must be
        // refreshed, and no other row, the built-in scene included.
        QSet<int> refreshed;
        for (const auto &arguments : rowChanges)
            refreshed.insert(arguments.at(0).toModelIndex().row());
        QCOMPARE(refreshed, (QSet<int>{store.GetSceneInventoryModel()->indexOf(s_szUuidKey, szA),
                                       store.GetSceneInventoryModel()->indexOf(s_szUuidKey, szB)}));

        // A removed scene leaves its members as channels, without it.
        Dispatch(store, "RemoveSceneFromInventory", {{"szUuid", szA}});
        QCOMPARE(store.GetChannelInventoryModel()->count(), 1);
        QVERIFY(IdsIn(RowOf(store.GetChannelInventoryModel(), szKept), "scenes").isEmpty());
        QCOMPARE(IndicesOf(store, {szB}), (QList<qint64>{0}));
    }

    void actionsReadTheirKeysAndLookupsCompareByValue()
    {
        ChannelStore store(nullptr);
        const QString szChannel = store.AddChannel({{"group", 3}, {"name", "A very long channel name"}});
        // The store does not shorten names.
        QCOMPARE(ValueIn(RowOf(store.GetChannelInventoryModel(), szChannel), "name").toString(),
                 QStringLiteral("A very long channel name"));
        // The group was stored from an integer and is found with a double, so the lookup compares
        // the number and not the type. The index search further down does the same with 0 and 0.0.
        QCOMPARE(store.FindChannels("group", 3.0), QStringList{szChannel});
        QVERIFY(store.FindChannels("group", 4).isEmpty());
        // No scene has been stored yet, so the answer is an empty string. The built-in scene is
        // present but does not match index 0.
        QCOMPARE(store.FindScene("sceneIndex", 0), QString(""));
        const QString szScene = AddScene(store);
        QCOMPARE(store.FindScene("sceneIndex", 0.0), szScene);

        // The action carries a store id, and this one names another store, so the setting must
        // stay false. The same message with "channelStore" takes effect right after.
        Dispatch(store, "SetStoreConfigRequest",
                 {{"szStoreId", "frequencyStore"},
                  {"nestedItems", QVariantMap()},
                  {"szItem", "hideReceiverPanel"},
                  {"value", true}});
        QCOMPARE(store.GetAttributeModel()->value("hideReceiverPanel").toMap().value("value").toBool(), false);
        Dispatch(store, "SetStoreConfigRequest",
                 {{"szStoreId", "channelStore"},
                  {"nestedItems", QVariantMap()},
                  {"szItem", "hideReceiverPanel"},
                  {"value", true}});
        QCOMPARE(store.GetAttributeModel()->value("hideReceiverPanel").toMap().value("value").toBool(), true);

        // A scene's name and colour are cleared by undefined or null.
        store.SceneConfigSetRequest(szScene, "name", "Stage");
        store.SceneConfigSetRequest(szScene, "color", "#ff0000");
        // Written as script source so that undefined, and null in the next request, arrive as the
        // script's own values. Both have to leave the item null and not turn it into a text such
        // as "undefined".
        DispatchScript(store, "SceneConfigSetRequest",
                       QStringLiteral("{szId: '%1', nestedItems: {}, szItem: 'name', value: undefined}").arg(szScene));
        DispatchScript(store, "SceneConfigSetRequest",
                       QStringLiteral("{szId: '%1', nestedItems: {}, szItem: 'color', value: null}").arg(szScene));
        const QVariantMap sceneRow = RowOf(store.GetSceneInventoryModel(), szScene);
        QVERIFY(ValueIn(sceneRow, "name").isNull());
        QVERIFY(ValueIn(sceneRow, "color").isNull());

        // Without "value" nothing happens; with the type alone only the clearing acts.
        Dispatch(store, "ChannelConfigSetRequest", {{"szUuid", szChannel}, {"szItem", "name"}});
        QCOMPARE(store.GetChannelInventoryModel()->count(), 1);
        // A default QJSValue is undefined, so these two actions arrive without any data. Adding
        // needs its data and does nothing, while clearing needs none and empties the channel list.
        // The scenes stay: the built-in one and the one added above make 2.
        emit store.dispatched("AddChannelToInventory", QJSValue());
        emit store.dispatched("ClearChannelInventory", QJSValue());
        QCOMPARE(store.GetChannelInventoryModel()->count(), 0);
        QCOMPARE(store.GetSceneInventoryModel()->count(), 2);
    }

    void newChannelsTakeTheSlotAfterTheHighest()
    {
        ChannelStore store(nullptr);
        auto slotOf = [&store](const QString &szChannel) {
            return ValueIn(RowOf(store.GetChannelInventoryModel(), szChannel), "slotIndex").toUInt();
        };
        const QString szFirst = store.AddChannel({});
        QCOMPARE(slotOf(szFirst), 1u);
        const QString szRaised = store.AddChannel({});
        // The next slot is the highest present slot plus one, so raising this channel to 10 makes
        // the next channel 11. It does not depend on how many channels there are.
        store.ChannelConfigSetRequest(szRaised, "slotIndex", 10);
        const QString szAfterRaise = store.AddChannel({});
        QCOMPARE(slotOf(szAfterRaise), 11u);
        // No counter survives a removal. With slot 11 gone the highest is 10 again, and the next
        // channel gets 11 a second time.
        store.RemoveChannel(szAfterRaise);
        QCOMPARE(slotOf(store.AddChannel({})), 11u);
        // Setting a slot for the whole list may give several channels the same slot. The highest
        // is then 5, so the next channel gets 6.
        store.ChannelConfigSetRequestAll("slotIndex", 5);
        QCOMPARE(slotOf(store.AddChannel({})), 6u);
        // A given slot wins; removing leaves the gap.
        QCOMPARE(slotOf(store.AddChannel({{"slotIndex", 40}})), 40u);
        QCOMPARE(slotOf(store.AddChannel({})), 41u);
    }

    void channelConfigSetRequestAllTouchesOnlyChangedRows()
    {
        ChannelStore store(nullptr);
        const QString szFirst = store.AddChannel({{"uiTabIndex", 2}});
        const QString szSecond = store.AddChannel({{"uiTabIndex", 0}});
        QSignalSpy rowChanges(store.GetChannelInventoryModel(), &QAbstractItemModel::dataChanged);
        QSignalSpy changes(&store, &Store::hydratableDataChanged);
        // The first channel already has the value 2, so just the second row may report a change.
        // The store as a whole reports one change for the request, not one per channel.
        Dispatch(store, "ChannelConfigSetRequestAll", {{"szItem", "uiTabIndex"}, {"value", 2}});
        QCOMPARE(rowChanges.size(), 1);
        QCOMPARE(rowChanges.first().at(0).toModelIndex().row(),
                 store.GetChannelInventoryModel()->indexOf(s_szUuidKey, szSecond));
        QCOMPARE(changes.size(), 1);
        QCOMPARE(ValueIn(RowOf(store.GetChannelInventoryModel(), szFirst), "uiTabIndex").toUInt(), 2u);
        QCOMPARE(ValueIn(RowOf(store.GetChannelInventoryModel(), szSecond), "uiTabIndex").toUInt(), 2u);
        rowChanges.clear();
        Dispatch(store, "ChannelConfigSetRequestAll", {{"szItem", "uiTabIndex"}, {"value", 2}});
        QCOMPARE(rowChanges.size(), 0);
    }

    void saveAndLoadKeepsChannelsScenesAndSorters()
    {
        ChannelStore store(nullptr);
        QVERIFY(store.Rehydrate(QVariantMap()));
        const QString szA = AddChannel(store, "R1", "A");
        const QString szB = AddChannel(store, "R2", "B");
        const QString szC = AddChannel(store, QString(), "C");
        const QString szStage = AddScene(store);
        const QString szFoh = AddScene(store);
        // The members are added in the order B, A on purpose for the check after loading: a scene
        // keeps the order of its members, while the channel list itself comes back in uuid order.
        store.AddChannelsToScene({szB, szA}, szStage);
        store.AddChannelsToScene({szA}, szFoh);
        // The second scene moves to index 0 and pushes the first one to 1, so the order after
        // loading differs from the order of creation and cannot come out right by chance.
        store.SceneConfigSetRequest(szFoh, "sceneIndex", 0);
        const QString szSorter = store.GetSorterInventoryModel()->get(1).value(s_szUuidKey).toString();
        store.SorterConfigSetRequest(szSorter, "roleName", "name");
        store.RequestSetConfig("hideReceiverPanel", true);
        store.RequestSetConfig("selectedScene", szStage);

        // The state goes through JSON text and back, so the loading store sees only what survives
        // in that form and no Qt type that JSON lacks.
        const QByteArray text = QJsonDocument::fromVariant(store.Dehydrate()).toJson(QJsonDocument::Compact);
        const QVariantMap saved = QJsonDocument::fromJson(text).toVariant().toMap();
        QCOMPARE(saved.keys(), (QStringList{"channelInventory", "channelStore", "sceneInventory", "sorterInventory"}));
        // Memberships and receiver links are left out of the channel records because they are
        // derived. The scene lists are the saved side of a membership, and a link is looked up
        // again from "rxId". Saving them too would let the two copies disagree.
        for (const QVariant &record : saved.value("channelInventory").toMap())
        {
            const QVariantMap map = record.toMap();
            QVERIFY(!map.contains("scenes") && !map.contains("rxFamily") && !map.contains("rxUuid"));
        }
        // The selected scene belongs to the running window and not to the session. It is set to a
        // stored scene above, and the loaded store starts on "allChannels" again.
        QVERIFY(!saved.value("channelStore").toMap().contains("selectedScene"));

        ChannelStore loaded(nullptr);
        QVERIFY(loaded.Rehydrate(saved));
        QStringList channels{szA, szB, szC};
        std::sort(channels.begin(), channels.end());
        QStringList loadedChannels;
        for (int i = 0; i < loaded.GetChannelInventoryModel()->count(); ++i)
            loadedChannels.append(loaded.GetChannelInventoryModel()->get(i).value(s_szUuidKey).toString());
        QCOMPARE(loadedChannels, channels);
        QCOMPARE(ValueIn(RowOf(loaded.GetChannelInventoryModel(), szB), "rxId").toString(), QStringLiteral("R2"));
        QCOMPARE(IdsIn(RowOf(loaded.GetSceneInventoryModel(), szStage), "channels"), (QStringList{szB, szA}));
        // The order of the scenes within a channel is not fixed, so both lists are sorted before
        // they are compared.
        QStringList aScenes = IdsIn(RowOf(loaded.GetChannelInventoryModel(), szA), "scenes");
        std::sort(aScenes.begin(), aScenes.end());
        QStringList expectedScenes{szStage, szFoh};
        std::sort(expectedScenes.begin(), expectedScenes.end());
        QCOMPARE(aScenes, expectedScenes);
        QCOMPARE(IdsIn(RowOf(loaded.GetChannelInventoryModel(), szB), "scenes"), QStringList{szStage});
        QVERIFY(IdsIn(RowOf(loaded.GetChannelInventoryModel(), szC), "scenes").isEmpty());
        QCOMPARE(IndicesOf(loaded, {szStage, szFoh}), (QList<qint64>{1, 0}));
        QCOMPARE(loaded.GetSceneInventoryModel()->get(0).value(s_szUuidKey).toString(), QStringLiteral("allChannels"));
        QCOMPARE(loaded.GetSorterInventoryModel()->count(), 3);
        QCOMPARE(ValueIn(RowOf(loaded.GetSorterInventoryModel(), szSorter), "roleName").toString(),
                 QStringLiteral("name"));
        const auto *pModel = loaded.GetAttributeModel();
        QCOMPARE(pModel->value("hideReceiverPanel").toMap().value("value").toBool(), true);
        QCOMPARE(pModel->value("selectedScene").toMap().value("value").toString(), QStringLiteral("allChannels"));
        QVERIFY(Warnings().isEmpty());
    }

    void damagedSceneIndicesAreRenumbered()
    {
        // The indices 7, 2 and 2 have a gap and a duplicate. Scenes are ranked by index and, when
        // equal, by id: s2 gets 0, s3 gets 1 and s1 gets 2. The whole repair logs one warning, not
        // one per scene.
        const QVariantMap saved{
            {"channelStore", QVariantMap()},
            {"sceneInventory", QVariantMap{{"s1", QVariantMap{{"sceneIndex", QVariantMap{{"value", 7}}}}},
                                           {"s2", QVariantMap{{"sceneIndex", QVariantMap{{"value", 2}}}}},
                                           {"s3", QVariantMap{{"sceneIndex", QVariantMap{{"value", 2}}}}},
                                           {"allChannels", QVariantMap{{"sceneIndex", QVariantMap{{"value", 0}}}}}}}};
        ChannelStore store(nullptr);
        QVERIFY(store.Rehydrate(saved));
        QCOMPARE(IndicesOf(store, {"s1", "s2", "s3"}), (QList<qint64>{2, 0, 1}));
        QCOMPARE(Warnings().filter("renumbered").size(), 1);
        // A stored "allChannels" is not taken: the built-in row stays the only one of that id.
        QCOMPARE(store.GetSceneInventoryModel()->count(), 4);
        QCOMPARE(store.FindScene("sceneIndex", 2), QStringLiteral("s1"));
        store.RemoveScene(ChannelStore::s_szAllChannelsSceneUuid);
        QCOMPARE(store.GetSceneInventoryModel()->get(0).value(s_szUuidKey).toString(), QStringLiteral("allChannels"));
    }

    void loadedScenesDropMembersThatAreNoChannels()
    {
        ChannelStore store(nullptr);
        const QString szFirstGone = AddChannel(store, QString(), "first gone");
        const QString szKept = AddChannel(store, QString(), "kept");
        const QString szSecondGone = AddChannel(store, QString(), "second gone");
        const QString szStage = AddScene(store);
        const QString szFoh = AddScene(store);
        store.AddChannelsToScene({szFirstGone, szKept, szSecondGone}, szStage);
        store.AddChannelsToScene({szKept}, szFoh);
        // A file whose scene still names two channels that the file no longer holds.
        QVariantMap saved = store.Dehydrate().toMap();
        QVariantMap channels = saved.value("channelInventory").toMap();
        channels.remove(szFirstGone);
        channels.remove(szSecondGone);
        saved.insert("channelInventory", channels);
        // Drops whatever was logged while the file was being made, so the comparison below sees
        // just the messages of the load.
        LogCapture::Clear();

        ChannelStore loaded(nullptr);
        QVERIFY(loaded.Rehydrate(saved));
        QCOMPARE(IdsIn(RowOf(loaded.GetSceneInventoryModel(), szStage), "channels"), QStringList{szKept});
        QCOMPARE(IdsIn(RowOf(loaded.GetSceneInventoryModel(), szFoh), "channels"), QStringList{szKept});
        QStringList keptScenes = IdsIn(RowOf(loaded.GetChannelInventoryModel(), szKept), "scenes");
        std::sort(keptScenes.begin(), keptScenes.end());
        QStringList bothScenes{szStage, szFoh};
        std::sort(bothScenes.begin(), bothScenes.end());
        QCOMPARE(keptScenes, bothScenes);
        // One message is logged for the one scene that lost members. It names the missing ids in
        // the scene's own member order, separated by commas. The second scene lost nothing and
        // must not be mentioned.
        QCOMPARE(Warnings(), QStringList{"Scene members that name no channel were dropped: " + szStage + ": " +
                                         szFirstGone + ", " + szSecondGone});
        // The next saved form names them no more.
        const QByteArray next = QJsonDocument::fromVariant(loaded.Dehydrate()).toJson(QJsonDocument::Compact);
        QVERIFY(!next.contains(szFirstGone.toUtf8()));
        QVERIFY(!next.contains(szSecondGone.toUtf8()));
        QVERIFY(next.contains(szKept.toUtf8()));
    }

    void sorterCountsAfterLoading_data()
    {
        QTest::addColumn<int>("nSaved");
        QTest::addColumn<int>("nExpected");
        QTest::addColumn<QString>("warning");
        // Fewer than three saved levels are filled up to three without a warning. More than three
        // are kept, with a warning, so no saved level is lost: five stay five.
        QTest::newRow("none") << 0 << 3 << QString();
        QTest::newRow("one") << 1 << 3 << QString();
        QTest::newRow("three") << 3 << 3 << QString();
        QTest::newRow("five") << 5 << 5 << QStringLiteral("Invalid sorter count :  5  of  3  detected.");
    }

    void sorterCountsAfterLoading()
    {
        QFETCH(int, nSaved);
        QFETCH(int, nExpected);
        QFETCH(QString, warning);
        QVariantMap sorters;
        // The ids end in a single digit, so the map's text order equals the counting order, and
        // row i can be compared with "sorter-i". Ten or more levels would break that, as
        // "sorter-10" sorts before "sorter-2".
        for (int i = 0; i < nSaved; ++i)
            sorters.insert(QStringLiteral("sorter-%1").arg(i),
                           QVariantMap{{"roleName", QVariantMap{{"value", "name"}}}});
        ChannelStore store(nullptr);
        QVERIFY(store.Rehydrate(QVariantMap{{"sorterInventory", sorters}}));
        QCOMPARE(store.GetSorterInventoryModel()->count(), nExpected);
        for (int i = 0; i < nSaved; ++i)
            QCOMPARE(store.GetSorterInventoryModel()->get(i).value(s_szUuidKey).toString(),
                     QStringLiteral("sorter-%1").arg(i));
        const QStringList warnings = Warnings();
        QCOMPARE(warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
    }

    void aForeignStorePartLoadsNothing()
    {
        ChannelStore store(nullptr);
        const QString szChannel = AddChannel(store, QString());
        // The store part names another store, so the load is refused as a whole, although the
        // channel list beside it would be readable. The refused load still leaves the store
        // emptied: the channel added before is gone, no sorters are created, and only the built-in
        // scene remains.
        const QVariantMap saved{{"channelStore", QVariantMap{{"storeId", QVariantMap{{"value", "frequencyStore"}}}}},
                                {"channelInventory", QVariantMap{{szChannel, QVariantMap()}}}};
        QVERIFY(!store.Rehydrate(saved));
        QCOMPARE(store.GetChannelInventoryModel()->count(), 0);
        QCOMPARE(store.GetSorterInventoryModel()->count(), 0);
        QCOMPARE(store.GetSceneInventoryModel()->count(), 1);
    }

    // ---- receiver links --------------------------------------------------------------------------

    void channelsFollowTheReceiversOfTheirDeviceId()
    {
        ChannelStore store(nullptr);
        auto receivers = MakeReceivers(store);
        receivers.pAxient->Connect("ax-1", "R1");

        const QString szFirst = AddChannel(store, "R1");
        QCOMPARE(Link(store, szFirst), QStringLiteral("axientReceiver/ax-1"));
        const QString szSecond = AddChannel(store, "R1");
        QCOMPARE(Link(store, szSecond), QStringLiteral("axientReceiver/ax-1"));
        const QString szNone = AddChannel(store, "");
        QCOMPARE(Link(store, szNone), QString());

        // The receiver leaves and comes back.
        receivers.pAxient->Disconnect("ax-1");
        QCOMPARE(Link(store, szFirst), QString());
        QCOMPARE(Link(store, szSecond), QString());
        QCOMPARE(ValueIn(RowOf(store.GetChannelInventoryModel(), szFirst), "rxId").toString(), QStringLiteral("R1"));
        receivers.pAxient->Connect("ax-1", "R1");
        QCOMPARE(Link(store, szFirst), QStringLiteral("axientReceiver/ax-1"));
        QCOMPARE(Link(store, szSecond), QStringLiteral("axientReceiver/ax-1"));

        // A receiver without a Device ID links no channel, not even one with an empty "rxId".
        receivers.pEm373x->Connect("em-blank", "");
        QCOMPARE(Link(store, szNone), QString());

        // One channel moves to a Device ID nobody has.
        Dispatch(store, "ChannelConfigSetRequest", {{"szUuid", szFirst}, {"szItem", "rxId"}, {"value", "R2"}});
        QCOMPARE(Link(store, szFirst), QString());
        QCOMPARE(Link(store, szSecond), QStringLiteral("axientReceiver/ax-1"));
        // Links are status: they mark nothing and are not saved.
        QSignalSpy changes(&store, &Store::hydratableDataChanged);
        // This removal unlinks the second channel while the spy listens. No hydratableDataChanged
        // may follow, otherwise a receiver dropping out would make the session look edited.
        receivers.pAxient->Disconnect("ax-1");
        QCOMPARE(changes.size(), 0);
        QVERIFY(Warnings().isEmpty());
    }

    void axientWinsOverEm373xAndDuplicatesAreReported()
    {
        ChannelStore store(nullptr);
        auto receivers = MakeReceivers(store);
        // The connection order works against the expected result: the em373x receiver comes first
        // and ax-1 last, and still the channel links to ax-1. Three receivers share the Device ID,
        // but looking one up for the channel logs a single warning.
        receivers.pEm373x->Connect("em-1", "R1");
        receivers.pAxient->Connect("ax-2", "R1");
        receivers.pAxient->Connect("ax-1", "R1");
        // The newer receivers found the first channel of nothing; the later ones only warn.
        QVERIFY(Warnings().isEmpty());
        const QString szChannel = AddChannel(store, "R1");
        QCOMPARE(Link(store, szChannel), QStringLiteral("axientReceiver/ax-1"));
        QCOMPARE(Warnings(), QStringList{"Multiple receivers detected with the same Device ID :  \"R1\""});

        // A receiver added while the channel is linked leaves it where it is.
        LogCapture::Clear();
        // The new receiver has the Device ID of a channel that is already linked. It triggers the
        // warning about duplicates again, but an existing link stays put as long as its receiver
        // does.
        receivers.pEm373x->Connect("em-2", "R1");
        QCOMPARE(Link(store, szChannel), QStringLiteral("axientReceiver/ax-1"));
        QCOMPARE(Warnings(), QStringList{"Multiple receivers detected with the same Device ID :  \"R1\""});
    }

    void aDeviceIdChangeMovesTheLinks()
    {
        ChannelStore store(nullptr);
        auto receivers = MakeReceivers(store);
        receivers.pAxient->Connect("ax-1", "R1");
        receivers.pEm373x->Connect("em-1", "R3");
        const QString szOld = AddChannel(store, "R1");
        const QString szOldToo = AddChannel(store, "R1");
        const QString szNew = AddChannel(store, "R2");
        const QString szOther = AddChannel(store, "R3");
        QCOMPARE(Link(store, szOld), QStringLiteral("axientReceiver/ax-1"));
        QCOMPARE(Link(store, szNew), QString());

        // ax-1 changes from R1 to R2. The channels on R1 lose it, the channel on R2 gains it, and
        // the channel on R3 keeps em-1. After the first comparison has waited for the queued
        // report, the others can be plain comparisons, because one report updates the channels
        // together.
        receivers.pAxient->ChangeDeviceId("ax-1", "R2");
        QTRY_COMPARE(Link(store, szNew), QStringLiteral("axientReceiver/ax-1"));
        QCOMPARE(Link(store, szOld), QString());
        QCOMPARE(Link(store, szOldToo), QString());
        QCOMPARE(Link(store, szOther), QStringLiteral("em373xReceiver/em-1"));

        // Another receiver still has the old Device ID: the formerly linked channels go to it.
        receivers.pEm373x->ChangeDeviceId("em-1", "R1");
        QTRY_COMPARE(Link(store, szOld), QStringLiteral("em373xReceiver/em-1"));
        QCOMPARE(Link(store, szOldToo), QStringLiteral("em373xReceiver/em-1"));
        QCOMPARE(Link(store, szOther), QString());
        receivers.pAxient->ChangeDeviceId("ax-1", "R3");
        QTRY_COMPARE(Link(store, szOther), QStringLiteral("axientReceiver/ax-1"));
        QCOMPARE(Link(store, szNew), QString());
        QCOMPARE(Link(store, szOld), QStringLiteral("em373xReceiver/em-1"));
    }

    void channelConfigSetRequestAllRelinksOnlyChangedChannels()
    {
        // Uuids are random: several rounds meet the channels in different orders.
        for (int nRound = 0; nRound < 8; ++nRound)
        {
            ChannelStore store(nullptr);
            // Each round registers new fakes, which replace the creators of the round before, so
            // no receiver is carried over.
            auto receivers = MakeReceivers(store);
            receivers.pAxient->Connect("ax-1", "R1");
            receivers.pEm373x->Connect("em-1", "R2");
            const QString szAlready = AddChannel(store, "R1");
            const QString szMoving = AddChannel(store, "R2");
            const QString szBlank = AddChannel(store, "");
            const QString szBlankToo = AddChannel(store, "");
            QCOMPARE(Link(store, szMoving), QStringLiteral("em373xReceiver/em-1"));

            QSignalSpy rowChanges(store.GetChannelInventoryModel(), &QAbstractItemModel::dataChanged);
            // The request gives R1 to four channels, one of which has it already. That one must
            // keep its link with no row change at all, while the other three, linked elsewhere or
            // not at all, change over to ax-1.
            Dispatch(store, "ChannelConfigSetRequestAll", {{"szItem", "rxId"}, {"value", "R1"}});
            QSet<int> touched;
            for (const auto &arguments : rowChanges)
                touched.insert(arguments.at(0).toModelIndex().row());
            const auto *pModel = store.GetChannelInventoryModel();
            // Row numbers can be compared because the request changes values but inserts and
            // removes no rows, so the numbers recorded by the spy still fit.
            QVERIFY(!touched.contains(pModel->indexOf(s_szUuidKey, szAlready)));
            for (const QString &szChannel : {szMoving, szBlank, szBlankToo})
                QVERIFY(touched.contains(pModel->indexOf(s_szUuidKey, szChannel)));
            for (const QString &szChannel : {szAlready, szMoving, szBlank, szBlankToo})
                QCOMPARE(Link(store, szChannel), QStringLiteral("axientReceiver/ax-1"));
            QVERIFY2(Warnings().isEmpty(), qPrintable(Warnings().join('\n')));
        }
    }

    void savedChannelsAreLinkedAgainOnLoad()
    {
        ChannelStore store(nullptr);
        auto receivers = MakeReceivers(store);
        receivers.pEm373x->Connect("em-1", "R1");
        const QString szFirst = AddChannel(store, "R1");
        const QString szSecond = AddChannel(store, "R1");
        const QByteArray text = QJsonDocument::fromVariant(store.Dehydrate()).toJson(QJsonDocument::Compact);
        QVERIFY(!text.contains("em-1"));

        ChannelStore loaded(nullptr);
        // The receiver was announced before this store existed, so no signal will tell it about
        // em-1. It has to be wired before Rehydrate, which looks the receivers up by "rxId"
        // through the pointer.
        Connect(loaded, *receivers.pStore);
        QVERIFY(loaded.Rehydrate(QJsonDocument::fromJson(text).toVariant()));
        QCOMPARE(Link(loaded, szFirst), QStringLiteral("em373xReceiver/em-1"));
        QCOMPARE(Link(loaded, szSecond), QStringLiteral("em373xReceiver/em-1"));

        // Without a receiver store nothing is linked.
        ChannelStore alone(nullptr);
        QVERIFY(alone.Rehydrate(QJsonDocument::fromJson(text).toVariant()));
        QCOMPARE(Link(alone, szFirst), QString());
    }

    // ---- spreadsheet -------------------------------------------------------------------------------

    void exportWritesTheChannelSheetBesideOtherSheets()
    {
        QTemporaryDir dir;
        const QString szPath = dir.filePath("channels.xlsx");
        // The workbook exists beforehand with a sheet of its own. The export has to add its sheet
        // behind that one and leave the two cells A1 and A2 as they are.
        QVERIFY(WriteWithOpenpyxl(szPath, "book = openpyxl.Workbook()\n"
                                          "book.active.title = 'frequencyInventory'\n"
                                          "book.active['A1'] = 'frequency'\nbook.active['A2'] = 470.5\n"
                                          "book.save(path)\n"));
        ChannelStore store(nullptr);
        auto receivers = MakeReceivers(store);
        receivers.pAxient->Connect("ax-1", "R1");
        store.AddChannel({{"name", "Lead"}, {"rxId", "R1"}, {"group", 2}, {"frequency", 470.125}, {"slotIndex", 7}});
        store.AddChannel({{"name", "Spare"}, {"settingsLock", false}, {"slotIndex", 3}});
        // The action names both inventories, but only the channel store receives it here. It
        // writes its own sheet and does not touch the one for frequencies.
        Dispatch(store, "ExportInventory",
                 {{"szFileUrlString", QUrl::fromLocalFile(szPath).toString()},
                  {"inventoryIds", QStringList{"channelInventory", "frequencyInventory"}}});

        const QJsonObject dump = TestSupport::DumpWithOpenpyxl(szPath);
        QCOMPARE(SheetNamesOf(dump), (QStringList{"frequencyInventory", "channelInventory"}));
        const QJsonObject sheet = SheetOf(dump, "channelInventory");
        // The header row holds the item keys in alphabetical order, so the column number is the
        // position in this list plus one. A new channel item shifts the columns behind it and has
        // to be inserted here in its place.
        const QStringList keys{"frequency", "group",          "name",      "rxChannelNumber", "rxFamily",
                               "rxId",      "rxPanelVisible", "rxUuid",    "scenes",          "settingsLock",
                               "slotIndex", "txId",           "uiTabIndex"};
        // Indexed by row and then by column, both counted from 1 as in the sheet. Looking up a
        // cell that is not there gives an empty object.
        QMap<int, QMap<int, QJsonObject>> cells;
        for (const auto &cell : sheet.value("cells").toArray())
            cells[cell.toObject().value("row").toInt()][cell.toObject().value("column").toInt()] = cell.toObject();
        for (int i = 0; i < keys.size(); ++i)
        {
            QCOMPARE(cells[1][i + 1].value("value").toString(), keys.at(i));
            QVERIFY(cells[1][i + 1].value("bold").toBool());
            QCOMPARE(sheet.value("widths").toObject().value(QString::number(i + 1)).toDouble(), 20.0);
        }
        // Rows in ascending channel uuid order; find them by name.
        QMap<QString, QMap<QString, QJsonValue>> byName;
        for (int row = 2; row <= 3; ++row)
        {
            QMap<QString, QJsonValue> values;
            for (int column = 1; column <= keys.size(); ++column)
            {
                // Blank cells do not appear in the dump. Leaving them out of the map lets the
                // checks below tell a blank cell from a cell that holds false, 0 or an empty text.
                if (cells[row].contains(column))
                    values.insert(keys.at(column - 1), cells[row][column].value("value"));
            }
            byName.insert(values.value("name").toString(), values);
        }
        QCOMPARE(byName.size(), 2);
        const auto lead = byName.value("Lead");
        QCOMPARE(lead.value("frequency").toDouble(), 470.125);
        QCOMPARE(lead.value("group").toDouble(), 2.0);
        QCOMPARE(lead.value("slotIndex").toDouble(), 7.0);
        QCOMPARE(lead.value("rxFamily").toString(), QStringLiteral("axientReceiver"));
        QCOMPARE(lead.value("rxUuid").toString(), QStringLiteral("ax-1"));
        QVERIFY(!lead.contains("scenes"));
        const auto spare = byName.value("Spare");
        // The default passed to toBool is true, so a missing cell would fail this check. It passes
        // only if the sheet really holds false.
        QCOMPARE(spare.value("settingsLock").toBool(true), false);
        QVERIFY(!spare.contains("rxFamily") && !spare.contains("rxUuid"));
        QCOMPARE(SheetOf(dump, "frequencyInventory").value("cells").toArray().size(), 2);
    }

    void exportThenImportGivesTheSameChannelsUnderNewUuids()
    {
        QTemporaryDir dir;
        const QString szPath = dir.filePath("round.xlsx");
        ChannelStore store(nullptr);
        const QString szScene = AddScene(store);
        QStringList before;
        for (int i = 0; i < 4; ++i)
        {
            // The values differ from channel to channel, so a mixed-up row is noticed. Channel 2,
            // for example, has frequency 470.05, slot 8 and a visible panel, while channel 3 has
            // 470.075, slot 7 and a hidden one.
            before.append(store.AddChannel({{"name", QStringLiteral("Ch %1").arg(i)},
                                            {"txId", QStringLiteral("TX%1").arg(i)},
                                            {"rxId", QStringLiteral("RX%1").arg(i)},
                                            {"rxChannelNumber", QString::number(i + 1)},
                                            {"frequency", 470.0 + i * 0.025},
                                            {"group", i},
                                            {"slotIndex", 10 - i},
                                            {"rxPanelVisible", i % 2 == 0}}));
        }
        // The empty list puts the four channels into the scene, so the import has memberships to
        // clear.
        store.AddChannelsToScene({}, szScene);
        // Takes a copy of the rows before the import replaces them. They are sorted by name
        // because the uuids change with the import, and with them the order of the rows.
        const QList<QVariantMap> expected = [&store] {
            QList<QVariantMap> rows;
            for (int i = 0; i < store.GetChannelInventoryModel()->count(); ++i)
            {
                QVariantMap values;
                const QVariantMap row = store.GetChannelInventoryModel()->get(i);
                for (const char *key : {"name", "txId", "rxId", "rxChannelNumber", "frequency", "group", "slotIndex",
                                        "rxPanelVisible", "settingsLock", "uiTabIndex"})
                    values.insert(key, ValueIn(row, key));
                rows.append(values);
            }
            std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
                return a.value("name").toString() < b.value("name").toString();
            });
            return rows;
        }();
        store.ExportInventoryToExcel(szPath, {});
        QVERIFY(QFile::exists(szPath));

        // An empty list of inventories means no restriction, so the channel sheet is imported. The
        // count stays at 4 and not 8 because an import replaces the channel list and does not add
        // to it.
        Dispatch(store, "ImportInventory",
                 {{"szFileUrlString", QUrl::fromLocalFile(szPath).toString()}, {"inventoryIds", QStringList{}}});
        QCOMPARE(store.GetChannelInventoryModel()->count(), 4);
        QList<QVariantMap> after;
        for (int i = 0; i < store.GetChannelInventoryModel()->count(); ++i)
        {
            const QVariantMap row = store.GetChannelInventoryModel()->get(i);
            // None of the former uuids may return, since the sheet has no column for them. For the
            // same reason the channels come back without scenes, and the scene ends up empty.
            QVERIFY(!before.contains(row.value(s_szUuidKey).toString()));
            QVERIFY(IdsIn(row, "scenes").isEmpty());
            QVariantMap values;
            for (const QString &key : expected.first().keys())
                values.insert(key, ValueIn(row, key));
            after.append(values);
        }
        std::sort(after.begin(), after.end(),
                  [](const auto &a, const auto &b) { return a.value("name").toString() < b.value("name").toString(); });
        QCOMPARE(after, expected);
        QVERIFY(IdsIn(RowOf(store.GetSceneInventoryModel(), szScene), "channels").isEmpty());
        QVERIFY2(Warnings().isEmpty(), qPrintable(Warnings().join('\n')));
    }

    // An import lets every channel go in one change for the channel list and one for each scene,
    // as opening another session does: one by one, each channel cost the list's views and every
    // scene's list a pass over all the others.
    void everyChannelLeavesInOneChange()
    {
        ChannelStore store(nullptr);
        const QString szScene = AddScene(store);
        QStringList ids;
        for (int i = 0; i < 50; ++i)
            ids.append(store.AddChannel({{"name", QStringLiteral("Ch %1").arg(i)}}));
        store.AddChannelsToScene(ids, szScene);
        QTemporaryDir dir;
        const QString szPath = dir.filePath("fifty.xlsx");
        store.ExportInventoryToExcel(szPath, {});
        // The testers follow each model signal and abort the run on the first breach of the model
        // rules, such as a row count that does not fit the announced removal. Removing and
        // inserting many rows at once is where such a breach would be likely.
        QAbstractItemModelTester channelTester(store.GetChannelInventoryModel(),
                                               QAbstractItemModelTester::FailureReportingMode::Fatal);
        QAbstractItemModelTester sceneTester(store.GetSceneInventoryModel(),
                                             QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The spies are created after the fifty channels are in place, so they count nothing of
        // the setup.
        QSignalSpy removed(store.GetChannelInventoryModel(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(store.GetChannelInventoryModel(), &QAbstractItemModel::rowsInserted);
        QSignalSpy sceneChanged(store.GetSceneInventoryModel(), &QAbstractItemModel::dataChanged);

        Dispatch(store, "ImportInventory",
                 {{"szFileUrlString", QUrl::fromLocalFile(szPath).toString()}, {"inventoryIds", QStringList{}}});
        QCOMPARE(removed.count(), 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(store.GetChannelInventoryModel()->count(), 50);
        // The one stored scene loses its fifty members in a single row change. The built-in scene
        // holds no member list and must not report anything.
        QCOMPARE(sceneChanged.count(), 1);
        QVERIFY(IdsIn(RowOf(store.GetSceneInventoryModel(), szScene), "channels").isEmpty());
        // The search by name still finds exactly one channel, so the old "Ch 0" is gone and the
        // new one can be found after the bulk change.
        QVERIFY(store.FindChannels("name", "Ch 0").size() == 1);

        // Another session opened: the scenes go first, then every channel at once.
        removed.clear();
        QVERIFY(store.Rehydrate(QVariantMap()));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(store.GetChannelInventoryModel()->count(), 0);
        QVERIFY2(Warnings().isEmpty(), qPrintable(Warnings().join('\n')));
    }

    void inventoryIdsAndFilesThatDoNothing_data()
    {
        QTest::addColumn<QStringList>("inventoryIds");
        QTest::addColumn<bool>("bMissingFile");
        QTest::addColumn<bool>("bWebUrl");
        QTest::newRow("frequency only") << QStringList{"frequencyInventory"} << false << false;
        // The inventory names are compared with case, so this spelling selects nothing.
        QTest::newRow("wrong case") << QStringList{"ChannelInventory"} << false << false;
        QTest::newRow("missing file") << QStringList{"channelInventory"} << true << false;
        QTest::newRow("not a local file") << QStringList{"channelInventory"} << false << true;
    }

    void inventoryIdsAndFilesThatDoNothing()
    {
        QFETCH(QStringList, inventoryIds);
        QFETCH(bool, bMissingFile);
        QFETCH(bool, bWebUrl);
        QTemporaryDir dir;
        const QString szPath = dir.filePath("book.xlsx");
        ChannelStore source(nullptr);
        source.AddChannel({{"name", "From file"}});
        if (!bMissingFile)
            source.ExportInventoryToExcel(szPath, {});

        ChannelStore store(nullptr);
        const QString szChannel = store.AddChannel({{"name", "Kept"}});
        const QString szExport = dir.filePath("export.xlsx");
        const QString szUrl =
            bWebUrl ? QStringLiteral("http://127.0.0.1/book.xlsx") : QUrl::fromLocalFile(szPath).toString();
        Dispatch(store, "ImportInventory", {{"szFileUrlString", szUrl}, {"inventoryIds", inventoryIds}});
        // An import would have replaced the channel by one with a new uuid. The same uuid
        // therefore proves that nothing was imported, which the count of 1 alone could not show.
        QCOMPARE(store.GetChannelInventoryModel()->count(), 1);
        QCOMPARE(store.GetChannelInventoryModel()->get(0).value(s_szUuidKey).toString(), szChannel);
        const QString szExportUrl =
            bWebUrl ? QStringLiteral("http://127.0.0.1/export.xlsx") : QUrl::fromLocalFile(szExport).toString();
        Dispatch(store, "ExportInventory", {{"szFileUrlString", szExportUrl}, {"inventoryIds", inventoryIds}});
        // An export is expected in one row only. "frequency only" and "wrong case" do not select
        // the channel list, and the web address is no local file. In the "missing file" row just
        // the file to import is missing, so its export goes through.
        QCOMPARE(QFile::exists(szExport), !bWebUrl && bMissingFile);
    }

    void exportToATypedNameImportsBackQuietly_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("bFrequencies");
        // "%1" is the work folder.
        // The file dialog puts the suffix on; the stores write the file they are given.
        QTest::newRow("a path, no frequencies") << "%1/show.xlsx"
                                                << "show.xlsx" << false;
        QTest::newRow("a path") << "%1/show.xlsx"
                                << "show.xlsx" << true;
        QTest::newRow("file URL") << "file://%1/show.xlsx"
                                  << "show.xlsx" << true;
    }

    void exportToATypedNameImportsBackQuietly()
    {
        QFETCH(QString, given);
        QFETCH(QString, written);
        QFETCH(bool, bFrequencies);
        QTemporaryDir dir;
        ChannelStore channels(nullptr);
        FrequencyStore frequencies(nullptr);
        AddChannel(channels, "R1", "Lead");
        AddChannel(channels, "R2", "Bass");
        if (bFrequencies)
            frequencies.AddFrequency({{"frequency", 470.125}});
        QSignalSpy failures(&channels, &Store::fileOperationFailed);
        QSignalSpy frequencyFailures(&frequencies, &Store::fileOperationFailed);
        DispatchToBoth(channels, frequencies, "ExportInventory", given.arg(dir.path()));
        // The folder must hold the one workbook and nothing else, so neither a second file with a
        // changed name nor a leftover work file may remain.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
        QCOMPARE(failures.size() + frequencyFailures.size(), 0);
        const QJsonObject dump = TestSupport::DumpWithOpenpyxl(dir.filePath(written));
        // An empty frequency list produces no sheet, so the workbook has one sheet without
        // frequencies and two with them.
        QCOMPARE(dump.value("sheets").toArray().size(), bFrequencies ? 2 : 1);

        // Importing our own export: a list the workbook has no sheet for is kept, and nothing
        // warns about the sheet it lacks.
        ChannelStore importedChannels(nullptr);
        FrequencyStore importedFrequencies(nullptr);
        importedFrequencies.AddFrequency({{"frequency", 606.0}});
        LogCapture::Clear();
        DispatchToBoth(importedChannels, importedFrequencies, "ImportInventory", dir.filePath(written));
        QStringList names;
        for (int i = 0; i < importedChannels.GetChannelInventoryModel()->count(); ++i)
            names.append(ValueIn(importedChannels.GetChannelInventoryModel()->get(i), "name").toString());
        std::sort(names.begin(), names.end());
        QCOMPARE(names, (QStringList{"Bass", "Lead"}));
        // The size is 1 on both paths, for different reasons. With no frequency sheet the 606.0
        // added above is kept, and with one it is replaced by the 470.125 from the file. A size of
        // 2 would mean that the import had added to the list.
        QCOMPARE(importedFrequencies.GetInventory()->Size(), 1);
        QVERIFY2(Warnings().isEmpty(), qPrintable(Warnings().join('\n')));
    }

    void exportOntoWhatIsNoWorkbookTellsTheUser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("text file") << "notes.xlsx" << QByteArray("frequency\n600\n")
                                   << "The file is not a workbook. It was left as it is.";
        // Empty content means that no file is created. The path points into a folder that does not
        // exist, so the writing itself has to fail.
        QTest::newRow("missing folder") << "missing/show.xlsx" << QByteArray() << "The workbook could not be written";
    }

    void exportOntoWhatIsNoWorkbookTellsTheUser()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString szPath = dir.filePath(name);
        if (!content.isEmpty())
        {
            QFile file(szPath);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        ChannelStore channels(nullptr);
        FrequencyStore frequencies(nullptr);
        AddChannel(channels, "R1", "Lead");
        frequencies.AddFrequency({{"frequency", 470.125}});
        QSignalSpy failures(&channels, &Store::fileOperationFailed);
        QSignalSpy frequencyFailures(&frequencies, &Store::fileOperationFailed);
        DispatchToBoth(channels, frequencies, "ExportInventory", szPath);

        // Each store says so, in the same words, so the window shows it once.
        QCOMPARE(failures.size(), 1);
        QCOMPARE(frequencyFailures.size(), 1);
        // The whole argument lists are compared: title, path and reason.
        QCOMPARE(failures.at(0), frequencyFailures.at(0));
        QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("The spreadsheet was not exported"));
        QCOMPARE(failures.at(0).at(1).toString(), szPath);
        // Only the start is compared, so a more detailed cause may follow the fixed words.
        QVERIFY2(failures.at(0).at(2).toString().startsWith(reason), qPrintable(failures.at(0).at(2).toString()));
        // The file is left alone.
        QFile file(szPath);
        // If the file cannot be opened the result is an empty array. That equals the expected
        // content of the missing folder row, so the one comparison covers both an untouched file
        // and a file that was never made.
        QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), content);
    }

    void exportsOfOneSessionAreEqualCellByCell_data()
    {
        // The session's first sort level (none: the grid's own order, the highest slot first).
        QTest::addColumn<QString>("role");
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<QStringList>("names");
        // "Mic 2" and "Lead" share slot 5: their values decide between them (frequency first).
        QTest::newRow("the grid's own order")
            << QString() << int(Qt::AscendingOrder) << QStringList{"bass", "Mic 10", "Mic 2", "Lead", "Drums", "Mic 1"};
        // Upper and lower case count the same, so "bass" comes before "Drums". Numbers within a
        // name compare as numbers, so "Mic 2" comes before "Mic 10".
        QTest::newRow("by name") << "name" << int(Qt::AscendingOrder)
                                 << QStringList{"bass", "Drums", "Lead", "Mic 1", "Mic 2", "Mic 10"};
        QTest::newRow("by frequency, descending") << "frequency" << int(Qt::DescendingOrder)
                                                  << QStringList{"Mic 10", "Lead", "Mic 2", "Mic 1", "Drums", "bass"};
        // This level is switched on like the others, but its role name is "-", the value of an
        // unused level. It must have no effect, and the order is the grid's own again.
        QTest::newRow("a level that is off")
            << "-" << int(Qt::DescendingOrder) << QStringList{"bass", "Mic 10", "Mic 2", "Lead", "Drums", "Mic 1"};
    }

    // One session, made twice from one workbook (each import gives the channels new ids), exports
    // the same workbook: its rows in the order the grid shows them, the frequencies ascending.
    void exportsOfOneSessionAreEqualCellByCell()
    {
        QFETCH(QString, role);
        QFETCH(int, sortOrder);
        QFETCH(QStringList, names);
        QTemporaryDir dir;
        // Names sort as in an English locale, whatever the machine's (the C locale compares code points).
        const QLocale previousLocale;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto restoreLocale = qScopeGuard([&previousLocale] { QLocale::setDefault(previousLocale); });
        const QString szSource = dir.filePath("source.xlsx");
        const QList<QVariantMap> channelRows{
            {{"name", "Mic 2"}, {"slotIndex", 5}, {"frequency", 520.5}},
            {{"name", "Drums"}, {"slotIndex", 3}, {"frequency", 480.25}},
            {{"name", "Mic 10"}, {"slotIndex", 7}, {"frequency", 610.0}},
            {{"name", "Mic 1"}, {"slotIndex", 1}, {"frequency", 500.0}},
            {{"name", "Lead"}, {"slotIndex", 5}, {"frequency", 600.125}},
            {{"name", "bass"}, {"slotIndex", 8}, {"frequency", 470.0}},
        };
        QVERIFY(
            Utils::ExportExcelFileSheet(szSource, "channelInventory", {"name", "slotIndex", "frequency"}, channelRows));
        // The second call writes to the same file and adds its sheet beside the first. The
        // frequencies are given out of order, so an ascending export cannot come from simply
        // keeping the input order.
        QVERIFY(Utils::ExportExcelFileSheet(
            szSource, "frequencyInventory", {"frequency"},
            {{{"frequency", 606.5}}, {{"frequency", 470.125}}, {{"frequency", 512.0}}, {{"frequency", 490.75}}}));
        QStringList exports;
        for (int i = 0; i < 2; ++i)
        {
            // New stores for each pass mean new channel uuids. If the row order depended on them
            // anywhere, the two workbooks could differ.
            ChannelStore channels(nullptr);
            FrequencyStore frequencies(nullptr);
            DispatchToBoth(channels, frequencies, "ImportInventory", szSource);
            QCOMPARE(channels.GetChannelInventoryModel()->count(), int(channelRows.size()));
            // A session's three levels; the first one as the row says, the others off.
            QVERIFY(channels.Rehydrate(channels.Dehydrate()));
            QCOMPARE(channels.GetSorterInventoryModel()->count(), 3);
            if (!role.isEmpty())
            {
                const QString szLevel = channels.GetSorterInventoryModel()->get(0).value("modelUuid").toString();
                channels.SorterConfigSetRequest(szLevel, "roleName", role);
                channels.SorterConfigSetRequest(szLevel, "sortOrder", sortOrder);
                channels.SorterConfigSetRequest(szLevel, "enabled", true);
            }
            exports.append(dir.filePath(QStringLiteral("export-%1.xlsx").arg(i)));
            DispatchToBoth(channels, frequencies, "ExportInventory", exports.last());
        }

        const QJsonObject first = TestSupport::DumpWithOpenpyxl(exports.at(0));
        const QJsonObject second = TestSupport::DumpWithOpenpyxl(exports.at(1));
        QCOMPARE(SheetNamesOf(first), (QStringList{"channelInventory", "frequencyInventory"}));
        for (const QString &szSheet : SheetNamesOf(first))
        {
            const QJsonArray cells = SheetOf(first, szSheet).value("cells").toArray();
            QVERIFY(!cells.isEmpty());
            QCOMPARE(SheetOf(second, szSheet).value("cells").toArray(), cells);
        }
        // The columns of a sheet, top to bottom, by the key in row 1.
        const auto column = [&first](const QString &szSheet, const QString &szKey) {
            const QJsonArray cells = SheetOf(first, szSheet).value("cells").toArray();
            int nColumn = 0;
            QVariantList values;
            for (const auto &cell : cells)
            {
                const QJsonObject object = cell.toObject();
                if (object.value("row").toInt() == 1 && object.value("value").toString() == szKey)
                    nColumn = object.value("column").toInt();
                else if (nColumn > 0 && object.value("column").toInt() == nColumn)
                    values.append(object.value("value").toVariant());
            }
            return values;
        };
        QStringList exportedNames;
        for (const QVariant &name : column("channelInventory", "name"))
            exportedNames.append(name.toString());
        QCOMPARE(exportedNames, names);
        QCOMPARE(column("frequencyInventory", "frequency"), (QVariantList{470.125, 490.75, 512.0, 606.5}));
    }

    void exportWithoutChannelsWritesNothing()
    {
        QTemporaryDir dir;
        ChannelStore store(nullptr);
        store.ExportInventoryToExcel(dir.filePath("none.xlsx"), {});
        QVERIFY(!QFile::exists(dir.filePath("none.xlsx")));
    }

    void importOfAnOpenpyxlWorkbook_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("warnings");
        // A sheet with a header but no rows is a valid, empty list. The import then removes the
        // old channel and brings in none, without a warning.
        QTest::newRow("key row only") << "sheet.append(['name', 'rxId'])\n" << QStringList() << QStringList();
        // The one warning is for "colour", which is no channel item. "rxFamily" and "rxUuid" are
        // known items, so they raise no warning, but their values must not be used: the file says
        // "gone-1" while the connected receiver is ax-1.
        QTest::newRow("text, numbers, booleans and an unknown column")
            << "sheet.append(['name', 'group', 'frequency', 'settingsLock', 'rxId', 'colour', 'rxFamily', 'rxUuid'])\n"
               "sheet.append(['Lead', 3, 470.125, False, 'R1', 'red', 'axientReceiver', 'gone-1'])\n"
               "sheet.append([42, None, 500, True, 7, None, None, None])\n"
            << QStringList{"42", "Lead"} << QStringList{"Inventory ID not found :  \"colour\""};
    }

    void importOfAnOpenpyxlWorkbook()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, names);
        QFETCH(QStringList, warnings);
        QTemporaryDir dir;
        const QString szPath = dir.filePath("made.xlsx");
        QVERIFY(WriteWithOpenpyxl(szPath, "book = openpyxl.Workbook()\nsheet = book.active\n"
                                          "sheet.title = 'channelInventory'\n" +
                                              code + "book.save(path)\n"));
        ChannelStore store(nullptr);
        auto receivers = MakeReceivers(store);
        receivers.pAxient->Connect("ax-1", "R1");
        const QString szScene = AddScene(store);
        // The old channel and its membership are there to show that the import clears both.
        store.AddChannelsToScene({AddChannel(store, "", "Old")}, szScene);
        LogCapture::Clear();
        store.ImportInventoryFromExcel(szPath, {"channelInventory"});

        QStringList imported;
        for (int i = 0; i < store.GetChannelInventoryModel()->count(); ++i)
            imported.append(ValueIn(store.GetChannelInventoryModel()->get(i), "name").toString());
        std::sort(imported.begin(), imported.end());
        QCOMPARE(imported, names);
        QCOMPARE(Warnings(), warnings);
        QVERIFY(IdsIn(RowOf(store.GetSceneInventoryModel(), szScene), "channels").isEmpty());
        // The sheet without rows has nothing more to check, and the lookups below would find no
        // channel.
        if (names.isEmpty())
            return;
        const QString szLead = store.FindChannels("name", "Lead").value(0);
        const QVariantMap lead = RowOf(store.GetChannelInventoryModel(), szLead);
        QCOMPARE(ValueIn(lead, "group").toUInt(), 3u);
        QCOMPARE(ValueIn(lead, "frequency").toDouble(), 470.125);
        QCOMPARE(ValueIn(lead, "settingsLock").toBool(), false);
        QCOMPARE(ValueIn(lead, "rxId").toString(), QStringLiteral("R1"));
        // The link is never taken from the file: it comes from the receiver with that Device ID.
        QCOMPARE(Link(store, szLead), QStringLiteral("axientReceiver/ax-1"));
        // The second row tests the conversions. The number 42 becomes the name "42", the number 7
        // becomes the Device ID "7", and the blank group cell leaves the default 0. No receiver
        // has the Device ID "7", so this channel stays without a link.
        const QVariantMap numeric = RowOf(store.GetChannelInventoryModel(), store.FindChannels("name", "42").value(0));
        QCOMPARE(ValueIn(numeric, "group").toUInt(), 0u);
        QCOMPARE(ValueIn(numeric, "settingsLock").toBool(), true);
        QCOMPARE(ValueIn(numeric, "frequency").toDouble(), 500.0);
        QCOMPARE(ValueIn(numeric, "rxId").toString(), QStringLiteral("7"));
        QCOMPARE(Link(store, store.FindChannels("name", "42").value(0)), QString());
    }
};

// Provides a main function with a QCoreApplication, so the event loop that delivers the queued
// receiver reports is there without any display. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_ChannelStore)
#include "tst_channelstore.moc"
