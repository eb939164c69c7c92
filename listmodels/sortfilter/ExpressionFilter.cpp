/*
 * Adapts a row expression to the filter interface: script changes, completion and the verdict for
 * each row are delegated to one member, and an accepted script change triggers invalidation.
 */
#include "ExpressionFilter.h"

namespace qqsfpm
{
void ExpressionFilter::setExpression(const QQmlScriptString &scriptString)
{
    if (!m_expression.setScript(scriptString))
        return;
    emit expressionChanged();
    invalidate();
}

void ExpressionFilter::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    m_expression.proxyModelCompleted(proxyModel);
}

bool ExpressionFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const
{
    return m_expression.passes(proxyModel, sourceIndex);
}
} // namespace qqsfpm
