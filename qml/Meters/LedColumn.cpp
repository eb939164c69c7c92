/*
 * Turns a bitmap and a list of colours into a column of rounded LEDs. Leds() derives all shapes
 * from the inputs; MakePainter hands them to ShapesPainter, and ledCentre() looks up the same
 * list, so a reported centre matches the layout that is drawn.
 */
#include "LedColumn.h"

namespace K7V
{
namespace
{
QColor ColorOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QColor>())
        return value.value<QColor>();
    return QColor::fromString(value.toString());
}
} // namespace

LedColumn::LedColumn(QQuickItem *parent) : PaintedItem(parent) {}

int LedColumn::GetBitmap() const
{
    return m_bitmap;
}

void LedColumn::SetBitmap(int bitmap)
{
    SetInput(m_bitmap, bitmap, &LedColumn::bitmapChanged);
}

QVariantList LedColumn::GetColors() const
{
    return m_colorInputs;
}

// Does not use SetInput because two members change together: the list as given, which the getter
// returns and the comparison needs, and the parsed colours, which set the number of LEDs.
void LedColumn::SetColors(const QVariantList &colors)
{
    if (colors == m_colorInputs)
        return;
    m_colorInputs = colors;
    m_colors.clear();
    m_colors.reserve(colors.size());
    for (const QVariant &color : colors)
        m_colors.append(ColorOf(color));
    update();
    emit colorsChanged();
}

QColor LedColumn::GetOffColor() const
{
    return m_offColor;
}

void LedColumn::SetOffColor(const QColor &color)
{
    SetInput(m_offColor, color, &LedColumn::offColorChanged);
}

int LedColumn::GetLedWidth() const
{
    return m_ledWidth;
}

void LedColumn::SetLedWidth(int width)
{
    SetInput(m_ledWidth, width, &LedColumn::ledWidthChanged);
}

int LedColumn::GetLedHeight() const
{
    return m_ledHeight;
}

void LedColumn::SetLedHeight(int height)
{
    SetInput(m_ledHeight, height, &LedColumn::ledHeightChanged);
}

int LedColumn::GetLedSpacing() const
{
    return m_ledSpacing;
}

void LedColumn::SetLedSpacing(int spacing)
{
    SetInput(m_ledSpacing, spacing, &LedColumn::ledSpacingChanged);
}

QList<PaintedItem::RoundedShape_t> LedColumn::Leds() const
{
    QList<RoundedShape_t> leds;
    leds.reserve(m_colors.size());
    // A pill: the radius is half the height, but never more than half the width.
    const qreal radius = qMax(0.0, qMin(m_ledHeight, m_ledWidth) / 2.0);
    const qreal x = (width() - m_ledWidth) / 2.0;
    // The unsigned copy makes a negative bitmap usable as plain bits: -2 lights LEDs 1 to 31 and
    // leaves LED 0 off.
    const quint32 bits = static_cast<quint32>(m_bitmap);
    for (qsizetype index = 0; index < m_colors.size(); ++index)
    {
        RoundedShape_t led;
        // Each LED sits one height plus one spacing above the one before. In an item 40 high with
        // height 5 and spacing 3, the tops are at 35, 27, 19 and so on.
        led.rect = QRectF(x, height() - m_ledHeight - index * (m_ledHeight + m_ledSpacing), m_ledWidth, m_ledHeight);
        led.radius = radius;
        // A bitmap is 32 bits wide: LEDs beyond them never light.
        const bool lit = index < 32 && ((bits >> index) & 1U) == 1U;
        led.color = lit ? m_colors.at(index) : m_offColor;
        leds.append(led);
    }
    return leds;
}

QPointF LedColumn::ledCentre(int index) const
{
    const QList<RoundedShape_t> leds = Leds();
    return index >= 0 && index < leds.size() ? leds.at(index).rect.center() : QPointF();
}

PaintedItem::Painter_t LedColumn::MakePainter() const
{
    return ShapesPainter(Leds());
}

} // namespace K7V
