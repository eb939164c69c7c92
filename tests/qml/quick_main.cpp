// Runs one Qt Quick Test file of this folder in the engine the application itself would start: the
// fonts, the controls style, the import paths, the root store with its domain stores and the action
// creator, all set up by start-up's own functions. Command-line options of the application are
// taken from TESS_QML_OPTIONS (space separated, e.g. "--no-shadow"). Each run has a home folder of
// its own (unless TESS_QML_HOME names one), so runs side by side never share the application's
// data, log or settings files, and the stores get device controllers that find nothing, so a run
// never scans the network nor finds the devices of other tests that run beside it. The Mivo
// gateways and transmitters are the exception a test may ask for: the context property
// `TestDevices` attaches gateways behind the in-memory USB back end and relays transmitter
// heartbeats through them (its controllers find nothing else). The context property `testMessages`
// records the debug output between its begin() and end(), which a TestCase cannot catch itself.
// The context property `widgetInput` presses keys and buttons in the file dialog on screen (a
// widget window, which a TestCase's own key and mouse functions do not reach).
// The context property `eventLoop` runs the application's kind of event loop for a while, for a
// benchmark that times frames: a TestCase's wait() polls events and sleeps 10 ms between polls.
// The context property `textInput` types text as a keyboard with any layout does (each character
// one key whose event carries it, "ü" included, which a TestCase's keyClick cannot send) and
// commits text as an input method does.
// The context property `pointerProbe` tells what Qt Quick keeps of a pointer and which cursor an
// item shows, which a TestCase cannot see.
// The focus guard judges where the keys rest before every key and press of the pointer of every
// test; K7vTestCase fails the test function with the faults it found (context property `focusGuard`).
// The runner's own window, which holds the test's pieces of the interface, owes no control the keys,
// nor does a window of a test that says it is such a host (`testHost`).

#include "AppActionCreator.h"
#include "AppActionTypes.h"
#include "AppMain.h"
#include "AppOptions.h"
#include "AppStore.h"
#include "DeviceRequestTracker.h"
#include "FocusGuard.h"
#include "FocusKeeper.h"
#include "LiveReadingMonitor.h"
#include "LogCapture.h"
#include "QuietControllers.h"
#include "TessaphonOptions.h"
#include "TestDevices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QPointingDevice>
#include <QPushButton>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <QtQuickTest>
#include <QtTest>

#include <algorithm>
#include <utility>
#include <vector>

// Qt Quick's record of the pointer handlers an event has reached, per input device: exported by the
// library, declared in no public header.
class QQuickPointerHandlerPrivate
{
public:
    static QList<QObject *> &deviceDeliveryTargets(const QInputDevice *device);
};

class PointerProbe : public QObject
{
    Q_OBJECT

public:
    /// How many pointer handlers Qt Quick holds as reached by the mouse's current event.
    Q_INVOKABLE int deliveryTargets() const
    {
        return int(QQuickPointerHandlerPrivate::deviceDeliveryTargets(QPointingDevice::primaryPointingDevice()).size());
    }

    /// The cursor `item` itself shows (Qt::ArrowCursor when it sets none).
    Q_INVOKABLE int cursorShape(QQuickItem *item) const
    {
        return item ? int(item->cursor().shape()) : -1;
    }
};

/// Holds windows open: a close asked of a held window (by its close(), the window manager, a key)
/// is counted and refused before the window hears of it, so none of its `closing` handlers runs.
class CloseProbe : public QObject
{
    Q_OBJECT

public:
    /// Holds `window` from now on, its count at 0.
    Q_INVOKABLE void hold(QWindow *window)
    {
        if (!window)
            return;
        if (!m_asked.contains(window))
            connect(window, &QObject::destroyed, this, [this, window] { m_asked.remove(window); });
        m_asked.insert(window, 0);
        window->installEventFilter(this);
    }

    /// Lets `window` close again.
    Q_INVOKABLE void release(QWindow *window)
    {
        if (!window)
            return;
        window->removeEventFilter(this);
        m_asked.remove(window);
    }

