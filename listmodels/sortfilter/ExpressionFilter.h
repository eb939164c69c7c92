#pragma once

#include "Filter.h"
#include "RowExpression.h"

#include <QQmlScriptString>

namespace qqsfpm
{
/// Passes rows for which a QML expression is true. The expression sees each role of the row by
/// name, "index" (the source row) and "model" (a map of both). A second, persistent expression
/// made at completion watches what the expression reads outside the rows and invalidates on a change.
class ExpressionFilter : public Filter
{
    Q_OBJECT
    Q_PROPERTY(QQmlScriptString expression READ expression WRITE setExpression NOTIFY expressionChanged)

public:
    using Filter::Filter;

    const QQmlScriptString &expression() const { return m_expression.script(); }
    void setExpression(const QQmlScriptString &scriptString);

    void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel) override;

Q_SIGNALS:
    void expressionChanged();

protected:
    bool filterRow(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    RowExpression m_expression{this, [this] { invalidate(); }};
};
} // namespace qqsfpm
