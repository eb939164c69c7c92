// Runs one Qt Quick Test file of this folder in the engine the application itself would start: the
// fonts, the controls style, the import paths, the root store with its domain stores and the action
// creator, all set up by start-up's own functions. Command-line options of the application are
// taken from TESS_QML_OPTIONS (space separated, e.g. "--no-shadow"). The context property
// `testMessages` records the debug output of QML between begin() and end(), which TestCase cannot
// catch itself.

#include "AppActionCreator.h"
#include "AppActionTypes.h"
#include "AppMain.h"
#include "AppOptions.h"
#include "AppStore.h"
#include "TessaphonOptions.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QStringList>
#include <QtQuickTest>

#include <utility>
#include <vector>

class DebugMessageRecorder : public QObject
{
    Q_OBJECT

public:
    static DebugMessageRecorder *GetInstance()
    {
        static DebugMessageRecorder *s_pRecorder = new DebugMessageRecorder;
        return s_pRecorder;
    }

    /// Forgets what was recorded and records every debug message from now on. Installed in front of
    /// the test logger's own handler, which replaces any handler installed before the run.
    Q_INVOKABLE void begin()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_messages.clear();
            if (m_bRecording)
                return;
            m_bRecording = true;
        }
        s_previousHandler = qInstallMessageHandler(&DebugMessageRecorder::Handle);
    }

    /// Stops recording; the debug messages since begin(), in order.
    Q_INVOKABLE QStringList end()
    {
        QMutexLocker lock(&m_mutex);
        if (m_bRecording)
            qInstallMessageHandler(s_previousHandler);
        m_bRecording = false;
        return std::exchange(m_messages, {});
    }

private:
    DebugMessageRecorder() = default;

    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtDebugMsg)
        {
            DebugMessageRecorder *pRecorder = GetInstance();
            QMutexLocker lock(&pRecorder->m_mutex);
            if (pRecorder->m_bRecording)
                pRecorder->m_messages.append(message);
        }
        if (s_previousHandler)
            s_previousHandler(type, context, message);
    }

    static inline QtMessageHandler s_previousHandler = nullptr;
    QMutex m_mutex;
    QStringList m_messages;
    bool m_bRecording = false;
};

class QmlSetup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        ParseOptions();
        QCoreApplication::setOrganizationName(K7V::AppStore::GetOrganizationName());
        QCoreApplication::setApplicationName(K7V::AppStore::GetAppName());
        K7V::registerApplicationFonts();
        K7V::selectControlsStyle();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        K7V::AppStore *pAppStore = K7V::AppStore::GetInstance();
        if (!m_bInitialised)
        {
            pAppStore->InitializeApplication();
            m_bInitialised = true;
        }
        K7V::setUpQmlEngine(*engine, m_actionTypes);
        engine->rootContext()->setContextProperty(QStringLiteral("testMessages"), DebugMessageRecorder::GetInstance());
        pAppStore->bind(K7V::AppActionCreator::GetInstance());
    }

private:
    static void ParseOptions()
    {
        QByteArrayList words = qgetenv("TESS_QML_OPTIONS").split(' ');
        words.removeAll(QByteArray());
        words.prepend(QByteArrayLiteral("tessaphon"));
        std::vector<char *> argv;
        for (QByteArray &word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        K7V::AppOptions::GetInstance()->Parse(int(words.size()), argv.data(), K7V::TessaphonOptions::s_OptionIds);
    }

    K7V::AppActionTypes m_actionTypes;
    bool m_bInitialised = false;
};

QUICK_TEST_MAIN_WITH_SETUP(tessaphon_qml, QmlSetup)

#include "quick_main.moc"
