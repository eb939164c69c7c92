#include "RendererChoice.h"

#include "TessaphonOptions.h"

#include "UtilsLogging.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QRegularExpression>

namespace
{
// Mesa's software rasterisers name themselves in GL_RENDERER: "llvmpipe (LLVM 15.0.6, 256 bits)",
// "softpipe", and the classic swrast driver "Software Rasterizer".
const QRegularExpression s_softwareRasteriser(QStringLiteral("\\b(llvmpipe|softpipe|swrast)\\b|software rasteri[sz]er"),
                                              QRegularExpression::CaseInsensitiveOption);
const QString s_szBackendVariable = QStringLiteral("QT_QUICK_BACKEND");
const QString s_szRhiBackendVariable = QStringLiteral("QSG_RHI_BACKEND");
const QString s_szRendererOption = QStringLiteral("--renderer");
const QString s_szReadingFailed = QStringLiteral("The OpenGL renderer could not be read");
// Only a hang takes this long: a software rasteriser's first context takes well under a second.
constexpr int s_nReadingLimitMs = 30000;
} // namespace

namespace K7V
{
std::optional<QSGRendererInterface::GraphicsApi> GraphicsApiOfRendererValue(const QString &szValue)
{
    using Renderer = TessaphonOptions::Renderer;
    if (szValue == Renderer::s_sSoftware)
        return QSGRendererInterface::Software;
    if (szValue == Renderer::s_sVulkanRhi)
        return QSGRendererInterface::Vulkan;
    if (szValue == Renderer::s_sOpenGL || szValue == Renderer::s_sOpenGLRhi)
        return QSGRendererInterface::OpenGL;
#ifdef Q_OS_WIN
    if (szValue == Renderer::s_sDirect3D11Rhi)
        return QSGRendererInterface::Direct3D11;
#endif
    // Direct3D is offered only on Windows, and Direct3D 12 not by this Qt at all.
    return std::nullopt;
}

bool IsSoftwareRasteriser(const QString &szGlRenderer)
{
    return s_softwareRasteriser.match(szGlRenderer).hasMatch();
}

bool RendererChoiceNeedsOpenGL(const QString &szRendererOption, const QString &szBackendVariable,
                               const QString &szRhiBackendVariable)
{
    return !GraphicsApiOfRendererValue(szRendererOption).has_value() && szBackendVariable.isEmpty() &&
           szRhiBackendVariable.isEmpty();
}

RendererChoice_t ChooseRenderer(const QString &szGlRenderer, const QString &szRendererOption,
                                const QString &szBackendVariable, const QString &szRhiBackendVariable)
{
    RendererChoice_t choice;
    if (GraphicsApiOfRendererValue(szRendererOption).has_value())
    {
        choice.reason = RendererChoice_t::Option;
        choice.szLogLine =
            QStringLiteral("Qt Quick renderer: %1, as %2=%1 asks").arg(szRendererOption, s_szRendererOption);
    }
    else if (!szBackendVariable.isEmpty())
    {
        choice.reason = RendererChoice_t::Environment;
        choice.szLogLine =
            QStringLiteral("Qt Quick renderer: %1, as %2=%1 asks").arg(szBackendVariable, s_szBackendVariable);
    }
    else if (!szRhiBackendVariable.isEmpty())
    {
        choice.reason = RendererChoice_t::Environment;
        choice.szLogLine =
            QStringLiteral("Qt Quick renderer: %1, as %2=%1 asks").arg(szRhiBackendVariable, s_szRhiBackendVariable);
    }
    else if (szGlRenderer.isEmpty())
    {
        choice.reason = RendererChoice_t::NoOpenGL;
        choice.szLogLine = QStringLiteral("Qt Quick renderer: Qt's default, since no OpenGL context could be made");
    }
    else if (IsSoftwareRasteriser(szGlRenderer))
    {
        choice.reason = RendererChoice_t::SoftwareOpenGL;
        choice.bSoftwareRenderer = true;
        choice.szLogLine = QStringLiteral("Qt Quick renderer: software, since OpenGL is only the software "
                                          "rasteriser \"%1\" (%2=opengl draws with it, drop shadows included)")
                               .arg(szGlRenderer, s_szRendererOption);
    }
    else
    {
        choice.reason = RendererChoice_t::HardwareOpenGL;
        choice.szLogLine = QStringLiteral("Qt Quick renderer: Qt's default, on the OpenGL of \"%1\"").arg(szGlRenderer);
    }
    return choice;
}

const char *const g_szReadOpenGLRendererVariable = "TESS_READ_OPENGL_RENDERER";

QString ReadOpenGLRenderer()
{
    QOffscreenSurface surface;
    surface.create();
    if (!surface.isValid())
        return {};
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    QString szRenderer;
    const auto *pName = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    if (pName != nullptr)
        szRenderer = QString::fromLatin1(pName);
    context.doneCurrent();
    return szRenderer;
}

OpenGLRendererReader::OpenGLRendererReader() = default;

OpenGLRendererReader::~OpenGLRendererReader()
{
    Result();
}

void OpenGLRendererReader::Start()
{
    if (m_pProcess)
        return;
    m_pProcess = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(g_szReadOpenGLRendererVariable), QStringLiteral("1"));
    m_pProcess->setProcessEnvironment(environment);
    // What the platform says while it looks for an OpenGL is said again by the application itself.
    m_pProcess->setStandardErrorFile(QProcess::nullDevice());
    m_pProcess->start(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
}

QString OpenGLRendererReader::Result()
{
    if (!m_pProcess)
        return m_szRenderer;
    const std::unique_ptr<QProcess> pProcess = std::move(m_pProcess);
    if (!pProcess->waitForFinished(s_nReadingLimitMs))
    {
        Utils::LogWarning({s_szReadingFailed, pProcess->errorString()});
        pProcess->kill();
        pProcess->waitForFinished(s_nReadingLimitMs);
        return m_szRenderer;
    }
    if (pProcess->exitStatus() == QProcess::NormalExit && pProcess->exitCode() == 0)
        m_szRenderer = QString::fromLatin1(pProcess->readAllStandardOutput()).trimmed();
    return m_szRenderer;
}
} // namespace K7V
