/*
 * Drives the start-up functions that pick an OpenGL implementation and a Qt Quick renderer from
 * command-line options and environment variables, and compares the outcome with tables of expected
 * results. Parse() turns a row's arguments into the AppOptions that those functions read. The
 * renderer choice is checked twice: as functions of plain strings, then through
 * ExpectStartupChoice(), which makes the start-up calls under the real process environment.
 * Application attributes, the graphics API, the scene graph back end and environment variables
 * belong to the whole process, so what one row sets reaches the next unless it is reset. Log
 * capture is installed around the rows so that messages can be counted.
 */
#include "AppMain.h"
#include "AppOptions.h"
#include "LogCapture.h"
#include "RendererChoice.h"
#include "TessaphonOptions.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QtTest>

using TestSupport::LogCapture;

namespace
{
// Builds a main()-style argument vector from the strings and has `options` parse it. The
// characters belong to `storage` and the pointers to `argv`, both local, so the vector is valid
// only during the call.
void Parse(K7V::AppOptions &options, const QStringList &arguments)
{
    QList<QByteArray> storage{"tessaphon"};
    for (const QString &argument : arguments)
        storage.append(argument.toUtf8());
    // The loop below must take each QByteArray by reference: data() on a copy would give a pointer
    // into a temporary that is gone after that pass.
    QList<char *> argv;
    for (QByteArray &bytes : storage)
        argv.append(bytes.data());
    // As in main(), a null pointer follows the last argument and is not counted: for one argument
    // the count passed is 2 and the vector holds 3 entries.
    argv.append(nullptr);
    options.Parse(int(storage.size()), argv.data(), K7V::TessaphonOptions::s_OptionIds);
}

// The start-up's own choice under `options`, where it reads no OpenGL: for `reason`, the graphics
// API left to Qt, and the one log line that says which renderer draws and why.
void ExpectStartupChoice(const K7V::AppOptions &options, int reason, const QString &logLine)
{
    // The reader is new for each call, so no result of an earlier row can reach this one. The
    // caller must already have reset the scene graph back end and set the environment variables.
    K7V::OpenGLRendererReader reader;
    K7V::startReadingOpenGLRenderer(options, reader, {});
    const K7V::RendererChoice_t applied = K7V::chooseRenderer(options, reader);
    QCOMPARE(int(applied.reason), reason);
    // This holds for --renderer=software too: chooseRenderer() reports that choice, while
    // setRendererInterface(), which selects the back end for the option, is not called here.
    QVERIFY(QQuickWindow::sceneGraphBackend() != QStringLiteral("software"));
    QCOMPARE(LogCapture::Count(QtInfoMsg, logLine), 1);
}
} // namespace

// Runs without an application object: the OpenGL choice is made before it exists.
class TestStartupOptions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every data row, not once per test function, so
    // each row gets its own installation of the log capture.
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    // Qt Test pairs the slots by name: the one ending in _data fills the table, then its partner
    // runs once for each row.
    void openGLImplementation_data();
    void openGLImplementation();
    void rendererInterface_data();
    void rendererInterface();
    void rendererChoice_data();
    void rendererChoice();
    void rendererChoiceHonoursRhiBackend_data();
    void rendererChoiceHonoursRhiBackend();
};

// The attribute is the one of the three OpenGL attributes that must end up set. An empty warning
// means that none is expected.
void TestStartupOptions::openGLImplementation_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("attribute");
    QTest::addColumn<QString>("warning");

    // OpenGL ES is the result without the option and also the fallback for a value that is not
    // known; the difference is that the fallback warns.
    QTest::newRow("absent") << QStringList() << int(Qt::AA_UseOpenGLES) << QString();
    QTest::newRow("software in capitals")
        << QStringList{"--OPENGL=SOFTWARE"} << int(Qt::AA_UseSoftwareOpenGL) << QString();
    QTest::newRow("desktop") << QStringList{"--opengl=desktop"} << int(Qt::AA_UseDesktopOpenGL) << QString();
    // An option given without "=value" reads as "true", which is then rejected like any other
    // unknown value, hence the word in the message.
    QTest::newRow("without a value") << QStringList{"--opengl"} << int(Qt::AA_UseOpenGLES)
                                     << "[WRN] Unknown OpenGL implementation value - true";
    QTest::newRow("unknown") << QStringList{"--opengl=angle"} << int(Qt::AA_UseOpenGLES)
                             << "[WRN] Unknown OpenGL implementation value - angle";
}

