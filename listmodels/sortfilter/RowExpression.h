#pragma once

#include <QQmlScriptString>
#include <QVariant>

#include <functional>

class QModelIndex;
class QObject;
class QQmlContext;
class QQmlExpression;

namespace qqsfpm
{
class QQmlSortFilterProxyModel;

/// The QML expression of an expression filter or role, evaluated for one source row at a time in a
/// context of its own below the owner's that holds each role of the row by name, "index" (the source
/// row) and "model" (a map of both). Once the proxy model is complete it also keeps a persistent
/// context of an empty row and a watched expression in it, both QObject children of the owner, which
/// report a change of what the expression reads outside the rows. Lives in its owner, on its thread.
class RowExpression
{
public:
    /// `owner` lends its QML context; `onChange` is called when a value the watched expression read changes.
    RowExpression(QObject *owner, std::function<void()> onChange);

    const QQmlScriptString &script() const { return m_script; }
    /// Takes the script and rebuilds the watched expression; false, and nothing done, when it is the same.
    bool setScript(const QQmlScriptString &script);
    /// Makes the persistent context and the watched expression anew for the completed proxy model.
    void proxyModelCompleted(const QQmlSortFilterProxyModel &proxyModel);

    /// The expression's value for the row; null when there is nothing to evaluate (no script, or an owner
    /// made outside QML), true when the expression fails (the QML error is logged as a warning).
    QVariant value(const QQmlSortFilterProxyModel &proxyModel, const QModelIndex &sourceIndex) const;
    /// The expression's value for the row as a bool; true when there is nothing to evaluate, when the
    /// expression fails or when its value is no bool (both logged as a warning).
    bool passes(const QQmlSortFilterProxyModel &proxyModel, const QModelIndex &sourceIndex) const;

private:
    /// Evaluates the expression for the row and hands the expression and its value to `use`, unless
    /// it fails (logged); false when there is nothing to evaluate.
    template <typename Use>
    bool evaluate(const QQmlSortFilterProxyModel &proxyModel, const QModelIndex &sourceIndex, Use use) const;
    void updateExpression();

    QObject *m_owner;
    std::function<void()> m_onChange;
    QQmlScriptString m_script;
    QQmlExpression *m_expression = nullptr;
    QQmlContext *m_context = nullptr;
};
} // namespace qqsfpm
