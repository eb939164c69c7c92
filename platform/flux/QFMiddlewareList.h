#pragma once

#include "QFHook.h"

#include <QJSValue>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QString>

class QFAppDispatcher;
class QFMiddleware;

/// The QML type "MiddlewareList": hooks its middlewares, in declared order, into the dispatcher of
/// `applyTarget` (an action creator, followed when its dispatcher changes, or a dispatcher). Every
/// action dispatched there enters the first middleware; each `next` enters the following one, and
/// after the last one the dispatcher emits the action (queued behind a running emission). With no
/// middlewares an action passes straight on. The list unhooks when it is destroyed or retargeted.
class QFMiddlewareList : public QFHook, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject *applyTarget READ applyTarget WRITE setApplyTarget NOTIFY applyTargetChanged)
    Q_PROPERTY(QQmlListProperty<QObject> data READ data)
    Q_CLASSINFO("DefaultProperty", "data")

public:
    explicit QFMiddlewareList(QObject *parent = nullptr);
    ~QFMiddlewareList() override;

    QObject *applyTarget() const;
    void setApplyTarget(QObject *target);
    QQmlListProperty<QObject> data();

    void dispatch(const QString &type, const QJSValue &message) override;

    void classBegin() override;
    void componentComplete() override;

signals:
    void applyTargetChanged();

private:
    friend class QFMiddleware;

    /// Called by a middleware's `next`: enters the middleware after `from`, or the dispatcher.
    void PassOn(QFMiddleware *from, const QString &type, const QJSValue &message);
    void Enter(int index, const QString &type, const QJSValue &message);
    void Install();
    void Uninstall();
    void RebuildMiddlewares();

    static void AppendData(QQmlListProperty<QObject> *list, QObject *object);
    static qsizetype CountData(QQmlListProperty<QObject> *list);
    static QObject *AtData(QQmlListProperty<QObject> *list, qsizetype index);
    static void ClearData(QQmlListProperty<QObject> *list);

    QPointer<QObject> m_applyTarget;
    QPointer<QFAppDispatcher> m_dispatcher;
    QMetaObject::Connection m_targetConnection;
    QList<QPointer<QObject>> m_data;
    QList<QPointer<QFMiddleware>> m_middlewares;
    bool m_bComplete = true;
};
