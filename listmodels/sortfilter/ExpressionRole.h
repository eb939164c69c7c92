#pragma once

#include "SingleRole.h"

#include <QQmlScriptString>

class QQmlContext;
class QQmlExpression;

namespace qqsfpm
{
/// The result of a QML expression evaluated with the row's roles by name, "index" and "model".
class ExpressionRole : public SingleRole
{
    Q_OBJECT
    Q_PROPERTY(QQmlScriptString expression READ expression WRITE setExpression NOTIFY expressionChanged)

public:
    using SingleRole::SingleRole;

    const QQmlScriptString &expression() const { return m_scriptString; }
    void setExpression(const QQmlScriptString &scriptString);

    void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel) override;

Q_SIGNALS:
    void expressionChanged();

private:
    QVariant data(const QModelIndex &sourceIndex, const QQmlSortFilterProxyModel &proxyModel) override;
    void updateContext(const QQmlSortFilterProxyModel &proxyModel);
    void updateExpression();

    QQmlScriptString m_scriptString;
    QQmlExpression *m_expression = nullptr;
    QQmlContext *m_context = nullptr;
};
} // namespace qqsfpm
