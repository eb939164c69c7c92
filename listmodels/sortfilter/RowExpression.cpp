/*
 * Runs a QML expression against source rows and watches it for outside changes. value() and
 * passes() share evaluate(), which builds a temporary context per row, and differ in how they
 * treat the result. The watched expression is separate: it exists once proxyModelCompleted() has
 * made its context, and is rebuilt with each new script.
 */
#include "RowExpression.h"

#include "ExpressionContext.h"
#include "QQmlSortFilterProxyModel.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QtQml/qqml.h>

#include <utility>

namespace qqsfpm
{
RowExpression::RowExpression(QObject *owner, std::function<void()> onChange)
    : m_owner(owner), m_onChange(std::move(onChange))
{}

bool RowExpression::setScript(const QQmlScriptString &script)
{
    if (m_script == script)
        return false;
    m_script = script;
    updateExpression();
    return true;
}

void RowExpression::proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel)
{
    if (!qmlContext(m_owner))
        return;
    delete m_context;
    m_context = createEmptyRowContext(m_owner, proxyModel);
    updateExpression();
}

template <typename Use>
bool RowExpression::evaluate(const QQmlSortFilterProxyModel &proxyModel, const QModelIndex &sourceIndex, Use use) const
{
    // An object made outside QML has no context to evaluate in.
    if (m_script.isEmpty() || !qmlContext(m_owner))
        return false;
    // Lives for this one evaluation. It is declared before the expression that uses it, so it is
    // destroyed after it.
    QQmlContext context(qmlContext(m_owner));
    setRowContextProperties(context, rowValues(proxyModel, sourceIndex));

    QQmlExpression expression(m_script, &context);
    const QVariant result = expression.evaluate();
    if (expression.hasError())
        qWarning() << expression.error();
    else
        use(std::as_const(expression), result);
    return true;
}

QVariant RowExpression::value(const QQmlSortFilterProxyModel &proxyModel, const QModelIndex &sourceIndex) const
{
    // Stays true when the expression fails, since the callback is then not run.
    QVariant value = true;
    if (!evaluate(proxyModel, sourceIndex,
                  [&value](const QQmlExpression &, const QVariant &result) { value = result; }))
        return QVariant();
    return value;
}

bool RowExpression::passes(const QQmlSortFilterProxyModel &proxyModel, const QModelIndex &sourceIndex) const
{
    bool bPasses = true;
    evaluate(proxyModel, sourceIndex, [&bPasses](const QQmlExpression &expression, const QVariant &result) {
        // The number 0 converts to false and rejects the row, while 3 passes it. An undefined
        // result has no conversion, so the row passes with a warning.
        if (result.canConvert<bool>())
        {
            bPasses = result.toBool();
            return;
        }
        qWarning("%s:%i:%i : Can't convert result to bool", expression.sourceFile().toUtf8().constData(),
                 expression.lineNumber(), expression.columnNumber());
    });
    return bPasses;
}

void RowExpression::updateExpression()
{
    // Before completion there is no context to watch in; proxyModelCompleted() calls this again
    // with the script stored by then.
    if (!m_context)
        return;
    delete m_expression;
    m_expression = createWatchedExpression(m_script, m_context, m_owner, m_onChange);
}
} // namespace qqsfpm
