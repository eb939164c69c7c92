#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

class QQuickItem;

namespace K7V
{
class RowUse;

/// What a list's row names and what a control of it has under way, attached to the row or the
/// control (`RowUse.names`, `RowUse.target`, `RowUse.underWay`). GUI thread only.
class RowUseAttached : public QObject
{
    Q_OBJECT
    /// What the row is (set on a list's row): the device, channel or scene channel its controls act on.
    Q_PROPERTY(QVariant names READ GetNames WRITE SetNames NOTIFY namesChanged)
    /// What the row's controls act on: what the row named as its use began while it is in use, else
    /// what it names now.
    Q_PROPERTY(QVariant target READ GetTarget NOTIFY targetChanged)
    /// Set on a control: it is in the middle of something (an editor open, text typed), which holds
    /// its list's order until it ends.
    Q_PROPERTY(bool underWay READ IsUnderWay WRITE SetUnderWay NOTIFY underWayChanged)

public:
    explicit RowUseAttached(QObject *attachee);

    QVariant GetNames() const;
    void SetNames(const QVariant &names);
    QVariant GetTarget() const;
    bool IsUnderWay() const;
    void SetUnderWay(bool underWay);

    /// The row's use began or ended: its target may be another.
    void TellTargetChanged();

Q_SIGNALS:
    void namesChanged();
    void targetChanged();
    void underWayChanged();

private:
    QPointer<QQuickItem> m_pItem;
    QVariant m_names;
    bool m_bUnderWay = false;
    // The use told of the control's state: it is told of the end too.
    QPointer<RowUse> m_pToldUse;
};
} // namespace K7V
