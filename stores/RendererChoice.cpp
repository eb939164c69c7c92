/*
 * Picks how Qt Quick draws: a known option value wins, then the two back-end variables, then the
 * name of the OpenGL renderer, where a software rasteriser leads to the software renderer. That
 * name comes from an OpenGLRendererReader. Its Start() looks in the kept file under a hash of the
 * machine, the environment and the graphics libraries, and without a match starts a separate
 * process to read the name. Result(), called after Start(), waits for that process, keeps its
 * answer under the same hash and returns it. A reading that hangs, crashes or fails to start is
 * logged and not kept, so a later start reads again.
 */
#include "RendererChoice.h"

#include "TessaphonOptions.h"

#include "UtilsLogging.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>

#include <vector>

#if QT_CONFIG(xcb)
#include <dlfcn.h>
#endif

namespace
{
// Mesa's software rasterisers name themselves in GL_RENDERER: "llvmpipe (LLVM 15.0.6, 256 bits)",
// "softpipe", and the classic swrast driver "Software Rasterizer".
const QRegularExpression s_softwareRasteriser(QStringLiteral("\\b(llvmpipe|softpipe|swrast)\\b|software rasteri[sz]er"),
                                              QRegularExpression::CaseInsensitiveOption);
// This name and the next two serve only the log lines of ChooseRenderer(), which gets the values
// as parameters; the key names both variables itself in s_keyVariables.
const QString s_szBackendVariable = QStringLiteral("QT_QUICK_BACKEND");
const QString s_szRhiBackendVariable = QStringLiteral("QSG_RHI_BACKEND");
const QString s_szRendererOption = QStringLiteral("--renderer");
const QString s_szReadingFailed = QStringLiteral("The OpenGL renderer could not be read");
// Only a hang takes this long: a software rasteriser's first context takes well under a second.
constexpr int s_nReadingLimitMs = 30000;
// The reading process's exit code when no OpenGL context could be made (an answer, as 0 is).
constexpr int s_nNoContextExitCode = 1;
// The kept file: an array of entries, each a key and its answer, the oldest first. A file of the
// former form holds one key and answer at its top level.
const QString s_szEntriesName = QStringLiteral("entries");
const QString s_szKeyName = QStringLiteral("key");
const QString s_szRendererName = QStringLiteral("renderer");

// One answer of the kept file, as ReadKeptAnswers() gives it and Keep() writes it.
struct KeptAnswer_t
{
    // The hash made by OpenGLRendererKey(); Keep() leaves at most one answer with the key it
    // writes.
    QString szKey;
    // The GL_RENDERER text, empty when no OpenGL context could be made.
    QString szRenderer;
};

// Variables that choose the platform, the OpenGL implementation, its driver or the back end, or what
// the process loads.
const QStringList s_keyVariables{QStringLiteral("DISPLAY"),
                                 QStringLiteral("WAYLAND_DISPLAY"),
                                 QStringLiteral("XDG_SESSION_TYPE"),
                                 QStringLiteral("QT_QPA_PLATFORM"),
                                 QStringLiteral("QT_XCB_GL_INTEGRATION"),
                                 QStringLiteral("QT_OPENGL"),
                                 QStringLiteral("QT_QUICK_BACKEND"),
                                 QStringLiteral("QSG_RHI_BACKEND"),
                                 QStringLiteral("QSG_INFO"),
                                 QStringLiteral("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"),
                                 QStringLiteral("QT_QPA_EGLFS_INTEGRATION"),
                                 QStringLiteral("EGL_PLATFORM"),
                                 QStringLiteral("LIBGL_ALWAYS_SOFTWARE"),
                                 QStringLiteral("LIBGL_ALWAYS_INDIRECT"),
                                 QStringLiteral("LIBGL_DRIVERS_PATH"),
                                 QStringLiteral("LIBGL_DRI3_DISABLE"),
                                 QStringLiteral("GALLIUM_DRIVER"),
                                 QStringLiteral("MESA_LOADER_DRIVER_OVERRIDE"),
                                 QStringLiteral("MESA_GL_VERSION_OVERRIDE"),
                                 QStringLiteral("MESA_GLES_VERSION_OVERRIDE"),
                                 QStringLiteral("DRI_PRIME"),
                                 QStringLiteral("__GLX_VENDOR_LIBRARY_NAME"),
                                 QStringLiteral("__EGL_VENDOR_LIBRARY_FILENAMES"),
                                 QStringLiteral("__EGL_VENDOR_LIBRARY_DIRS"),
                                 QStringLiteral("__NV_PRIME_RENDER_OFFLOAD"),
                                 QStringLiteral("LD_LIBRARY_PATH"),
                                 QStringLiteral("LD_PRELOAD")};
// The libraries of an OpenGL implementation, its window-system bindings, its drivers' helpers and Qt's
// own graphics library, by file name.
const QStringList s_graphicsLibraries{
    QStringLiteral("libGL.so*"),       QStringLiteral("libGLX*.so*"),   QStringLiteral("libEGL*.so*"),
    QStringLiteral("libGLES*.so*"),    QStringLiteral("libOpenGL.so*"), QStringLiteral("libgbm.so*"),
    QStringLiteral("libglapi.so*"),    QStringLiteral("libdrm*.so*"),   QStringLiteral("libLLVM*.so*"),
    QStringLiteral("libnvidia-*.so*"), QStringLiteral("libQt6Gui.so*"), QStringLiteral("libQt6XcbQpa.so*"),
    QStringLiteral("libQt6OpenGL.so*")};
const QStringList s_sharedObjects{QStringLiteral("*.so*")};

/// One line per file of `folder` matching `nameFilters`: its name, size and modification time (of
/// the file a link leads to).
void AppendFiles(QStringList &lines, const QString &folder, const QStringList &nameFilters)
{
    // A folder that does not exist lists no files and so adds no lines, which lets the callers
    // name folders that only some systems have.
    const QDir dir(folder);
    // Sorting by name gives the same lines in the same order on every start; another order would
    // change the hash although no file had changed.
    for (const QFileInfo &file : dir.entryInfoList(nameFilters, QDir::Files | QDir::System, QDir::Name))
    {
        // An updated library differs in size or modification time, so its line and with it the key
        // change, and the renderer is read anew. The contents are not read.
        lines.append(QStringLiteral("file %1 %2 %3")
                         .arg(file.absoluteFilePath())
                         .arg(file.size())
                         .arg(file.lastModified().toMSecsSinceEpoch()));
    }
}

/// The lines that tell this machine from another under `systemRoot`: its machine id and the PCI
/// vendor and device of each graphics device (one line per kind of device, however many nodes lead
/// to it).
QStringList MachineLines(const QString &systemRoot)
{
    const QDir root(systemRoot);
    QFile machineId(root.filePath(QStringLiteral("etc/machine-id")));
    // A machine id that cannot be read leaves the line "machine " with nothing after it, so the
    // number of lines before the cards stays the same.
    QStringList lines{QStringLiteral("machine ") + (machineId.open(QIODevice::ReadOnly)
                                                        ? QString::fromLatin1(machineId.readAll().trimmed())
                                                        : QString())};
    const QDir drm(root.filePath(QStringLiteral("sys/class/drm")));
    QStringList cards;
    for (const QString &node : drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name))
    {
        // The "device" entry of a node leads to the hardware behind it, whose "vendor" and
        // "device" files hold the two ids.
        const QDir device(drm.filePath(node + QStringLiteral("/device")));
        QFile vendor(device.filePath(QStringLiteral("vendor")));
        QFile product(device.filePath(QStringLiteral("device")));
        // Nodes without both files are passed over, so they do not affect the key.
        if (!vendor.open(QIODevice::ReadOnly) || !product.open(QIODevice::ReadOnly))
            continue;
        cards.append(QStringLiteral("graphics %1 %2")
                         .arg(QString::fromLatin1(vendor.readAll().trimmed()),
                              QString::fromLatin1(product.readAll().trimmed())));
    }
    // A card's nodes (card0, renderD128) lead to the same device.
    cards.removeDuplicates();
    return lines + cards;
}

