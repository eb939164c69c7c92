#include "ItemCursor.h"

#include <QCursor>
#include <QQuickItem>

namespace K7V
{
ItemCursor::ItemCursor(QObject *attachee) : QObject(attachee), m_pItem(qobject_cast<QQuickItem *>(attachee))
{
    if (m_pItem)
        connect(m_pItem, &QQuickItem::enabledChanged, this, &ItemCursor::Apply);
}

Qt::CursorShape ItemCursor::GetShape() const
{
    return m_shape;
}

void ItemCursor::SetShape(Qt::CursorShape shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    Apply();
    emit shapeChanged();
}

ItemCursor *ItemCursor::qmlAttachedProperties(QObject *object)
{
    return new ItemCursor(object);
}

void ItemCursor::Apply()
{
    if (!m_pItem)
        return;
    // A disabled item takes no hover, so it shows the cursor of what lies below it.
    if (m_shape != Qt::ArrowCursor && m_pItem->isEnabled())
        m_pItem->setCursor(QCursor(m_shape));
    else
        m_pItem->unsetCursor();
}
} // namespace K7V
