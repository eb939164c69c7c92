#pragma once

#include "StoreTestLog.h"

#include <QJSEngine>
#include <QJSValue>
#include <QMetaObject>
#include <QObject>
#include <QString>

namespace StoreTestSupport
{
/// Hands a store one action as the dispatcher would: `sMessage` is a JavaScript expression
/// evaluated in the engine ("({szUuid: 'a'})"; empty for an undefined message).
inline bool Dispatch(QObject *store, QJSEngine &engine, const QString &type, const QString &sMessage)
{
    const QJSValue message = sMessage.isEmpty() ? QJSValue() : engine.evaluate(QLatin1Char('(') + sMessage + QLatin1Char(')'));
    return QMetaObject::invokeMethod(store, "OnDispatched", Q_ARG(QString, type), Q_ARG(QJSValue, message));
}

/// The "value" of one attribute role of a row (the role holds the leaf's sub-item map).
inline QVariant RoleValue(const QVariantMap &row, const QString &role)
{
    return row.value(role).toMap().value(QStringLiteral("value"));
}
} // namespace StoreTestSupport
