/*
 * Turns a list of heights into a row of round-ended bars centred on the item's middle line. The
 * setters pass their member, the new value and the change signal to SetInput. MakePainter asks
 * barRect where each bar goes, picks its colour by comparing its index with the lit count, and
 * returns a function that does the drawing.
 */
#include "BarRow.h"

#include <QPainter>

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

// A negative or non-numeric height counts as 0. With a bar width of 6, a spacing of 3 and an item
// height of 20, bar 2 with height 8 starts at x = 2 * 9 = 18 and y = (20 - 8) / 2 = 6.
QRectF BarRow::barRect(int index) const
{
    if (index < 0 || index >= m_heights.size())
        return {};
    const qreal barHeight = qMax(0.0, m_heights.at(index).toDouble());
    return QRectF(index * (m_barWidth + m_spacing), (height() - barHeight) / 2, m_barWidth, barHeight);
}

PaintedItem::Painter_t BarRow::MakePainter() const
{
    struct Bar_t
    {
        QRectF rect;
        QColor color;
    };
    QList<Bar_t> bars;
    for (int index = 0; index < m_heights.size(); ++index)
        bars.append({barRect(index), index < m_litCount ? m_onColor : m_offColor});
    // Round ends: the radius is half the width, but never more than half the height.
    const qreal width = m_barWidth;
    // Captures copies, so the function reads nothing from the item when it runs.
    return [bars, width](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        for (const Bar_t &bar : bars)
        {
            if (bar.rect.isEmpty() || !bar.color.isValid() || bar.color.alpha() == 0)
                continue;
            const qreal radius = qMin(width, bar.rect.height()) / 2;
            painter.setBrush(bar.color);
            painter.drawRoundedRect(bar.rect, radius, radius);
        }
    };
}
} // namespace K7V
