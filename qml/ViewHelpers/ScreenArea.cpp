/*
 * Turns the screen signals of Qt into one counter. A binding that reads `revision` beside
 * `availableGeometry()` is evaluated again when `Advance()` runs, which a plain invokable call
 * could not bring about itself.
 */
#include "ScreenArea.h"

#include <QGuiApplication>
#include <QScreen>

namespace K7V
{
ScreenArea::ScreenArea(QObject *parent) : QObject(parent)
{
    const auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Without a QGuiApplication nothing is followed and the revision stays at 0.
    if (application == nullptr)
        return;
    for (QScreen *screen : QGuiApplication::screens())
        Follow(screen);
    connect(application, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
        Follow(screen);
        Advance();
    });
    connect(application, &QGuiApplication::screenRemoved, this, &ScreenArea::Advance);
}

int ScreenArea::GetRevision() const
{
    return m_revision;
}

QRect ScreenArea::availableGeometry(const QString &screenName) const
{
    for (const QScreen *screen : QGuiApplication::screens())
    {
        if (screen->name() == screenName)
            return screen->availableGeometry();
    }
    return {};
}

void ScreenArea::Follow(QScreen *screen)
{
    // Qt drops this connection when the screen or this object is destroyed, so a removed screen
    // needs no disconnecting.
    connect(screen, &QScreen::availableGeometryChanged, this, &ScreenArea::Advance);
}

void ScreenArea::Advance()
{
    ++m_revision;
    emit revisionChanged();
}
} // namespace K7V
