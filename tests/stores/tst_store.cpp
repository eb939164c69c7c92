/*
 * Checks the base store through a small derived one with a bounded config leaf, a status leaf and
 * a map list. A test builds a store, changes it by a direct request, by restoring a saved form or
 * by a dispatched action, then compares three views of the same data: the attribute tree, the QML
 * property map that mirrors it, and the dehydrated form. The table test patches forms that a
 * second store has written, so they have the shape a restore expects. Log capture is installed
 * before each test and removed after it, which lets a table row demand exact warning texts.
 */
#include "LogCapture.h"
#include "QFActionCreator.h"
#include "Store.h"
#include "TestSupport.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using K7V::AttributeItem;
using K7V::StoreAttributes;
using TestSupport::LogCapture;

namespace
{
const QString s_szLevel = QStringLiteral("level");
const QString s_szMeter = QStringLiteral("meter");
const QString s_szZones = QStringLiteral("zones");

/// A store with a config leaf "level" (0..10, default 3), a status leaf "meter" and a map list
/// "zones" holding one zone with a config leaf "gain"; or, bare, with nothing of its own.
class TestStore : public K7V::Store
{
    Q_OBJECT

public:
    // Init() runs here and not in the base constructor, because a virtual call made while the base
    // is being built would not reach this class's CreateStoreAttributes(). By then m_bBare is set,
    // which that method reads.
    explicit TestStore(bool bBare = false, QObject *parent = nullptr)
        : Store(QStringLiteral("testStore"), 1, parent), m_bBare(bBare)
    {
        Init();
    }

    QString GetId() const override { return QStringLiteral("testStore"); }
    int GetVersion() const override { return 1; }
    // Follows the base's pointer on each call, so a test reads the tree the store holds at that
    // moment, also after a Rehydrate().
    StoreAttributes &Tree() { return *m_pStoreAttributes; }

    // Types in order of arrival. The list also takes actions meant for other stores, since
    // OnDispatched() appends before it looks at the store id.
    QStringList actions;

protected:
    void OnDispatched(const QString &type, const QJSValue &message) override
    {
        actions.append(type);
        // The type is tested first, so an undefined message of another type is not searched for
        // properties. "nestedItems" is not read, so an action can reach top-level leaves only.
        if (type == "SetStoreConfigRequest" && message.property("szStoreId").toString() == GetId())
            RequestSetConfig(message.property("szItem").toString(), message.property("value").toVariant());
    }

    // Builds the schema on top of the identity leaves, which the base supplies: a bare store still
    // has "id" and its store id and version. A leaf is added before its limits are set, and the
    // default 3 lies inside 0..10.
    void CreateStoreAttributes() override
    {
        if (m_bBare)
            return;
        m_pStoreAttributes->AddConfig(s_szLevel, AttributeItem::SignedInteger, 3);
        m_pStoreAttributes->SetSubItemValue(s_szLevel, "valueMin", 0);
        m_pStoreAttributes->SetSubItemValue(s_szLevel, "valueMax", 10);
        m_pStoreAttributes->AddStatus(s_szMeter, AttributeItem::SignedInteger, 0);
        // Adding a leaf under the path zones/z1 also brings the list and its entry into being. The
        // entry gets its own "id" leaf holding "z1", which the model test reads back.
        m_pStoreAttributes->AddConfig({{s_szZones, "z1"}}, "gain", AttributeItem::SignedInteger, 0);
    }

private:
    bool m_bBare;
};

// QuickFlux dispatches a signal under the signal's name, with the parameter names as the message's
// properties. Renaming szStoreId, szItem or value here would leave OnDispatched() reading
// undefined.
class Actions : public QFActionCreator
{
    Q_OBJECT

signals:
    void SetStoreConfigRequest(QString szStoreId, QVariantMap nestedItems, QString szItem, QVariant value);
};

// Keeps the captured warnings in order and drops lines of other levels, so debug output cannot
// upset a comparison with an exact list.
QStringList Warnings()
{
    QStringList texts;
    for (const auto &line : LogCapture::Raw())
    {
        if (line.type == QtWarningMsg)
            texts.append(line.text);
    }
    return texts;
}

// Lets a real store write the form, then patches its identity. SavedForm(5, "channelStore") is a
// valid form with level 5 and a foreign store id; an invalid storeId removes that leaf altogether.
// A level outside 0..10 would be clamped before it is saved.
QVariantMap SavedForm(int level, const QVariant &storeId = "testStore", const QVariant &version = 1)
{
    TestStore source;
    source.RequestSetConfig(s_szLevel, level);
    QVariantMap form = source.Dehydrate().toMap();
    // toMap() returns copies, so the edited leaves have to be put back into the form below.
    QVariantMap idLeaf = form[StoreAttributes::Item::szStoreId].toMap();
    QVariantMap versionLeaf = form[StoreAttributes::Item::szStoreVersion].toMap();
    idLeaf["value"] = storeId;
    versionLeaf["value"] = version;
    if (storeId.isValid())
        form[StoreAttributes::Item::szStoreId] = idLeaf;
    else
        form.remove(StoreAttributes::Item::szStoreId);
    form[StoreAttributes::Item::szStoreVersion] = versionLeaf;
    return form;
}

// Reads a top-level leaf only: "zones" is a list in the model, and its toMap() is empty. A missing
// key gives an invalid value, which toInt() turns into 0.
QVariant ModelValue(TestStore &store, const QString &key)
{
    return store.GetAttributeModel()->value(key).toMap().value("value");
}
} // namespace