    /// How many closes were asked of `window` while it was held.
    Q_INVOKABLE int asked(QWindow *window) const
    {
        return m_asked.value(window, 0);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        auto found = m_asked.find(static_cast<QWindow *>(watched));
        if (found == m_asked.end())
            return false;
        ++found.value();
        event->ignore();
        return true;
    }

private:
    QHash<QWindow *, int> m_asked;
};

class FocusGuardFaults : public QObject
{
    Q_OBJECT

public:
    /// Installs the guard; the faults it finds are kept for takeFaults().
    void Install()
    {
        m_guard = K7V::FocusGuard::Install(
            [this](const QString &fault) { m_faults.append(fault); },
            [](const QQuickWindow *window) {
                return qobject_cast<const QQuickView *>(window) != nullptr || window->property("testHost").toBool();
            });
    }

    /// A test function's steps start (FocusGuard::StartSteps).
    Q_INVOKABLE void startSteps()
    {
        if (m_guard != nullptr)
            m_guard->StartSteps();
    }

    /// Reads the findings known and left to mend (`file`: lines "finding<TAB>area<TAB>pattern", a
    /// regular expression a fault's text matches), once.
    Q_INVOKABLE void knowFindings(const QUrl &file)
    {
        if (m_knownRead)
            return;
        m_knownRead = true;
        QFile known(file.toLocalFile());
        if (!known.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("The focus guard's known findings cannot be read: %s", qPrintable(known.fileName()));
        for (const QString &line : QString::fromUtf8(known.readAll()).split(QLatin1Char('\n')))
        {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (line.startsWith(QLatin1Char('#')) || fields.size() != 3)
                continue;
            m_known.append({fields[0] + QLatin1String(" (") + fields[1] + QLatin1Char(')'),
                            QRegularExpression(fields[2])});
        }
    }

    /// The faults found since the last call, but for known findings (printed); with `judgeNow` the
    /// state as it is now is judged first (the end of a test's steps, after which no input comes).
    Q_INVOKABLE QStringList takeFaults(bool judgeNow)
    {
        if (judgeNow && m_guard != nullptr)
            m_guard->JudgeNow();
        QStringList faults;
        for (const QString &fault : std::exchange(m_faults, {}))
        {
            const auto known = std::find_if(m_known.cbegin(), m_known.cend(),
                                            [&fault](const auto &finding) { return finding.second.match(fault).hasMatch(); });
            if (known != m_known.cend())
                qInfo("focus guard: known finding %s: %s", qPrintable(known->first), qPrintable(fault));
            else
                faults.append(fault);
        }
        return faults;
    }

    /// What the guard finds wrong with where `window`'s keys rest, "" when nothing; `afterKey`: as
    /// after a key.
    Q_INVOKABLE QString judge(QQuickWindow *window, bool afterKey) const
    {
        return K7V::FocusGuard::Judge(window, afterKey);
    }

private:
    K7V::FocusGuard *m_guard = nullptr;
    QStringList m_faults;
    // The findings known: their names and areas, and the pattern of their faults.
    QList<std::pair<QString, QRegularExpression>> m_known;
    bool m_knownRead = false;
};

class EventLoopRunner : public QObject
{
    Q_OBJECT

public:
    /// Runs an event loop for `ms` milliseconds: events, timers and frames are handled as they
    /// come, as under the application's own loop.
    Q_INVOKABLE void run(int ms)
    {
        QEventLoop loop;
        QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
};

class WidgetInput : public QObject
{
    Q_OBJECT

public:
    /// Types `text` as key presses to the widget of the file dialog on screen that has its keyboard;
    /// false when no file dialog is on screen.
    Q_INVOKABLE bool type(const QString &text) const
    {
        QWidget *pTarget = Target();
        if (pTarget == nullptr)
            return false;
        QTest::keyClicks(pTarget, text);
        return true;
    }

    /// Presses one key (a Qt.Key_… value) there.
    Q_INVOKABLE bool key(int nKey) const
    {
        QWidget *pTarget = Target();
        if (pTarget == nullptr)
            return false;
        QTest::keyClick(pTarget, Qt::Key(nKey));
        return true;
    }

