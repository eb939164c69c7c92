#include "FocusGuard.h"

#include "FocusInput.h"
#include "FocusKeeper.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace K7V
{
namespace
{
// The event that tells the guard the event loop has come back since an input.
const QEvent::Type s_settledEvent = QEvent::Type(QEvent::registerEventType());
// How deep below an item, and how far above the control that holds the keys, a ring is looked for.
constexpr int s_markDepth = 3;
const QString s_markName = QStringLiteral("focusMark");

// Whether the window itself holds the keys, no control: its root, or the content item of an
// application window, which no Tab reaches.
bool isWindowItem(const QQuickWindow *window, const QQuickItem *item)
{
    const QQuickItem *root = window->contentItem();
    return item == root || (item->parentItem() == root && !item->activeFocusOnTab());
}

// The control that takes the keys by Tab and holds them when `item` has them: the item, or the
// control whose field it is (an editable box's text); null when there is none.
const QQuickItem *stopHolding(const QQuickItem *item)
{
    for (const QQuickItem *level = item; level != nullptr; level = level->parentItem())
    {
        if (level->activeFocusOnTab())
            return level;
    }
    return nullptr;
}

// The class of a QML object without the suffix the engine gives types made in QML.
QString typeName(const QObject *object)
{
    static const QRegularExpression s_qmlSuffix(QStringLiteral("_QML(TYPE)?_\\d+$"));
    return QString::fromLatin1(object->metaObject()->className()).remove(s_qmlSuffix);
}

QRectF sceneBox(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The area the window shows, in its coordinates; a host window's edges cut nothing: they are no
// edges of the application's.
QRectF frameOf(const QQuickWindow *window, bool host)
{
    constexpr qreal unbounded = 1e9;
    return host ? QRectF(-unbounded, -unbounded, 2 * unbounded, 2 * unbounded)
                : QRectF(0, 0, window->width(), window->height());
}

// Why no part of the item can be seen, "" when some can: hidden (itself or an ancestor), of no size,
// transparent, or wholly outside an ancestor that clips what it shows (a list, a scrolled pane) or
// outside the window.
QString unseen(const QQuickItem *item, const QRectF &frame)
{
    if (!item->isVisible())
        return QStringLiteral("not visible");
    if (item->width() <= 0 || item->height() <= 0)
        return QStringLiteral("of no size");
    QRectF seen = sceneBox(item);
    for (const QQuickItem *level = item; level != nullptr; level = level->parentItem())
    {
        if (level->opacity() <= 0)
            return QStringLiteral("transparent (") + FocusGuard::Describe(level) + QLatin1Char(')');
        if (level != item && level->clip())
        {
            seen = seen.intersected(sceneBox(level));
            if (seen.isEmpty())
                return QStringLiteral("outside ") + FocusGuard::Describe(level);
        }
    }
    return seen.intersected(frame).isEmpty() ? QStringLiteral("outside the window") : QString();
}

// Whether a person sees the ring `mark`: not transparent, and at least three of its sides whole
// or nearly so within the ancestors that clip what they show and the window. A ring drawn outside a
// field that clips is not seen at all; one whose top a strip's edge cuts still is.
bool ringSeen(const QQuickItem *mark, const QRectF &frame)
{
    QRectF clip = frame;
    for (const QQuickItem *level = mark; level != nullptr; level = level->parentItem())
    {
        if (level->opacity() <= 0)
            return false;
        if (level != mark && level->clip())
            clip = clip.intersected(sceneBox(level));
    }
    const QRectF ring = sceneBox(mark);
    const QObject *border = mark->property("border").value<QObject *>();
    const qreal band = border != nullptr ? border->property("width").toReal() / 2 : 0;
    // A side is seen where the middle of its band lies within the clip, along half its length at
    // least.
    const auto across = [](qreal at, qreal low, qreal high) { return at >= low && at <= high; };
    const bool widthIn = std::min(ring.right(), clip.right()) - std::max(ring.left(), clip.left()) >= ring.width() / 2;
    const bool heightIn =
        std::min(ring.bottom(), clip.bottom()) - std::max(ring.top(), clip.top()) >= ring.height() / 2;
    const std::array<bool, 4> sides{across(ring.top() + band, clip.top(), clip.bottom()) && widthIn,
                                    across(ring.bottom() - band, clip.top(), clip.bottom()) && widthIn,
                                    across(ring.left() + band, clip.left(), clip.right()) && heightIn,
                                    across(ring.right() - band, clip.left(), clip.right()) && heightIn};
    return std::count(sides.begin(), sides.end(), true) >= 3;
}

// Whether a seen ring lies within `depth` levels below `item` and marks `stop`: around the stop's
// middle, or with its own middle on the stop (a ring around a part of the control, a check box's
// square).
bool marked(const QQuickItem *item, const QQuickItem *stop, int depth, const QRectF &frame)
{
    for (const QQuickItem *child : item->childItems())
    {
        if (child->objectName() == s_markName && child->isVisible() && ringSeen(child, frame))
        {
            const QRectF ring = sceneBox(child);
            const QRectF box = sceneBox(stop);
            if (ring.contains(box.center()) || box.contains(ring.center()))
                return true;
        }
        if (depth > 1 && marked(child, stop, depth - 1, frame))
            return true;
    }
    return false;
}

// Whether the item with the keys shows it: a ring around it, in it or in the control it belongs to
// (a text field too, whose caret alone is easily missed), or one an ancestor draws around it (a
// panel marked while its note has the keys); or, for an entry of an open list or menu, its
// highlight, and for such a list its highlighted entry, seen.
bool showsRing(const QQuickItem *item, const QRectF &frame)
{
    int up = 0;
    for (const QQuickItem *level = item; level != nullptr; level = level->parentItem(), ++up)
    {
        if (marked(level, item, up < s_markDepth ? s_markDepth : 1, frame))
            return true;
    }
    if (item->property("highlighted").toBool())
        return true;
    // A list, or its current entry itself (a control in an entry shows a ring of its own), marked by
    // that entry.
    const auto currentOf = [](const QQuickItem *view) { return view->property("currentItem").value<QQuickItem *>(); };
    const QQuickItem *view = item->inherits("QQuickItemView") ? item : nullptr;
    const QQuickItem *above = item->parentItem() != nullptr ? item->parentItem()->parentItem() : nullptr;
    if (view == nullptr && above != nullptr && above->inherits("QQuickItemView") && currentOf(above) == item)
        view = above;
    const QQuickItem *entry = view != nullptr ? currentOf(view) : nullptr;
    return entry != nullptr && unseen(entry, frame).isEmpty();
}

// Whether a popup of the window opens or closes: it fades or grows in or out, and the toolkit moves
// the keys into it or out of it at either end. A state on its way, judged once the popup is open or
// gone. Popups show in the window's overlay, a child of its root.
bool popupMoving(const QQuickWindow *window)
{
    for (const QQuickItem *layer : window->contentItem()->childItems())
    {
        if (!layer->inherits("QQuickOverlay"))
            continue;
        for (const QQuickItem *shown : layer->childItems())
        {
            const QObject *popup = shown->parent();
            if (shown->isVisible() && popup != nullptr && popup->inherits("QQuickPopup") &&
                !popup->property("opened").toBool())
                return true;
        }
    }
    return false;
}

QString windowName(const QQuickWindow *window)
{
    if (!window->title().isEmpty())
        return QLatin1Char('"') + window->title() + QLatin1Char('"');
    if (!window->objectName().isEmpty())
        return window->objectName();
    return typeName(window);
}
} // namespace

FocusGuard::FocusGuard(Report report, HostWindow isHost, QObject *parent)
    : QObject(parent), m_report(std::move(report)), m_isHost(std::move(isHost))
{}

FocusGuard *FocusGuard::Install(Report report, HostWindow isHost)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (application == nullptr)
        return nullptr;
    if (auto *guard = application->findChild<FocusGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return guard;
    // The filter installed last sees each event first: the guard judges before the keeper counts
    // the input as the window's last.
    FocusKeeper::Install();
    auto *guard = new FocusGuard(std::move(report), std::move(isHost), application);
    application->installEventFilter(guard);
    return guard;
}

QString FocusGuard::Describe(const QQuickItem *item)
{
    if (item == nullptr)
        return QStringLiteral("nothing");
    QStringList names;
    for (const QQuickItem *level = item; level != nullptr && names.size() < 3; level = level->parentItem())
        names.append(!level->objectName().isEmpty() ? level->objectName() : typeName(level));
    return names.join(QStringLiteral(" in "));
}

QString FocusGuard::Judge(QQuickWindow *window, bool afterKey, bool host)
{
    if (window == nullptr || popupMoving(window))
        return {};
    QQuickItem *focused = window->activeFocusItem();
    if (focused == nullptr || isWindowItem(window, focused))
        return host ? QString() : QStringLiteral("the keys on no control");
    // Keys that rest on a row out of sight (or on its list, for it) are shown where they are at the
    // next key, before it acts.
    const FocusKeeper *keeper = FocusKeeper::Instance();
    if (keeper->HoldsForRow(window))
        return {};
    const bool shownAtNextKey = keeper->ShownAtNextKey(window);
    // A control disabled under the keys (it waits for its own request) keeps them on its scope.
    const QQuickItem *held = FocusKeeper::HeldControl(focused);
    const QQuickItem *item = held != nullptr ? held : focused;
    // A host window judges only what a control holds.
    if (host && stopHolding(item) == nullptr)
        return {};
    const QRectF frame = frameOf(window, host);
    const QString hidden = unseen(item, frame);
    if (!hidden.isEmpty() && !shownAtNextKey)
        return QStringLiteral("the keys on an item %1: %2").arg(hidden, Describe(item));
    // A ring the keeper shows once the focus change under way is done counts as shown.
    if (afterKey && hidden.isEmpty() && !showsRing(item, frame) && !keeper->RingPending(item))
        return QStringLiteral("no focus ring after a key: ") + Describe(item);
    return {};
}

void FocusGuard::StartSteps()
{
    m_inputSinceStart = false;
}

QString FocusGuard::JudgeNow()
{
    return JudgeKeysWindow(QStringLiteral("as the steps end"));
}

QString FocusGuard::JudgeKeysWindow(const QString &moment)
{
    auto *window = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow());
    if (window == nullptr || !m_drawn.value(window, true))
        return {};
    // Before the first input of a test's steps, the window's last input was no step of theirs.
    const bool afterKey = m_inputSinceStart && FocusKeeper::Instance()->LastInputByKeys(window);
    const QString fault = Judge(window, afterKey, m_isHost && m_isHost(window));
    const QString told = fault.isEmpty() ? QString() : windowName(window) + QStringLiteral(": ") + fault;
    if (!told.isEmpty() && told != m_told && m_report)
        m_report(told + QStringLiteral(" (") + moment + QLatin1Char(')'));
    m_told = told;
    return told;
}

void FocusGuard::BeforeInput(const QEvent *input)
{
    if (m_settled)
    {
        m_settled = false;
        QCoreApplication::postEvent(this, new QEvent(s_settledEvent));
        QString moment = QStringLiteral("before a press of the pointer");
        if (input->type() == QEvent::KeyPress || input->type() == QEvent::ShortcutOverride)
        {
            const auto *key = static_cast<const QKeyEvent *>(input);
            moment = QStringLiteral("before the key ") +
                     QKeySequence(key->keyCombination()).toString(QKeySequence::PortableText);
            // What the key meets: the keeper first brings a row whose control has the keys into
            // view, as it does for every key (its ring, though, is judged as the last step left it).
            if (auto *window = qobject_cast<QQuickWindow *>(QGuiApplication::focusWindow()))
                FocusKeeper::Instance()->RevealForKey(window);
        }
        JudgeKeysWindow(moment);
    }
    m_inputSinceStart = true;
}

void FocusGuard::Follow(QQuickWindow *window)
{
    if (!m_drawn.contains(window))
    {
        const QPointer<QQuickWindow> guarded(window);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this, guarded] {
                if (guarded)
                    m_drawn.insert(guarded, true);
            },
            Qt::QueuedConnection);
        connect(window, &QObject::destroyed, this, [this, window] { m_drawn.remove(window); });
    }
    m_drawn.insert(window, false);
}

void FocusGuard::customEvent(QEvent *event)
{
    if (event->type() == s_settledEvent)
        m_settled = true;
}

bool FocusGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type())
    {
    case QEvent::Show:
        if (auto *window = qobject_cast<QQuickWindow *>(watched))
            Follow(window);
        break;
    // A key a shortcut takes never reaches its window as a key press: the control with the keys is
    // asked first. A key press sent on by the program (held keys delivered) is no input.
    case QEvent::ShortcutOverride:
        if (FocusInput::IsInputKey(static_cast<QKeyEvent *>(event)->key()))
            BeforeInput(event);
        break;
    case QEvent::KeyPress:
        if (event->spontaneous() && watched->isWindowType() &&
            FocusInput::IsInputKey(static_cast<QKeyEvent *>(event)->key()))
            BeforeInput(event);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        if (event->spontaneous() && watched->isWindowType())
            BeforeInput(event);
        break;
    default:
        break;
    }
    return false;
}
} // namespace K7V