/// The kept answers of `kept`, the oldest first; a file of the former form gives its one answer.
std::vector<KeptAnswer_t> ReadKeptAnswers(QSettings &kept)
{
    std::vector<KeptAnswer_t> answers;
    // The single answer of the former form goes in first and so counts as the oldest, the first
    // that Keep() drops when there are too many.
    if (kept.contains(s_szKeyName) && kept.contains(s_szRendererName))
        answers.push_back({kept.value(s_szKeyName).toString(), kept.value(s_szRendererName).toString()});
    // Gives 0 when the file has no such array, as with a new file or one of the former form.
    const int nEntries = kept.beginReadArray(s_szEntriesName);
    for (int i = 0; i < nEntries; ++i)
    {
        kept.setArrayIndex(i);
        // An entry that lacks either value is left out rather than read as an empty answer, which
        // would mean "no context".
        if (kept.contains(s_szKeyName) && kept.contains(s_szRendererName))
            answers.push_back({kept.value(s_szKeyName).toString(), kept.value(s_szRendererName).toString()});
    }
    // Leaves the array's group again: Keep() goes on to write through the same QSettings, and its
    // array would otherwise land inside this one.
    kept.endArray();
    return answers;
}

/// The X11 display's name and its server's vendor and release, read through the Xlib the platform
/// plugin loaded (nothing is loaded for it); empty on any other platform.
QString X11ServerLine()
{
#if !QT_CONFIG(xcb)
    return {};
#else
    // Null without a QGuiApplication or when the running platform plugin is not an X11 one; the
    // line then stays empty.
    const auto *pX11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *pDisplay = pX11 != nullptr ? pX11->display() : nullptr;
    if (pDisplay == nullptr)
        return {};
    // RTLD_NOLOAD gives a handle only if the library is already in the process, but it still
    // counts as a reference, which the dlclose() below gives back.
    void *pXlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (pXlib == nullptr)
        return {};
    using TextOf = char *(*)(Display *);
    using NumberOf = int (*)(Display *);
    const auto pName = reinterpret_cast<TextOf>(dlsym(pXlib, "XDisplayString"));
    const auto pVendor = reinterpret_cast<TextOf>(dlsym(pXlib, "XServerVendor"));
    const auto pRelease = reinterpret_cast<NumberOf>(dlsym(pXlib, "XVendorRelease"));
    QString line;
    // The line is made only when all three functions were found, so it is either complete or
    // empty.
    if (pName != nullptr && pVendor != nullptr && pRelease != nullptr)
    {
        line = QStringLiteral("X11 display %1, server %2 %3")
                   .arg(QString::fromLocal8Bit(pName(pDisplay)), QString::fromLocal8Bit(pVendor(pDisplay)))
                   .arg(pRelease(pDisplay));
    }
    dlclose(pXlib);
    return line;
#endif
}
} // namespace

