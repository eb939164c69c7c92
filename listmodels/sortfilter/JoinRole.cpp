/*
 * Builds one string per row from several source roles; a change of the role list or of the
 * separator notifies QML and invalidates the role.
 */
#include "JoinRole.h"

#include "QQmlSortFilterProxyModel.h"

namespace qqsfpm
{
void JoinRole::setRoleNames(const QStringList &roleNames)
{
    if (m_roleNames == roleNames)
        return;
    m_roleNames = roleNames;
    emit roleNamesChanged();
    invalidate();
}

void JoinRole::setSeparator(const QString &separator)
{
    if (m_separator == separator)
        return;
    m_separator = separator;
    emit separatorChanged();
    invalidate();
}

QVariant JoinRole::data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel)
{
    QStringList texts;
    // Each name adds an entry even when its text is empty, so the separators stay: "a", "" and "b"
    // joined by "-" give "a--b".
    for (const QString &roleName : m_roleNames)
        texts.append(proxyModel.sourceData(sourceIndex, roleName).toString());
    return texts.join(m_separator);
}
} // namespace qqsfpm
