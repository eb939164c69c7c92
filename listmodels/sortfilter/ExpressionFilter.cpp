#include "ExpressionFilter.h"

#include "ExpressionContext.h"
#include "QQmlSortFilterProxyModel.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QtQml/qqml.h>

namespace qqsfpm
{
void ExpressionFilter::setExpression(const QQmlScriptString &scriptString)
{
    if (m_scriptString == scriptString)
        return;
    m_scriptString = scriptString;
    updateExpression();
    emit expressionChanged();
    invalidate();
}

void ExpressionFilter::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    updateContext(proxyModel);
}

bool ExpressionFilter::filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const
{
    // An object made outside QML has no context to evaluate in.
    if (m_scriptString.isEmpty() || !qmlContext(this))
        return true;
    QQmlContext context(qmlContext(this));
    setRowContextProperties(context, rowValues(proxyModel, sourceIndex));

    QQmlExpression expression(m_scriptString, &context);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
    {
        qWarning() << expression.error();
        return true;
    }
    if (result.canConvert<bool>())
        return result.toBool();
    qWarning("%s:%i:%i : Can't convert result to bool", expression.sourceFile().toUtf8().constData(),
             expression.lineNumber(), expression.columnNumber());
    return true;
}

void ExpressionFilter::updateContext(const QQmlSortFilterProxyModel &proxyModel)
{
    if (!qmlContext(this))
        return;
    delete m_context;
    m_context = createEmptyRowContext(this, proxyModel);
    updateExpression();
}

void ExpressionFilter::updateExpression()
{
    if (!m_context)
        return;
    delete m_expression;
    m_expression = createWatchedExpression(m_scriptString, m_context, this, &Filter::invalidate);
}
} // namespace qqsfpm
