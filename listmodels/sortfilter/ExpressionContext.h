#pragma once

#include <QQmlExpression>
#include <QQmlScriptString>
#include <QVariantMap>

class QObject;
class QQmlContext;

namespace qqsfpm {

class QQmlSortFilterProxyModel;

/// The row an expression sees before it is given a real one: every role and "index" (-1), all empty.
QVariantMap emptyRowValues(const QQmlSortFilterProxyModel &proxyModel);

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
