#include "UtilsNetwork.h"

#include <QNetworkAddressEntry>

namespace K7V::Utils
{
QList<QNetworkInterface> GetNetworkInterfaces()
{
    QList<QNetworkInterface> result;
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : all)
    {
        if (!networkInterface.flags().testFlag(QNetworkInterface::IsLoopBack))
            result.append(networkInterface);
    }
    return result;
}

QHostAddress GetLocalIpAddress(const QNetworkInterface &networkInterface)
{
    const QHostAddress localHost(QHostAddress::LocalHost);
    const QList<QNetworkAddressEntry> entries = networkInterface.addressEntries();
    for (const QNetworkAddressEntry &entry : entries)
    {
        const QHostAddress address = entry.ip();
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != localHost && !address.isLoopback() &&
            !entry.netmask().toString().isEmpty())
            return address;
    }
    return QHostAddress();
}

QHostAddress GetLocalIpAddress(const QString &name)
{
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &networkInterface : all)
    {
        if (networkInterface.humanReadableName() == name)
            return GetLocalIpAddress(networkInterface);
    }
    return QHostAddress();
}
} // namespace K7V::Utils
