#include "PendingRequest.h"

#include <QDebug>
#include <QMetaMethod>

#include <array>

namespace K7V
{
namespace
{
// A queued or direct call takes at most ten arguments.
constexpr int s_nMaxArguments = 10;

// The method of that name taking that many arguments, or an invalid one.
QMetaMethod FindMethod(const QObject *target, const QString &name, qsizetype count)
{
    const QMetaObject *meta = target->metaObject();
    for (int i = meta->methodCount() - 1; i >= 0; --i)
    {
        const QMetaMethod method = meta->method(i);
        if (method.parameterCount() == count && QString::fromLatin1(method.name()) == name)
            return method;
    }
    return {};
}
} // namespace

PendingRequest::PendingRequest(QObject *parent) : QObject(parent) {}

PendingRequest::~PendingRequest()
{
    // Quietly: a handler of pendingChanged would run while the holder is torn down.
    Send(false);
}

QObject *PendingRequest::GetTarget() const
{
    return m_target;
}

void PendingRequest::SetTarget(QObject *target)
{
    if (m_target == target)
        return;
    m_target = target;
    emit targetChanged();
}

QString PendingRequest::GetMethod() const
{
    return m_method;
}

void PendingRequest::SetMethod(const QString &method)
{
    if (m_method == method)
        return;
    m_method = method;
    emit methodChanged();
}

QVariantList PendingRequest::GetArguments() const
{
    return m_arguments;
}

void PendingRequest::SetArguments(const QVariantList &arguments)
{
    if (m_arguments == arguments)
        return;
    m_arguments = arguments;
    emit argumentsChanged();
}

bool PendingRequest::IsPending() const
{
    return m_pending;
}

void PendingRequest::SetPending(bool pending)
{
    if (m_pending == pending)
        return;
    m_pending = pending;
    emit pendingChanged();
}

bool PendingRequest::send()
{
    return Send(true);
}

bool PendingRequest::Send(bool bNotify)
{
    if (!m_pending)
        return false;
    // Sent or refused, it is not sent twice.
    m_pending = false;
    if (bNotify)
        emit pendingChanged();
    if (!m_target)
    {
        qWarning().noquote() << "PendingRequest: no target for" << m_method;
        return false;
    }
    const QMetaMethod method = FindMethod(m_target, m_method, m_arguments.size());
    if (!method.isValid() || m_arguments.size() > s_nMaxArguments)
    {
        qWarning().noquote() << "PendingRequest:" << m_target->metaObject()->className() << "has no method" << m_method
                             << "taking" << m_arguments.size() << "arguments";
        return false;
    }
    // Each argument as the parameter's type; a QVariant parameter takes the argument as it is.
    QVariantList converted = m_arguments;
    std::array<QGenericArgument, s_nMaxArguments> args{};
    for (int i = 0; i < converted.size(); ++i)
    {
        const QMetaType type = method.parameterMetaType(i);
        if (type.id() == QMetaType::QVariant)
        {
            args[i] = QGenericArgument("QVariant", &converted[i]);
            continue;
        }
        if (!converted[i].convert(type))
        {
            qWarning().noquote() << "PendingRequest: argument" << i << "of" << m_method << "is not a" << type.name();
            return false;
        }
        args[i] = QGenericArgument(type.name(), converted[i].constData());
    }
    return method.invoke(m_target, Qt::DirectConnection, args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                         args[7], args[8], args[9]);
}
} // namespace K7V
