#include "Connector.h"

#include "Utils.h"

namespace
{
const QString s_sNoConnector = QStringLiteral("No connector has been provided");
const QString s_sInvalidConnectorType = QStringLiteral("Invalid connector type");
} // namespace

namespace K7V
{
Connector::Connector(const QSharedPointer<ConnectorAttributes> &pAttributes) : QObject(nullptr)
{
    if (pAttributes)
    {
        m_pAttributes = ConnectorAttributes::Ptr_t::create(*pAttributes);
    }
    else
    {
        // Without a tree to copy the connector still gets one, whose empty protocol makes every
        // transport refuse to initialise.
        Utils::LogWarning({s_sNoConnector});
        m_pAttributes = ConnectorAttributes::Ptr_t::create(QString());
    }
    m_pAttributes->setParent(this);
}

Connector::Connector(const QSharedPointer<ConnectorAttributes> &pAttributes, const QString &sId)
    : Connector(pAttributes)
{
    m_pAttributes->SetId(sId);
}

Connector::~Connector()
{
    // The tree is shared: it must not be deleted a second time by ~QObject when someone else still
    // holds it.
    m_pAttributes->setParent(nullptr);
    m_pAttributes.reset();
}

QString Connector::GetId() const
{
    return m_pAttributes->GetId();
}

QString Connector::GetProtocol() const
{
    return m_pAttributes->GetProtocol();
}

QVariant Connector::GetValue(const QString &sItem) const
{
    return m_pAttributes->GetValue(sItem);
}

AttributeItem::ItemViewList_t Connector::SetValues(const QList<AttributeItem::ItemView_t> &itemViews) const
{
    return m_pAttributes->SetValues(itemViews);
}

ConnectorAttributes::Ptr_t Connector::GetAttributes() const
{
    return m_pAttributes;
}

bool Connector::CheckProtocol(const QString &sProtocol) const
{
    if (!m_pAttributes->Contains(ConnectorAttributes::Item::sProtocol))
    {
        Utils::LogDebug({s_sNoConnector, GetId()});
        return false;
    }
    if (m_pAttributes->GetProtocol() != sProtocol)
    {
        Utils::LogDebug({s_sInvalidConnectorType, GetId()});
        return false;
    }
    return true;
}
} // namespace K7V