class TestStoreBase : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this pair around each data row too, so no row sees the lines of the row before.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void initMirrorsTheTreeInTheModel();
    void edgeCases_data();
    void edgeCases();
    void clampedValueRestoresClampedInTreeAndModel();
    void savedFormRoundTripsThroughJson();
    void bareStoreSavesOnlyItsIdentity();
    void cleanKeepsIdAndVersion();
    void storeIsAHydratorAndActsOnDispatchedActions();
};

void TestStoreBase::initMirrorsTheTreeInTheModel()
{
    TestStore store;
    QQmlPropertyMap *model = store.property("storeAttributeModel").value<QQmlPropertyMap *>();
    QCOMPARE(model, store.GetAttributeModel());
    // With C++ ownership the QML garbage collector leaves the model alone, although QML gets at it
    // through a property.
    QCOMPARE(QQmlEngine::objectOwnership(model), QQmlEngine::CppOwnership);
    // The comparison covers the order as well: the keys come sorted by name, not in the order in
    // which the leaves were added.
    QCOMPARE(model->keys(), (QStringList{"id", s_szLevel, s_szMeter, StoreAttributes::Item::szStoreId,
                                         StoreAttributes::Item::szStoreVersion, s_szZones}));
    QCOMPARE(model->value(s_szLevel).toMap(), store.Tree().GetSubItemMap(s_szLevel));
    QCOMPARE(model->value(s_szLevel).toMap().value("valueMax").toInt(), 10);
    QCOMPARE(ModelValue(store, StoreAttributes::Item::szStoreId).toString(), "testStore");
    // A map list shows as a list with one map per entry, and the entry's key is found in its "id"
    // leaf.
    const QVariantList zones = model->value(s_szZones).toList();
    QCOMPARE(zones.size(), 1);
    QCOMPARE(zones[0].toMap().value("id").toMap().value("value").toString(), "z1");
}

