/*
 * Runs actions through a chain of middlewares and emits what comes out at its end. The dispatcher
 * calls dispatch, which enters the chain at index 0; a middleware's next returns through PassOn,
 * which enters at the following index, until Enter runs past the last one and emits dispatched.
 * Install and Uninstall keep at most one dispatcher hooked, and the chain itself is derived from
 * the declared children whenever these change.
 */
#include "QFMiddlewareList.h"

#include "QFActionCreator.h"
#include "QFAppDispatcher.h"
#include "QFMiddleware.h"

#include <QDebug>
#include <QJSEngine>

QFMiddlewareList::QFMiddlewareList(QObject *parent) : QFHook(parent) {}

QFMiddlewareList::~QFMiddlewareList()
{
    Uninstall();
}

QObject *QFMiddlewareList::applyTarget() const
{
    return m_applyTarget;
}

void QFMiddlewareList::setApplyTarget(QObject *target)
{
    if (m_applyTarget == target)
        return;
    // Must come before the new target is stored and installed, so that the old dispatcher does not
    // keep this hook.
    Uninstall();
    disconnect(m_targetConnection);
    m_applyTarget = target;
    if (auto *creator = qobject_cast<QFActionCreator *>(target))
        m_targetConnection = connect(creator, &QFActionCreator::dispatcherChanged, this, &QFMiddlewareList::Install);
    Install();
    emit applyTargetChanged();
}

QQmlListProperty<QObject> QFMiddlewareList::data()
{
    return QQmlListProperty<QObject>(this, nullptr, &QFMiddlewareList::AppendData, &QFMiddlewareList::CountData,
                                     &QFMiddlewareList::AtData, &QFMiddlewareList::ClearData);
}

void QFMiddlewareList::classBegin()
{
    m_bComplete = false;
}

void QFMiddlewareList::componentComplete()
{
    m_bComplete = true;
    Install();
}

void QFMiddlewareList::Install()
{
    // Between classBegin and componentComplete the properties and children are still being set, so
    // hooking waits. A list made in C++ without these calls starts out complete and installs at
    // once.
    if (!m_bComplete)
        return;
    Uninstall();
    if (auto *creator = qobject_cast<QFActionCreator *>(m_applyTarget.data()))
        m_dispatcher = creator->dispatcher();
    else
        m_dispatcher = qobject_cast<QFAppDispatcher *>(m_applyTarget.data());

    // A creator without a dispatcher is reported too, but its dispatcherChanged runs Install again
    // once it gets one.
    if (m_applyTarget && !m_dispatcher)
        qWarning() << "MiddlewareList: applyTarget has no dispatcher to hook:" << m_applyTarget.data();
    if (m_dispatcher)
        m_dispatcher->setHook(this);
}

void QFMiddlewareList::Uninstall()
{
    // Another list may have hooked the same dispatcher since; its hook must stay.
    if (m_dispatcher && m_dispatcher->hook() == this)
        m_dispatcher->setHook(nullptr);
    m_dispatcher.clear();
}

void QFMiddlewareList::dispatch(const QString &type, const QJSValue &message)
{
    Enter(0, type, message);
}

void QFMiddlewareList::PassOn(QFMiddleware *from, const QString &type, const QJSValue &message)
{
    // The position is looked up at the time of next, so an action held for a while continues in
    // the list as it is now: from index 1 it enters 2.
    const int index = int(m_middlewares.indexOf(from));
    if (index < 0)
        return; // no longer one of ours: an action it held is dropped
    Enter(index + 1, type, message);
}

void QFMiddlewareList::Enter(int index, const QString &type, const QJSValue &message)
{
    // Middlewares that were destroyed meanwhile are skipped.
    while (index < m_middlewares.size() && !m_middlewares.at(index))
        ++index;
    if (index >= m_middlewares.size())
    {
        emit dispatched(type, message);
        return;
    }

    QFMiddleware *middleware = m_middlewares.at(index);
    QJSEngine *engine = qjsEngine(middleware);
    // A middleware that belongs to no QML engine can have no QML override, so the C++ default
    // runs.
    if (!engine)
    {
        middleware->dispatch(type, message);
        return;
    }
    // Called through the engine, so that a `dispatch` function declared in QML runs instead of ours,
    // with the message as the very object the raiser made.
    QJSValue self = engine->toScriptValue(static_cast<QObject *>(middleware));
    const QJSValue result = self.property(QStringLiteral("dispatch")).callWithInstance(self, {QJSValue(type), message});
    // An action whose handler threw before calling next stops here.
    if (result.isError())
        qWarning() << "Middleware dispatch failed:" << result.toString();
}

void QFMiddlewareList::RebuildMiddlewares()
{
    // Middlewares that drop out must lose their list, or a late next would still reach it. One
    // that another list has taken over keeps that link.
    for (const auto &middleware : std::as_const(m_middlewares))
    {
        if (middleware && middleware->m_list == this)
            middleware->m_list.clear();
    }
    m_middlewares.clear();
    for (const auto &object : std::as_const(m_data))
    {
        // Other objects stay in m_data, so that count and index match what QML declared, but take
        // no part in the chain.
        if (auto *middleware = qobject_cast<QFMiddleware *>(object.data()))
        {
            middleware->m_list = this;
            m_middlewares.append(middleware);
        }
    }
}

void QFMiddlewareList::AppendData(QQmlListProperty<QObject> *list, QObject *object)
{
    auto *self = static_cast<QFMiddlewareList *>(list->object);
    self->m_data.append(object);
    self->RebuildMiddlewares();
}

qsizetype QFMiddlewareList::CountData(QQmlListProperty<QObject> *list)
{
    return static_cast<QFMiddlewareList *>(list->object)->m_data.size();
}

QObject *QFMiddlewareList::AtData(QQmlListProperty<QObject> *list, qsizetype index)
{
    return static_cast<QFMiddlewareList *>(list->object)->m_data.value(index);
}

void QFMiddlewareList::ClearData(QQmlListProperty<QObject> *list)
{
    auto *self = static_cast<QFMiddlewareList *>(list->object);
    self->m_data.clear();
    self->RebuildMiddlewares();
}
