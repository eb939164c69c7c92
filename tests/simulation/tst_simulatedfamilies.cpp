/*
 * Checks how the simulated device and controller kinds relate to the real ones, without a running
 * installation. The tree cases build default attribute trees through the static
 * GetDefaultAttributesMap calls and compare them with those of the matching real kind, then write
 * to one tree to see that another stays untouched. The class cases use two small probe subclasses
 * and one concrete Mivo device to check construction, runtime casts and which classes stay
 * abstract. Each case builds its own objects and shares only the family constant, so the cases can
 * run in any order.
 */
#include "GatewayDevice.h"
#include "MapAttributeItem.h"
#include "MapListAttributeItem.h"
#include "MivoSimulatedTransmitterDevice.h"
#include "ReceiverDevice.h"
#include "SimulatedGatewayController.h"
#include "SimulatedGatewayDevice.h"
#include "SimulatedReceiverController.h"
#include "SimulatedReceiverDevice.h"
#include "SimulatedTransmitterController.h"
#include "SimulatedTransmitterDevice.h"
#include "TransmitterDevice.h"

#include <QtTest>

#include <type_traits>

using namespace K7V;

namespace
{
const QString s_sGatewayFamily = QStringLiteral("mivoSimulatedGateway");

// Relies on QObject appending each new child at the end of its list, so the names come out in the
// order the items were added. Only direct children are visited, and a child of any other type is
// left out.
QStringList ItemsInAddedOrder(const NestedMapAttributeItem &map)
{
    QStringList names;
    for (QObject *pChild : map.children())
    {
        if (auto *pLeaf = qobject_cast<MapAttributeItem *>(pChild))
            names.append(pLeaf->GetItem());
        else if (auto *pList = qobject_cast<MapListAttributeItem *>(pChild))
            names.append(pList->GetItem());
    }
    return names;
}

/// A gateway that only implements what the abstract classes leave open.
class ProbeGateway : public SimulatedGatewayDevice
{
public:
    ProbeGateway(const QString &sFamily, const QString &sId) : SimulatedGatewayDevice(sFamily, sId)
    {
        // Read in the constructor body, when the base constructor has finished. The copies record
        // what a subclass can already use at this point, which reading the getters later would not
        // show.
        familyAtConstruction = GetFamily();
        idAtConstruction = GetId();
    }
    bool Init() override { return true; }
    void Close() override {}
    Connector::Ptr_t GetConnector() const override { return {}; }
    void SetConfig(AttributeItem::ItemViewList_t) override {}
    void SendCommand(AttributeItem::ItemViewList_t) override {}
    void ReadDevicePayload(DevicePayload::Ptr_t) override {}
    QString familyAtConstruction;
    QString idAtConstruction;
};

// Fills in the pure virtual methods so that a controller of this kind can be instantiated for the
// cast checks. CreateDevice returns a null pointer, as no case here adds a device.
class ProbeController : public SimulatedTransmitterController
{
public:
    QString GetFamily() const override { return QStringLiteral("probe"); }
    SimulatedDevice::Ptr_t CreateDevice(const QVariantMap &) override { return {}; }
};
} // namespace

class SimulatedFamiliesTest : public QObject
{
    Q_OBJECT

private slots:
    void gatewayTreeIsTheKindTreeAndSevenLeaves()
    {
        const QSharedPointer<DeviceAttributes> pTree =
            SimulatedGatewayDevice::GetDefaultAttributesMap(s_sGatewayFamily);
        const QSharedPointer<DeviceAttributes> pKind = GatewayDevice::GetDefaultAttributesMap(s_sGatewayFamily);
        const QStringList seven{"productId",           "modelName",     "hardwareVersion", "txMessagesInQueue",
                                "visibleTransmitters", "ethernetDnsIp", "ethernetUseDhcp"};
        // The order counts as well as the content: first the items of the real kind, then the
        // seven in exactly this sequence. An extra, missing or moved item fails the comparison.
        QCOMPARE(ItemsInAddedOrder(*pTree), ItemsInAddedOrder(*pKind) + seven);
        QCOMPARE(pTree->GetFamily(), s_sGatewayFamily);
        for (const QString &sItem : seven)
            QVERIFY2(pTree->GetValue(sItem).isNull(), qPrintable(sItem));
        // Comparing the whole sub-item maps shows that adding the seven leaves changed nothing in
        // the items taken over from the real kind.
        for (const QString &sItem : ItemsInAddedOrder(*pKind))
            QCOMPARE(pTree->GetSubItemMap(sItem), pKind->GetSubItemMap(sItem));

        const AttributeItem::SubItemMap_t dhcp = pTree->GetSubItemMap(QStringLiteral("ethernetUseDhcp"));
        QCOMPARE(dhcp.value(QStringLiteral("attributeType")).toString(), QStringLiteral("config"));
        // A missing key would give 0 here, so the comparison also proves that the entry exists.
        QCOMPARE(dhcp.value(QStringLiteral("valueType")).toInt(), 5);
        for (const char *sub :
             {"requestedValue", "failedRequestValue", "lengthMax", "valueMax", "valueMin", "valueStep"})
        {
            // Presence is checked apart from the value, because value() returns a null QVariant
            // for a missing key too and the next check alone would pass without the entry.
            QVERIFY2(dhcp.contains(QLatin1String(sub)), sub);
            QVERIFY2(dhcp.value(QLatin1String(sub)).isNull(), sub);
        }
        QVERIFY(pTree->IsProperty(QStringLiteral("productId")));
        QVERIFY(pTree->IsConfig(QStringLiteral("txMessagesInQueue")));
        QVERIFY(pTree->IsConfig(QStringLiteral("visibleTransmitters")));
    }

