/*
 * Holds the logic shared by filters: the enabled and inverted switches wrap the subclass's row
 * decision, and change signals tell the owner when to filter again. Subclasses supply filterRow
 * and may narrow readsRoles to avoid needless passes.
 */
#include "Filter.h"

namespace qqsfpm
{
Filter::Filter(QObject *parent) : QObject(parent) {}

void Filter::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    emit enabledChanged();
    // Also when switched off, so that the rows it refused come back.
    emit invalidated();
}

void Filter::setInverted(bool inverted)
{
    if (m_inverted == inverted)
        return;
    m_inverted = inverted;
    emit invertedChanged();
    invalidate();
}

bool Filter::filterAcceptsRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const
{
    // Tested before inversion, so a disabled filter accepts the row even when inverted.
    if (!m_enabled)
        return true;
    const bool accepted = filterRow(sourceIndex, proxyModel);
    return m_inverted ? !accepted : accepted;
}

bool Filter::mayChangeWith(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const
{
    if (!m_enabled)
        return false;
    return roles.isEmpty() || readsRoles(roles, proxyModel);
}

bool Filter::readsRoles(const QList<int> &roles, const QQmlSortFilterProxyModel &proxyModel) const
{
    Q_UNUSED(roles);
    Q_UNUSED(proxyModel);
    return true;
}

void Filter::invalidate()
{
    // A disabled filter's answer is fixed, so changed settings need no new pass; enabling it later
    // emits the signal from setEnabled.
    if (m_enabled)
        emit invalidated();
}

void Filter::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    Q_UNUSED(proxyModel);
}
} // namespace qqsfpm