    /// Clicks the button of the file dialog on screen whose text, without its "&" marks, is `text`;
    /// false when there is none or it is disabled.
    Q_INVOKABLE bool clickButton(const QString &text) const
    {
        QFileDialog *pDialog = Dialog();
        if (pDialog == nullptr)
            return false;
        for (QPushButton *pButton : pDialog->findChildren<QPushButton *>())
        {
            if (pButton->isVisible() && pButton->isEnabled() && pButton->text().remove(QLatin1Char('&')) == text)
            {
                QTest::mouseClick(pButton, Qt::LeftButton);
                return true;
            }
        }
        return false;
    }

private:
    static QFileDialog *Dialog()
    {
        for (QWidget *pWidget : QApplication::topLevelWidgets())
        {
            if (auto *pDialog = qobject_cast<QFileDialog *>(pWidget); pDialog && pDialog->isVisible())
                return pDialog;
        }
        return nullptr;
    }

    // Where the window system would deliver a key: to an open popup (the name field's completion
    // list), else to the dialog's widget with the keyboard.
    static QWidget *Target()
    {
        QFileDialog *pDialog = Dialog();
        if (pDialog == nullptr)
            return nullptr;
        // As on a desktop, the dialog that has just opened is the active window.
        // (The offscreen platform activates no window by itself.)
        if (!pDialog->isActiveWindow())
        {
            pDialog->activateWindow();
            // Whether or not the platform activates it in time, the check below makes it active.
            (void)QTest::qWaitForWindowActive(pDialog);
        }
        if (!pDialog->isActiveWindow())
            QApplication::setActiveWindow(pDialog);
        if (QWidget *pPopup = QApplication::activePopupWidget())
            return pPopup;
        return pDialog->focusWidget() ? pDialog->focusWidget() : pDialog;
    }
};

class TextInput : public QObject
{
    Q_OBJECT

public:
    /// Types `text` into the window with the keyboard, one key per character (an emoji's two UTF-16
    /// halves in one event, as a keyboard sends it): a letter's key is its capital's code (as the
    /// keyboard reports it), the event's text the character as typed.
    Q_INVOKABLE void type(const QString &text) const
    {
        QWindow *window = QGuiApplication::focusWindow();
        if (window == nullptr)
            return;
        for (qsizetype i = 0; i < text.size(); ++i)
        {
            const QChar character = text.at(i);
            const bool bPair = character.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
            const QString typed = bPair ? text.mid(i++, 2) : QString(character);
            const char16_t code = bPair ? 0xffff : character.toUpper().unicode();
            const Qt::Key key = code <= 0xff ? Qt::Key(code) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Press, window, key, typed, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, window, key, typed, Qt::NoModifier);
        }
    }

    /// Commits `text` to the item with the keys as an input method does (no key events).
    Q_INVOKABLE bool commit(const QString &text) const
    {
        QObject *target = QGuiApplication::focusObject();
        if (target == nullptr)
            return false;
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(target, &event);
        return true;
    }
};

class DebugMessageRecorder : public QObject
{
    Q_OBJECT

public:
    /// Records every message from now on, in front of the test logger's own handler (which the run
    /// installs, replacing any handler installed before it); they still print.
    Q_INVOKABLE void begin()
    {
        if (m_bRecording)
            TestSupport::LogCapture::Remove();
        TestSupport::LogCapture::Install(true);
        m_bRecording = true;
    }

