#pragma once

#include "Attributes.h"

#include <QSharedPointer>

namespace K7V
{
/// The attribute tree of a connector: a root that always holds the connector's protocol key.
class ConnectorAttributes : public Attributes
{
    Q_OBJECT

public:
    using Ptr_t = QSharedPointer<ConnectorAttributes>;

    struct Item
    {
        static const QString sProtocol;
    };

    /// A root holding its "id" leaf and the property "protocol" with `sProtocol`.
    explicit ConnectorAttributes(const QString &sProtocol);
    /// A tree rebuilt from a saved form; nothing is added.
    explicit ConnectorAttributes(const QVariantMap &attributes);
    ConnectorAttributes(const ConnectorAttributes &other);

    /// The value of "protocol"; empty when the tree has none.
    QString GetProtocol() const;
    void BuildDefaultItems(const QString &sProtocol);
};
} // namespace K7V
