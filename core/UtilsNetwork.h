#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QString>

namespace K7V::Utils
{
/// Every network interface of the machine except loopback ones, in the system's order; interfaces
/// that are down are included.
QList<QNetworkInterface> GetNetworkInterfaces();

/// The first IPv4 address of the interface that is neither loopback nor 127.0.0.1 and has a netmask;
/// a null address when there is none. IPv6 addresses are never returned.
QHostAddress GetLocalIpAddress(const QNetworkInterface &networkInterface);

/// The same for the first interface (loopback included) whose human-readable name equals `name`
/// exactly; a null address when no interface has that name.
QHostAddress GetLocalIpAddress(const QString &name);

/// Aborts the socket, waits for a close that abort() did not finish at once, and cuts every
/// connection of its signals. The socket stays usable for a new connection or binding. Call it
/// from the socket's thread.
void AbortSocket(QAbstractSocket &socket);
} // namespace K7V::Utils
