#pragma once

#include <QObject>
#include <QRect>
#include <QString>

class QScreen;

namespace K7V
{
/// The area of a screen that windows may take: the screen less the panels the desktop keeps on it,
/// at any of its edges, in the coordinates of the whole desktop. `revision` moves on whenever a
/// screen comes, goes or changes that area, so that bindings that ask follow. GUI thread only.
class ScreenArea : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int revision READ GetRevision NOTIFY revisionChanged)

public:
    explicit ScreenArea(QObject *parent = nullptr);

    int GetRevision() const;

    /// The available area of the screen named `screenName`; an empty rectangle when no screen has
    /// that name.
    Q_INVOKABLE QRect availableGeometry(const QString &screenName) const;

Q_SIGNALS:
    void revisionChanged();

private:
    void Follow(QScreen *screen);
    void Advance();

    int m_revision = 0;
};
} // namespace K7V
