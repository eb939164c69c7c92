/*
 * Carries actions from dispatch to the dispatched signal, either directly or by way of the hook,
 * whose own signal leads into the same queue. The outermost emitQueued call drains that queue;
 * nested calls only append to it.
 */
#include "QFAppDispatcher.h"

#include <QQmlEngine>

QFAppDispatcher::QFAppDispatcher(QObject *parent) : QObject(parent) {}

QFAppDispatcher *QFAppDispatcher::instance(QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    // The engine's child list is the only registry, so a second call finds the first dispatcher.
    auto *dispatcher = engine->findChild<QFAppDispatcher *>(QString(), Qt::FindDirectChildrenOnly);
    if (!dispatcher)
    {
        dispatcher = new QFAppDispatcher(engine);
        QQmlEngine::setObjectOwnership(dispatcher, QQmlEngine::CppOwnership);
    }
    return dispatcher;
}

void QFAppDispatcher::dispatch(const QString &type, const QJSValue &message)
{
    if (m_hook)
        m_hook->dispatch(type, message);
    else
        emitQueued(type, message);
}

void QFAppDispatcher::setHook(QFHook *hook)
{
    if (m_hook == hook)
        return;
    // Without this, a replaced hook that still holds actions could go on emitting them here.
    disconnect(m_hookConnection);
    m_hook = hook;
    if (hook)
        m_hookConnection = connect(hook, &QFHook::dispatched, this, &QFAppDispatcher::emitQueued);
}

QFHook *QFAppDispatcher::hook() const
{
    return m_hook;
}

void QFAppDispatcher::emitQueued(const QString &type, const QJSValue &message)
{
    m_queue.append({type, message});
    if (m_bEmitting)
        return;

    // A receiver may delete the dispatcher (its engine) while an action is on its way.
    QPointer<QFAppDispatcher> self(this);
    m_bEmitting = true;
    while (!m_queue.isEmpty())
    {
        const auto action = m_queue.takeFirst();
        emit dispatched(action.first, action.second);
        // The members are gone with the dispatcher, so not even m_bEmitting may be touched.
        if (!self)
            return;
    }
    m_bEmitting = false;
}
