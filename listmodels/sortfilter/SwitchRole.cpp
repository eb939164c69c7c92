/*
 * Works as a switch over filters: data asks them in list order and returns the value attached to
 * the first enabled one that accepts the row. Changes to the list, the filters, their attached
 * values or the defaults lead to invalidate.
 */
#include "SwitchRole.h"

#include "QQmlSortFilterProxyModel.h"

#include <QQmlInfo>

namespace qqsfpm
{
SwitchRoleAttached::SwitchRoleAttached(QObject *parent) : QObject(parent)
{
    if (!qobject_cast<Filter *>(parent))
        qmlInfo(parent) << "SwitchRole must be attached to a Filter";
}

void SwitchRoleAttached::setValue(QVariant value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}

void SwitchRole::setDefaultRoleName(const QString &defaultRoleName)
{
    if (m_defaultRoleName == defaultRoleName)
        return;
    m_defaultRoleName = defaultRoleName;
    emit defaultRoleNameChanged();
    invalidate();
}

void SwitchRole::setDefaultValue(const QVariant &defaultValue)
{
    if (m_defaultValue == defaultValue)
        return;
    m_defaultValue = defaultValue;
    emit defaultValueChanged();
    invalidate();
}

void SwitchRole::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    for (Filter *filter : filters())
        filter->proxyModelCompleted(proxyModel);
}

SwitchRoleAttached *SwitchRole::qmlAttachedProperties(QObject *object)
{
    return new SwitchRoleAttached(object);
}

void SwitchRole::onFilterAppended(Filter *filter)
{
    connect(filter, &Filter::invalidated, this, &ProxyRole::invalidate);
    // Passing true creates the attached object if it does not exist yet, so a value set on it
    // later is noticed as well.
    auto *attached = static_cast<SwitchRoleAttached *>(qmlAttachedPropertiesObject<SwitchRole>(filter, true));
    if (attached)
        connect(attached, &SwitchRoleAttached::valueChanged, this, &ProxyRole::invalidate);
    invalidate();
}

void SwitchRole::onFilterRemoved(Filter *filter)
{
    Q_UNUSED(filter);
    invalidate();
}

void SwitchRole::onFiltersCleared()
{
    invalidate();
}

QVariant SwitchRole::data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel)
{
    for (Filter *filter : filters())
    {
        // Enabled is tested first, so a disabled filter can never choose the value, whatever it
        // would answer for the row.
        if (!filter->enabled() || !filter->filterAcceptsRow(sourceIndex, proxyModel))
            continue;
        auto *attached = static_cast<SwitchRoleAttached *>(qmlAttachedPropertiesObject<SwitchRole>(filter, false));
        // An accepting filter without a value does not end the search: if the first filter lacks
        // one and the second also accepts, the second's value is used.
        if (!attached || !attached->value().isValid())
        {
            qWarning() << "No SwitchRole.value provided for this filter" << filter;
            continue;
        }
        return attached->value();
    }
    // A role name wins over defaultValue, even when that role gives an invalid value for the row.
    if (!m_defaultRoleName.isEmpty())
        return proxyModel.sourceData(sourceIndex, m_defaultRoleName);
    return m_defaultValue;
}
} // namespace qqsfpm
