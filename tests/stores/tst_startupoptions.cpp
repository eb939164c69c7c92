#include "AppMain.h"
#include "AppOptions.h"
#include "LogCapture.h"
#include "TessaphonOptions.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QtTest>

using TestSupport::LogCapture;

namespace
{
void Parse(K7V::AppOptions &options, const QStringList &arguments)
{
    QList<QByteArray> storage{"tessaphon"};
    for (const QString &argument : arguments)
        storage.append(argument.toUtf8());
    QList<char *> argv;
    for (QByteArray &bytes : storage)
        argv.append(bytes.data());
    argv.append(nullptr);
    options.Parse(int(storage.size()), argv.data(), K7V::TessaphonOptions::s_OptionIds);
}
} // namespace

// Runs without an application object: the OpenGL choice is made before it exists.
class TestStartupOptions : public QObject
{
    Q_OBJECT

private slots:
    void init() { LogCapture::Install(); }
    void cleanup() { LogCapture::Remove(); }

    void openGLImplementation_data();
    void openGLImplementation();
    void rendererInterface_data();
    void rendererInterface();
};

void TestStartupOptions::openGLImplementation_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("attribute");
    QTest::addColumn<QString>("warning");

    QTest::newRow("absent") << QStringList() << int(Qt::AA_UseOpenGLES) << QString();
    QTest::newRow("software in capitals") << QStringList{"--OPENGL=SOFTWARE"} << int(Qt::AA_UseSoftwareOpenGL)
                                          << QString();
    QTest::newRow("desktop") << QStringList{"--opengl=desktop"} << int(Qt::AA_UseDesktopOpenGL) << QString();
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

    for (Qt::ApplicationAttribute each : {Qt::AA_UseOpenGLES, Qt::AA_UseSoftwareOpenGL, Qt::AA_UseDesktopOpenGL})
        QCoreApplication::setAttribute(each, false);
    K7V::AppOptions options;
    Parse(options, arguments);
    K7V::setOpenGLImplementation(options);
    for (Qt::ApplicationAttribute each : {Qt::AA_UseOpenGLES, Qt::AA_UseSoftwareOpenGL, Qt::AA_UseDesktopOpenGL})
        QCOMPARE(QCoreApplication::testAttribute(each), int(each) == attribute);
    QCOMPARE(LogCapture::Count(QtWarningMsg, warning), warning.isEmpty() ? 0 : 1);
}

void TestStartupOptions::rendererInterface_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("api");
    QTest::addColumn<QString>("warning");

    const int unset = -1; // Qt's own choice
    QTest::newRow("absent") << QStringList() << unset << QString();
    QTest::newRow("software") << QStringList{"--renderer=Software"} << int(QSGRendererInterface::Software)
                              << QString();
    QTest::newRow("vulkanrhi") << QStringList{"--renderer=vulkanrhi"} << int(QSGRendererInterface::Vulkan)
                               << QString();
    QTest::newRow("opengl") << QStringList{"--renderer=opengl"} << int(QSGRendererInterface::OpenGL) << QString();
    QTest::newRow("openglrhi") << QStringList{"--renderer=openglrhi"} << int(QSGRendererInterface::OpenGL)
                               << QString();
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

QTEST_APPLESS_MAIN(TestStartupOptions)
#include "tst_startupoptions.moc"
