#pragma once

#include <QString>
#include <QStringList>

namespace K7V
{
/// The command-line options of the application: their ids and the values they may name.
struct TessaphonOptions
{
    /// minimum:maximum:step of the user-interface scale factor.
    struct ScaleFactor
    {
        static const QString s_sOptionId;
    };

    /// A temporary repository for the update check.
    struct TempRepository
    {
        static const QString s_sOptionId;
    };

    /// The OpenGL implementation.
    struct OpenGL
    {
        static const QString s_sOptionId;
        static const QString s_sDesktop;
        static const QString s_sSoftware;
    };

    /// A flag: turns off the drop shadows of the style.
    struct NoShadow
    {
        static const QString s_sOptionId;
    };

    /// The graphics back end of the Qt Quick scene.
    struct Renderer
    {
        static const QString s_sOptionId;
        static const QString s_sSoftware;
        static const QString s_sVulkanRhi;
        static const QString s_sOpenGL;
        static const QString s_sOpenGLRhi;
        static const QString s_sDirect3D11Rhi;
        static const QString s_sDirect3D12;
    };

    /// Every option the start-up parses, in this order.
    static const QStringList s_OptionIds;

    /// Options whose value is one of the names above, so it is compared without regard to case;
    /// the values of the other options (paths among them) are kept as given.
    static const QStringList s_EnumeratedOptionIds;
};
} // namespace K7V