namespace K7V
{
// Gives the graphics API a renderer option asks for, or nothing for an empty or unknown value.
// "Nothing" makes ChooseRenderer() and RendererChoiceNeedsOpenGL() go on as if no option had been
// given, and outside Windows this includes the Direct3D 11 value.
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

// Looks for the name anywhere in the text and in any case: "llvmpipe (LLVM 15.0.6, 256 bits)"
// matches by its first word. An empty text does not match.
bool IsSoftwareRasteriser(const QString &szGlRenderer)
{
    return s_softwareRasteriser.match(szGlRenderer).hasMatch();
}

// True exactly when ChooseRenderer() would get as far as looking at the OpenGL name, so that the
// name need not be read otherwise. Its three conditions mirror the first three branches there and
// must change together with them.
bool RendererChoiceNeedsOpenGL(const QString &szRendererOption, const QString &szBackendVariable,
                               const QString &szRhiBackendVariable)
{
    return !GraphicsApiOfRendererValue(szRendererOption).has_value() && szBackendVariable.isEmpty() &&
           szRhiBackendVariable.isEmpty();
}

// The order of the branches is the order of precedence, and the first that applies sets both the
// reason and the log line. With QT_QUICK_BACKEND=software and no known option, the line reads "Qt
// Quick renderer: software, as QT_QUICK_BACKEND=software asks".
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
        // This case has to come before the rasteriser test: an empty name does not match there and
        // would be reported as hardware OpenGL.
        choice.reason = RendererChoice_t::NoOpenGL;
        choice.szLogLine = QStringLiteral("Qt Quick renderer: Qt's default, since no OpenGL context could be made");
    }
    else if (IsSoftwareRasteriser(szGlRenderer))
    {
        // Only this branch sets bSoftwareRenderer. A software renderer asked for by option or
        // variable is reported through the reason alone.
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

// Start() sets this variable to "1" in the environment of the process it starts, which by default
// is this same application, to mark it as a reading process.
const char *const g_szReadOpenGLRendererVariable = "TESS_READ_OPENGL_RENDERER";

// Makes a throwaway context on an offscreen surface and asks it for GL_RENDERER. The result is
// null when the surface, the context or the name cannot be had. Needs a QGuiApplication, as
// surfaces and contexts do.
QString ReadOpenGLRenderer()
{
    // Declared before the context, so it is destroyed after it.
    QOffscreenSurface surface;
    surface.create();
    if (!surface.isValid())
        return {};
    QOpenGLContext context;
    if (!context.create() || !context.makeCurrent(&surface))
        return {};
    QString szRenderer;
    // OpenGL functions can be called only while the context is current, and the text belongs to
    // OpenGL, so it is copied before doneCurrent().
    const auto *pName = reinterpret_cast<const char *>(context.functions()->glGetString(GL_RENDERER));
    if (pName != nullptr)
        szRenderer = QString::fromLatin1(pName);
    context.doneCurrent();
    return szRenderer;
}

// Joins everything that may change which renderer OpenGL gives into lines and returns their
// SHA-256 hash as 64 hex digits. One changed line gives another key. `systemRoot` applies to the
// machine id and the graphics devices of MachineLines() only; the other paths are taken from the
// running system.
QString OpenGLRendererKey(const QStringList &arguments, const QString &systemRoot)
{
    QStringList lines = MachineLines(systemRoot);
    lines << QStringLiteral("Qt %1").arg(QString::fromLatin1(qVersion()))
          << QStringLiteral("platform %1").arg(QGuiApplication::platformName()) << X11ServerLine();
    // The arguments count because the reading process is started with the same ones.
    for (const QString &argument : arguments)
        lines.append(QStringLiteral("argument ") + argument);
    for (const QString &name : s_keyVariables)
    {
        // A variable set to nothing adds "NAME=" while an unset one adds no line, so the two give
        // different keys.
        if (qEnvironmentVariableIsSet(qPrintable(name)))
            lines.append(name + QLatin1Char('=') + qEnvironmentVariable(qPrintable(name)));
    }
    // The graphics devices: one added or taken away (a GPU handed to a virtual machine) changes
    // the driver.
    lines.append(QStringLiteral("devices ") +
                 QDir(QStringLiteral("/dev/dri")).entryList(QDir::System, QDir::Name).join(u' '));
    const QString libraries = QLibraryInfo::path(QLibraryInfo::LibrariesPath);
    AppendFiles(lines, libraries, s_graphicsLibraries);
    AppendFiles(lines, libraries + QStringLiteral("/dri"), s_sharedObjects);
    const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    for (const QString &folder :
         {QStringLiteral("/platforms"), QStringLiteral("/xcbglintegrations"), QStringLiteral("/egldeviceintegrations"),
          QStringLiteral("/wayland-graphics-integration-client")})
        AppendFiles(lines, plugins + folder, s_sharedObjects);
    // These JSON files tell the GL vendor-neutral dispatch library which EGL implementations are
    // installed.
    for (const QString &folder :
         {QStringLiteral("/usr/share/glvnd/egl_vendor.d"), QStringLiteral("/etc/glvnd/egl_vendor.d")})
        AppendFiles(lines, folder, {QStringLiteral("*.json")});
    const QChar separator = QDir::listSeparator();
    // Empty parts are skipped because QDir takes an empty path as the working directory, whose
    // files would then enter the key.
    for (const QString &folder : qEnvironmentVariable("LD_LIBRARY_PATH").split(separator, Qt::SkipEmptyParts))
        AppendFiles(lines, folder, s_graphicsLibraries);
    for (const QString &folder : qEnvironmentVariable("LIBGL_DRIVERS_PATH").split(separator, Qt::SkipEmptyParts))
        AppendFiles(lines, folder, s_sharedObjects);
    return QString::fromLatin1(
        QCryptographicHash::hash(lines.join(u'\n').toUtf8(), QCryptographicHash::Sha256).toHex());
}

OpenGLRendererReader::OpenGLRendererReader(QString keptFile, QString program, QString systemRoot)
    : m_szKeptFile(std::move(keptFile)), m_szProgram(std::move(program)), m_szSystemRoot(std::move(systemRoot))
{}

// Waits for a reading still under way, so that its answer is kept and the process does not outlive
// the reader, even if nobody asked for the result.
OpenGLRendererReader::~OpenGLRendererReader()
{
    Result();
}

// Returns without waiting for the process; a program that cannot be started shows only in
// Result(). A second call does nothing while a reading is pending or once a kept answer was used.
void OpenGLRendererReader::Start(const QStringList &arguments)
{
    if (m_pProcess || m_bUsedKeptAnswer)
        return;
    if (!m_szKeptFile.isEmpty())
    {
        // The key is made before the reading and stored for Keep(), so the answer is filed under
        // the state in which the process was started.
        m_szKey = OpenGLRendererKey(arguments, m_szSystemRoot);
        QSettings kept(m_szKeptFile, QSettings::IniFormat);
        for (const KeptAnswer_t &answer : ReadKeptAnswers(kept))
        {
            if (answer.szKey != m_szKey)
                continue;
            // A kept "no context" is an empty string; Result() gives it as a null one.
            m_szRenderer = answer.szRenderer.isEmpty() ? QString() : answer.szRenderer;
            m_bUsedKeptAnswer = true;
            return;
        }
    }
    m_pProcess = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(g_szReadOpenGLRendererVariable), QStringLiteral("1"));
    m_pProcess->setProcessEnvironment(environment);
    // What the platform says while it looks for an OpenGL is said again by the application itself.
    m_pProcess->setStandardErrorFile(QProcess::nullDevice());
    m_pProcess->start(m_szProgram.isEmpty() ? QCoreApplication::applicationFilePath() : m_szProgram, arguments);
}

