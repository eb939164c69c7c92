#include "RendererChoice.h"

#include "TessaphonOptions.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QRegularExpression>
#include <QThread>

namespace
{
// Mesa's software rasterisers name themselves in GL_RENDERER: "llvmpipe (LLVM 15.0.6, 256 bits)",
// "softpipe", and the classic swrast driver "Software Rasterizer".
const QRegularExpression s_softwareRasteriser(QStringLiteral("\\b(llvmpipe|softpipe|swrast)\\b|software rasteri[sz]er"),
                                              QRegularExpression::CaseInsensitiveOption);
const QString s_szBackendVariable = QStringLiteral("QT_QUICK_BACKEND");
const QString s_szRendererOption = QStringLiteral("--renderer");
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

bool RendererChoiceNeedsOpenGL(const QString &szRendererOption, const QString &szBackendVariable)
{
    return !GraphicsApiOfRendererValue(szRendererOption).has_value() && szBackendVariable.isEmpty();
}

RendererChoice_t ChooseRenderer(const QString &szGlRenderer, const QString &szRendererOption,
                                const QString &szBackendVariable)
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

OpenGLRendererReader::OpenGLRendererReader() = default;

OpenGLRendererReader::~OpenGLRendererReader()
{
    Result();
}

void OpenGLRendererReader::Start()
{
    if (m_pThread)
        return;
    // An offscreen surface is made on the GUI thread; a context of another thread may use it.
    m_pSurface = std::make_unique<QOffscreenSurface>();
    m_pSurface->create();
    QOffscreenSurface *pSurface = m_pSurface.get();
    m_pThread.reset(QThread::create([this, pSurface] {
        if (!pSurface->isValid())
            return;
        QOpenGLContext context;
        if (!context.create() || !context.makeCurrent(pSurface))
            return;
        const auto *pName = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
        if (pName != nullptr)
            m_szRenderer = QString::fromLatin1(pName);
        context.doneCurrent();
    }));
    m_pThread->start();
}

QString OpenGLRendererReader::Result()
{
    if (m_pThread)
    {
        m_pThread->wait();
        m_pThread.reset();
        m_pSurface.reset();
    }
    return m_szRenderer;
}
} // namespace K7V
