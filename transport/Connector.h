#pragma once

#include "AttributeItem.h"
#include "ConnectorAttributes.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

namespace K7V
{
/// A byte transport identified by an id and a protocol key and configured entirely by its own
/// attribute tree (addresses, ports, limits are leaves of the tree, not members). Used from the
/// thread it lives in; it takes no locks. Transports never reconnect by themselves: a device whose
/// link is gone reports itself not connected and discovery finds it again.
class Connector : public QObject
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<Connector>;

    ~Connector() override;

    /// Checks the tree, opens the transport and may block until it is ready. After false, Close()
    /// releases what was half opened.
    virtual bool Init() = 0;
    /// Opens the transport unless it is already connected.
    virtual bool Open() = 0;
    /// Releases the transport and removes the relays; safe after a failed Init and more than once.
    virtual void Close() = 0;
    /// Whether the transport is usable now; cheap, no traffic.
    virtual bool IsConnected() const = 0;
    /// Hands all bytes to the transport at once; true only when every byte was taken.
    virtual bool Write(const QByteArray &data) const = 0;
    /// Replaces `data` with every byte waiting now (true with an empty array when nothing waits);
    /// never waits.
    virtual bool Read(QByteArray &data) const = 0;
    /// Adds the class's own "property" leaves, without values, to the tree.
    virtual void BuildDefaultAttributes() const = 0;

    QString GetId() const;
    /// The tree's "protocol"; empty when absent.
    QString GetProtocol() const;
    /// The value of the root leaf `sItem`; null when there is no such leaf.
    QVariant GetValue(const QString &sItem) const;
    /// Sets the addressed leaves and returns the items that changed.
    AttributeItem::ItemViewList_t SetValues(const QList<AttributeItem::ItemView_t> &itemViews) const;
    /// The connector's own tree, shared (not a copy). It is a QObject child of the connector: do not
    /// keep it beyond the connector's life.
    ConnectorAttributes::Ptr_t GetAttributes() const;

Q_SIGNALS:
    /// Bytes are waiting, possibly less than one message; the receiver calls Read().
    void IncomingData();
    /// The peer closed the link or the link was lost.
    void Disconnected();

protected:
    /// Takes a tree of its own, copied from `pAttributes`.
    explicit Connector(const QSharedPointer<ConnectorAttributes> &pAttributes);
    /// As above, then gives the own tree the id `sId`.
    Connector(const QSharedPointer<ConnectorAttributes> &pAttributes, const QString &sId);

    /// Before touching the network or a driver: true when the tree holds "protocol" equal to
    /// `sProtocol`; otherwise logs why (at debug level) and returns false.
    bool CheckProtocol(const QString &sProtocol) const;

private:
    ConnectorAttributes::Ptr_t m_pAttributes;
};
} // namespace K7V

Q_DECLARE_METATYPE(K7V::Connector::Ptr_t)
