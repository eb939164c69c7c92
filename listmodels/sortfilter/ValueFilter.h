#pragma once

#include "RoleFilter.h"

namespace qqsfpm
{
/// Passes rows whose role value equals `value`; an unset value passes every row.
class ValueFilter : public RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)

public:
    using RoleFilter::RoleFilter;

    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);

Q_SIGNALS:
    void valueChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    QVariant m_value;
};
} // namespace qqsfpm