void TestStartupOptions::openGLImplementation()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, attribute);
    QFETCH(QString, warning);

    // Attributes outlive a row. Without this reset, the "desktop" row would still find the
    // software attribute that the row before it had set.
    for (Qt::ApplicationAttribute each : {Qt::AA_UseOpenGLES, Qt::AA_UseSoftwareOpenGL, Qt::AA_UseDesktopOpenGL})
        QCoreApplication::setAttribute(each, false);
    K7V::AppOptions options;
    Parse(options, arguments);
    K7V::setOpenGLImplementation(options);
    // Checks all three, so the expected attribute must be on and the other two off.
    for (Qt::ApplicationAttribute each : {Qt::AA_UseOpenGLES, Qt::AA_UseSoftwareOpenGL, Qt::AA_UseDesktopOpenGL})
        QCOMPARE(QCoreApplication::testAttribute(each), int(each) == attribute);
    // A row with a warning wants that text exactly once: a missing message and a repeated one both
    // fail.
    QCOMPARE(LogCapture::Count(QtWarningMsg, warning), warning.isEmpty() ? 0 : 1);
}

void TestStartupOptions::rendererInterface_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("api");
    QTest::addColumn<QString>("warning");

    // No graphics API has the value -1, so it can mark the rows where the API must stay at the
    // default that the test reads at run time.
    const int unset = -1; // Qt's own choice
    QTest::newRow("absent") << QStringList() << unset << QString();
    QTest::newRow("software") << QStringList{"--renderer=Software"} << int(QSGRendererInterface::Software) << QString();
    QTest::newRow("vulkanrhi") << QStringList{"--renderer=vulkanrhi"} << int(QSGRendererInterface::Vulkan) << QString();
    QTest::newRow("opengl") << QStringList{"--renderer=opengl"} << int(QSGRendererInterface::OpenGL) << QString();
    // The plain name and the one ending in "rhi" lead to the same API for OpenGL. The Direct3D and
    // Metal names below are expected to count as unknown: a warning, and the API left alone.
    QTest::newRow("openglrhi") << QStringList{"--renderer=openglrhi"} << int(QSGRendererInterface::OpenGL) << QString();
    QTest::newRow("direct3d11rhi") << QStringList{"--renderer=direct3d11rhi"} << unset
                                   << "[WRN] Unknown renderer interface value - direct3d11rhi";
    QTest::newRow("direct3d12") << QStringList{"--renderer=direct3d12"} << unset
                                << "[WRN] Unknown renderer interface value - direct3d12";
    QTest::newRow("metalrhi") << QStringList{"--renderer=metalrhi"} << unset
                              << "[WRN] Unknown renderer interface value - metalrhi";
    QTest::newRow("without a value") << QStringList{"--renderer"} << unset
                                     << "[WRN] Unknown renderer interface value - true";
}

void TestStartupOptions::rendererInterface()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, api);
    QFETCH(QString, warning);

    // Qt's default: nothing chosen.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Unknown);
    // Read after the reset above and before the option is applied, so the rows marked -1 compare
    // with the default of the machine at hand instead of a fixed API.
    const int defaultApi = int(QQuickWindow::graphicsApi());
    K7V::AppOptions options;
    Parse(options, arguments);
    K7V::setRendererInterface(options);
    // The software back end is a scene graph of its own, not a graphics API of the hardware renderer.
    if (api == int(QSGRendererInterface::Software))
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QStringLiteral("software"));
    else
        QCOMPARE(int(QQuickWindow::graphicsApi()), api == -1 ? defaultApi : api);
    QCOMPARE(LogCapture::Count(QtWarningMsg, warning), warning.isEmpty() ? 0 : 1);
}

