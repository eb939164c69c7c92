#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqml.h>

class QQuickWindow;

namespace K7V
{
class RowUseAttached;

/// Which row of a list (`content`: the list's content item, whose children are its rows) has
/// something under way, and what that row named as it began: a pointer pressed on one of its
/// controls (until it is let go, wherever that is), a key pressed on one (until that key is let go),
/// a pop-up of one of its controls shown (a box's list, until it has hidden) or a control that says
/// it is in the middle of something (`RowUse.underWay`: an editor open, text typed into a box). Keys
/// that merely rest on a control are nothing under way. The window deactivated or closed ends a
/// press and a key. A list holds its order meanwhile, so that the control acts on the row the person
/// began on; a row that goes ends its use.
///
/// Rows name what they are as the attached `RowUse.names` (a device, a channel, a scene's channel),
/// and their requests go to `RowUse.target`: what the row named as its use began while it is in use,
/// else what it names. GUI thread only.
class RowUse : public QObject
{
    Q_OBJECT
    QML_ATTACHED(RowUseAttached)
    Q_PROPERTY(QQuickItem *content READ GetContent WRITE SetContent NOTIFY contentChanged)
    /// The row in use; null while no row is.
    Q_PROPERTY(QQuickItem *row READ GetRow NOTIFY rowChanged)
    /// What the row in use named as its use began; undefined while no row is in use.
    Q_PROPERTY(QVariant subject READ GetSubject NOTIFY rowChanged)

public:
    explicit RowUse(QObject *parent = nullptr);
    ~RowUse() override;

    QQuickItem *GetContent() const;
    void SetContent(QQuickItem *content);
    QQuickItem *GetRow() const;
    QVariant GetSubject() const;

    /// The row of `content` that holds `item` (the child of `content` it lies in); null when it lies
    /// in none.
    static QQuickItem *RowOf(const QQuickItem *content, QQuickItem *item);
    /// The use of the list whose row `row` is (a child of its content); null when it is no row of one.
    static RowUse *OfRow(const QQuickItem *row);
    /// The use of the list that holds `item` in one of its rows, and that row; null when none does.
    static RowUse *Holding(QQuickItem *item, QQuickItem **row = nullptr);

    static RowUseAttached *qmlAttachedProperties(QObject *object);

    /// A control of a row (`item`) begins or ends something under way (RowUse.underWay).
    void NoteUnderWay(QQuickItem *item, bool underWay);
    /// A pointer pressed on `row` (Qt delivered the press to an item of it), until it is let go.
    void NotePress(QQuickItem *row);
    /// The pointer was let go (anywhere): the press ends once the release has been handled.
    void NoteRelease();
    /// The key `key` pressed on a control of `row`, until it is let go.
    void NoteKeyPress(QQuickItem *row, int key);
    /// A key let go: the key press on a row ends once the release has been handled.
    void NoteKeyRelease(int key);

Q_SIGNALS:
    void contentChanged();
    void rowChanged();

private Q_SLOTS:
    /// Looks again once the event being delivered has been handled.
    void UpdateLater();

private:
    void Attach(QQuickWindow *window);
    /// Ends the press and the key held (the window deactivated or hidden).
    void EndInput();
    /// Lets go of the row pressed (`row`, counted by `count`) once the release has been handled.
    void LetGoLater(QPointer<QQuickItem> RowUse::*row, const quint64 RowUse::*count);
    /// Looks at what is under way again, and tells a change of the row.
    void Update();
    /// The row whose control has a pop-up shown, which is followed until it hides; null when none has.
    QQuickItem *PopupRow();
    /// Whether `item` is a row of the list (not its header or its footer, which lie among the rows).
    bool IsRow(const QQuickItem *item) const;

    QPointer<QQuickItem> m_pContent;
    QPointer<QQuickWindow> m_pWindow;
    QList<QMetaObject::Connection> m_windowConnections;
    QMetaObject::Connection m_contentWindowConnection;
    // The row a pointer is pressed on, and the row a key is pressed on with that key.
    QPointer<QQuickItem> m_pPressedRow;
    QPointer<QQuickItem> m_pKeyRow;
    int m_heldKey = 0;
    // Counted, so that a release handled late ends only its own press.
    quint64 m_pressCount = 0;
    quint64 m_keyCount = 0;
    // The controls that say they are in the middle of something.
    QList<QPointer<QQuickItem>> m_underWay;
    // The row in use and what it named as its use began.
    QPointer<QQuickItem> m_pRow;
    QVariant m_subject;
    QMetaObject::Connection m_rowGone;
    // The pop-up of the row in use, followed until it hides (a closing pop-up fades out after the
    // input that closed it).
    QMetaObject::Connection m_popupHides;
    bool m_bUpdateQueued = false;
};
} // namespace K7V
