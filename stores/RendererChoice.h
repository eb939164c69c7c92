#pragma once

#include <QSGRendererInterface>
#include <QString>

#include <memory>
#include <optional>

class QOffscreenSurface;
class QThread;

namespace K7V
{
/// What draws the Qt Quick scene when the command line names no renderer, and why. An OpenGL that is
/// only a software rasteriser on the processor (Mesa's llvmpipe, softpipe or swrast, as on a machine or
/// virtual machine without a GPU) draws the grid far more slowly and with far more memory than Qt
/// Quick's own software renderer, which then draws instead; the drop shadows, which need OpenGL, are
/// what that costs.
struct RendererChoice_t
{
    enum Reason_e
    {
        /// The "--renderer" option names a back end: it is used as named.
        Option,
        /// QT_QUICK_BACKEND names a back end: Qt uses it.
        Environment,
        /// The OpenGL found is a software rasteriser: Qt Quick's software renderer draws.
        SoftwareOpenGL,
        /// The OpenGL found runs on graphics hardware: Qt's default back end draws.
        HardwareOpenGL,
        /// No OpenGL context could be made: Qt's default back end is left to find its way.
        NoOpenGL
    };

    Reason_e reason = NoOpenGL;
    /// True when the application selects the software renderer itself.
    bool bSoftwareRenderer = false;
    /// The one log line that says which renderer draws and why.
    QString szLogLine;
};

/// The Qt Quick graphics API a "--renderer" value names, or nothing for a value this platform does
/// not offer.
std::optional<QSGRendererInterface::GraphicsApi> GraphicsApiOfRendererValue(const QString &szValue);

/// True for a GL_RENDERER string of a software rasteriser: llvmpipe, softpipe or swrast ("Software
/// Rasterizer"), in any case.
bool IsSoftwareRasteriser(const QString &szGlRenderer);

/// True when the application must know the OpenGL renderer to choose, that is when neither the
/// option nor the environment decides.
bool RendererChoiceNeedsOpenGL(const QString &szRendererOption, const QString &szBackendVariable);

/// The choice from the GL_RENDERER string (null when none was read), the "--renderer" value (null when
/// absent; a value the application does not offer decides nothing) and QT_QUICK_BACKEND (null or empty
/// when unset). The option comes first, then the environment, then the OpenGL found.
RendererChoice_t ChooseRenderer(const QString &szGlRenderer, const QString &szRendererOption,
                                const QString &szBackendVariable);

/// Reads the GL_RENDERER string of the OpenGL the platform offers through a temporary context on an
/// offscreen surface, on a thread of its own: making a context of a software rasteriser takes some
/// hundreds of milliseconds, which the start-up spends meanwhile. Start() and Result() on the GUI
/// thread, after the application object exists and before the first window is created.
class OpenGLRendererReader
{
public:
    OpenGLRendererReader();
    ~OpenGLRendererReader();
    OpenGLRendererReader(const OpenGLRendererReader &) = delete;
    OpenGLRendererReader &operator=(const OpenGLRendererReader &) = delete;

    void Start();
    /// Waits for the reading: the string, or a null string when no context could be made or the
    /// reading was never started.
    QString Result();

private:
    std::unique_ptr<QOffscreenSurface> m_pSurface;
    std::unique_ptr<QThread> m_pThread;
    QString m_szRenderer;
};
} // namespace K7V
