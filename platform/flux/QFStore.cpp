/*
 * Feeds a tree of stores from one dispatcher. Only a bound store is connected to the dispatcher;
 * Deliver then calls itself on the child stores, so children need no binding of their own. Two
 * connections are kept apart: one follows a creator's change of dispatcher, the other carries the
 * actions.
 */
#include "QFStore.h"

#include "QFActionCreator.h"
#include "QFAppDispatcher.h"

#include <QDebug>
#include <QList>

QFStore::QFStore(QObject *parent) : QObject(parent) {}

void QFStore::bind(QObject *source)
{
    disconnect(m_sourceConnection);
    disconnect(m_dispatcherConnection);
    m_source = source;
    if (!source)
        return;

    if (auto *creator = qobject_cast<QFActionCreator *>(source))
    {
        m_sourceConnection = connect(creator, &QFActionCreator::dispatcherChanged, this, &QFStore::FollowCreator);
        // The signal announces only later changes, so the present dispatcher is connected here.
        FollowCreator();
    }
    else if (auto *dispatcher = qobject_cast<QFAppDispatcher *>(source))
    {
        ConnectDispatcher(dispatcher);
    }
    else
    {
        qWarning() << "A store binds only to an action creator or a dispatcher:" << source;
        m_source.clear();
    }
}

void QFStore::FollowCreator()
{
    auto *creator = qobject_cast<QFActionCreator *>(m_source.data());
    ConnectDispatcher(creator ? creator->dispatcher() : nullptr);
}

void QFStore::ConnectDispatcher(QFAppDispatcher *dispatcher)
{
    // Dropping the former connection first keeps an action from arriving twice.
    disconnect(m_dispatcherConnection);
    if (dispatcher)
        m_dispatcherConnection = connect(dispatcher, &QFAppDispatcher::dispatched, this, &QFStore::Deliver);
}

void QFStore::Receiving(const QString &, const QJSValue &)
{
}

void QFStore::Deliver(const QString &type, const QJSValue &message)
{
    // Children are collected first: a handler may add or delete stores while the action is on its way.
    QList<QPointer<QFStore>> stores;
    for (QObject *child : children())
    {
        if (auto *store = qobject_cast<QFStore *>(child))
            stores.append(store);
    }
    QPointer<QFStore> self(this);
    Receiving(type, message);
    if (!self)
        return;
    for (const auto &store : stores)
    {
        // A store deleted by an earlier handler is skipped; one added meanwhile first hears the
        // next action.
        if (store)
            store->Deliver(type, message);
        if (!self)
            return;
    }
    emit dispatched(type, message);
}
