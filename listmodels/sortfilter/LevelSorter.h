#pragma once

#include "RoleSorter.h"

#include <QCollator>

namespace qqsfpm
{
/// One level of a list's order as a person picks it (a column, a sort level): the values of one role
/// (or of its `subKey` entry) compared by value where the role holds numbers (`numeric`, as
/// RoleSorter compares), else by their text in the text sorters' collation with runs of digits taken
/// as numbers (as StringSorter in numeric mode). compareValues is that comparison alone, for
/// whatever else must put rows in the order a list shows them (an export), so that the two are one
/// definition. GUI thread.
class LevelSorter : public RoleSorter
{
    Q_OBJECT
    Q_PROPERTY(bool numeric READ numeric WRITE setNumeric NOTIFY numericChanged)

public:
    explicit LevelSorter(QObject *parent = nullptr);

    bool numeric() const { return m_numeric; }
    void setNumeric(bool numeric);

    /// The collator of the text comparisons: the text sorters' collation, in numeric mode.
    static QCollator textCollator();
    /// Negative when `left` goes first in ascending order, 0 when the level leaves the two equal,
    /// positive otherwise: by value when `numeric`, else their texts through `collator` (made by
    /// textCollator).
    static int compareValues(const QVariant &left, const QVariant &right, bool numeric, const QCollator &collator);

Q_SIGNALS:
    void numericChanged();

protected:
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    bool m_numeric = false;
    QCollator m_collator;
};
} // namespace qqsfpm