void TestStoreBase::edgeCases_data()
{
    // Each row starts from a store whose "level" was set to 7, and does one thing to it.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("warnings");
    // The number of hydratableDataChanged signals the operation may cause.
    QTest::addColumn<int>("hydratable");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("meter");

    const QVariant otherStore = QVariant::fromValue(SavedForm(5, "channelStore"));
    const QVariant noStoreId = QVariant::fromValue(SavedForm(5, QVariant()));
    const QVariant version2 = QVariant::fromValue(SavedForm(5, "testStore", 2));
    QVariantMap extra = SavedForm(5);
    // A complete leaf, as a saved form would hold it; value type 1 is also the one the saved store
    // version carries.
    extra["extra"] = QVariantMap{{"attributeType", "config"}, {"valueType", 1}, {"value", 4}};
    const QStringList none;

    // An empty, null or unusable form counts as success and returns the store to its defaults:
    // level goes from 7 to 3, without a change signal.
    QTest::newRow("rehydrate empty map") << "rehydrate"
                                         << "" << QVariant(QVariantMap()) << true << none << 0 << 3 << 0;
    QTest::newRow("rehydrate null") << "rehydrate"
                                    << "" << QVariant() << true << none << 0 << 3 << 0;
    QTest::newRow("rehydrate not a map") << "rehydrate"
                                         << "" << QVariant("level=5") << true << none << 0 << 3 << 0;
    // A refused form resets the store all the same. The level ends at the default 3, neither the 7
    // held before nor the 5 in the form.
    QTest::newRow("rehydrate other store")
        << "rehydrate"
        << "" << otherStore << false << QStringList{R"(Failed to rehydrate store: Store ID mismatch :  "testStore")"}
        << 0 << 3 << 0;
    QTest::newRow("rehydrate without store id")
        << "rehydrate"
        << "" << noStoreId << false << QStringList{R"(Failed to rehydrate store: Store ID mismatch :  "testStore")"}
        << 0 << 3 << 0;
    QTest::newRow("rehydrate version 2") << "rehydrate"
                                         << "" << version2 << false
                                         << QStringList{R"(Failed to rehydrate store: Store version mismatch :  1)"}
                                         << 0 << 3 << 0;
    // "extra" is not an argument of the restore; it tells the checks at the end that the tree must
    // now hold that key.
    QTest::newRow("rehydrate with a key the schema lacks")
        << "rehydrate"
        << "extra" << QVariant::fromValue(extra) << true << none << 0 << 5 << 0;
    // For the "set" rows the result column is a filler, since only a restore returns something
    // that is compared.
    QTest::newRow("set unknown item") << "set"
                                      << "volume" << QVariant(4) << true
                                      << QStringList{R"(The requested attribute does not exist:  "volume")"} << 0 << 7
                                      << 0;
    QTest::newRow("set unknown item to null") << "set"
                                              << "volume" << QVariant() << true << none << 0 << 7 << 0;
    QTest::newRow("set the value held") << "set" << s_szLevel << QVariant(7) << true << none << 0 << 7 << 0;
    // A status leaf changes in the tree and the model but is not saved, hence no signal.
    QTest::newRow("set a status leaf") << "set" << s_szMeter << QVariant(9) << true << none << 0 << 7 << 9;
    QTest::newRow("set a config leaf") << "set" << s_szLevel << QVariant(8) << true << none << 1 << 8 << 0;
    // 99 is cut to 10, which still differs from the 7 held, so one change is signalled.
    QTest::newRow("set a config leaf above its maximum")
        << "set" << s_szLevel << QVariant(99) << true << none << 1 << 10 << 0;
    QTest::newRow("set a leaf in a map list") << "set"
                                              << "gain" << QVariant(6) << true << none << 1 << 7 << 0;
    // Every value offered differs from the one held ("" for the id, "testStore" and 1 for the
    // others), so the refusal cannot be mistaken for an unchanged value.
    for (const QString &readOnly :
         {QStringLiteral("id"), StoreAttributes::Item::szStoreId, StoreAttributes::Item::szStoreVersion})
    {
        QTest::addRow("set %s", qPrintable(readOnly))
            << "set" << readOnly << QVariant(readOnly == "id" ? QVariant("x") : QVariant(2)) << true
            << QStringList{QStringLiteral(R"(The requested attribute is read-only:  "%1")").arg(readOnly)} << 0 << 7
            << 0;
    }
}

