/*
 * Checks the attribute trees that describe connectors, devices and lists of supported models. Each
 * test builds a tree from a protocol, a family, a saved map or another tree, then reads it back
 * through paths and through GetMap, the plain map form used to compare whole trees. Paths name a
 * list and an entry id for each level, and leaves are addressed by name under them. The copy tests
 * change one tree and look at the other to show that they share nothing.
 */
#include "AttributeTestSupport.h"

#include "ConnectorAttributes.h"
#include "DeviceAttributes.h"
#include "DeviceInfoAttributes.h"

#include <QSignalSpy>
#include <QtTest>

using namespace AttributeTestSupport;
using K7V::ConnectorAttributes;
using K7V::DeviceAttributes;
using K7V::DeviceInfoAttributes;

class DeviceAttributesTest : public QObject
{
    Q_OBJECT

private slots:
    void connectorTreeHoldsItsProtocol_data()
    {
        QTest::addColumn<QString>("protocol");
        // Each name serves both as the row title and as the value under test.
        for (const auto *protocol : {"dummy", "tcpServer", "tcp", "udp", "usb"})
            QTest::newRow(protocol) << QString::fromLatin1(protocol);
    }

    void connectorTreeHoldsItsProtocol()
    {
        QFETCH(QString, protocol);
        ConnectorAttributes tree(protocol);
        QCOMPARE(tree.GetProtocol(), protocol);
        QVERIFY(tree.IsProperty("protocol"));
        QCOMPARE(tree.GetValueType("protocol"), VT::String);
        // A new tree holds these two entries and nothing else. The keys of a QVariantMap come
        // sorted, so the order is fixed.
        QCOMPARE(tree.GetMap().keys(), (QStringList{"id", "protocol"}));
        QCOMPARE(tree.GetId(), QString(""));
    }

    void connectorTreeFromSavedMapAddsNothing()
    {
        ConnectorAttributes original(QStringLiteral("udp"));
        original.SetId("192.168.0.2::8138");
        original.AddConfig("port", VT::UnsignedInteger, 8138u);
        // The saved map already holds the protocol, so building from it must not add or reset
        // anything; equal maps show that.
        ConnectorAttributes rebuilt(original.GetMap());
        QCOMPARE(rebuilt.GetMap(), original.GetMap());
        QCOMPARE(rebuilt.GetProtocol(), QStringLiteral("udp"));

        QVariantMap withoutProtocol = original.GetMap();
        withoutProtocol.remove("protocol");
        LogCapture log;
        ConnectorAttributes bare(withoutProtocol);
        // A protocol missing from the map is not made up: it reads as empty and its key stays
        // absent.
        QCOMPARE(bare.GetProtocol(), QString());
        QVERIFY(!bare.Contains("protocol"));
    }

    void connectorTreeTravelsAsSharedPointer()
    {
        const ConnectorAttributes::Ptr_t pTree = ConnectorAttributes::Ptr_t::create(QStringLiteral("tcp"));
        // The round trip through QVariant must bring back a pointer of the same type, as happens
        // when a tree is passed on inside a variant.
        const QVariant carried = QVariant::fromValue(pTree);
        QCOMPARE(carried.value<ConnectorAttributes::Ptr_t>()->GetProtocol(), QStringLiteral("tcp"));
        // Without its own Q_OBJECT the class would report the name of its base class here.
        QCOMPARE(QString::fromLatin1(ConnectorAttributes::staticMetaObject.className()),
                 QStringLiteral("K7V::ConnectorAttributes"));
    }

    void deviceTreeHoldsItsFamily()
    {
        DeviceAttributes tree(QStringLiteral("axientReceiver"));
        QCOMPARE(tree.GetFamily(), QStringLiteral("axientReceiver"));
        QVERIFY(tree.IsProperty("family"));
        QCOMPARE(tree.GetValueType("family"), VT::String);
        QCOMPARE(QString::fromLatin1(DeviceAttributes::staticMetaObject.className()),
                 QStringLiteral("K7V::DeviceAttributes"));

        // An empty family still creates the leaf, so its presence does not depend on the text.
        DeviceAttributes keysOnly(QString(""));
        QCOMPARE(keysOnly.GetFamily(), QString(""));
        QVERIFY(keysOnly.Contains("family"));
    }

