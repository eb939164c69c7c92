#pragma once

#include "Sorter.h"

#include <QPair>

#include <optional>

namespace qqsfpm
{
/// Orders rows by the values of one role, or of one entry (`subKey`) of a map-valued role.
class RoleSorter : public Sorter
{
    Q_OBJECT
    Q_PROPERTY(QString roleName READ roleName WRITE setRoleName NOTIFY roleNameChanged)
    Q_PROPERTY(QString subKey READ subKey WRITE setSubKey NOTIFY subKeyChanged)

public:
    using Sorter::Sorter;

    /// Each row's value is read once in a sort: a comparison reads two map-valued roles otherwise.
    void beginSort(const QQmlSortFilterProxyModel &proxyModel, int sourceRowCount) override;
    void endSort() override;

    QString roleName() const { return m_roleName; }
    void setRoleName(const QString &roleName);
    QString subKey() const { return m_subKey; }
    void setSubKey(const QString &subKey);

    /// The number `value` holds when it holds a finite one (text that reads as a number is not one).
    static std::optional<double> finiteNumber(const QVariant &value);

Q_SIGNALS:
    void roleNameChanged();
    void subKeyChanged();

protected:
    /// Whether the role read is among `roles`, or may read one of them (a proxy role).
    bool readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const override;
    /// The two values compared; both invalid when the proxy model has no role of that name.
    QPair<QVariant, QVariant> sourceData(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                                         const QQmlSortFilterProxyModel &proxyModel) const;
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    /// The value compared for the row of `index` with the role `role` (-1: none).
    QVariant readValue(const QModelIndex &index, int role, const QQmlSortFilterProxyModel &proxyModel) const;

    QString m_roleName;
    QString m_subKey;
    /// During a sort: the role read, and the values read so far by source row (kept with their
    /// storage between sorts, emptied after each).
    bool m_sorting = false;
    int m_sortingRole = -1;
    mutable QList<QVariant> m_values;
    mutable QList<bool> m_valueRead;
};
} // namespace qqsfpm