// Each row gives the inputs (the OpenGL renderer string, the arguments, QT_QUICK_BACKEND) and the
// expected answers. The `software` column is true only where the rasteriser itself led to the
// software renderer, not where a person asked for it. The values of a row must follow the order of
// the columns.
void TestStartupOptions::rendererChoice_data()
{
    QTest::addColumn<QString>("glRenderer");
    QTest::addColumn<bool>("rasteriser");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("backendVariable");
    QTest::addColumn<bool>("needsOpenGL");
    QTest::addColumn<int>("reason");
    QTest::addColumn<bool>("software");
    QTest::addColumn<QString>("logLine");

    using Choice = K7V::RendererChoice_t;
    const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
    const QString softpipe = QStringLiteral("softpipe");
    const QString swrast = QStringLiteral("Software Rasterizer");
    // A GPU whose driver is built with LLVM: its string names LLVM but no software rasteriser.
    const QString radeon = QStringLiteral("AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)");
    const QString intel = QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
    const QStringList none;
    const QStringList opengl{"--renderer=opengl"};
    const QStringList software{"--renderer=software"};
    const QStringList unknown{"--renderer=metalrhi"};

    // QString::arg() replaces every occurrence of %1 at once, so in the lines below one call fills
    // both places: "opengl" gives "opengl, as --renderer=opengl asks".
    const QString softwareLine = "[INF] Qt Quick renderer: software, since OpenGL is only the software rasteriser "
                                 "\"%1\" (--renderer=opengl draws with it, drop shadows included)";
    const QString hardwareLine = "[INF] Qt Quick renderer: Qt's default, on the OpenGL of \"%1\"";
    const QString optionLine = "[INF] Qt Quick renderer: %1, as --renderer=%1 asks";
    const QString environmentLine = "[INF] Qt Quick renderer: %1, as QT_QUICK_BACKEND=%1 asks";

    // Three rows for each name: nothing set, so the rasteriser decides; the option; and the
    // environment variable. The names in capitals show that case must not matter.
    for (const QString &rasteriser : {llvmpipe, softpipe, swrast, QStringLiteral("SWRAST"), QStringLiteral("LLVMPIPE")})
    {
        QTest::addRow("%s", qPrintable(rasteriser))
            << rasteriser << true << none << QString() << true << int(Choice::SoftwareOpenGL) << true
            << softwareLine.arg(rasteriser);
        // An option with a known value settles the choice, so OpenGL need not be read and the
        // rasteriser no longer leads to the software renderer.
        QTest::addRow("%s, --renderer=opengl", qPrintable(rasteriser))
            << rasteriser << true << opengl << QString() << false << int(Choice::Option) << false
            << optionLine.arg("opengl");
        QTest::addRow("%s, QT_QUICK_BACKEND=rhi", qPrintable(rasteriser))
            << rasteriser << true << none << "rhi" << false << int(Choice::Environment) << false
            << environmentLine.arg("rhi");
    }
    // The flag stays false although software is asked for: the option is the reason here, not the
    // rasteriser that was found.
    QTest::newRow("llvmpipe, --renderer=software") << llvmpipe << true << software << QString() << false
                                                   << int(Choice::Option) << false << optionLine.arg("software");
    QTest::newRow("llvmpipe, QT_QUICK_BACKEND=software")
        << llvmpipe << true << none << "software" << false << int(Choice::Environment) << false
        << environmentLine.arg("software");
    QTest::newRow("llvmpipe, both: the option first") << llvmpipe << true << opengl << "software" << false
                                                      << int(Choice::Option) << false << optionLine.arg("opengl");
    // A variable that is set but empty counts as not set, so the choice falls through to the
    // rasteriser.
    QTest::newRow("llvmpipe, QT_QUICK_BACKEND empty")
        << llvmpipe << true << none << "" << true << int(Choice::SoftwareOpenGL) << true << softwareLine.arg(llvmpipe);
    QTest::newRow("llvmpipe, an unknown --renderer decides nothing")
        << llvmpipe << true << unknown << QString() << true << int(Choice::SoftwareOpenGL) << true
        << softwareLine.arg(llvmpipe);
    // Here the option's value is "true", which names no renderer, so it decides nothing, just like
    // the unknown name above.
    QTest::newRow("llvmpipe, --renderer without a value")
        << llvmpipe << true << QStringList{"--renderer"} << QString() << true << int(Choice::SoftwareOpenGL) << true
        << softwareLine.arg(llvmpipe);
    for (const QString &gpu : {radeon, intel})
    {
        QTest::addRow("%s", qPrintable(gpu)) << gpu << false << none << QString() << true << int(Choice::HardwareOpenGL)
                                             << false << hardwareLine.arg(gpu);
        QTest::addRow("%s, --renderer=software", qPrintable(gpu))
            << gpu << false << software << QString() << false << int(Choice::Option) << false
            << optionLine.arg("software");
        QTest::addRow("%s, QT_QUICK_BACKEND=software", qPrintable(gpu))
            << gpu << false << none << "software" << false << int(Choice::Environment) << false
            << environmentLine.arg("software");
    }
    // A null renderer string means that no OpenGL context could be made. OpenGL still counts as
    // needed, since only the attempt to read it can show this, and the renderer stays Qt's
    // default.
    QTest::newRow("no OpenGL") << QString() << false << none << QString() << true << int(Choice::NoOpenGL) << false
                               << "[INF] Qt Quick renderer: Qt's default, since no OpenGL context could be made";
    QTest::newRow("no OpenGL, --renderer=software") << QString() << false << software << QString() << false
                                                    << int(Choice::Option) << false << optionLine.arg("software");
}

