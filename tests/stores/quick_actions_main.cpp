// Runs the Qt Quick Test files of qml_actions/ with the action creator and the action types
// published as "AppActions" and "ActionTypes", as the application publishes them, and a store bound
// to the creator published as "actionRecorder".

#include "AppActionCreator.h"
#include "AppActionTypes.h"
#include "QFStore.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QVariantMap>
#include <QtQuickTest>

#include <memory>

/// A store that keeps the type and message of the last action it received.
class ActionRecorder : public QFStore
{
    Q_OBJECT
    Q_PROPERTY(QString lastType MEMBER m_lastType NOTIFY received)
    Q_PROPERTY(QVariant lastMessage MEMBER m_lastMessage NOTIFY received)
    Q_PROPERTY(int count MEMBER m_nCount NOTIFY received)

public:
    ActionRecorder()
    {
        connect(this, &QFStore::dispatched, this, [this](const QString &type, const QJSValue &message) {
            m_lastType = type;
            m_lastMessage = message.toVariant();
            ++m_nCount;
            emit received();
        });
    }

signals:
    void received();

private:
    QString m_lastType;
    QVariant m_lastMessage;
    int m_nCount = 0;
};

class ActionsSetup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        m_recorder = std::make_unique<ActionRecorder>();
        m_actions = std::make_unique<K7V::AppActionCreator>();
        m_types = std::make_unique<K7V::AppActionTypes>();
        for (QObject *object : {static_cast<QObject *>(m_recorder.get()), static_cast<QObject *>(m_actions.get()),
                                static_cast<QObject *>(m_types.get())})
            QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
        m_actions->registerSignals(engine);
        m_recorder->bind(m_actions.get());
        engine->rootContext()->setContextProperty("AppActions", m_actions.get());
        engine->rootContext()->setContextProperty("ActionTypes", m_types.get());
        engine->rootContext()->setContextProperty("actionRecorder", m_recorder.get());
    }

    void cleanupTestCase()
    {
        m_recorder.reset();
        m_actions.reset();
        m_types.reset();
    }

private:
    std::unique_ptr<ActionRecorder> m_recorder;
    std::unique_ptr<K7V::AppActionCreator> m_actions;
    std::unique_ptr<K7V::AppActionTypes> m_types;
};

QUICK_TEST_MAIN_WITH_SETUP(stores_actions, ActionsSetup)

#include "quick_actions_main.moc"
