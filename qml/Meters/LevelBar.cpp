/*
 * Stacks three coloured layers in one item, each as wide as the item and standing on its bottom
 * edge with a height of its own. Setters pass their member and signal to SetInput; MakePainter
 * turns the three height and colour pairs into shapes for ShapesPainter.
 */
#include "LevelBar.h"

namespace K7V
{
LevelBar::LevelBar(QQuickItem *parent) : PaintedItem(parent) {}

qreal LevelBar::GetRadius() const
{
    return m_radius;
}

void LevelBar::SetRadius(qreal radius)
{
    SetInput(m_radius, radius, &LevelBar::radiusChanged);
}

qreal LevelBar::GetFirstHeight() const
{
    return m_firstHeight;
}

void LevelBar::SetFirstHeight(qreal height)
{
    SetInput(m_firstHeight, height, &LevelBar::firstHeightChanged);
}

QColor LevelBar::GetFirstColor() const
{
    return m_firstColor;
}

void LevelBar::SetFirstColor(const QColor &color)
{
    SetInput(m_firstColor, color, &LevelBar::firstColorChanged);
}

qreal LevelBar::GetSecondHeight() const
{
    return m_secondHeight;
}

void LevelBar::SetSecondHeight(qreal height)
{
    SetInput(m_secondHeight, height, &LevelBar::secondHeightChanged);
}

QColor LevelBar::GetSecondColor() const
{
    return m_secondColor;
}

void LevelBar::SetSecondColor(const QColor &color)
{
    SetInput(m_secondColor, color, &LevelBar::secondColorChanged);
}

qreal LevelBar::GetThirdHeight() const
{
    return m_thirdHeight;
}

void LevelBar::SetThirdHeight(qreal height)
{
    SetInput(m_thirdHeight, height, &LevelBar::thirdHeightChanged);
}

QColor LevelBar::GetThirdColor() const
{
    return m_thirdColor;
}

void LevelBar::SetThirdColor(const QColor &color)
{
    SetInput(m_thirdColor, color, &LevelBar::thirdColorChanged);
}

PaintedItem::Painter_t LevelBar::MakePainter() const
{
    QList<RoundedShape_t> layers;
    // The order here is the order of the shapes in the list: first, second, third.
    const std::pair<qreal, QColor> inputs[] = {
        {m_firstHeight, m_firstColor}, {m_secondHeight, m_secondColor}, {m_thirdHeight, m_thirdColor}};
    for (const auto &[layerHeight, color] : inputs)
    {
        // A negative height becomes 0, which leaves an empty rectangle on the bottom edge.
        const qreal drawnHeight = qMax<qreal>(0, layerHeight);
        // Y grows downwards, so the top is the item height less the layer's: height 30 in an item
        // of 100 starts at 70.
        const QRectF rect(0, height() - drawnHeight, width(), drawnHeight);
        // As a rectangle rounds its corners: never more than half its width or height.
        layers.append({rect, qMin(m_radius, qMin(rect.width(), rect.height()) / 2), color});
    }
    return ShapesPainter(layers);
}
} // namespace K7V
