/*
 * Defines the texts of the command-line option ids and of the values that two of them accept,
 * followed by two lists of ids. Each id is written once as a constant and again as a literal in
 * the lists, so a change to one has to be repeated in the other.
 */
#include "TessaphonOptions.h"

namespace K7V
{
const QString TessaphonOptions::ScaleFactor::s_sOptionId = QStringLiteral("--scale-factor");

const QString TessaphonOptions::TempRepository::s_sOptionId = QStringLiteral("--temp-repo");

const QString TessaphonOptions::OpenGL::s_sOptionId = QStringLiteral("--opengl");
const QString TessaphonOptions::OpenGL::s_sDesktop = QStringLiteral("desktop");
// The same text is also a value of --renderer, so a value has meaning only together with its
// option id.
const QString TessaphonOptions::OpenGL::s_sSoftware = QStringLiteral("software");

const QString TessaphonOptions::NoShadow::s_sOptionId = QStringLiteral("--no-shadow");

const QString TessaphonOptions::Renderer::s_sOptionId = QStringLiteral("--renderer");
const QString TessaphonOptions::Renderer::s_sSoftware = QStringLiteral("software");
const QString TessaphonOptions::Renderer::s_sVulkanRhi = QStringLiteral("vulkanrhi");
const QString TessaphonOptions::Renderer::s_sOpenGL = QStringLiteral("opengl");
const QString TessaphonOptions::Renderer::s_sOpenGLRhi = QStringLiteral("openglrhi");
const QString TessaphonOptions::Renderer::s_sDirect3D11Rhi = QStringLiteral("direct3d11rhi");
const QString TessaphonOptions::Renderer::s_sDirect3D12 = QStringLiteral("direct3d12");

// Spelled out rather than built from the constants above: other files' static initialisers may
// read these lists, and the order of initialisation across files is not fixed.
const QStringList TessaphonOptions::s_OptionIds{QStringLiteral("--temp-repo"), QStringLiteral("--opengl"),
                                                QStringLiteral("--renderer"), QStringLiteral("--no-shadow"),
                                                QStringLiteral("--scale-factor")};

// The value names above are all lower case, so a new one should be too if values are lowered
// before comparing. An id added here belongs in s_OptionIds as well.
const QStringList TessaphonOptions::s_EnumeratedOptionIds{QStringLiteral("--opengl"), QStringLiteral("--renderer")};
} // namespace K7V
