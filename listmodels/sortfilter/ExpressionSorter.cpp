/*
 * Sorts rows by a script that answers whether one row comes before another. Two kinds of
 * expression are in play: compare builds a temporary one for each pair of rows, while a persistent
 * one, evaluated on empty rows, exists to notice changes in what the script reads and to
 * invalidate the sorter. The persistent one appears only once the proxy model has completed.
 */
#include "ExpressionSorter.h"

#include "ExpressionContext.h"
#include "QQmlSortFilterProxyModel.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QtQml/qqml.h>

namespace qqsfpm
{
bool evaluateBoolExpression(QQmlExpression &expression)
{
    const QVariant result = expression.evaluate();
    if (expression.hasError())
    {
        qWarning() << expression.error();
        return false;
    }
    if (result.canConvert<bool>())
        return result.toBool();
    qWarning("%s:%i:%i : Can't convert result to bool", expression.sourceFile().toUtf8().constData(),
             expression.lineNumber(), expression.columnNumber());
    return false;
}

void ExpressionSorter::setExpression(const QQmlScriptString &scriptString)
{
    if (m_scriptString == scriptString)
        return;
    m_scriptString = scriptString;
    updateExpression();
    emit expressionChanged();
    invalidate();
}

void ExpressionSorter::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    updateContext(proxyModel);
}

int ExpressionSorter::compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                              const QQmlSortFilterProxyModel &proxyModel) const
{
    // An object made outside QML has no context to evaluate in.
    if (m_scriptString.isEmpty() || !qmlContext(this))
        return 0;
    const QVariantMap left = rowValues(proxyModel, sourceLeft);
    const QVariantMap right = rowValues(proxyModel, sourceRight);
    // A local context leaves the watched one untouched, so assigning row values during a sort does
    // not trigger its change signal.
    QQmlContext context(qmlContext(this));
    QQmlExpression expression(m_scriptString, &context);
    context.setContextProperty(QStringLiteral("modelLeft"), left);
    context.setContextProperty(QStringLiteral("modelRight"), right);
    if (evaluateBoolExpression(expression))
        return -1;
    // The script only says "before", so a second run with the rows swapped tells "after" from
    // "equal". For a script testing modelLeft.x < modelRight.x, values 2 and 1 give false, then
    // true, hence 1; values 2 and 2 give false twice, hence 0.
    context.setContextProperty(QStringLiteral("modelLeft"), right);
    context.setContextProperty(QStringLiteral("modelRight"), left);
    if (evaluateBoolExpression(expression))
        return 1;
    return 0;
}

void ExpressionSorter::updateContext(const QQmlSortFilterProxyModel &proxyModel)
{
    if (!qmlContext(this))
        return;
    delete m_context;
    m_context = new QQmlContext(qmlContext(this), this);
    const QVariantMap empty = rowValues(proxyModel);
    m_context->setContextProperty(QStringLiteral("modelLeft"), empty);
    m_context->setContextProperty(QStringLiteral("modelRight"), empty);
    updateExpression();
}

void ExpressionSorter::updateExpression()
{
    // Before completion there is no context, so a script set early is only stored and
    // updateContext builds its expression later.
    if (!m_context)
        return;
    delete m_expression;
    m_expression = createWatchedExpression(m_scriptString, m_context, this, &Sorter::invalidate);
}
} // namespace qqsfpm
