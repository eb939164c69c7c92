#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>

/// What a dispatcher hands every action to before it emits it, when one is installed (the QML
/// middleware list). The hook passes an action on with `dispatched`, at once, later, more than
/// once or never; each `dispatched` becomes one emission of the dispatcher.
class QFHook : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void dispatch(const QString &type, const QJSValue &message) = 0;

signals:
    void dispatched(const QString &type, const QJSValue &message);
};