void TestStoreBase::edgeCases()
{
    QFETCH(QString, operation);
    QFETCH(QString, item);
    QFETCH(QVariant, value);
    QFETCH(bool, result);
    QFETCH(QStringList, warnings);
    QFETCH(int, hydratable);
    QFETCH(int, level);
    QFETCH(int, meter);

    TestStore store;
    // 7 differs from the default 3 and from the 5 in the saved forms, so the final level tells
    // what happened: 3 is a reset, 5 a restore, 7 untouched.
    store.RequestSetConfig(s_szLevel, 7);
    const QVariantMap identityBefore = store.Dehydrate().toMap();
    // The spy starts and the log is cleared after the setup, so that setting 7 counts neither as a
    // change nor as a source of warnings.
    QSignalSpy hydratableSpy(&store, &K7V::Store::hydratableDataChanged);
    LogCapture::Clear();

    if (operation == "rehydrate")
    {
        QCOMPARE(store.Rehydrate(value), result);
    }
    else if (item == "gain")
    {
        // The zone's leaf needs its path; by name alone "gain" would be looked for at the top
        // level.
        store.RequestSetConfig({{s_szZones, "z1"}}, item, value);
        QCOMPARE(store.Tree().GetValue({{s_szZones, "z1"}}, item).toInt(), value.toInt());
        const QVariantList zones = store.GetAttributeModel()->value(s_szZones).toList();
        QCOMPARE(zones[0].toMap().value("gain").toMap().value("value").toInt(), value.toInt());
    }
    else
    {
        store.RequestSetConfig(item, value);
    }

    QCOMPARE(Warnings(), warnings);
    QCOMPARE(hydratableSpy.count(), hydratable);
    QCOMPARE(store.Tree().GetValue(s_szLevel).toInt(), level);
    QCOMPARE(ModelValue(store, s_szLevel).toInt(), level);
    QCOMPARE(store.Tree().GetValue(s_szMeter).toInt(), meter);
    QCOMPARE(ModelValue(store, s_szMeter).toInt(), meter);
    // The store's identity never changes.
    const QVariantMap identityAfter = store.Dehydrate().toMap();
    for (const QString &key :
         {QStringLiteral("id"), StoreAttributes::Item::szStoreId, StoreAttributes::Item::szStoreVersion})
        QCOMPARE(identityAfter.value(key), identityBefore.value(key));
    // A stored key the schema lacks reaches the tree but not the model.
    QCOMPARE(store.Tree().Contains("extra"), item == "extra");
    QVERIFY(!store.GetAttributeModel()->contains("extra"));
}

void TestStoreBase::clampedValueRestoresClampedInTreeAndModel()
{
    QVariantMap form = SavedForm(5);
    QVariantMap level = form[s_szLevel].toMap();
    // The excess value is written into the finished form, because a store asked to save 99 would
    // already have clamped it to 10.
    level["value"] = 99;
    form[s_szLevel] = level;

    TestStore store;
    QSignalSpy hydratableSpy(&store, &K7V::Store::hydratableDataChanged);
    QVERIFY(store.Rehydrate(form));
    QCOMPARE(store.Tree().GetValue(s_szLevel).toInt(), 10);
    QCOMPARE(ModelValue(store, s_szLevel).toInt(), 10);
    QCOMPARE(store.GetAttributeModel()->value(s_szLevel).toMap(), store.Tree().GetSubItemMap(s_szLevel));
    QCOMPARE(store.Dehydrate().toMap()[s_szLevel].toMap().value("value").toInt(), 10);
    // A restore signals no change, even where it had to correct a value.
    QCOMPARE(hydratableSpy.count(), 0);
}