    void deviceTreeCopyIsSeparate()
    {
        DeviceAttributes tree(QStringLiteral("em373xReceiver"));
        BuildReceiverTree(tree, 2);
        tree.SetRequestedValue(ChannelPath("1"), "channelName", QStringLiteral("Vox"));
        DeviceAttributes copy(tree);
        QCOMPARE(copy.GetFamily(), QStringLiteral("em373xReceiver"));
        QCOMPARE(copy.GetId(), QStringLiteral("rx-01"));
        // A copy has no QObject parent, so whoever makes it has to manage its lifetime.
        QVERIFY(!copy.parent());

        // Everything but the pending request (never restored as pending) is carried over.
        QCOMPARE(copy.GetSubItemValue(ChannelPath("1"), "channelName", "requestedValue"), QVariant());
        QVERIFY(copy.GetMap() != tree.GetMap());
        // Putting the request back by hand makes the two maps equal, which proves that it was the
        // only difference.
        copy.SetSubItemValue(ChannelPath("1"), "channelName", "requestedValue", QStringLiteral("Vox"));
        QCOMPARE(copy.GetMap(), tree.GetMap());

        QSignalSpy copySpy(&copy, &K7V::Attributes::AttributesUpdated);
        QSignalSpy treeSpy(&tree, &K7V::Attributes::AttributesUpdated);
        tree.SetValue(AntennaPath("2", "1"), "rssi", -33);
        // The original now holds -33, while the copy keeps the -120 it was made with.
        QCOMPARE(copy.GetValue(AntennaPath("2", "1"), "rssi"), QVariant(-120));
        copy.SetValue(ChannelPath("2"), "audioGain", 5);
        QCOMPARE(tree.GetValue(ChannelPath("2"), "audioGain"), QVariant(0));
        // Two changes were made, one in each tree, and each tree reports its own only.
        QCOMPARE(copySpy.size(), 1);
        QCOMPARE(treeSpy.size(), 1);
    }

    void deviceInfoListsSupportedModels()
    {
        DeviceInfoAttributes info(QStringLiteral("axientReceiver"));
        QCOMPARE(info.GetFamily(), QStringLiteral("axientReceiver"));
        // The list exists from construction on, empty, before any model is added.
        QVERIFY(info.GetMapList("supportedDevices"));
        QVERIFY(info.GetIdsList("supportedDevices").isEmpty());

        QVERIFY(info.AddDevice("AD4D", "Maker A"));
        QVERIFY(info.AddDevice("AD4Q", "Maker A"));
        QCOMPARE(info.GetIdsList("supportedDevices"), (QStringList{"AD4D", "AD4Q"}));
        const Path model{{"supportedDevices", "AD4Q"}};
        QCOMPARE(info.GetValue(model, "deviceModel"), QVariant(QStringLiteral("AD4Q")));
        QCOMPARE(info.GetValue(model, "manufacturer"), QVariant(QStringLiteral("Maker A")));
        QVERIFY(info.IsProperty(model, "manufacturer"));
        // The model name doubles as the id of its entry, which is why the path above can use it.
        QCOMPARE(info.GetValue(model, "id"), QVariant(QStringLiteral("AD4Q")));
    }

    void deviceInfoRefusesAModelTwice()
    {
        DeviceInfoAttributes info(QStringLiteral("em373xReceiver"));
        QVERIFY(info.AddDevice("EM3732", "Maker B"));
        LogCapture log;
        // A known model is refused without a log message, and the entry keeps the manufacturer it
        // was first given.
        QVERIFY(!info.AddDevice("EM3732", "Maker C"));
        QVERIFY(log.messages().isEmpty());
        QCOMPARE(info.GetIdsList("supportedDevices"), QStringList{"EM3732"});
        QCOMPARE(info.GetValue({{"supportedDevices", "EM3732"}}, "manufacturer"), QVariant(QStringLiteral("Maker B")));
    }

    void deviceInfoCompletesAModelMissingOneLeaf()
    {
        DeviceInfoAttributes info(QStringLiteral("mivoGateway"));
        const Path model{{"supportedDevices", "GW1"}};
        // Creates the entry with one of its two leaves, a state that AddDevice does not leave
        // behind itself.
        info.AddProperty(model, "deviceModel", VT::String, QStringLiteral("GW1"));
        // False here does not mean that nothing changed: the model counts as already there, but
        // its missing manufacturer is still filled in.
        QVERIFY(!info.AddDevice("GW1", "Maker D"));
        QCOMPARE(info.GetValue(model, "manufacturer"), QVariant(QStringLiteral("Maker D")));
    }

    void deviceInfoCopyKeepsModels()
    {
        DeviceInfoAttributes info(QStringLiteral("mivoGateway"));
        info.AddDevice("GW1", "Maker D");
        DeviceInfoAttributes copy(info);
        QCOMPARE(copy.GetMap(), info.GetMap());
        QVERIFY(copy.AddDevice("GW2", "Maker D"));
        // The second model went into the copy alone.
        QCOMPARE(info.GetIdsList("supportedDevices"), QStringList{"GW1"});
    }

    void changeOfAnAddedLeafIsReportedByTheRoot()
    {
        DeviceAttributes tree(QStringLiteral("mivoTransmitter"));
        tree.SetId("4711");
        QSignalSpy spy(&tree, &K7V::Attributes::AttributesUpdated);
        tree.SetValue("family", QStringLiteral("mivoSimulatedTransmitter"));
        // The leaf changes but the signal comes from the root, once, with the id of the tree as
        // its first argument.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("4711"));
    }
};

QTEST_GUILESS_MAIN(DeviceAttributesTest)
#include "tst_deviceattributes.moc"