// First checks the choice as a function of strings for every row, then runs the start-up calls for
// the rows that are decided without OpenGL.
void TestStartupOptions::rendererChoice()
{
    QFETCH(QString, glRenderer);
    QFETCH(bool, rasteriser);
    QFETCH(QStringList, arguments);
    QFETCH(QString, backendVariable);
    QFETCH(bool, needsOpenGL);
    QFETCH(int, reason);
    QFETCH(bool, software);
    QFETCH(QString, logLine);

    K7V::AppOptions options;
    Parse(options, arguments);
    const QString option = options.GetValue(K7V::TessaphonOptions::Renderer::s_sOptionId);
    // The last argument is the value of QSG_RHI_BACKEND, null in this test;
    // rendererChoiceHonoursRhiBackend() covers the rows where it is set.
    QCOMPARE(K7V::RendererChoiceNeedsOpenGL(option, backendVariable, QString()), needsOpenGL);
    const K7V::RendererChoice_t choice = K7V::ChooseRenderer(glRenderer, option, backendVariable, QString());
    QCOMPARE(int(choice.reason), reason);
    QCOMPARE(choice.bSoftwareRenderer, software);
    QCOMPARE(K7V::IsSoftwareRasteriser(glRenderer), rasteriser);

    // What the start-up does with it: the software renderer only where the OpenGL decided, and one line.
    QQuickWindow::setSceneGraphBackend(QString());
    // The rendererInterface rows can leave the software back end selected, which
    // ExpectStartupChoice() would take for a choice made here; hence the reset of both settings.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Unknown);
    // ExpectStartupChoice() is not handed the variables, so they go into the environment. A null
    // string becomes an empty value first and is then removed, which keeps "not set" apart from
    // "set but empty".
    qputenv("QT_QUICK_BACKEND", backendVariable.toUtf8());
    if (backendVariable.isNull())
        qunsetenv("QT_QUICK_BACKEND");
    // The calls above were given a null string for this variable, so a value inherited from the
    // shell must not reach the start-up calls.
    qunsetenv("QSG_RHI_BACKEND");
    // For the other rows the answer would depend on the OpenGL of the machine that runs the test.
    if (!needsOpenGL)
        ExpectStartupChoice(options, reason, logLine);
    // Reached even when a check in ExpectStartupChoice() fails, because a failed QCOMPARE or
    // QVERIFY by default returns from the helper alone.
    qunsetenv("QT_QUICK_BACKEND");
}

