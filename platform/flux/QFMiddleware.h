#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QString>

class QFMiddlewareList;

/// One middleware of a middleware list (QML type "Middleware"). The list calls `dispatch` for every
/// action that reaches this middleware; QML overrides it with `function dispatch(type, message)`.
/// `next` hands an action to the following middleware, or after the last one to the dispatcher;
/// it may be called later, more than once, or with another type or message. A middleware that is
/// in no list passes nothing on.
class QFMiddleware : public QObject
{
    Q_OBJECT

public:
    explicit QFMiddleware(QObject *parent = nullptr);

    /// The default passes the action on unchanged.
    Q_INVOKABLE void dispatch(const QString &type, const QJSValue &message);
    Q_INVOKABLE void next(const QString &type, const QJSValue &message = QJSValue());

private:
    friend class QFMiddlewareList;

    QPointer<QFMiddlewareList> m_list;
};
