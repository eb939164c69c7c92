#pragma once

#include "QFAppDispatcher.h"

#include <QObject>
#include <QPointer>

class QQmlEngine;
class QFSignalRelay;

/// Base of an action creator: a subclass declares one signal per action, and once its signals are
/// registered with an engine every emission becomes one dispatched action whose type is the signal's
/// name and whose message is a new object of that engine with one property per parameter, named as
/// the parameter is declared. GUI thread only.
class QFActionCreator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QFAppDispatcher *dispatcher READ dispatcher WRITE setDispatcher NOTIFY dispatcherChanged)

public:
    explicit QFActionCreator(QObject *parent = nullptr);
    ~QFActionCreator() override;

    QFAppDispatcher *dispatcher() const;
    void setDispatcher(QFAppDispatcher *dispatcher);

    /// Takes the engine's application dispatcher when the creator has none and relays every signal
    /// the subclasses declare (neither QObject's nor `dispatcherChanged`). A second call replaces
    /// the relays of the first, so no emission is dispatched twice.
    void registerSignals(QQmlEngine *engine);

signals:
    void dispatcherChanged();

private:
    friend class QFSignalRelay;

    QPointer<QFAppDispatcher> m_dispatcher;
    QFSignalRelay *m_relay = nullptr;
};
