/*
 * Adapts the many-names interface of ProxyRole to a single name. The name must change between the
 * two names signals, so that names() still gives the old one at the first.
 */
#include "SingleRole.h"

namespace qqsfpm
{
void SingleRole::setName(const QString &name)
{
    if (m_name == name)
        return;
    emit namesAboutToBeChanged();
    m_name = name;
    emit nameChanged();
    emit namesChanged();
}

QStringList SingleRole::names()
{
    return {m_name};
}

QVariant SingleRole::data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel,
                          const QString &name)
{
    Q_UNUSED(name);
    return data(sourceIndex, proxyModel);
}
} // namespace qqsfpm
