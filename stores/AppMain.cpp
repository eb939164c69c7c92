#include "AppMain.h"

#include "AppActionCreator.h"
#include "AppActionTypes.h"
#include "AppCommandLine.h"
#include "AppOptions.h"
#include "AppStore.h"
#include "DeviceRequestTracker.h"
#include "FocusGuard.h"
#include "FocusKeeper.h"
#include "LoggerHub.h"
#include "LoggerStore.h"
#include "QuickFluxQmlTypes.h"
#include "RendererChoice.h"
#include "TerminationSignalWatcher.h"
#include "TessaphonOptions.h"
#include "UtilsLogging.h"
#include "UtilsWait.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlDebuggingEnabler>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace
{
const QString s_szUnknownOpenGL = QStringLiteral("Unknown OpenGL implementation value");
const QString s_szUnknownRenderer = QStringLiteral("Unknown renderer interface value");
const QString s_szEnableSceneGraphLogging = QStringLiteral("qt.scenegraph.general=true");
const char s_szUpdateIdleTimeVariable[] = "QT_QPA_UPDATE_IDLE_TIME";
const char s_szQuickBackendVariable[] = "QT_QUICK_BACKEND";
const char s_szRhiBackendVariable[] = "QSG_RHI_BACKEND";
// Set by the checks that drive the app by keys and clicks: the focus guard writes each fault it
// finds to the log, which fails the check.
const char s_szFocusGuardVariable[] = "TESS_FOCUS_GUARD";
const QString s_szFocusGuardFault = QStringLiteral("Focus guard");
const QString s_szKeptOpenGLRendererFile = QStringLiteral("/OpenGLRenderer.conf");
const QString s_szMainQmlUrl = QStringLiteral("qrc:/Main.qml");
const char s_szEndedByToolkit[] = "The toolkit ended the run while the window was open (as it does when the connection "
                                  "to the display breaks); Tessaphon ends at once, without tearing down";

// Set once the event loop has returned to main.
std::atomic<bool> s_fEventLoopReturned{false};

// Qt ends the process with exit(1) where it cannot go on, as when the connection to the display
// breaks. The exit handlers would then destroy the stores, which live in function-local statics,
// while the QML engine and its views on main's stack still use them: the views reacted to the
// stores going and the process crashed. Registered after the stores exist, this runs before their
// destructors and ends the process there, with the same exit code.
void endAtOnceWhenEndedByToolkit()
{
    if (s_fEventLoopReturned.load())
        return;
    qCritical("%s", s_szEndedByToolkit);
    std::_Exit(1);
}

const QString s_szKeptForTheEnd = QStringLiteral("The run ends: window places and start-up states written");

// What a close of the application writes, written once as the quit begins, before anything waits
// (the device controllers wait for the starts under way, and a start that does not end ends the run
// at once), and from a run that must end at once: the windows' places and sizes, the tool windows
// to reopen and the version that ran (the windows write them into their settings, which are then
// written to the file), and the counts of the log lines held back as repeats. No session is saved.
void keepWhatACloseWrites()
{
    static bool s_bKept = false;
    if (s_bKept)
        return;
    s_bKept = true;
    emit K7V::AppStore::GetInstance()->runEnding();
    QSettings settings;
    settings.sync();
    K7V::LoggerStore::GetInstance()->PassHeldRepeats();
    K7V::Utils::LogInfo({s_szKeptForTheEnd, settings.fileName()});
}

const QString s_szStyle = QStringLiteral("K7vStyle");
const QString s_szFallbackStyle = QStringLiteral("Universal");
const QStringList s_importPaths{QStringLiteral(":/Utils"), QStringLiteral(":/Styles")};
const QStringList s_fontPaths{QStringLiteral(":/Fonts/BankGothic-Regular.tff"),
                              QStringLiteral(":/Fonts/OpenSans-Regular.ttf"),
                              QStringLiteral(":/Fonts/OpenSans-Bold.ttf"),
                              QStringLiteral(":/Fonts/Play-Regular.ttf"),
                              QStringLiteral(":/Fonts/Play-Bold.ttf"),
                              QStringLiteral(":/Fonts/Font Awesome 5 Free-Solid-900.otf"),
                              QStringLiteral(":/Fonts/Font Awesome 5 Brands-Regular-400.otf"),
                              QStringLiteral(":/Fonts/K7vIconFont.ttf")};
// The title face "BankGothic" has no free original: Jura Medium is loaded under its own name and
// stands in for that family.
const QString s_szTitleFontFamily = QStringLiteral("BankGothic");
const QString s_szTitleFontSubstitute = QStringLiteral(":/Fonts/Jura-Medium.otf");
} // namespace

