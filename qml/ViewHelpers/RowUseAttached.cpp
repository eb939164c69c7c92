#include "RowUseAttached.h"

#include "RowUse.h"

#include <QQuickItem>

namespace K7V
{
RowUseAttached::RowUseAttached(QObject *attachee) : QObject(attachee), m_pItem(qobject_cast<QQuickItem *>(attachee))
{
}

QVariant RowUseAttached::GetNames() const
{
    return m_names;
}

void RowUseAttached::SetNames(const QVariant &names)
{
    if (names == m_names)
        return;
    m_names = names;
    emit namesChanged();
    // A row in use keeps what it named as its use began.
    const RowUse *use = RowUse::OfRow(m_pItem);
    if (use == nullptr || use->GetRow() != m_pItem)
        emit targetChanged();
}

QVariant RowUseAttached::GetTarget() const
{
    const RowUse *use = RowUse::OfRow(m_pItem);
    if (use != nullptr && use->GetRow() == m_pItem && use->GetSubject().isValid())
        return use->GetSubject();
    return m_names;
}

bool RowUseAttached::IsUnderWay() const
{
    return m_bUnderWay;
}

void RowUseAttached::SetUnderWay(bool underWay)
{
    if (underWay == m_bUnderWay)
        return;
    m_bUnderWay = underWay;
    emit underWayChanged();
    // Told to the list whose row holds the control as it begins, and to the same list as it ends.
    RowUse *use = underWay ? RowUse::Holding(m_pItem) : m_pToldUse.data();
    m_pToldUse = underWay ? use : nullptr;
    if (use != nullptr && m_pItem)
        use->NoteUnderWay(m_pItem, underWay);
}

void RowUseAttached::TellTargetChanged()
{
    emit targetChanged();
}
} // namespace K7V
