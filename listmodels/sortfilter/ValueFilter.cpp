/*
 * Compares a row's role value with one wanted value, and calls invalidate only when that wanted
 * value really changes.
 */
#include "ValueFilter.h"

namespace qqsfpm
{
void ValueFilter::setValue(const QVariant &value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
    invalidate();
}

bool ValueFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const
{
    return !m_value.isValid() || m_value == sourceData(sourceIndex, proxyModel);
}
} // namespace qqsfpm