namespace K7V
{
void setOpenGLImplementation(const AppOptions &options)
{
    using OpenGL = TessaphonOptions::OpenGL;
    const QString value = options.GetValue(OpenGL::s_sOptionId);
    if (value.isNull())
    {
        QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    }
    else if (value == OpenGL::s_sSoftware)
    {
        QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
    }
    else if (value == OpenGL::s_sDesktop)
    {
        QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
    }
    else
    {
        Utils::LogWarning({s_szUnknownOpenGL, value});
        QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
    }
}

void setOpenGLImplementation()
{
    setOpenGLImplementation(*AppOptions::GetInstance());
}

void setRendererInterface(const AppOptions &options)
{
    const QString value = options.GetValue(TessaphonOptions::Renderer::s_sOptionId);
    if (value.isNull())
        return;
    if (const auto api = GraphicsApiOfRendererValue(value))
        QQuickWindow::setGraphicsApi(*api);
    else
        Utils::LogWarning({s_szUnknownRenderer, value});
}

void setRendererInterface()
{
    setRendererInterface(*AppOptions::GetInstance());
}

void startReadingOpenGLRenderer(const AppOptions &options, OpenGLRendererReader &reader, const QStringList &arguments)
{
    if (RendererChoiceNeedsOpenGL(options.GetValue(TessaphonOptions::Renderer::s_sOptionId),
                                  qEnvironmentVariable(s_szQuickBackendVariable),
                                  qEnvironmentVariable(s_szRhiBackendVariable)))
        reader.Start(arguments);
}

QString keptOpenGLRendererFile()
{
    // The application's cache folder; the names it is built from are given to the application later.
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/') +
           AppStore::GetOrganizationName() + QLatin1Char('/') + AppStore::GetAppName() + s_szKeptOpenGLRendererFile;
}

RendererChoice_t chooseRenderer(const AppOptions &options, OpenGLRendererReader &reader)
{
    const QString option = options.GetValue(TessaphonOptions::Renderer::s_sOptionId);
    const QString backend = qEnvironmentVariable(s_szQuickBackendVariable);
    const QString rhiBackend = qEnvironmentVariable(s_szRhiBackendVariable);
    const bool bReadOpenGL = RendererChoiceNeedsOpenGL(option, backend, rhiBackend);
    // What the start-up waits for the reading, which runs beside it.
    QElapsedTimer waited;
    waited.start();
    const QString glRenderer = bReadOpenGL ? reader.Result() : QString();
    const qint64 waitedMs = waited.elapsed();
    const RendererChoice_t choice = ChooseRenderer(glRenderer, option, backend, rhiBackend);
    if (choice.bSoftwareRenderer)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (bReadOpenGL && reader.UsedKeptAnswer())
        Utils::LogInfo(
            {choice.szLogLine, QStringLiteral("the OpenGL found at an earlier start, kept for this machine")});
    else if (bReadOpenGL)
        Utils::LogInfo({choice.szLogLine, QStringLiteral("waited %1 ms for the OpenGL reading").arg(waitedMs)});
    else
        Utils::LogInfo({choice.szLogLine});
    return choice;
}

int printOpenGLRenderer(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    const QString renderer = ReadOpenGLRenderer();
    if (renderer.isNull())
        return 1;
    std::fputs(qPrintable(renderer + QLatin1Char('\n')), stdout);
    return 0;
}

void deliverFrameRequestsAtOnce()
{
    if (!qEnvironmentVariableIsSet(s_szUpdateIdleTimeVariable))
        qputenv(s_szUpdateIdleTimeVariable, QByteArrayLiteral("0"));
}

void startAccessibilityBridge()
{
    // The first question whether assistive technology listens makes the platform's accessibility
    // bridge, which connects to the desktop's session bus. Where none runs (a virtual screen, a
    // remote display), the bus library forks the process to start one. A fork of a process that
    // holds a large session copies its page tables and turns every page copy-on-write: each first
    // write to a page afterwards is a fault (some 100,000 for 100,000 channels, seconds in all). So
    // the question is asked here, before anything is read, not by the first item laid out.
    QAccessible::isActive();
}

void registerApplicationFonts()
{
    // A font that is not among the resources is left out; the style falls back to another.
    for (const QString &fontPath : s_fontPaths)
        QFontDatabase::addApplicationFont(fontPath);
    const QStringList substitutes =
        QFontDatabase::applicationFontFamilies(QFontDatabase::addApplicationFont(s_szTitleFontSubstitute));
    if (!substitutes.isEmpty())
        QFont::insertSubstitution(s_szTitleFontFamily, substitutes.first());
}

void selectControlsStyle()
{
    QQuickStyle::setStyle(s_szStyle);
    QQuickStyle::setFallbackStyle(s_szFallbackStyle);
}

void setUpQmlEngine(QQmlEngine &engine, AppActionTypes &actionTypes)
{
    for (const QString &importPath : s_importPaths)
        engine.addImportPath(importPath);

    AppActionCreator *pActionCreator = AppActionCreator::GetInstance();
    pActionCreator->registerSignals(&engine);

    AppStore *pAppStore = AppStore::GetInstance();
    QQmlContext *pContext = engine.rootContext();
    pContext->setContextProperty(QStringLiteral("AppActions"), pActionCreator);
    pContext->setContextProperty(QStringLiteral("ActionTypes"), &actionTypes);
    pContext->setContextProperty(QStringLiteral("AppStore"), pAppStore);
    pContext->setContextProperty(QStringLiteral("DeviceRequests"), pAppStore->GetDeviceRequestTracker());
    pContext->setContextProperty(QStringLiteral("TransmitterStore"), pAppStore->GetSessionStore(QStringLiteral("transmitterStore")));
    pContext->setContextProperty(QStringLiteral("ChannelStore"), pAppStore->GetSessionStore(QStringLiteral("channelStore")));
    pContext->setContextProperty(QStringLiteral("FrequencyStore"), pAppStore->GetSessionStore(QStringLiteral("frequencyStore")));
    pContext->setContextProperty(QStringLiteral("loggerStore"), LoggerStore::GetInstance());
    pContext->setContextProperty(QStringLiteral("ReceiverStore"), pAppStore->GetSessionStore(QStringLiteral("receiverStore")));
    pContext->setContextProperty(QStringLiteral("GroupStore"), pAppStore->GetSessionStore(QStringLiteral("groupStore")));
    pContext->setContextProperty(QStringLiteral("NoteStore"), pAppStore->GetSessionStore(QStringLiteral("NoteStore")));
}
} // namespace K7V

