#pragma once

#include "ElementList.h"
#include "ProxyRole.h"

#include <QQmlListProperty>
#include <QtQml/qqml.h>

namespace qqsfpm
{
/// An ordered, non-owning list of proxy roles with callbacks after each append, removal and
/// clearing. Implemented by the proxy model.
class ProxyRoleContainer
{
public:
    ProxyRoleContainer();
    virtual ~ProxyRoleContainer();

    QList<ProxyRole *> proxyRoles() const;
    void appendProxyRole(ProxyRole *proxyRole);
    /// Removes the first occurrence; the removal callback runs also when the role was not listed.
    void removeProxyRole(ProxyRole *proxyRole);
    void clearProxyRoles();

    /// The list for QML, whose object is `object` (the container itself).
    QQmlListProperty<ProxyRole> proxyRolesListProperty(QObject *object);

protected:
    virtual void onProxyRoleAppended(ProxyRole *proxyRole) = 0;
    virtual void onProxyRoleRemoved(ProxyRole *proxyRole) = 0;
    virtual void onProxyRolesCleared() = 0;

private:
    static void append_proxyRole(QQmlListProperty<ProxyRole> *list, ProxyRole *proxyRole);
    static qsizetype count_proxyRole(QQmlListProperty<ProxyRole> *list);
    static ProxyRole *at_proxyRole(QQmlListProperty<ProxyRole> *list, qsizetype index);
    static void clear_proxyRoles(QQmlListProperty<ProxyRole> *list);

    ElementList<ProxyRole> m_proxyRoles;
};
} // namespace qqsfpm

#define ProxyRoleContainer_iid "SortFilterProxyModel.ProxyRoleContainer"
Q_DECLARE_INTERFACE(qqsfpm::ProxyRoleContainer, ProxyRoleContainer_iid)