    void receiverAndTransmitterTreesAreTheKindTrees()
    {
        const QString sFamily = QStringLiteral("sim");
        // Compares the content through GetMap(), since two separately built trees are different
        // objects. The real receiver's function has a slightly different name from the others.
        QCOMPARE(SimulatedReceiverDevice::GetDefaultAttributesMap(sFamily)->GetMap(),
                 ReceiverDevice::GetDefaultDeviceAttributesMap(sFamily)->GetMap());
        QCOMPARE(SimulatedTransmitterDevice::GetDefaultAttributesMap(sFamily)->GetMap(),
                 TransmitterDevice::GetDefaultAttributesMap(sFamily)->GetMap());
    }

    void everyCallBuildsAnIndependentTree()
    {
        const auto pFirst = SimulatedGatewayDevice::GetDefaultAttributesMap(s_sGatewayFamily);
        const auto pSecond = SimulatedGatewayDevice::GetDefaultAttributesMap(s_sGatewayFamily);
        // Writes to the first tree only. If both calls handed out the same items, the second tree
        // would now show KH-SIM instead of null.
        pFirst->SetValue(QStringLiteral("modelName"), QStringLiteral("KH-SIM"));
        QVERIFY(pSecond->GetValue(QStringLiteral("modelName")).isNull());

        const auto pTx1 = SimulatedTransmitterDevice::GetDefaultAttributesMap(s_sGatewayFamily);
        const auto pTx2 = SimulatedTransmitterDevice::GetDefaultAttributesMap(s_sGatewayFamily);
        pTx1->SetValue(QStringLiteral("name"), QStringLiteral("x"));
        QVERIFY(pTx2->GetValue(QStringLiteral("name")).isNull());
    }

    void aSubclassHasFamilyAndIdOnceTheBaseIsBuilt()
    {
        ProbeGateway gateway(s_sGatewayFamily, QStringLiteral("1234"));
        QCOMPARE(gateway.familyAtConstruction, s_sGatewayFamily);
        QCOMPARE(gateway.idAtConstruction, QStringLiteral("1234"));
        // The probe does not override these two methods, so the answers come from its base
        // classes. A simulated gateway reports that it has no update and refuses one, here with an
        // empty argument.
        QVERIFY(!gateway.IsUpdateable());
        QVERIFY(!gateway.UpdateFirmware({}));
    }

    void castsFollowTheClassChain()
    {
        Mivo::SimulatedTransmitterDevice transmitter(QStringLiteral("4660"), {});
        // Going through a plain QObject pointer makes every cast below depend on the runtime
        // meta-object and not on the static type.
        QObject *pObject = &transmitter;
        QVERIFY(qobject_cast<K7V::SimulatedTransmitterDevice *>(pObject));
        QVERIFY(qobject_cast<SimulatedDevice *>(pObject));
        QVERIFY(qobject_cast<Device *>(pObject));
        QVERIFY(!qobject_cast<SimulatedGatewayDevice *>(pObject));
        // inherits() compares class names as text, so the namespace has to be part of the name.
        QVERIFY(pObject->inherits("K7V::SimulatedTransmitterDevice"));
        // A class without its own Q_OBJECT would report the name of its nearest base that has one,
        // so this line guards the macro in the Mivo class.
        QCOMPARE(pObject->metaObject()->className(), "K7V::Mivo::SimulatedTransmitterDevice");

        ProbeController controller;
        QObject *pController = &controller;
        QVERIFY(qobject_cast<SimulatedTransmitterController *>(pController));
        QVERIFY(qobject_cast<SimulatedDeviceController *>(pController));
        QVERIFY(!qobject_cast<SimulatedGatewayController *>(pController));

        const QMetaObject *pMeta = &SimulatedGatewayDevice::staticMetaObject;
        QCOMPARE(pMeta->className(), "K7V::SimulatedGatewayDevice");
        // superClass() gives the direct parent in the meta-object chain, so a Q_OBJECT class
        // inserted between the two would fail this, although the casts above would still pass.
        QCOMPARE(pMeta->superClass(), &SimulatedDevice::staticMetaObject);
        QCOMPARE(SimulatedReceiverController::staticMetaObject.superClass(),
                 &SimulatedDeviceController::staticMetaObject);
    }

    void theSixKindClassesAreAbstract()
    {
        // A class is abstract while at least one pure virtual method is left open. Giving the last
        // one a default body in a kind class would turn its line false.
        QVERIFY(std::is_abstract_v<SimulatedGatewayDevice>);
        QVERIFY(std::is_abstract_v<SimulatedReceiverDevice>);
        QVERIFY(std::is_abstract_v<SimulatedTransmitterDevice>);
        QVERIFY(std::is_abstract_v<SimulatedGatewayController>);
        QVERIFY(std::is_abstract_v<SimulatedReceiverController>);
        QVERIFY(std::is_abstract_v<SimulatedTransmitterController>);
        // The counterpart: the Mivo class leaves nothing open, which is why the cast case can
        // create one.
        QVERIFY(!std::is_abstract_v<Mivo::SimulatedTransmitterDevice>);
    }
};

QTEST_GUILESS_MAIN(SimulatedFamiliesTest)
#include "tst_simulatedfamilies.moc"
