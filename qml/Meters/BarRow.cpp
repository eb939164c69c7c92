/*
 * Lays out a row of round-ended bars and leaves the drawing to ShapesPainter. Setters go through
 * SetInput with the member and its change signal; MakePainter builds one shape per height, using
 * barRect for the place and the lit count for the colour.
 */
#include "BarRow.h"

namespace K7V
{
BarRow::BarRow(QQuickItem *parent) : PaintedItem(parent) {}

QVariantList BarRow::GetHeights() const
{
    return m_heights;
}

void BarRow::SetHeights(const QVariantList &heights)
{
    SetInput(m_heights, heights, &BarRow::heightsChanged);
}

int BarRow::GetBarWidth() const
{
    return m_barWidth;
}

void BarRow::SetBarWidth(int width)
{
    SetInput(m_barWidth, width, &BarRow::barWidthChanged);
}

int BarRow::GetSpacing() const
{
    return m_spacing;
}

void BarRow::SetSpacing(int spacing)
{
    SetInput(m_spacing, spacing, &BarRow::spacingChanged);
}

int BarRow::GetLitCount() const
{
    return m_litCount;
}

void BarRow::SetLitCount(int count)
{
    SetInput(m_litCount, count, &BarRow::litCountChanged);
}

QColor BarRow::GetOnColor() const
{
    return m_onColor;
}

void BarRow::SetOnColor(const QColor &color)
{
    SetInput(m_onColor, color, &BarRow::onColorChanged);
}

QColor BarRow::GetOffColor() const
{
    return m_offColor;
}

void BarRow::SetOffColor(const QColor &color)
{
    SetInput(m_offColor, color, &BarRow::offColorChanged);
}

// Text that is no number counts as height 0, as does a negative height. An item 30 high shows a
// bar of height 10 from y = 10 to y = 20.
QRectF BarRow::barRect(int index) const
{
    if (index < 0 || index >= m_heights.size())
        return {};
    const qreal barHeight = qMax(0.0, m_heights.at(index).toDouble());
    return QRectF(index * (m_barWidth + m_spacing), (height() - barHeight) / 2, m_barWidth, barHeight);
}

PaintedItem::Painter_t BarRow::MakePainter() const
{
    QList<RoundedShape_t> bars;
    // A lit count of 0 or less lights no bar, and one above the number of bars lights them all.
    for (int index = 0; index < m_heights.size(); ++index)
    {
        const QRectF rect = barRect(index);
        // Round ends: the radius is half the width, but never more than half the height.
        bars.append({rect, qMin<qreal>(m_barWidth, rect.height()) / 2, index < m_litCount ? m_onColor : m_offColor});
    }
    return ShapesPainter(bars);
}
} // namespace K7V
