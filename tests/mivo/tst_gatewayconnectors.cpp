/*
 * Checks how the Mivo TCP and USB connectors fill their attribute map, either from a bare id or by
 * copying a connector of the general K7V kind. Several cases compare the whole map or its size as
 * well as single values, so a key that is added or lost shows up too. The tests open no link, and
 * the copies must report that they are not connected.
 */
#include "GatewayConnectorTestSupport.h"
#include "MivoTcpSocketConnector.h"
#include "MivoUsbConnector.h"

#include <QTest>

using ConnectorItem = K7V::Mivo::TcpSocketConnector::Attributes::Item;

class TestGatewayConnectors : public QObject
{
    Q_OBJECT

private slots:
    void connectorFromAnIdHasTheEightGatewayProperties();
    void connectorCopyKeepsTheDiscoveredValues();
    void connectorCopiedFromAPlainTcpConnectorHasOnlyItsKeys();
    void usbConnectorCopiedFromTheScannersKeepsItsValues();
};

void TestGatewayConnectors::connectorFromAnIdHasTheEightGatewayProperties()
{
    const K7V::Mivo::TcpSocketConnector connector(QStringLiteral("42"));
    QCOMPARE(connector.GetId(), QStringLiteral("42"));
    QCOMPARE(connector.GetProtocol(), QStringLiteral("tcp"));
    const auto pAttributes = connector.GetAttributes();
    for (const QString &key :
         {ConnectorItem::sIp, ConnectorItem::sPort, ConnectorItem::sMacAddress, ConnectorItem::sSubnetMask,
          ConnectorItem::sGatewayAddress, ConnectorItem::sFirmwareVersionMajor, ConnectorItem::sFirmwareVersionMinor,
          ConnectorItem::sFirmwareVersionRevision})
    {
        // Presence is checked first, since a null value alone might not tell a key without a value
        // from a missing one.
        QVERIFY2(pAttributes->Contains(key), qPrintable(key));
        QVERIFY2(pAttributes->IsProperty(key), qPrintable(key));
        QVERIFY2(pAttributes->GetValue(key).isNull(), qPrintable(key));
    }
    // id, protocol and the eight properties.
    QCOMPARE(pAttributes->GetMap().size(), 10);
}

void TestGatewayConnectors::connectorCopyKeepsTheDiscoveredValues()
{
    const auto pSource = DiscoveredGatewayConnector(2021);
    // The copy sees its source only as a base Connector, yet has to take over the id and the whole
    // map.
    const K7V::Mivo::TcpSocketConnector copy(pSource.staticCast<K7V::Connector>());
    QCOMPARE(copy.GetId(), QStringLiteral("305419896"));
    QCOMPARE(copy.GetAttributes()->GetMap(), pSource->GetAttributes()->GetMap());
    QVERIFY(!copy.IsConnected());
}

void TestGatewayConnectors::connectorCopiedFromAPlainTcpConnectorHasOnlyItsKeys()
{
    const auto pSource = QSharedPointer<K7V::TcpSocketConnector>::create(QStringLiteral("7"));
    const K7V::Mivo::TcpSocketConnector copy(pSource.staticCast<K7V::Connector>());
    // The copy takes the source's four entries as they are and does not fill up to the ten of a
    // connector built from an id, so code reading a Mivo key from a copy cannot count on finding
    // it.
    QCOMPARE(copy.GetAttributes()->GetMap().size(), 4);
    QVERIFY(!copy.GetAttributes()->Contains(ConnectorItem::sMacAddress));
}

void TestGatewayConnectors::usbConnectorCopiedFromTheScannersKeepsItsValues()
{
    using UsbItem = K7V::UsbConnector::Attributes::Item;
    const auto pSource = QSharedPointer<K7V::UsbConnector>::create(QStringLiteral("Gateway::FT12AB"));
    pSource->SetValues({{UsbItem::sSerialNumber, QStringLiteral("FT12AB")},
                        {UsbItem::sDescription, QStringLiteral("Gateway")},
                        {UsbItem::sBaudRate, 115200},
                        {UsbItem::sPort, 0}});
    const K7V::Mivo::UsbConnector copy(pSource.staticCast<K7V::Connector>());
    QCOMPARE(copy.GetId(), QStringLiteral("Gateway::FT12AB"));
    QCOMPARE(copy.GetProtocol(), QStringLiteral("usb"));
    // Comparing whole maps also catches an entry that the copy adds on its own.
    QCOMPARE(copy.GetAttributes()->GetMap(), pSource->GetAttributes()->GetMap());
    QVERIFY(!copy.IsConnected());

    const K7V::Mivo::UsbConnector fromId(QStringLiteral("x"));
    // id, protocol and the four USB properties: the family adds none.
    QCOMPARE(fromId.GetAttributes()->GetMap().size(), 6);
}

QTEST_GUILESS_MAIN(TestGatewayConnectors)
#include "tst_gatewayconnectors.moc"
