#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

class QQuickItem;

namespace K7V
{
/// The mouse cursor an item shows while the pointer is over it and the item is enabled, attached to
/// the item itself (`ItemCursor.shape: Qt.PointingHandCursor`): no extra item and no pointer
/// handler. Qt 6.4 keeps every hover handler under a resting pointer in a list that grows by one at
/// each frame until the pointer moves, so views with live values and a still mouse would grow for
/// as long as a show runs. GUI thread only.
class ItemCursor : public QObject
{
    Q_OBJECT
    QML_ATTACHED(ItemCursor)
    /// Qt::ArrowCursor (the default) leaves the cursor to the items below.
    Q_PROPERTY(Qt::CursorShape shape READ GetShape WRITE SetShape NOTIFY shapeChanged)

public:
    explicit ItemCursor(QObject *attachee);

    Qt::CursorShape GetShape() const;
    void SetShape(Qt::CursorShape shape);

    static ItemCursor *qmlAttachedProperties(QObject *object);

Q_SIGNALS:
    void shapeChanged();

private:
    void Apply();

    QPointer<QQuickItem> m_pItem;
    Qt::CursorShape m_shape = Qt::ArrowCursor;
};
} // namespace K7V
