#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

namespace K7V
{
/// A request a view holds back, such as typing not sent yet: the method `method` of `target` with
/// `arguments`, called by `send()` while `pending`, and from C++ when the holder is destroyed while
/// it is still pending. A view that goes runs no script of its own then: a script run while its
/// objects are torn down may find them half gone; so that last send reports no pendingChanged. Each argument is
/// converted to the type of the method's parameter; a method that does not take them is refused with a warning. GUI
/// thread only.
class PendingRequest : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *target READ GetTarget WRITE SetTarget NOTIFY targetChanged)
    Q_PROPERTY(QString method READ GetMethod WRITE SetMethod NOTIFY methodChanged)
    Q_PROPERTY(QVariantList arguments READ GetArguments WRITE SetArguments NOTIFY argumentsChanged)
    /// Whether the request still has to be sent; false after a send until it is set again.
    Q_PROPERTY(bool pending READ IsPending WRITE SetPending NOTIFY pendingChanged)

public:
    explicit PendingRequest(QObject *parent = nullptr);
    ~PendingRequest() override;

    QObject *GetTarget() const;
    void SetTarget(QObject *target);
    QString GetMethod() const;
    void SetMethod(const QString &method);
    QVariantList GetArguments() const;
    void SetArguments(const QVariantList &arguments);
    bool IsPending() const;
    void SetPending(bool pending);

    /// Calls the method if the request is pending; true when it was called.
    Q_INVOKABLE bool send();

signals:
    void targetChanged();
    void methodChanged();
    void argumentsChanged();
    void pendingChanged();

private:
    /// send(), with pendingChanged only when `bNotify`.
    bool Send(bool bNotify);

    QPointer<QObject> m_target;
    QString m_method;
    QVariantList m_arguments;
    bool m_pending = false;
};
} // namespace K7V
