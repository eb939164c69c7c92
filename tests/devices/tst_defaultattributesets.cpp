/*
 * Checks the default attribute trees that the gateway, transmitter and receiver device classes
 * build, mainly by comparing them with JSON fixtures. A data row carries a fixture name, a builder
 * and the values expected to be filled in; the test runs the builder and then walks the fixture's
 * items against the resulting map. Key order, kind, value type and sub-item names all have to
 * agree, so a change to a default set must be made in its fixture too. Further tests cover the
 * family argument, the independence of two trees, the attributes a newly constructed device starts
 * with, and the exact text of some keys.
 */
#include "GatewayDevice.h"
#include "MapAttributeItem.h"
#include "MapListAttributeItem.h"
#include "ReceiverDevice.h"
#include "TestSupport.h"
#include "TransmitterDevice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QtTest>

#include <functional>

using namespace K7V;

namespace
{
using Builder_t = std::function<QSharedPointer<NestedMapAttributeItem>(QSharedPointer<DeviceAttributes> &)>;
using Maker_t = std::function<QSharedPointer<DeviceAttributes>()>;

// One path step is a list key followed by an id inside that list, so this leads to channel "1".
// The antenna and slot rows spell out the same step and add a second one.
const AttributeItem::NestedItems_t s_channelPath{{QStringLiteral("channels"), QStringLiteral("1")}};

// Sub-item names that a leaf of the given kind must have before the fixture's own extras are
// added. A "config" leaf gets the three common names plus six more, nine in total; any other kind
// gets just the three.
QSet<QString> StandardSubItems(const QString &sKind)
{
    QSet<QString> subItems{QStringLiteral("attributeType"), QStringLiteral("valueType"), QStringLiteral("value")};
    if (sKind == QStringLiteral("config"))
        subItems.unite({QStringLiteral("requestedValue"), QStringLiteral("failedRequestValue"),
                        QStringLiteral("lengthMax"), QStringLiteral("valueMax"), QStringLiteral("valueMin"),
                        QStringLiteral("valueStep")});
    return subItems;
}

// Looks the enumerator up by name through Qt's meta-object data, which lets the fixtures state
// value types as text. An unknown name makes keyToValue() return -1 and set *pOk to false, so
// check pOk before using the result.
AttributeItem::ValueType_e ValueTypeNamed(const QString &sName, bool *pOk)
{
    const QMetaEnum valueTypes = QMetaEnum::fromType<AttributeItem::ValueType_e>();
    const int nValue = valueTypes.keyToValue(sName.toLatin1().constData(), pOk);
    return AttributeItem::ValueType_e(nValue);
}

// A file that cannot be opened, text that is not valid JSON and an object without an "items" array
// all end in an empty array, because Qt's JSON accessors fall back to empty defaults. The caller
// has to treat an empty result as a failure.
QJsonArray FixtureItems(const QString &sName)
{
    QFile file(TestSupport::SourcePath(QStringLiteral("tests/devices/fixtures/%1.json").arg(sName)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("items")).toArray();
}

/// The names of a map's items in the order they were added: a map's items are its QObject
/// children, which keep their insertion order.
QStringList ItemsInAddedOrder(const NestedMapAttributeItem &map)
{
    QStringList names;
    // children() returns direct children alone, so items deeper in the tree are not listed. A
    // child of neither known type leaves a placeholder in the list instead of being skipped, which
    // makes the comparison with the fixture keys fail visibly.
    for (QObject *pChild : map.children())
    {
        if (auto *pLeaf = qobject_cast<MapAttributeItem *>(pChild))
            names.append(pLeaf->GetItem());
        else if (auto *pList = qobject_cast<MapListAttributeItem *>(pChild))
            names.append(pList->GetItem());
        else
            names.append(QStringLiteral("<unexpected child>"));
    }
    return names;
}
} // namespace

namespace
{
/// A family device of either base: nothing but the pure operations.
template <typename Base> class ProbeDevice : public Base
{
public:
    ProbeDevice(const QString &sFamily, const QString &sDeviceId) : Base(sFamily, sDeviceId) {}
    bool Init() override { return true; }
    bool IsUpdateable() override { return false; }
    bool UpdateFirmware(Device::FirmwareFiles_t) override { return false; }
    void Close() override {}
    Connector::Ptr_t GetConnector() const override { return {}; }

protected:
    void SetConfig(AttributeItem::ItemViewList_t) override {}
    void SendCommand(AttributeItem::ItemViewList_t) override {}
    void ReadDevicePayload(DevicePayload::Ptr_t) override {}
};
} // namespace

// QTest::addColumn() and QFETCH need these function types to be known to Qt's meta-type system.
// The macro specializes a Qt template, so it has to stand outside the unnamed namespace that holds
// the aliases.
Q_DECLARE_METATYPE(Builder_t)
Q_DECLARE_METATYPE(Maker_t)

class DefaultAttributeSetsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this first and then runs setMatchesItsFixture() once per row. A builder hands
    // the whole tree back through pTree and returns the map to check, which is the tree itself in
    // the first three rows and a nested map in the others.
    void setMatchesItsFixture_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<Builder_t>("build");
        QTest::addColumn<QVariantMap>("values");

