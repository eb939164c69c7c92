#pragma once

#include <QModelIndex>
#include <QQmlExpression>
#include <QQmlScriptString>
#include <QVariantMap>

class QObject;
class QQmlContext;

namespace qqsfpm {

class QQmlSortFilterProxyModel;

/// The row an expression sees: every role's source value by name, and "index" the source row. An invalid
/// index gives the row seen before a real one: every role empty and "index" -1.
QVariantMap rowValues(const QQmlSortFilterProxyModel &proxyModel, const QModelIndex &sourceIndex = {});

/// Sets each value of the row as a context property, and the whole row as "model".
void setRowContextProperties(QQmlContext &context, const QVariantMap &row);

/// A context below the owner's QML context holding each role, "index" and "model" of an empty row, owned
/// by the owner; null when the owner was made outside QML (it then evaluates nothing).
QQmlContext *createEmptyRowContext(QObject *owner, const QQmlSortFilterProxyModel &proxyModel);

/// An expression in the context, owned by the owner, that calls onChange whenever a value it read changes;
/// evaluated once so that it knows what it reads.
template <typename Receiver, typename Slot>
QQmlExpression *createWatchedExpression(const QQmlScriptString &script, QQmlContext *context, Receiver *owner,
                                        Slot onChange)
{
    auto *expression = new QQmlExpression(script, context, nullptr, owner);
    QObject::connect(expression, &QQmlExpression::valueChanged, owner, onChange);
    expression->setNotifyOnValueChanged(true);
    expression->evaluate();
    return expression;
}

} // namespace qqsfpm