int qMain(int argc, char **argv)
{
    using namespace K7V;

    // --help, --version and a mistyped option end here, before anything connects to a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLineOutcome_t commandLine =
        AppCommandLine::Read(arguments, AppStore::GetAppName(), AppStore::GetVersionStringFull());
    if (commandLine.eAction == CommandLineOutcome_t::PrintAndExit)
    {
        std::fputs(commandLine.standardOutput.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.standardError.toLocal8Bit().constData(), stderr);
        return commandLine.exitCode;
    }
    AppOptions::GetInstance()->Parse(commandLine.options, TessaphonOptions::s_OptionIds);
    setOpenGLImplementation();
    if (qEnvironmentVariableIsSet(g_szReadOpenGLRendererVariable))
        return printOpenGLRenderer(argc, argv);
    deliverFrameRequestsAtOnce();

    // A widget application: the file dialogs are the toolkit's widget dialogs (or the desktop's own).
    QApplication application(argc, argv);
    // The toolkit took the whole locale from the environment as the application object was made;
    // numbers in files keep the one C form ("607.25") in every locale, so the C library formats and
    // reads them so. The views format numbers for the person through the toolkit's own locale.
    std::setlocale(LC_NUMERIC, "C");
    // Connected first, before any device controller connects its own wait for the starts under way.
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &keepWhatACloseWrites);
    Utils::SetRunEndKeeper(&keepWhatACloseWrites);
    startAccessibilityBridge();
    // A termination request ends the run as closing the application does: exit code 0, nothing saved.
    // Watched from here on; one that arrives before the event loop runs takes effect when it starts.
    TerminationSignalWatcher terminationWatcher;
    QObject::connect(
        &terminationWatcher, &TerminationSignalWatcher::terminationRequested, &application,
        [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    setRendererInterface();
    OpenGLRendererReader openGLRendererReader(keptOpenGLRendererFile());
    // The reading gets the arguments as given: QApplication has taken its own options (-display,
    // -platform and the rest) out of its list.
    startReadingOpenGLRenderer(*AppOptions::GetInstance(), openGLRendererReader, arguments.mid(1));

    LoggerHub::Initialize(LoggerStore::GetInstance());
    AppOptions::GetInstance()->LogParsedOptions();
    QLoggingCategory::setFilterRules(s_szEnableSceneGraphLogging);

    QCoreApplication::setOrganizationName(AppStore::GetOrganizationName());
    QCoreApplication::setApplicationVersion(AppStore::GetVersionStringFull());
    QCoreApplication::setApplicationName(AppStore::GetAppName());

    registerApplicationFonts();
    FocusKeeper::Install();
    if (qEnvironmentVariableIsSet(s_szFocusGuardVariable))
        FocusGuard::Install([](const QString &fault) { Utils::LogWarning({s_szFocusGuardFault, fault}); });

    AppActionTypes actionTypes;
    registerQuickFluxQmlTypes();

    selectControlsStyle();
    QQmlApplicationEngine engine;
    AppStore *pAppStore = AppStore::GetInstance();
    QObject::connect(pAppStore, &AppStore::closing, &application, &QCoreApplication::exit, Qt::QueuedConnection);
    pAppStore->InitializeApplication();
    setUpQmlEngine(engine, actionTypes);

    const QUrl mainUrl(s_szMainQmlUrl);
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, &application,
        [mainUrl](QObject *pObject, const QUrl &url) {
            if (pObject == nullptr && url == mainUrl)
                QCoreApplication::exit(-1);
        },
        Qt::QueuedConnection);
    chooseRenderer(*AppOptions::GetInstance(), openGLRendererReader);
    engine.load(mainUrl);

    pAppStore->bind(AppActionCreator::GetInstance());
    std::atexit(endAtOnceWhenEndedByToolkit);
    const int exitCode = QApplication::exec();
    s_fEventLoopReturned = true;
    return exitCode;
}