        // Listing both keys sends them through the equality check against an empty string; a leaf
        // that is not listed must hold a null value instead.
        const QVariantMap emptyIdAndFamily{{QStringLiteral("id"), QString()}, {QStringLiteral("family"), QString()}};
        QTest::newRow("gateway") << QStringLiteral("gateway")
                                 << Builder_t([](QSharedPointer<DeviceAttributes> &pTree) {
                                        pTree = GatewayDevice::GetDefaultAttributesMap(QString());
                                        return pTree.staticCast<NestedMapAttributeItem>();
                                    })
                                 << emptyIdAndFamily;
        QTest::newRow("transmitter") << QStringLiteral("transmitter")
                                     << Builder_t([](QSharedPointer<DeviceAttributes> &pTree) {
                                            pTree = TransmitterDevice::GetDefaultAttributesMap(QString());
                                            return pTree.staticCast<NestedMapAttributeItem>();
                                        })
                                     << emptyIdAndFamily;
        QTest::newRow("receiver device") << QStringLiteral("receiver_device")
                                         << Builder_t([](QSharedPointer<DeviceAttributes> &pTree) {
                                                pTree = ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
                                                return pTree.staticCast<NestedMapAttributeItem>();
                                            })
                                         << emptyIdAndFamily;
        QTest::newRow("receiver channel")
            << QStringLiteral("receiver_channel")
            << Builder_t([](QSharedPointer<DeviceAttributes> &pTree) {
                   // The four arguments after the tree is built all differ, so a mix-up between
                   // them shows in the expected values: "uuid-7" must land in deviceUuid, "RX-7"
                   // in deviceId and "1" in id.
                   pTree = ReceiverDevice::GetDefaultDeviceAttributesMap(QStringLiteral("rxFamily"));
                   ReceiverDevice::CreateDefaultChannelAttributesMap(QStringLiteral("rxFamily"), QStringLiteral("uuid-7"),
                                                                    QStringLiteral("RX-7"), QStringLiteral("1"), pTree);
                   return pTree->GetNestedMapAttributeItem(s_channelPath, false);
               })
            << QVariantMap{{QStringLiteral("id"), QStringLiteral("1")},
                           {QStringLiteral("family"), QStringLiteral("rxFamily")},
                           {QStringLiteral("deviceUuid"), QStringLiteral("uuid-7")},
                           {QStringLiteral("deviceId"), QStringLiteral("RX-7")}};
        QTest::newRow("receiver antenna")
            << QStringLiteral("receiver_antenna")
            << Builder_t([](QSharedPointer<DeviceAttributes> &pTree) {
                   pTree = ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
                   // Antenna "2" is requested in channel "1" without a separate call that creates
                   // the channel. The expected id is "2", so finding the channel's map instead of
                   // the antenna's would fail.
                   ReceiverDevice::CreateDefaultChannelAntennaAttributesMap(QStringLiteral("1"), QStringLiteral("2"), pTree);
                   return pTree->GetNestedMapAttributeItem(
                       {{QStringLiteral("channels"), QStringLiteral("1")}, {QStringLiteral("antennas"), QStringLiteral("2")}},
                       false);
               })
            << QVariantMap{{QStringLiteral("id"), QStringLiteral("2")}};
        QTest::newRow("receiver slot")
            << QStringLiteral("receiver_slot")
            << Builder_t([](QSharedPointer<DeviceAttributes> &pTree) {
                   pTree = ReceiverDevice::GetDefaultDeviceAttributesMap(QString());
                   // Same pattern as the antenna row, with slot "3" below channel "1"; only the id
                   // is expected to be filled in, and the remaining leaves must be null.
                   ReceiverDevice::CreateDefaultChannelSlotAttributesMap(QStringLiteral("1"), QStringLiteral("3"), pTree);
                   return pTree->GetNestedMapAttributeItem(
                       {{QStringLiteral("channels"), QStringLiteral("1")}, {QStringLiteral("slots"), QStringLiteral("3")}},
                       false);
               })
            << QVariantMap{{QStringLiteral("id"), QStringLiteral("3")}};
    }

    void setMatchesItsFixture()
    {
        QFETCH(QString, fixture);
        QFETCH(Builder_t, build);
        QFETCH(QVariantMap, values);

        const QJsonArray expected = FixtureItems(fixture);
        // Without this check a missing fixture would surface further down as a puzzling difference
        // between key lists.
        QVERIFY2(!expected.isEmpty(), "fixture missing or empty");
        // Declared here and not inside the builder so that the tree is held for the whole test;
        // pMap may be just a node within it.
        QSharedPointer<DeviceAttributes> pTree;
        const QSharedPointer<NestedMapAttributeItem> pMap = build(pTree);
        QVERIFY(pMap);

        QStringList expectedKeys;
        for (const QJsonValue &entry : expected)
            expectedKeys.append(entry.toObject().value(QStringLiteral("key")).toString());
        // Comparing the full ordered lists catches missing, additional, repeated and reordered
        // keys at once. The loop below can then look items up by key without checking for
        // leftovers.
        QCOMPARE(ItemsInAddedOrder(*pMap), expectedKeys);

        for (const QJsonValue &entry : expected)
        {
            const QJsonObject item = entry.toObject();
            const QString sKey = item.value(QStringLiteral("key")).toString();
            const QString sKind = item.value(QStringLiteral("kind")).toString();
            if (sKind == QStringLiteral("mapList"))
            {
                // A default set must contain the list itself, but with no entries in it. A list
                // has no value type or sub-items to compare, hence the early continue.
                const auto pList = pMap->GetMapList(sKey);
                QVERIFY2(pList, qPrintable(sKey));
                QVERIFY2(pList->GetIdsList().isEmpty(), qPrintable(sKey));
                continue;
            }
            const auto pLeaf = pMap->GetMapItem(sKey);
            QVERIFY2(pLeaf, qPrintable(sKey));
            QCOMPARE(pLeaf->GetType(), sKind);
            // A misspelt type in the fixture fails with the item's key in the message, instead of
            // being compared as the enum value -1.
            bool bKnownType = false;
            const AttributeItem::ValueType_e valueType =
                ValueTypeNamed(item.value(QStringLiteral("valueType")).toString(), &bKnownType);
            QVERIFY2(bKnownType, qPrintable(sKey));
            QCOMPARE(pLeaf->GetValueType(), valueType);

            QSet<QString> subItems = StandardSubItems(sKind);
            // The fixture names only what goes beyond the standard sub-items. A "config" leaf with
            // one such extra name must therefore have 9 + 1 = 10 sub-items, no more and no fewer.
            QSet<QString> extraSubItems;
            for (const QJsonValue &subItem : item.value(QStringLiteral("subItems")).toArray())
                extraSubItems.insert(subItem.toObject().value(QStringLiteral("key")).toString());
            subItems.unite(extraSubItems);
            const AttributeItem::SubItemMap_t subItemMap = pLeaf->GetSubItemMap();
            const QStringList actualSubItems = subItemMap.keys();
            // Compared as sets, since the order of sub-items does not matter here, unlike the
            // order of the items themselves.
            QCOMPARE(QSet<QString>(actualSubItems.begin(), actualSubItems.end()), subItems);

            // Nothing but the kind, the value type and the given values is set: no value, no limit.
            for (auto it = subItemMap.constBegin(); it != subItemMap.constEnd(); ++it)
            {
                if (it.key() == QStringLiteral("attributeType") || it.key() == QStringLiteral("valueType"))
                    continue;
                // In the channel row the "value" of deviceId must equal "RX-7", while its
                // remaining sub-items must still be null. An entry in values takes effect only
                // when the fixture has a leaf with that key.
                if (it.key() == QStringLiteral("value") && values.contains(sKey))
                    QCOMPARE(it.value(), values.value(sKey));
                else
                    QVERIFY2(it.value().isNull(), qPrintable(sKey + u'.' + it.key()));
            }
        }
    }

    void familyArgumentIsStoredInTheTree_data()
    {
        // The trees are built while the table is being filled, and the shared pointers in the rows
        // keep them alive until the test fetches them.
        QTest::addColumn<QSharedPointer<DeviceAttributes>>("tree");
        QTest::newRow("gateway") << GatewayDevice::GetDefaultAttributesMap(QStringLiteral("mivoGateway"));
        QTest::newRow("transmitter") << TransmitterDevice::GetDefaultAttributesMap(QStringLiteral("mivoGateway"));
        QTest::newRow("receiver") << ReceiverDevice::GetDefaultDeviceAttributesMap(QStringLiteral("mivoGateway"));
    }

    void familyArgumentIsStoredInTheTree()
    {
        QFETCH(QSharedPointer<DeviceAttributes>, tree);
        QCOMPARE(tree->GetFamily(), QStringLiteral("mivoGateway"));
        // A QObject parent would delete the tree on its own, in conflict with the shared pointer,
        // so a tree fresh from the factory must have none.
        QCOMPARE(tree->parent(), nullptr);
    }

    void twoCallsGiveIndependentTrees_data()
    {
        // The column holds a function and not a finished tree because the test has to make the
        // call twice itself. The item must be a leaf whose value starts out null.
        QTest::addColumn<Maker_t>("make");
        QTest::addColumn<QString>("item");
        QTest::newRow("gateway") << Maker_t(
            []() { return GatewayDevice::GetDefaultAttributesMap(QString()); })
                                 << GatewayDevice::Attributes::Item::sName;
        QTest::newRow("transmitter") << Maker_t(
            []() { return TransmitterDevice::GetDefaultAttributesMap(QString()); })
                                     << TransmitterDevice::Attributes::Item::sName;
        QTest::newRow("receiver") << Maker_t(
            []() { return ReceiverDevice::GetDefaultDeviceAttributesMap(QString()); })
                                  << ReceiverDevice::Attributes::Item::DeviceItem::s_sDeviceId;
    }

    void twoCallsGiveIndependentTrees()
    {
        QFETCH(Maker_t, make);
        QFETCH(QString, item);
        const QSharedPointer<DeviceAttributes> pFirst = make();
        const QSharedPointer<DeviceAttributes> pSecond = make();
        QVERIFY(pFirst != pSecond);
        // The non-null result shows that the write reached an existing item. Otherwise the null
        // check on the second tree would prove nothing, as a wrong item name could satisfy it too.
        QVERIFY(!pFirst->SetValue(item, QStringLiteral("changed")).isNull());
        QVERIFY(pSecond->GetValue(item).isNull());
    }

    // Constructs each device from family and id alone and compares the top-level keys of its
    // attributes with a separately built default set. keys() of a QVariantMap is sorted, so
    // neither order nor values are covered here.
    void familyDevicesStartWithTheirSetUnderTheirId()
    {
        ProbeDevice<GatewayDevice> gateway(QStringLiteral("mivoGateway"), QStringLiteral("123456"));
        QCOMPARE(gateway.GetId(), QStringLiteral("123456"));
        QCOMPARE(gateway.GetFamily(), QStringLiteral("mivoGateway"));
        QVariantMap expected = GatewayDevice::GetDefaultAttributesMap(QStringLiteral("mivoGateway"))->GetMap();
        QCOMPARE(gateway.GetAttributes()->GetMap().keys(), expected.keys());

        ProbeDevice<TransmitterDevice> transmitter(QStringLiteral("mivoTransmitter"), QStringLiteral("4660"));
        QCOMPARE(transmitter.GetId(), QStringLiteral("4660"));
        QCOMPARE(transmitter.GetFamily(), QStringLiteral("mivoTransmitter"));
        expected = TransmitterDevice::GetDefaultAttributesMap(QStringLiteral("mivoTransmitter"))->GetMap();
        QCOMPARE(transmitter.GetAttributes()->GetMap().keys(), expected.keys());
        QVERIFY(transmitter.GetAttributes()->GetIdsList(TransmitterDevice::Attributes::Item::sRssiList).isEmpty());
    }

    // Some constants differ from their text: sRfModemChannel holds "rfModelChannel" and sModel
    // holds "deviceModel" under its prefix. Changing the text to match the constant's name fails
    // here, as does any other edit to these strings.
    void oddlySpelledKeysKeepTheirSpelling()
    {
        QCOMPARE(TransmitterDevice::Attributes::Item::sRfModemChannel, QStringLiteral("rfModelChannel"));
        QCOMPARE(TransmitterDevice::Attributes::Item::sStatLedBrightness, QStringLiteral("statusLedBrightness"));
        QCOMPARE(TransmitterDevice::Attributes::Item::sStatLedBrightnessSupported,
                 QStringLiteral("statusLedBrightnessSupported"));
        QCOMPARE(TransmitterDevice::Attributes::Item::RssiMap::sTimestamp, QStringLiteral("timestamp"));
        QCOMPARE(GatewayDevice::Attributes::Item::sVisibleTxrExpireTime, QStringLiteral("visibleTransmitterExpireTime"));
        QCOMPARE(GatewayDevice::CommandPayload::NetworkSettings::sGatewayIp, QStringLiteral("gatewayIp"));
        QCOMPARE(ReceiverDevice::Attributes::Item::DeviceItem::s_sModel, QStringLiteral("deviceModel"));
        QCOMPARE(ReceiverDevice::Attributes::Item::SlotItem::s_sSlotBatteryBars, QStringLiteral("slotBatteryBars"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include that follows
// is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(DefaultAttributeSetsTest)
#include "tst_defaultattributesets.moc"