// A person who names Qt Quick's graphics API in QSG_RHI_BACKEND gets it, on a software rasteriser
// too; QT_QUICK_BACKEND, which picks the scene graph's back end, and the option come before it.
void TestStartupOptions::rendererChoiceHonoursRhiBackend_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("backendVariable");
    QTest::addColumn<QString>("rhiBackend");
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("logLine");

    // Both variables give the same reason, so the log line alone shows which of them decided.
    const int environment = int(K7V::RendererChoice_t::Environment);
    const QString rhiLine = "[INF] Qt Quick renderer: %1, as QSG_RHI_BACKEND=%1 asks";
    QTest::newRow("opengl") << QStringList() << QString() << "opengl" << environment << rhiLine.arg("opengl");
    QTest::newRow("vulkan") << QStringList() << QString() << "vulkan" << environment << rhiLine.arg("vulkan");
    QTest::newRow("the option first") << QStringList{"--renderer=software"} << QString() << "opengl"
                                      << int(K7V::RendererChoice_t::Option)
                                      << "[INF] Qt Quick renderer: software, as --renderer=software asks";
    QTest::newRow("QT_QUICK_BACKEND first") << QStringList() << "software" << "opengl" << environment
                                            << "[INF] Qt Quick renderer: software, as QT_QUICK_BACKEND=software asks";
}

void TestStartupOptions::rendererChoiceHonoursRhiBackend()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, backendVariable);
    QFETCH(QString, rhiBackend);
    QFETCH(int, reason);
    QFETCH(QString, logLine);

    // With nothing else set, this string leads to the software renderer, so each row shows that
    // the option or a variable overrides it.
    const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
    K7V::AppOptions options;
    Parse(options, arguments);
    const QString option = options.GetValue(K7V::TessaphonOptions::Renderer::s_sOptionId);
    QVERIFY(!K7V::RendererChoiceNeedsOpenGL(option, backendVariable, rhiBackend));
    const K7V::RendererChoice_t choice = K7V::ChooseRenderer(llvmpipe, option, backendVariable, rhiBackend);
    QCOMPARE(int(choice.reason), reason);
    // The software rasteriser found does not make the application select the software renderer.
    QVERIFY(!choice.bSoftwareRenderer);

    // The start-up reads no OpenGL and leaves the graphics API to Qt.
    QQuickWindow::setSceneGraphBackend(QString());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Unknown);
    if (backendVariable.isNull())
        qunsetenv("QT_QUICK_BACKEND");
    else
        qputenv("QT_QUICK_BACKEND", backendVariable.toUtf8());
    // Set without a null check, as every row of this table names a value.
    qputenv("QSG_RHI_BACKEND", rhiBackend.toUtf8());
    ExpectStartupChoice(options, reason, logLine);
    qunsetenv("QT_QUICK_BACKEND");
    qunsetenv("QSG_RHI_BACKEND");
}

// This main() creates no application object. QTEST_MAIN would create one before the first test,
// too late for the OpenGL attributes, which Qt wants set before that.
QTEST_APPLESS_MAIN(TestStartupOptions)
#include "tst_startupoptions.moc"
