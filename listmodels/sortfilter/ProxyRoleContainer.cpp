/*
 * Keeps the proxy roles in an `ElementList` and reports each change to the derived model once the
 * list has taken it. C++ callers and QML meet in the same append and clear methods: the static
 * functions are the `QQmlListProperty` callbacks and only find the container and forward.
 */
#include "ProxyRoleContainer.h"

namespace qqsfpm
{
ProxyRoleContainer::ProxyRoleContainer()
{
    m_proxyRoles.setOnDestroyed([this](ProxyRole *proxyRole) { onProxyRoleRemoved(proxyRole); });
}

ProxyRoleContainer::~ProxyRoleContainer() = default;

QList<ProxyRole *> ProxyRoleContainer::proxyRoles() const
{
    return m_proxyRoles.items();
}

void ProxyRoleContainer::appendProxyRole(ProxyRole *proxyRole)
{
    m_proxyRoles.append(proxyRole);
    onProxyRoleAppended(proxyRole);
}

void ProxyRoleContainer::removeProxyRole(ProxyRole *proxyRole)
{
    m_proxyRoles.removeOne(proxyRole);
    onProxyRoleRemoved(proxyRole);
}

void ProxyRoleContainer::clearProxyRoles()
{
    m_proxyRoles.clear();
    onProxyRolesCleared();
}

QQmlListProperty<ProxyRole> ProxyRoleContainer::proxyRolesListProperty(QObject *object)
{
    // `this` travels as the property's data pointer and is cast back to `ProxyRoleContainer` in
    // the callbacks. `object` must not take its place: with multiple inheritance its address can
    // differ.
    return QQmlListProperty<ProxyRole>(object, this, &ProxyRoleContainer::append_proxyRole,
                                       &ProxyRoleContainer::count_proxyRole, &ProxyRoleContainer::at_proxyRole,
                                       &ProxyRoleContainer::clear_proxyRoles);
}

void ProxyRoleContainer::append_proxyRole(QQmlListProperty<ProxyRole> *list, ProxyRole *proxyRole)
{
    // A null entry from QML is dropped before it reaches the list.
    if (!proxyRole)
        return;
    static_cast<ProxyRoleContainer *>(list->data)->appendProxyRole(proxyRole);
}

qsizetype ProxyRoleContainer::count_proxyRole(QQmlListProperty<ProxyRole> *list)
{
    return static_cast<ProxyRoleContainer *>(list->data)->m_proxyRoles.items().size();
}

ProxyRole *ProxyRoleContainer::at_proxyRole(QQmlListProperty<ProxyRole> *list, qsizetype index)
{
    return static_cast<ProxyRoleContainer *>(list->data)->m_proxyRoles.items().at(index);
}

void ProxyRoleContainer::clear_proxyRoles(QQmlListProperty<ProxyRole> *list)
{
    static_cast<ProxyRoleContainer *>(list->data)->clearProxyRoles();
}

} // namespace qqsfpm
