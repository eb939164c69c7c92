/*
 * Offers one text role made from several source roles, with their names and the separator set from
 * QML.
 */
#pragma once

#include "SingleRole.h"

namespace qqsfpm
{
/// The text of the roles `roleNames`, joined by `separator`.
class JoinRole : public SingleRole
{
    Q_OBJECT
    Q_PROPERTY(QStringList roleNames READ roleNames WRITE setRoleNames NOTIFY roleNamesChanged)
    Q_PROPERTY(QString separator READ separator WRITE setSeparator NOTIFY separatorChanged)

public:
    using SingleRole::SingleRole;

    QStringList roleNames() const { return m_roleNames; }
    void setRoleNames(const QStringList &roleNames);
    QString separator() const { return m_separator; }
    void setSeparator(const QString &separator);

Q_SIGNALS:
    void roleNamesChanged();
    void separatorChanged();

private:
    QVariant data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) override;

    // The order here is the order in the text, and a repeated name repeats its text; an empty list
    // gives an empty string.
    QStringList m_roleNames;
    // One space until another is set; an empty separator runs the texts together.
    QString m_separator = QStringLiteral(" ");
};
} // namespace qqsfpm
