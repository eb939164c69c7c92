/*
 * Lists the machine's network interfaces, finds an interface's usable IPv4 address, and shuts a
 * socket down. The lookup by name finds the interface and leaves the choice of address to the
 * other overload.
 */
#include "UtilsNetwork.h"

#include <QNetworkAddressEntry>

namespace
{
// A close that abort() did not finish at once may take this long; it never happens in normal
// operation, so it does not hold up the thread.
constexpr int s_nDisconnectWaitMs = 30000;
} // namespace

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
        // The first entry that passes wins, so the system's order decides between several
        // addresses.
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
        // The first match ends the search, even when that interface yields only a null address.
        if (networkInterface.humanReadableName() == name)
            return GetLocalIpAddress(networkInterface);
    }
    return QHostAddress();
}

void AbortSocket(QAbstractSocket &socket)
{
    socket.abort();
    // Waiting makes sense only while a close is still pending.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(s_nDisconnectWaitMs);
    // Comes last, so receivers still get the signals emitted while the socket closes; this is
    // QObject's disconnect, not a network close.
    socket.disconnect();
}
} // namespace K7V::Utils
