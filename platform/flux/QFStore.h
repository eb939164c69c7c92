#pragma once

#include <QJSValue>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

class QFAppDispatcher;

/// Base of a store: once bound to an action creator or a dispatcher it receives every action the
/// dispatcher emits. An action goes first to the store's Receiving, then to the store's QObject
/// children that are stores, in child order (each handing it on the same way), and then to the
/// store's own `dispatched`. A store that is not bound receives nothing. GUI thread only.
class QFStore : public QObject
{
    Q_OBJECT

public:
    explicit QFStore(QObject *parent = nullptr);

    /// Binds to an action creator (following its `dispatcherChanged`) or to a dispatcher; replaces
    /// the previous binding; null unbinds. Any other object is refused with a warning.
    Q_INVOKABLE void bind(QObject *source);

signals:
    void dispatched(const QString &type, const QJSValue &message);

protected:
    /// An action is on its way to this store, before its child stores have it: what must come
    /// before their work (the default does nothing).
    virtual void Receiving(const QString &type, const QJSValue &message);

private:
    void ConnectDispatcher(QFAppDispatcher *dispatcher);
    void FollowCreator();
    /// Delivers one action to the child stores and then to this store's own `dispatched`.
    void Deliver(const QString &type, const QJSValue &message);

    QPointer<QObject> m_source;
    QMetaObject::Connection m_sourceConnection;
    QMetaObject::Connection m_dispatcherConnection;
};
