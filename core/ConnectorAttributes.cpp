#include "ConnectorAttributes.h"

namespace K7V
{
const QString ConnectorAttributes::Item::sProtocol = QStringLiteral("protocol");

ConnectorAttributes::ConnectorAttributes(const QString &sProtocol)
{
    BuildDefaultItems(sProtocol);
}

ConnectorAttributes::ConnectorAttributes(const QVariantMap &attributes) : Attributes(attributes) {}

ConnectorAttributes::ConnectorAttributes(const ConnectorAttributes &other) : Attributes(other) {}

QString ConnectorAttributes::GetProtocol() const
{
    // An absent item is a normal answer here, so the lookup stays silent.
    return Contains(Item::sProtocol) ? GetValue(Item::sProtocol).toString() : QString();
}

void ConnectorAttributes::BuildDefaultItems(const QString &sProtocol)
{
    AddProperty(Item::sProtocol, ValueType_e::String, sProtocol);
}
} // namespace K7V