// Blocks until the process has ended or the limit is reached. Later calls return the stored answer
// at once, and without a Start() the result is null.
QString OpenGLRendererReader::Result()
{
    if (!m_pProcess)
        return m_szRenderer;
    // Taking the process out of the member makes this the only call that waits for it and logs
    // about it; it is destroyed on every way out.
    const std::unique_ptr<QProcess> pProcess = std::move(m_pProcess);
    if (!pProcess->waitForFinished(s_nReadingLimitMs))
    {
        Utils::LogWarning({s_szReadingFailed, pProcess->errorString()});
        // After a kill the second wait collects the ended process before the QProcess is
        // destroyed. Nothing is kept, since a hang or a failed start says nothing about the
        // renderer.
        pProcess->kill();
        pProcess->waitForFinished(s_nReadingLimitMs);
        return m_szRenderer;
    }
    // Exit codes 0 and 1 are both answers and go on to be kept; a crash or any other code is a
    // failure. The exit status is looked at first because the exit code means something only after
    // a normal exit.
    if (pProcess->exitStatus() != QProcess::NormalExit ||
        (pProcess->exitCode() != 0 && pProcess->exitCode() != s_nNoContextExitCode))
    {
        Utils::LogWarning(
            {s_szReadingFailed, pProcess->exitStatus() == QProcess::NormalExit
                                    ? QStringLiteral("its process ended with exit code %1").arg(pProcess->exitCode())
                                    : QStringLiteral("its process crashed")});
        return m_szRenderer;
    }
    // With exit code 1 the output is ignored and the name stays as it was, which is null on a
    // first reading.
    if (pProcess->exitCode() == 0)
        m_szRenderer = QString::fromLatin1(pProcess->readAllStandardOutput()).trimmed();
    Keep(m_szRenderer);
    return m_szRenderer;
}

