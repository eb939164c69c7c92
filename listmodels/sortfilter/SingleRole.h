/*
 * Declares the base for proxy roles that provide one value per row. A subclass implements the
 * two-argument data(); the three-argument one is final and forwards to it, dropping the name,
 * which can only be this role's.
 */
#pragma once

#include "ProxyRole.h"

namespace qqsfpm
{
/// A proxy role with exactly one name.
class SingleRole : public ProxyRole
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    using ProxyRole::ProxyRole;

    QString name() const { return m_name; }
    void setName(const QString &name);

    QStringList names() override;

Q_SIGNALS:
    void nameChanged();

private:
    QVariant data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel,
                  const QString &name) final;
    virtual QVariant data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) = 0;

    QString m_name;
};
} // namespace qqsfpm
