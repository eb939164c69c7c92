#pragma once

#include "Connector.h"

#include <QByteArray>
#include <QMutex>
#include <QQueue>
#include <QSharedPointer>

class QUdpSocket;

namespace K7V
{
/// UDP transport with two independent halves, both driven by the tree: a listener bound by Init
/// when "hasListener" is true (optionally joined to "multicastGroup" on every interface that can
/// multicast), drained into a queue of its own where its arrivals are reported, each datagram
/// raising IncomingData, and which Read takes one datagram at a time from;
/// and a sender that writes each payload from a short-lived socket of its own: a unicast payload once,
/// the way the system's routes choose (through "senderNetworkInterface" where one is named), and a
/// broadcast or multicast one once per interface (or on "senderNetworkInterface" only), each time from
/// that interface's own address. Lives in one thread.
class UdpConnector : public Connector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            static const QString sSenderIp;
            static const QString sSenderPort;
            static const QString sSenderNetworkInterface;
            static const QString sDestinationIp;
            static const QString sDestinationPort;
            static const QString sHasListener;
            static const QString sListenIp;
            static const QString sListenPort;
            static const QString sMulticastGroup;
            struct Protocol
            {
                static const QString sUdp;
            };
        };
    };

    /// A tree with "protocol" "udp", the given id and the nine UDP leaves without values.
    explicit UdpConnector(const QString &sId);
    /// A copy of the source's tree (subclass leaves included) with an unbound listener; logs nothing.
    explicit UdpConnector(const QSharedPointer<Connector> &pSource);
    ~UdpConnector() override;

    /// Binds the listener when "hasListener" is true; true at once when no listener is wanted. False
    /// for a group text that is no address, although the listener is then bound.
    bool Init() override;
    bool Open() override;
    /// Leaves the group, aborts the listener and cuts its relays; emits nothing.
    void Close() override;
    /// Whether the listener is bound.
    bool IsConnected() const override;
    /// Sends `data` to a unicast destination as one datagram, routed by the system or through the
    /// named interface (from the configured address, else from the named interface's, else from the
    /// one the route gives); to a
    /// broadcast or multicast one as one datagram per selected interface. True when it was sent whole
    /// (on at least one interface). An empty datagram is not sent, nor any when the named interface
    /// does not exist.
    bool Write(const QByteArray &data) const override;
    /// Replaces `data` with the next queued datagram (empty when none is queued); the others stay
    /// queued for the next call. Callable from any thread.
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;

    /// Binds the listener (closing it first when bound) and joins the group.
    bool SetListener();

private:
    /// Runs on the listener's thread as a direct slot of its readyRead: reads every pending
    /// datagram into the queue. A socket whose datagrams are read through a queued connection
    /// stops reporting new ones after a burst, so nothing waits for the consumer here.
    void DrainListener();

    mutable QMutex m_queueMutex;
    mutable QQueue<QByteArray> m_receivedDatagrams;

protected:
    /// The listener; a subclass that brings its own socket may release it (then it overrides Init,
    /// Close, IsConnected and Read, the only operations that touch it).
    QSharedPointer<QUdpSocket> m_pListener;
};
} // namespace K7V
