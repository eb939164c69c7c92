#include "RowUse.h"

#include "FocusInput.h"
#include "RowUseAttached.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QQuickWindow>

namespace K7V
{
namespace
{
// Every list's use, by its content item.
QHash<const QQuickItem *, RowUse *> &uses()
{
    static QHash<const QQuickItem *, RowUse *> byContent;
    return byContent;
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

// Sees the presses and keys Qt delivers to the items of every window, and the releases, for the
// lists' uses: a filter on the application object, installed once. A press or a key reaches the items
// Qt chose for it (the control under the pointer, the control with the keys) each by an event of its
// own; a release anywhere reaches the window that had the press.
class InputWatch : public QObject
{
public:
    static void Install()
    {
        static QPointer<InputWatch> installed;
        QCoreApplication *application = QCoreApplication::instance();
        if (application == nullptr || installed)
            return;
        installed = new InputWatch(application);
        application->installEventFilter(installed);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (isPress(type))
        {
            QQuickItem *row = nullptr;
            if (auto *item = qobject_cast<QQuickItem *>(watched))
            {
                if (RowUse *use = RowUse::Holding(item, &row))
                    use->NotePress(row);
            }
        }
        else if (isRelease(type))
        {
            if (watched->isWindowType())
            {
                for (RowUse *use : std::as_const(uses()))
                    use->NoteRelease();
            }
        }
        else if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        {
            const auto *key = static_cast<const QKeyEvent *>(event);
            if (key->isAutoRepeat() || !FocusInput::IsInputKey(key->key()))
                return false;
            if (type == QEvent::KeyPress)
            {
                QQuickItem *row = nullptr;
                if (auto *item = qobject_cast<QQuickItem *>(watched))
                {
                    if (RowUse *use = RowUse::Holding(item, &row))
                        use->NoteKeyPress(row, key->key());
                }
            }
            else if (watched->isWindowType())
            {
                for (RowUse *use : std::as_const(uses()))
                    use->NoteKeyRelease(key->key());
            }
        }
        return false;
    }

private:
    using QObject::QObject;
};
} // namespace

RowUse::RowUse(QObject *parent) : QObject(parent)
{
    InputWatch::Install();
}

RowUse::~RowUse()
{
    if (m_pContent && uses().value(m_pContent) == this)
        uses().remove(m_pContent);
}

QQuickItem *RowUse::GetContent() const
{
    return m_pContent;
}

void RowUse::SetContent(QQuickItem *content)
{
    if (m_pContent == content)
        return;
    disconnect(m_contentWindowConnection);
    if (m_pContent && uses().value(m_pContent) == this)
        uses().remove(m_pContent);
    m_pContent = content;
    if (content != nullptr)
    {
        uses().insert(content, this);
        m_contentWindowConnection = connect(content, &QQuickItem::windowChanged, this, &RowUse::Attach);
        connect(content, &QObject::destroyed, this, [this, content] {
            if (uses().value(content) == this)
                uses().remove(content);
        });
    }
    Attach(content != nullptr ? content->window() : nullptr);
    emit contentChanged();
}

QQuickItem *RowUse::GetRow() const
{
    return m_pRow;
}

QVariant RowUse::GetSubject() const
{
    return m_subject;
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

RowUse *RowUse::OfRow(const QQuickItem *row)
{
    return row != nullptr && row->parentItem() != nullptr ? uses().value(row->parentItem()) : nullptr;
}

RowUse *RowUse::Holding(QQuickItem *item, QQuickItem **row)
{
    for (QQuickItem *level = item; level != nullptr; level = level->parentItem())
    {
        if (RowUse *use = OfRow(level))
        {
            if (row != nullptr)
                *row = level;
            return use;
        }
    }
    return nullptr;
}

RowUseAttached *RowUse::qmlAttachedProperties(QObject *object)
{
    return new RowUseAttached(object);
}

void RowUse::Attach(QQuickWindow *window)
{
    if (m_pWindow == window)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_windowConnections))
        disconnect(connection);
    m_windowConnections.clear();
    m_pWindow = window;
    m_pPressedRow = nullptr;
    m_pKeyRow = nullptr;
    if (window != nullptr)
    {
        // A window that is no longer active gets no release and no key: what was pressed there ends.
        // A window closed has nothing under way; shown again, it is looked at again.
        const auto endInput = [this] {
            if (m_pWindow && (!m_pWindow->isActive() || !m_pWindow->isVisible()))
                EndInput();
            else
                Update();
        };
        m_windowConnections = {connect(window, &QWindow::activeChanged, this, endInput),
                               connect(window, &QWindow::visibleChanged, this, endInput)};
    }
    Update();
}

void RowUse::EndInput()
{
    // A press that ends with its window acts no more: the control pressed lets it go without a click
    // (its release would come to a row that may show another device by then).
    if (m_pPressedRow && m_pWindow)
    {
        QQuickItem *grabber = m_pWindow->mouseGrabberItem();
        if (grabber != nullptr && RowOf(m_pContent, grabber) == m_pPressedRow)
            grabber->ungrabMouse();
    }
    m_pPressedRow = nullptr;
    m_pKeyRow = nullptr;
    m_heldKey = 0;
    Update();
}

void RowUse::NoteUnderWay(QQuickItem *item, bool underWay)
{
    m_underWay.removeAll(nullptr);
    if (underWay && !m_underWay.contains(item))
        m_underWay.append(item);
    else if (!underWay)
        m_underWay.removeAll(item);
    Update();
}

void RowUse::NotePress(QQuickItem *row)
{
    m_pPressedRow = row;
    ++m_pressCount;
    Update();
}

void RowUse::NoteRelease()
{
    // The row stays in use until the release has been handled: a click acts on its row.
    if (m_pPressedRow)
        LetGoLater(&RowUse::m_pPressedRow, &RowUse::m_pressCount);
}

void RowUse::NoteKeyPress(QQuickItem *row, int key)
{
    // A key the control did not take goes on to the control's parents: the first delivery counts.
    if (m_pKeyRow)
        return;
    m_pKeyRow = row;
    m_heldKey = key;
    ++m_keyCount;
    Update();
}

void RowUse::NoteKeyRelease(int key)
{
    // The row stays in use until the release has been handled: a key acts on its row as it is let go
    // (a button's Space), and a pop-up it opened is seen.
    if (m_pKeyRow && key == m_heldKey)
        LetGoLater(&RowUse::m_pKeyRow, &RowUse::m_keyCount);
}

void RowUse::LetGoLater(QPointer<QQuickItem> RowUse::*row, const quint64 RowUse::*count)
{
    const quint64 press = this->*count;
    QMetaObject::invokeMethod(
        this,
        [this, row, count, press] {
            // A later press of the same kind is not let go by this release.
            if (this->*count == press)
                this->*row = nullptr;
            Update();
        },
        Qt::QueuedConnection);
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

bool RowUse::IsRow(const QQuickItem *item) const
{
    if (item == nullptr || !m_pContent || item->parentItem() != m_pContent)
        return false;
    // A list's header and footer (an entry row) lie among its rows but are none.
    const QQuickItem *view = m_pContent->parentItem();
    return view == nullptr || (item != view->property("footerItem").value<QQuickItem *>() &&
                               item != view->property("headerItem").value<QQuickItem *>());
}

QQuickItem *RowUse::PopupRow()
{
    disconnect(m_popupHides);
    if (!showsPopup(m_pWindow))
        return nullptr;
    for (QQuickItem *row : m_pContent->childItems())
    {
        if (!IsRow(row))
            continue;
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
    // Nothing is under way in a window that is closed.
    if (m_pWindow && m_pContent && m_pWindow->isVisible())
    {
        QQuickItem *popupRow = PopupRow();
        if (IsRow(m_pPressedRow))
            row = m_pPressedRow;
        else if (IsRow(m_pKeyRow))
            row = m_pKeyRow;
        if (row == nullptr)
        {
            m_underWay.removeAll(nullptr);
            for (const QPointer<QQuickItem> &item : std::as_const(m_underWay))
            {
                QQuickItem *underWayRow = RowOf(m_pContent, item);
                if (IsRow(underWayRow))
                {
                    row = underWayRow;
                    break;
                }
            }
        }
        if (row == nullptr)
            row = popupRow;
    }
    if (row == m_pRow.data())
        return;
    const QPointer<QQuickItem> previous = m_pRow;
    disconnect(m_rowGone);
    m_pRow = row;
    m_subject = QVariant();
    if (row != nullptr)
    {
        if (auto *names = qobject_cast<RowUseAttached *>(qmlAttachedPropertiesObject<RowUse>(row, false)))
            m_subject = names->GetNames();
        // A row that goes (removed, or filtered out) ends its use.
        m_rowGone = connect(row, &QObject::destroyed, this, [this] {
            disconnect(m_rowGone);
            m_pRow = nullptr;
            m_subject = QVariant();
            emit rowChanged();
            UpdateLater();
        });
    }
    emit rowChanged();
    for (QQuickItem *changed : {previous.data(), row})
    {
        if (changed == nullptr)
            continue;
        if (auto *names = qobject_cast<RowUseAttached *>(qmlAttachedPropertiesObject<RowUse>(changed, false)))
            names->TellTargetChanged();
    }
}
} // namespace K7V
