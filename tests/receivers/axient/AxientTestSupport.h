#pragma once

#include "AxientReceiverDevice.h"
#include "LogCapture.h"

#include <QCoreApplication>
#include <QSharedPointer>
#include <QString>

namespace AxientTestSupport
{
using Device = K7V::Axient::ReceiverDevice;
using DeviceKey = K7V::ReceiverDevice::Attributes::Item::DeviceItem;
using ChannelKey = K7V::ReceiverDevice::Attributes::Item::ChannelItem;
using AntennaKey = K7V::ReceiverDevice::Attributes::Item::AntennaItem;
using Path = K7V::AttributeItem::NestedItems_t;

inline const QString sCid = QStringLiteral("0b2b8b3c-7f3e-4c1d-9a55-2f1e0c6d4a01");

inline Path Channel(const QString &c)
{
    return {{QStringLiteral("channels"), c}};
}

inline Path Antenna(const QString &c, const QString &a)
{
    return {{QStringLiteral("channels"), c}, {QStringLiteral("antennas"), a}};
}

/// A TCP connector to `port` on 127.0.0.1, named by the heartbeat id.
inline QSharedPointer<K7V::TcpSocketConnector> Connector(quint16 port, const QString &sId = sCid)
{
    auto pConnector = QSharedPointer<K7V::TcpSocketConnector>::create(sId);
    pConnector->SetValues({{K7V::TcpSocketConnector::Attributes::Item::sIp, QStringLiteral("127.0.0.1")},
                           {K7V::TcpSocketConnector::Attributes::Item::sPort, uint(port)}});
    return pConnector;
}

/// A device that took `model` and `quadversity` from reports and has every channel's subtree, as
/// after loading; it has no link (nothing it sends goes anywhere).
inline QSharedPointer<Device> LoadedTree(const QString &model, const QString &quadversity = QStringLiteral("OFF"))
{
    auto pDevice = QSharedPointer<Device>::create(Connector(1));
    pDevice->ProcessIncomingData(
        QStringLiteral("< REP MODEL {%1} >< REP QUADVERSITY_MODE %2 >").arg(model, quadversity).toLatin1());
    for (const QString &c : pDevice->GetAllChannels())
        pDevice->CreateChannelAttributes(c);
    QCoreApplication::processEvents();
    return pDevice;
}

/// Raw lines (exactly as Qt's debug stream wrote them) equal to `text`.
inline int CountRaw(const QString &text)
{
    int n = 0;
    for (const auto &line : TestSupport::LogCapture::Raw())
        n += line.text == text ? 1 : 0;
    return n;
}

inline QString FamilyWarning(const QString &message)
{
    return QStringLiteral("\"axientReceiver\" :  \"%1\"").arg(message);
}
} // namespace AxientTestSupport