    /// Stops recording; the debug messages since begin(), in order.
    Q_INVOKABLE QStringList end()
    {
        QStringList messages;
        if (!m_bRecording)
            return messages;
        for (const auto &line : TestSupport::LogCapture::Raw())
        {
            if (line.type == QtDebugMsg)
                messages.append(line.text);
        }
        TestSupport::LogCapture::Remove();
        m_bRecording = false;
        return messages;
    }

private:
    bool m_bRecording = false;
};

class QmlSetup : public QObject
{
    Q_OBJECT

public:
    // Before the application object exists: Qt reads the home folder once. TESS_QML_HOME names a
    // folder to use instead, for a test whose steps run one process each and share their files.
    // Windows take their frames as the application's do.
    QmlSetup()
    {
        const QByteArray fixedHome = qgetenv("TESS_QML_HOME");
        qputenv("HOME", fixedHome.isEmpty() ? m_home.path().toLocal8Bit() : fixedHome);
        K7V::deliverFrameRequestsAtOnce();
    }

public slots:
    void applicationAvailable()
    {
        QStandardPaths::setTestModeEnabled(true);
        ParseOptions();
        QCoreApplication::setOrganizationName(K7V::AppStore::GetOrganizationName());
        QCoreApplication::setApplicationName(K7V::AppStore::GetAppName());
        K7V::registerApplicationFonts();
        K7V::FocusKeeper::Install();
        m_focusGuard.Install();
        K7V::selectControlsStyle();
        AppStoreTestSupport::InstallQuietControllers();
        m_testDevices.Install();
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        K7V::AppStore *pAppStore = K7V::AppStore::GetInstance();
        if (!m_bInitialised)
        {
            pAppStore->InitializeApplication();
            // Whether a reading is current goes by the test's clock: it stays current however slow
            // the machine, until a test moves the clock on.
            if (K7V::LiveReadingMonitor *pMonitor = pAppStore->GetLiveReadingMonitor())
                pMonitor->SetClock(m_testDevices.GetViewClock());
            // So does the time a device request waits for its confirmation.
            if (K7V::DeviceRequestTracker *pTracker = pAppStore->GetDeviceRequestTracker())
                pTracker->SetClock(m_testDevices.GetViewClock());
            m_bInitialised = true;
        }
        K7V::setUpQmlEngine(*engine, m_actionTypes);
        engine->rootContext()->setContextProperty(QStringLiteral("testMessages"), &m_messageRecorder);
        engine->rootContext()->setContextProperty(QStringLiteral("TestDevices"), &m_testDevices);
        engine->rootContext()->setContextProperty(QStringLiteral("eventLoop"), &m_eventLoop);
        engine->rootContext()->setContextProperty(QStringLiteral("widgetInput"), &m_widgetInput);
        engine->rootContext()->setContextProperty(QStringLiteral("pointerProbe"), &m_pointerProbe);
        engine->rootContext()->setContextProperty(QStringLiteral("textInput"), &m_textInput);
        engine->rootContext()->setContextProperty(QStringLiteral("closeProbe"), &m_closeProbe);
        engine->rootContext()->setContextProperty(QStringLiteral("focusGuard"), &m_focusGuard);
        pAppStore->bind(K7V::AppActionCreator::GetInstance());
        // Once the file's last test has run (its TestCase quits), the JavaScript heap is collected,
        // before the engine is torn down. Qt 6.4 keeps the weak-reference block of a destroyed
        // object's wrapper until the wrapper is collected, and tearing the engine down does not
        // free it: without this, whether the leak checker sees 16 bytes depends on whether the
        // collector happened to run after a window went. Only what nothing refers to any more is
        // collected, as a longer run would collect it anyway; an object that C++ leaks is not the
        // heap's and is still reported.
        // Objects the last test destroyed are deleted first (destroy() defers it), so that their
        // wrappers are garbage by then too.
        connect(engine, &QQmlEngine::quit, engine, [engine] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            engine->collectGarbage();
        });
    }

    // After the last test file: the software renderer frees the textures it made from images
    // (icons, menu arrows, pictures) only when its last window goes away, and a window a test has
    // already destroyed may leave them behind. One more window shown and closed here lets it do
    // that while the images' factories still exist, so nothing is left for the leak checker.
    void cleanupTestCase()
    {
        m_testDevices.Release();
        {
            QQuickWindow window;
            window.show();
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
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

    QTemporaryDir m_home;
    K7V::AppActionTypes m_actionTypes;
    DebugMessageRecorder m_messageRecorder;
    EventLoopRunner m_eventLoop;
    WidgetInput m_widgetInput;
    PointerProbe m_pointerProbe;
    TextInput m_textInput;
    CloseProbe m_closeProbe;
    FocusGuardFaults m_focusGuard;
    QmlTestSupport::TestDevices m_testDevices;
    bool m_bInitialised = false;
};

// The runner makes a widget application, as the start-up does: the file dialogs are widgets.
int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    QmlSetup setup;
    QApplication application(argc, argv);
    return quick_test_main_with_setup(argc, argv, "tessaphon_qml", nullptr, &setup);
}

#include "quick_main.moc"
