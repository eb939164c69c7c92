/*
 * Turns the signals a subclass of the action creator declares into dispatched actions. Registering
 * builds a relay, a child of the creator, which walks the creator's meta-object once and connects
 * each such signal to a slot number of its own. An emission comes back through qt_metacall, is
 * packed into a JavaScript object and goes to the dispatcher the creator has at that moment, so a
 * later change of dispatcher needs no new registration.
 */
#include "QFActionCreator.h"

#include <QJSValue>
#include <QList>
#include <QMetaMethod>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>

/// Receives the creator's signals through connections to method indices of its own; it declares
/// no meta-object, so every such index lands in qt_metacall, where it says which signal fired.
class QFSignalRelay : public QObject
{
public:
    QFSignalRelay(QFActionCreator *creator, QQmlEngine *engine) : QObject(creator), m_creator(creator), m_engine(engine)
    {
        const QMetaObject *meta = creator->metaObject();
        for (int i = QFActionCreator::staticMetaObject.methodCount(); i < meta->methodCount(); ++i)
        {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // The slot number is the signal's coming position in m_signals, so the append must
            // follow: the third signal gets s_firstSlot + 2.
            QMetaObject::connect(creator, i, this, s_firstSlot + int(m_signals.size()), Qt::DirectConnection);
            m_signals.append(method);
        }
    }

    int qt_metacall(QMetaObject::Call call, int id, void **args) override
    {
        // QObject lowers the id by its own method count, which leaves an index into m_signals.
        id = QObject::qt_metacall(call, id, args);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < m_signals.size())
            Relay(m_signals.at(id), args);
        return id - int(m_signals.size());
    }

private:
    static inline const int s_firstSlot = QObject::staticMetaObject.methodCount();

    void Relay(const QMetaMethod &method, void **args)
    {
        QFAppDispatcher *dispatcher = m_creator->dispatcher();
        if (!dispatcher || !m_engine)
            return;
        QJSValue message = m_engine->newObject();
        const QList<QByteArray> names = method.parameterNames();
        for (int i = 0; i < method.parameterCount(); ++i)
        {
            const QMetaType type = method.parameterMetaType(i);
            // args[0] belongs to the return value, so parameter i is at i + 1. A QVariant
            // parameter is copied as it is, not wrapped in a second QVariant.
            const QVariant value = type == QMetaType::fromType<QVariant>() ? *static_cast<const QVariant *>(args[i + 1])
                                                                           : QVariant(type, args[i + 1]);
            message.setProperty(QString::fromUtf8(names.at(i)), m_engine->toScriptValue(value));
        }
        dispatcher->dispatch(QString::fromLatin1(method.name()), message);
    }

    QFActionCreator *m_creator;
    QPointer<QQmlEngine> m_engine;
    QList<QMetaMethod> m_signals;
};

QFActionCreator::QFActionCreator(QObject *parent) : QObject(parent) {}

QFActionCreator::~QFActionCreator() = default;

QFAppDispatcher *QFActionCreator::dispatcher() const
{
    return m_dispatcher;
}

void QFActionCreator::setDispatcher(QFAppDispatcher *dispatcher)
{
    if (m_dispatcher == dispatcher)
        return;
    m_dispatcher = dispatcher;
    emit dispatcherChanged();
}

void QFActionCreator::registerSignals(QQmlEngine *engine)
{
    if (!engine)
        return;
    if (!m_dispatcher)
        setDispatcher(QFAppDispatcher::instance(engine));
    // Deleting the old relay also drops its connections.
    delete m_relay;
    m_relay = new QFSignalRelay(this, engine);
}
