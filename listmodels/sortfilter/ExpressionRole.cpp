/*
 * Computes a role's value for each row by delegating to a row expression, which also receives
 * script changes and completion; an accepted new script invalidates the role.
 */
#include "ExpressionRole.h"

namespace qqsfpm
{
void ExpressionRole::setExpression(const QQmlScriptString &scriptString)
{
    if (!m_expression.setScript(scriptString))
        return;
    emit expressionChanged();
    invalidate();
}

void ExpressionRole::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    m_expression.proxyModelCompleted(proxyModel);
}

QVariant ExpressionRole::data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel)
{
    return m_expression.value(proxyModel, sourceIndex);
}
} // namespace qqsfpm
