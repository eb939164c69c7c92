/*
 * Filters rows by their position in the source model, with two bounds that QML can set or leave
 * unset independently.
 */
#pragma once

#include "Filter.h"

#include <QVariant>

namespace qqsfpm
{
/// Passes source rows between two row numbers; a negative bound counts from the end.
class IndexFilter : public Filter
{
    Q_OBJECT
    Q_PROPERTY(QVariant minimumIndex READ minimumIndex WRITE setMinimumIndex NOTIFY minimumIndexChanged)
    Q_PROPERTY(QVariant maximumIndex READ maximumIndex WRITE setMaximumIndex NOTIFY maximumIndexChanged)

public:
    using Filter::Filter;

    QVariant minimumIndex() const { return m_minimumIndex; }
    void setMinimumIndex(const QVariant &minimumIndex);
    QVariant maximumIndex() const { return m_maximumIndex; }
    void setMaximumIndex(const QVariant &maximumIndex);

Q_SIGNALS:
    void minimumIndexChanged();
    void maximumIndexChanged();

protected:
    // Both ends are inclusive; a minimum above the maximum, once negative bounds are resolved,
    // passes no row.
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    // A QVariant and not an int, so that an unset bound differs from 0, which is a valid row
    // number.
    QVariant m_minimumIndex;
    QVariant m_maximumIndex;
};
} // namespace qqsfpm
