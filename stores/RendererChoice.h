#pragma once

#include <QSGRendererInterface>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QProcess;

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
        /// QT_QUICK_BACKEND or QSG_RHI_BACKEND names a back end: Qt uses it.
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
bool RendererChoiceNeedsOpenGL(const QString &szRendererOption, const QString &szBackendVariable,
                               const QString &szRhiBackendVariable);

/// The choice from the GL_RENDERER string (null when none was read), the "--renderer" value (null when
/// absent; a value the application does not offer decides nothing), QT_QUICK_BACKEND and
/// QSG_RHI_BACKEND (each null or empty when unset). The option comes first, then QT_QUICK_BACKEND
/// (which picks the scene graph's back end), then QSG_RHI_BACKEND (the graphics API of its default
/// back end), then the OpenGL found.
RendererChoice_t ChooseRenderer(const QString &szGlRenderer, const QString &szRendererOption,
                                const QString &szBackendVariable, const QString &szRhiBackendVariable);

/// The GL_RENDERER string of the OpenGL the platform offers, read through a temporary context on an
/// offscreen surface on the calling thread; a null string when no context could be made. Needs the
/// GUI application object. Whatever the OpenGL implementation sets up for a first context (a
/// software rasteriser starts a thread per core and a shader cache) stays with the process.
QString ReadOpenGLRenderer();

/// The environment variable that makes the program print ReadOpenGLRenderer() on its standard output
/// and end, instead of running (see OpenGLRendererReader).
extern const char *const g_szReadOpenGLRendererVariable;

/// What decides the answer of the OpenGL reading on this machine, as one text: the machine (its
/// etc/machine-id under `systemRoot`, and the PCI vendor and device of each graphics device under its
/// sys/class/drm, since a home folder shared, synced or cloned between machines brings the same
/// libraries and device names along), the Qt version, the platform and display (for X11 the
/// display's name and its server's vendor and release), the environment variables that choose an
/// OpenGL implementation or a back end, the program's arguments (the toolkit's options among them),
/// the graphics devices, and the name, size and modification time of every OpenGL, EGL, GLX, DRI and
/// driver library and vendor file the process could load (the system's library folder and its dri/,
/// Qt's integration plugins, the folders LD_LIBRARY_PATH and LIBGL_DRIVERS_PATH name). Needs the GUI
/// application object; `arguments` are those after the program's name.
QString OpenGLRendererKey(const QStringList &arguments, const QString &systemRoot = QStringLiteral("/"));

/// Reads the GL_RENDERER string in a process of its own: the program itself, started again with the
/// arguments it was given (the toolkit's options included, so that it reads the same display) and
/// g_szReadOpenGLRendererVariable set. A first OpenGL context leaves its implementation's threads,
/// memory and shader cache in the process that made it, which the application, when it then draws
/// with the software renderer, never uses. Making the context takes some hundreds of milliseconds
/// for a software rasteriser, which the start-up spends meanwhile.
///
/// The answer is the same at every start on a machine until something OpenGLRendererKey() covers
/// changes, so it is kept in a file with its key: a start whose key is a kept one uses the kept
/// answer and starts no process. The file keeps the answers of the last s_nKeptAnswers keys read
/// (machines sharing a home folder, command lines used in turn), the oldest dropped first. A reading
/// that ends without an answer (a crash, a hang) is not kept.
/// Start() and Result() on the GUI thread, after the application object exists.
class OpenGLRendererReader
{
public:
    /// How many keys the kept file holds an answer for.
    static constexpr int s_nKeptAnswers = 8;

    /// `keptFile`: where the answer is kept between starts (empty: it is neither kept nor used).
    /// `program`: what reads, the program itself where empty. `systemRoot`: the folder the machine's
    /// identity is read under (see OpenGLRendererKey()).
    explicit OpenGLRendererReader(QString keptFile = QString(), QString program = QString(),
                                  QString systemRoot = QStringLiteral("/"));
    ~OpenGLRendererReader();
    OpenGLRendererReader(const OpenGLRendererReader &) = delete;
    OpenGLRendererReader &operator=(const OpenGLRendererReader &) = delete;

    /// `arguments`: those the program was started with, after its name, before the toolkit took its
    /// own options out of them.
    void Start(const QStringList &arguments);
    /// Waits for the reading: the string, or a null string when no context could be made, the
    /// reading failed or was never started.
    QString Result();
    /// True when Start() found the answer kept for the same key and started no reading.
    bool UsedKeptAnswer() const { return m_bUsedKeptAnswer; }

private:
    void Keep(const QString &szRenderer) const;

    QString m_szKeptFile;
    QString m_szProgram;
    QString m_szSystemRoot;
    QString m_szKey;
    std::unique_ptr<QProcess> m_pProcess;
    QString m_szRenderer;
    bool m_bUsedKeptAnswer = false;
};
} // namespace K7V
