#pragma once

#include "Scanner.h"

#include <QByteArray>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace K7V
{
/// Discovery over UDP: one listener bound to a port on every IPv4 address, optionally joined to a
/// multicast group. On every tick it joins the group again on each interface (interfaces that came
/// up since join too) and sends the probe, when one is set, from each interface. Every datagram
/// that starts with the prefix is reported at once as a UDP connector aimed at its sender plus a
/// payload of its bytes. Lives on its owner's thread.
class UdpScanner : public Scanner
{
    Q_OBJECT

public:
    explicit UdpScanner(QObject *pParent, Clock::Ptr_t pClock = Clock::Ptr_t());
    ~UdpScanner() override;

    /// The datagram sent from every interface on every tick.
    void SetProbePacket(const QString &sDestinationIp, quint16 nDestinationPort, const QByteArray &data);

    /// Binds the listener to `nPort` on every IPv4 address (closing it first when bound), keeps
    /// `prefix` (datagrams not starting with it are dropped; empty lets all through) and joins
    /// `sGroup` on every interface that can multicast (none when empty).
    void SetListener(quint16 nPort);
    void SetListener(quint16 nPort, const QString &sGroup);
    void SetListener(quint16 nPort, const QByteArray &prefix);
    void SetListener(quint16 nPort, const QString &sGroup, const QByteArray &prefix);

    void Scan() override;

protected Q_SLOTS:
    /// Reads and reports every pending datagram.
    void OnPendingDatagrams();
    /// Leaves the group and closes the listener; group, prefix and probe are kept.
    void CloseSocket();

private:
    QNetworkDatagram m_probe;
    QHostAddress m_multicastGroup;
    QUdpSocket m_listener;
    QByteArray m_prefix;
};
} // namespace K7V
