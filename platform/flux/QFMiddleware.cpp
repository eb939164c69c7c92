/*
 * Sends actions back to the list that holds this middleware, which then picks the next one.
 */
#include "QFMiddleware.h"

#include "QFMiddlewareList.h"

QFMiddleware::QFMiddleware(QObject *parent) : QObject(parent) {}

void QFMiddleware::dispatch(const QString &type, const QJSValue &message)
{
    next(type, message);
}

void QFMiddleware::next(const QString &type, const QJSValue &message)
{
    if (m_list)
        m_list->PassOn(this, type, message);
}
