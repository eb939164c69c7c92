#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>

class QQuickWindow;

namespace K7V
{
/// Which row of a list (`content`: the list's content item, whose children are its rows) has a
/// control in use: the row whose control holds the keys (also while its window is behind another one,
/// to which the keys come back), the row a pointer is pressed on, until it is let go, or the row whose
/// control has a pop-up open. A list holds its order meanwhile, so that the control acts on the row the
/// person started to use it on. GUI thread only.
class RowUse : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *content READ GetContent WRITE SetContent NOTIFY contentChanged)
    /// The row in use; null while no row is.
    Q_PROPERTY(QQuickItem *row READ GetRow NOTIFY rowChanged)

public:
    explicit RowUse(QObject *parent = nullptr);

    QQuickItem *GetContent() const;
    void SetContent(QQuickItem *content);
    QQuickItem *GetRow() const;

    /// The row of `content` that holds `item` (the child of `content` it lies in); null when it lies
    /// in none.
    static QQuickItem *RowOf(const QQuickItem *content, QQuickItem *item);

Q_SIGNALS:
    void contentChanged();
    void rowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    /// Looks at the keys, the pointer and the pop-ups again once the event being delivered has been
    /// handled.
    void UpdateLater();

private:
    void Attach(QQuickWindow *window);
    /// Looks at the keys, the pointer and the pop-ups again, and tells a change of the row.
    void Update();
    /// The row whose control has a pop-up shown, which is followed until it hides; null when none has.
    QQuickItem *PopupRow();

    QPointer<QQuickItem> m_pContent;
    QPointer<QQuickWindow> m_pWindow;
    QList<QMetaObject::Connection> m_windowConnections;
    QMetaObject::Connection m_contentWindowConnection;
    // The row whose control the keys are on, the row pressed and the row in use.
    QPointer<QQuickItem> m_pKeysRow;
    QPointer<QQuickItem> m_pPressedRow;
    QPointer<QQuickItem> m_pRow;
    QMetaObject::Connection m_rowGone;
    // The pop-up of the row in use, followed until it hides (a closing pop-up fades out after the
    // input that closed it).
    QMetaObject::Connection m_popupHides;
    bool m_bUpdateQueued = false;
};
} // namespace K7V
