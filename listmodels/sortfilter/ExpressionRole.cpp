#include "ExpressionRole.h"

#include "ExpressionContext.h"
#include "QQmlSortFilterProxyModel.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QtQml/qqml.h>

namespace qqsfpm
{
void ExpressionRole::setExpression(const QQmlScriptString &scriptString)
{
    if (m_scriptString == scriptString)
        return;
    m_scriptString = scriptString;
    updateExpression();
    emit expressionChanged();
    invalidate();
}

void ExpressionRole::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    updateContext(proxyModel);
}

QVariant ExpressionRole::data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel)
{
    // An object made outside QML has no context to evaluate in.
    if (m_scriptString.isEmpty() || !qmlContext(this))
        return QVariant();
    QQmlContext context(qmlContext(this));
    setRowContextProperties(context, rowValues(proxyModel, sourceIndex));
    QQmlExpression expression(m_scriptString, &context);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
    {
        qWarning() << expression.error();
        return true;
    }
    return result;
}

void ExpressionRole::updateContext(const QQmlSortFilterProxyModel &proxyModel)
{
    if (!qmlContext(this))
        return;
    delete m_context;
    m_context = createEmptyRowContext(this, proxyModel);
    updateExpression();
}

void ExpressionRole::updateExpression()
{
    if (!m_context)
        return;
    delete m_expression;
    m_expression = createWatchedExpression(m_scriptString, m_context, this, &ProxyRole::invalidate);
}
} // namespace qqsfpm
