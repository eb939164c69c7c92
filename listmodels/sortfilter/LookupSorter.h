#pragma once

#include "RoleSorter.h"

namespace qqsfpm
{
/// Orders rows by a whole number in one role (or in its `subKey` entry) that a column shows as the
/// entry of a list of `count` entries; a row whose value indexes no entry (none, a fraction, out of
/// range) shows the same placeholder as every other such row and sorts after every listed one. Rows
/// that show the same are left to the next sorter.
class LookupSorter : public RoleSorter
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)

public:
    using RoleSorter::RoleSorter;

    int count() const { return m_count; }
    void setCount(int count);

    /// The entry `value` indexes, or `count` when it indexes none.
    qint64 entryOf(const QVariant &value) const;

Q_SIGNALS:
    void countChanged();

protected:
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    int m_count = 0;
};
} // namespace qqsfpm
