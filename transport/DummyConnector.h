#pragma once

#include "Connector.h"

namespace K7V
{
/// The transport of devices that have no link of their own (transmitters reached through the
/// gateways, the generic placeholder): always connected and initialised, never open; it writes and
/// reads nothing and raises no signal.
class DummyConnector : public Connector
{
    Q_OBJECT

public:
    struct Attributes
    {
        struct Item
        {
            struct Protocol
            {
                static const QString sDummy;
            };
        };
    };

    /// A tree with "protocol" "dummy", the given id and no other leaves.
    explicit DummyConnector(const QString &sId);
    /// A copy of the source's tree (its protocol included); logs nothing, even for a connected source.
    explicit DummyConnector(const QSharedPointer<Connector> &pSource);

    bool Init() override;
    bool Open() override;
    void Close() override;
    bool IsConnected() const override;
    bool Write(const QByteArray &data) const override;
    bool Read(QByteArray &data) const override;
    void BuildDefaultAttributes() const override;
};
} // namespace K7V