// Adds the answer to the kept file as its newest entry and rewrites the whole file; does nothing
// when the reader was given no file.
void OpenGLRendererReader::Keep(const QString &szRenderer) const
{
    if (m_szKeptFile.isEmpty())
        return;
    QSettings kept(m_szKeptFile, QSettings::IniFormat);
    // Another start may have kept answers meanwhile: they are read again and kept with this one.
    std::vector<KeptAnswer_t> answers = ReadKeptAnswers(kept);
    // An answer already there under this key is replaced, not doubled, and the new one moves to
    // the end as the newest.
    std::erase_if(answers, [this](const KeptAnswer_t &answer) { return answer.szKey == m_szKey; });
    answers.push_back({m_szKey, szRenderer.isNull() ? QStringLiteral("") : szRenderer});
    // Drops the oldest from the front: were the limit 4, a fifth answer would remove the first.
    // The size test is needed, as with fewer answers `end() - s_nKeptAnswers` would lie before the
    // beginning.
    if (answers.size() > static_cast<size_t>(s_nKeptAnswers))
        answers.erase(answers.begin(), answers.end() - s_nKeptAnswers);
    // Removes the former form's top-level pair and entries beyond the new count. The answers were
    // read above, so nothing wanted is lost; a top-level pair left behind would be read again each
    // time as another answer.
    kept.clear();
    kept.beginWriteArray(s_szEntriesName, static_cast<int>(answers.size()));
    for (int i = 0; i < static_cast<int>(answers.size()); ++i)
    {
        kept.setArrayIndex(i);
        kept.setValue(s_szKeyName, answers[i].szKey);
        kept.setValue(s_szRendererName, answers[i].szRenderer);
    }
    kept.endArray();
    // Writes now rather than in the destructor, so that status() can tell whether the file was
    // written. A failure is only logged; Result() still returns the name.
    kept.sync();
    if (kept.status() != QSettings::NoError)
        Utils::LogWarning(
            {QStringLiteral("The OpenGL renderer found could not be kept for the next start"), m_szKeptFile});
}
} // namespace K7V
