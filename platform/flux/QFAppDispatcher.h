#pragma once

#include "QFHook.h"

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <utility>

class QQmlEngine;

/// The application dispatcher: one per QML engine (a child of it), through which every action of
/// the engine's action creators passes. An action dispatched while another is being emitted is
/// queued and emitted after it, first in, first out; a hook (the middleware list) sees each action
/// before the queue does. GUI thread only.
class QFAppDispatcher : public QObject
{
    Q_OBJECT

public:
    /// The engine's dispatcher, created on first use; null for a null engine.
    static QFAppDispatcher *instance(QQmlEngine *engine);

    /// Hands the action to the hook when one is installed, otherwise emits it (queued when an
    /// emission is running).
    Q_INVOKABLE void dispatch(const QString &type, const QJSValue &message = QJSValue());

    /// Installs the hook; null, or the hook's destruction, removes it.
    void setHook(QFHook *hook);
    QFHook *hook() const;

signals:
    void dispatched(const QString &type, const QJSValue &message);

private:
    explicit QFAppDispatcher(QObject *parent);

    /// Emits now, or appends to the queue that the running emission drains.
    void emitQueued(const QString &type, const QJSValue &message);

    QPointer<QFHook> m_hook;
    QMetaObject::Connection m_hookConnection;
    QList<std::pair<QString, QJSValue>> m_queue;
    bool m_bEmitting = false;
};
