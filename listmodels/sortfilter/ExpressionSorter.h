#pragma once

#include "Sorter.h"

#include <QQmlScriptString>

class QQmlContext;
class QQmlExpression;

namespace qqsfpm
{
/// Evaluates the expression; false (with a warning) on an error or a result that is no bool.
bool evaluateBoolExpression(QQmlExpression &expression);

/// Orders rows by a QML expression that says whether `modelLeft` sorts before `modelRight` (maps
/// of the two rows' roles and "index").
class ExpressionSorter : public Sorter
{
    Q_OBJECT
    Q_PROPERTY(QQmlScriptString expression READ expression WRITE setExpression NOTIFY expressionChanged)

public:
    using Sorter::Sorter;

    const QQmlScriptString &expression() const { return m_scriptString; }
    void setExpression(const QQmlScriptString &scriptString);

    void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel) override;

Q_SIGNALS:
    void expressionChanged();

protected:
    int compare(const QModelIndex &sourceLeft, const QModelIndex &sourceRight,
                const QQmlSortFilterProxyModel &proxyModel) const override;

private:
    void updateContext(const QQmlSortFilterProxyModel &proxyModel);
    void updateExpression();

    QQmlScriptString m_scriptString;
    QQmlExpression *m_expression = nullptr;
    QQmlContext *m_context = nullptr;
};
} // namespace qqsfpm
