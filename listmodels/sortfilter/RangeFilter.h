/*
 * Declares a role filter with two optional bounds, each paired with a flag that decides whether
 * the bound itself passes. The role name and sub-key come from RoleFilter; this class adds the
 * bounds and the row test. The bounds are held as variants, so a range can cover whatever types
 * compareVariants can order.
 */
#pragma once

#include "RoleFilter.h"

namespace qqsfpm
{
/// Passes rows whose role value lies between the bounds (each inclusive or not); an unset bound
/// tests nothing.
class RangeFilter : public RoleFilter
{
    Q_OBJECT
    Q_PROPERTY(QVariant minimumValue READ minimumValue WRITE setMinimumValue NOTIFY minimumValueChanged)
    Q_PROPERTY(bool minimumInclusive READ minimumInclusive WRITE setMinimumInclusive NOTIFY minimumInclusiveChanged)
    Q_PROPERTY(QVariant maximumValue READ maximumValue WRITE setMaximumValue NOTIFY maximumValueChanged)
    Q_PROPERTY(bool maximumInclusive READ maximumInclusive WRITE setMaximumInclusive NOTIFY maximumInclusiveChanged)

public:
    using RoleFilter::RoleFilter;

    QVariant minimumValue() const { return m_minimumValue; }
    void setMinimumValue(const QVariant &minimumValue);
    bool minimumInclusive() const { return m_minimumInclusive; }
    void setMinimumInclusive(bool minimumInclusive);
    QVariant maximumValue() const { return m_maximumValue; }
    void setMaximumValue(const QVariant &maximumValue);
    bool maximumInclusive() const { return m_maximumInclusive; }
    void setMaximumInclusive(bool maximumInclusive);

Q_SIGNALS:
    void minimumValueChanged();
    void minimumInclusiveChanged();
    void maximumValueChanged();
    void maximumInclusiveChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    // An invalid variant means that there is no bound on this side, and its inclusive flag then
    // has no effect. Both bounds start out invalid, so a new filter passes each row.
    QVariant m_minimumValue;
    bool m_minimumInclusive = true;
    QVariant m_maximumValue;
    bool m_maximumInclusive = true;
};
} // namespace qqsfpm
