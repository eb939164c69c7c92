#pragma once

#include "FilterContainer.h"
#include "SingleRole.h"

#include <QtQml/qqml.h>

namespace qqsfpm
{
/// `SwitchRole.value` on a filter: the value a SwitchRole gives when that filter accepts the row.
class SwitchRoleAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit SwitchRoleAttached(QObject *parent);

    QVariant value() const { return m_value; }
    void setValue(QVariant value);

Q_SIGNALS:
    void valueChanged();

private:
    QVariant m_value;
};

/// The attached value of the first enabled filter that accepts the row; otherwise the role
/// `defaultRoleName`, or `defaultValue`.
class SwitchRole : public SingleRole, public FilterContainer
{
    Q_OBJECT
    Q_INTERFACES(qqsfpm::FilterContainer)
    QML_ATTACHED(qqsfpm::SwitchRoleAttached)
    Q_PROPERTY(QString defaultRoleName READ defaultRoleName WRITE setDefaultRoleName NOTIFY defaultRoleNameChanged)
    Q_PROPERTY(QVariant defaultValue READ defaultValue WRITE setDefaultValue NOTIFY defaultValueChanged)
    Q_PROPERTY(QQmlListProperty<qqsfpm::Filter> filters READ filtersListProperty)
    Q_CLASSINFO("DefaultProperty", "filters")

public:
    using SingleRole::SingleRole;

    QString defaultRoleName() const { return m_defaultRoleName; }
    void setDefaultRoleName(const QString &defaultRoleName);
    QVariant defaultValue() const { return m_defaultValue; }
    void setDefaultValue(const QVariant &defaultValue);

    QQmlListProperty<Filter> filtersListProperty() { return FilterContainer::filtersListProperty(this); }

    /// Passed on to every filter, in list order.
    void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel) override;

    static SwitchRoleAttached *qmlAttachedProperties(QObject *object);

Q_SIGNALS:
    void defaultRoleNameChanged();
    void defaultValueChanged();

protected:
    void onFilterAppended(Filter *filter) override;
    void onFilterRemoved(Filter *filter) override;
    void onFiltersCleared() override;

private:
    QVariant data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) override;

    QString m_defaultRoleName;
    QVariant m_defaultValue;
};
} // namespace qqsfpm
