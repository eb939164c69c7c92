#pragma once

#include "RowExpression.h"
#include "SingleRole.h"

#include <QQmlScriptString>

namespace qqsfpm
{
/// The result of a QML expression evaluated with the row's roles by name, "index" and "model".
class ExpressionRole : public SingleRole
{
    Q_OBJECT
    Q_PROPERTY(QQmlScriptString expression READ expression WRITE setExpression NOTIFY expressionChanged)

public:
    using SingleRole::SingleRole;

    const QQmlScriptString &expression() const { return m_expression.script(); }
    void setExpression(const QQmlScriptString &scriptString);

    void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel) override;

Q_SIGNALS:
    void expressionChanged();

private:
    QVariant data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) override;

    RowExpression m_expression{this, [this] { invalidate(); }};
};
} // namespace qqsfpm
