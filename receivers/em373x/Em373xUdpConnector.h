#pragma once

#include "UdpConnector.h"

#include <QByteArray>
#include <QMultiMap>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>

class QThread;
class QUdpSocket;

namespace K7V::Em373x
{
/// The connector of one EM373x receiver. It sends like any UDP connector (one datagram, routed by
/// the system, from a short-lived socket) but has no receiving socket of its own: every receiver
/// answers to one socket that the whole process shares, bound to port 8138, and that socket hands
/// each datagram to the connectors registered under the sender's address (IncomingSharedData).
///
/// The shared socket is created and bound by the first InitSharedSocket (the controller's
/// constructor, on the controller's thread) and released while the application object still
/// exists; until it is bound every connector counts as not connected. Registration, removal and
/// dispatch hold one recursive mutex, so connectors may register from a pool thread.
class UdpConnector : public K7V::UdpConnector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            static const QString sDeviceId;
            static const QString sMacAddress;
            static const QString sDeviceModel;
        };
    };

    /// A connector with the UDP leaves and "deviceId", "macAddress" and "deviceModel".
    explicit UdpConnector(const QString &sId);
    /// A copy of `pSource`'s tree, not registered.
    explicit UdpConnector(const Connector::Ptr_t &pSource);
    /// Leaves the table when still registered.
    ~UdpConnector() override;

    /// Creates the shared socket when there is none, binds it to `nPort` on every IPv4 address and
    /// hands it to `pThread`. A socket already bound only logs.
    static void InitSharedSocket(QThread *pThread, quint16 nPort);
    /// Closes the shared socket: every registered connector reports Disconnected. It stays unbound
    /// until InitSharedSocket binds it again.
    static void CloseSharedSocket();

    /// Registers under "listenIp" (nothing to do without "hasListener"); false while the shared
    /// socket is unbound.
    bool Init() override;
    /// Leaves the table.
    void Close() override;
    /// Whether the shared socket is bound; says nothing about this connector.
    bool IsConnected() const override;
    /// Never used: datagrams arrive by IncomingSharedData. Logs and returns false.
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;

    void RegisterOntoMap();
    void UnregisterFromMap();

Q_SIGNALS:
    /// The payload of one datagram from the receiver's address.
    void IncomingSharedData(QByteArray data);

private:
    /// Reads every pending datagram of the shared socket and dispatches each; runs on its thread.
    static void OnPendingData();
    static void ReleaseSharedSocket();

    static QPointer<QUdpSocket> s_SharedUdpSocket;
    /// Listen address to connectors, not owned; the last registered under a key comes first.
    static QMultiMap<QString, UdpConnector *> s_ConnectorsMap;
    static QRecursiveMutex s_ConnectorMapLock;
};
} // namespace K7V::Em373x
