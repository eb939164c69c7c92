#include "RowUse.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointerEvent>
#include <QQuickWindow>

namespace K7V
{
namespace
{
// The row of `content` under the point of the window (its scene), where the list shows it.
QQuickItem *rowAt(const QQuickItem *content, const QPointF &scenePoint)
{
    const QQuickItem *view = content->parentItem();
    if (view == nullptr || !view->contains(view->mapFromScene(scenePoint)))
        return nullptr;
    const QList<QQuickItem *> rows = content->childItems();
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
    {
        QQuickItem *row = *it;
        if (row->isVisible() && row->contains(row->mapFromScene(scenePoint)))
            return row;
    }
    return nullptr;
}

bool isPress(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::TouchBegin ||
           type == QEvent::TabletPress;
}

bool isRelease(QEvent::Type type)
{
    return type == QEvent::MouseButtonRelease || type == QEvent::TouchEnd || type == QEvent::TouchCancel ||
           type == QEvent::TabletRelease;
}

// Whether the window shows a pop-up (its overlay has a child shown).
bool showsPopup(const QQuickWindow *window)
{
    for (const QQuickItem *child : window->contentItem()->childItems())
    {
        if (!child->inherits("QQuickOverlay"))
            continue;
        for (const QQuickItem *popup : child->childItems())
        {
            if (popup->isVisible())
                return true;
        }
    }
    return false;
}
} // namespace

RowUse::RowUse(QObject *parent) : QObject(parent) {}

QQuickItem *RowUse::GetContent() const
{
    return m_pContent;
}

void RowUse::SetContent(QQuickItem *content)
{
    if (m_pContent == content)
        return;
    disconnect(m_contentWindowConnection);
    m_pContent = content;
    if (content != nullptr)
        m_contentWindowConnection = connect(content, &QQuickItem::windowChanged, this, &RowUse::Attach);
    Attach(content != nullptr ? content->window() : nullptr);
    emit contentChanged();
}

QQuickItem *RowUse::GetRow() const
{
    return m_pRow;
}

QQuickItem *RowUse::RowOf(const QQuickItem *content, QQuickItem *item)
{
    if (content == nullptr)
        return nullptr;
    for (QQuickItem *level = item; level != nullptr; level = level->parentItem())
    {
        if (level->parentItem() == content)
            return level;
    }
    return nullptr;
}

void RowUse::Attach(QQuickWindow *window)
{
    if (m_pWindow == window)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_windowConnections))
        disconnect(connection);
    m_windowConnections.clear();
    if (m_pWindow)
        m_pWindow->removeEventFilter(this);
    m_pWindow = window;
    m_pKeysRow = nullptr;
    m_pPressedRow = nullptr;
    if (window != nullptr)
    {
        window->installEventFilter(this);
        m_windowConnections = {connect(window, &QQuickWindow::activeFocusItemChanged, this, &RowUse::Update),
                               connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &RowUse::Update)};
    }
    Update();
}

bool RowUse::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_pWindow || m_pContent == nullptr)
        return false;
    const QEvent::Type type = event->type();
    if (isPress(type))
    {
        auto *pointer = static_cast<QPointerEvent *>(event);
        m_pPressedRow = pointer->pointCount() > 0 ? rowAt(m_pContent, pointer->point(0).scenePosition()) : nullptr;
        Update();
    }
    else if (isRelease(type))
    {
        // The row stays in use until the release has been handled: a click acts on its row.
        const QPointer<QQuickItem> released = m_pPressedRow;
        QMetaObject::invokeMethod(
            this,
            [this, released] {
                if (m_pPressedRow == released)
                    m_pPressedRow = nullptr;
                Update();
            },
            Qt::QueuedConnection);
    }
    else if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
    {
        // A key may open or close a pop-up.
        UpdateLater();
    }
    return false;
}

void RowUse::UpdateLater()
{
    if (m_bUpdateQueued)
        return;
    m_bUpdateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bUpdateQueued = false;
            Update();
        },
        Qt::QueuedConnection);
}

QQuickItem *RowUse::PopupRow()
{
    disconnect(m_popupHides);
    if (!showsPopup(m_pWindow))
        return nullptr;
    for (QQuickItem *row : m_pContent->childItems())
    {
        for (QObject *object : row->findChildren<QObject *>())
        {
            if (object->inherits("QQuickPopup") && object->property("visible").toBool())
            {
                m_popupHides = connect(object, SIGNAL(visibleChanged()), this, SLOT(UpdateLater()));
                return row;
            }
        }
    }
    return nullptr;
}

void RowUse::Update()
{
    QQuickItem *row = nullptr;
    if (m_pWindow && m_pContent)
    {
        // A window without the keyboard (behind a question, or another window in front) gives them
        // back to the control that had them: its row stays in use.
        if (QGuiApplication::focusWindow() == m_pWindow)
            m_pKeysRow = RowOf(m_pContent, m_pWindow->activeFocusItem());
        // A list's header and footer (an entry row) lie among its rows but are none.
        const QQuickItem *view = m_pContent->parentItem();
        const auto isRow = [view](const QQuickItem *item) {
            return item != nullptr && (view == nullptr || (item != view->property("footerItem").value<QQuickItem *>() &&
                                                           item != view->property("headerItem").value<QQuickItem *>()));
        };
        QQuickItem *popupRow = PopupRow();
        row = isRow(m_pKeysRow) ? m_pKeysRow.data() : isRow(m_pPressedRow) ? m_pPressedRow.data() : popupRow;
    }
    if (row == m_pRow.data())
        return;
    disconnect(m_rowGone);
    m_pRow = row;
    // A row that goes (removed, or filtered out) ends its use.
    if (row != nullptr)
        m_rowGone = connect(row, &QObject::destroyed, this, [this] {
            disconnect(m_rowGone);
            m_pRow = nullptr;
            emit rowChanged();
            UpdateLater();
        });
    emit rowChanged();
}
} // namespace K7V