void TestStoreBase::savedFormRoundTripsThroughJson()
{
    TestStore source;
    source.RequestSetConfig(s_szLevel, 6);
    source.RequestSetConfig({{s_szZones, "z1"}}, "gain", 2);
    // A value other than the default in the status leaf, so that its absence below is not just
    // that of an untouched leaf.
    source.RequestSetConfig(s_szMeter, 4);
    const QByteArray json = QJsonDocument::fromVariant(source.Dehydrate()).toJson(QJsonDocument::Compact);
    QVERIFY(!json.contains("meter")); // status leaves are not saved

    // Python's json reads it as the format says and writes it back.
    const auto python = TestSupport::RunPython(R"(
import json, sys
form = json.load(sys.stdin)
assert sorted(form) == ["id", "level", "storeId", "storeVersion", "zones"], sorted(form)
assert form["storeId"] == {"attributeType": "property", "valueType": 4, "value": "testStore"}, form["storeId"]
assert form["storeVersion"] == {"attributeType": "property", "valueType": 1, "value": 1}, form["storeVersion"]
assert form["id"] == {"attributeType": "property", "valueType": 4, "value": ""}, form["id"]
assert form["level"]["value"] == 6 and form["level"]["valueMax"] == 10 and form["level"]["attributeType"] == "config"
assert len(form["level"]) == 9, form["level"]
assert form["zones"][0]["gain"]["value"] == 2 and form["zones"][0]["id"]["value"] == "z1"
json.dump(form, sys.stdout)
)",
                                               {}, json);
    // A failed assert makes Python exit with a code other than 0, and its error text shows the
    // part of the form that differed.
    QVERIFY2(python.exitCode == 0, python.err.constData());

    TestStore restored;
    QVERIFY(restored.Rehydrate(QJsonDocument::fromJson(python.out).toVariant()));
    // Python's own spacing does not matter, since Qt parses its output and writes the restored
    // form again. QJsonDocument writes object keys sorted, so equal content gives equal bytes.
    QCOMPARE(QJsonDocument::fromVariant(restored.Dehydrate()).toJson(QJsonDocument::Compact), json);
    QCOMPARE(ModelValue(restored, s_szLevel).toInt(), 6);
}

void TestStoreBase::bareStoreSavesOnlyItsIdentity()
{
    TestStore store(true);
    QCOMPARE(store.Dehydrate().toMap().keys(),
             (QStringList{"id", StoreAttributes::Item::szStoreId, StoreAttributes::Item::szStoreVersion}));
}

void TestStoreBase::cleanKeepsIdAndVersion()
{
    TestStore store;
    QSignalSpy hydratableSpy(&store, &K7V::Store::hydratableDataChanged);
    store.Clean();
    // Cleaning drops both leaves and the zone list from the tree, but not the identity.
    QCOMPARE(store.Tree().GetMap().keys(),
             (QStringList{"id", StoreAttributes::Item::szStoreId, StoreAttributes::Item::szStoreVersion}));
    QCOMPARE(store.Tree().GetValue(StoreAttributes::Item::szStoreId).toString(), "testStore");
    QCOMPARE(store.Tree().GetValue(StoreAttributes::Item::szStoreVersion).toInt(), 1);
    QCOMPARE(hydratableSpy.count(), 0);
    QVERIFY(store.GetAttributeModel()->contains(s_szLevel)); // the model is not touched
}

void TestStoreBase::storeIsAHydratorAndActsOnDispatchedActions()
{
    TestStore store;
    K7V::Hydrator *hydrator = qobject_cast<K7V::Hydrator *>(&store);
    QVERIFY(hydrator);
    // The interface may sit at another address inside the store than the QObject part, so the
    // lookup by name is compared with the cast interface pointer and not with &store.
    QCOMPARE(store.qt_metacast("Hydrator"), static_cast<void *>(hydrator));
    QCOMPARE(hydrator->Dehydrate(), store.Dehydrate());

    QQmlEngine engine;
    Actions actions;
    actions.registerSignals(&engine);
    store.bind(&actions);
    emit actions.SetStoreConfigRequest("otherStore", {}, s_szLevel, 9);
    emit actions.SetStoreConfigRequest("testStore", {}, s_szLevel, 9);
    // Both actions reach the store, which records them alike; the one for "otherStore" goes no
    // further than that record.
    QCOMPARE(store.actions, (QStringList{"SetStoreConfigRequest", "SetStoreConfigRequest"}));
    QCOMPARE(ModelValue(store, s_szLevel).toInt(), 9);

    // The one-argument slot hands on an undefined message.
    QVERIFY(QMetaObject::invokeMethod(&store, "OnDispatched", Q_ARG(QString, "SaveSession")));
    QCOMPARE(store.actions.last(), "SaveSession");
}

// The classes with Q_OBJECT are defined in this source file, so moc's output has to be included
// after them.
QTEST_GUILESS_MAIN(TestStoreBase)
#include "tst_store.moc"
