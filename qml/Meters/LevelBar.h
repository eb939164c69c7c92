#pragma once

#include "PaintedItem.h"

#include <QColor>

namespace K7V
{
/// The bar of a bar meter drawn as one item as high as the meter: up to three layers, each from
/// the bottom edge up to its own height and drawn over the one before, with corners rounded by
/// `radius`. As the item keeps its place whatever the level, a new level repaints the same
/// rectangle of the window each time. GUI thread only.
class LevelBar : public PaintedItem
{
    Q_OBJECT
    Q_PROPERTY(qreal radius READ GetRadius WRITE SetRadius NOTIFY radiusChanged)
    Q_PROPERTY(qreal firstHeight READ GetFirstHeight WRITE SetFirstHeight NOTIFY firstHeightChanged)
    Q_PROPERTY(QColor firstColor READ GetFirstColor WRITE SetFirstColor NOTIFY firstColorChanged)
    Q_PROPERTY(qreal secondHeight READ GetSecondHeight WRITE SetSecondHeight NOTIFY secondHeightChanged)
    Q_PROPERTY(QColor secondColor READ GetSecondColor WRITE SetSecondColor NOTIFY secondColorChanged)
    Q_PROPERTY(qreal thirdHeight READ GetThirdHeight WRITE SetThirdHeight NOTIFY thirdHeightChanged)
    Q_PROPERTY(QColor thirdColor READ GetThirdColor WRITE SetThirdColor NOTIFY thirdColorChanged)

public:
    explicit LevelBar(QQuickItem *parent = nullptr);

    qreal GetRadius() const;
    void SetRadius(qreal radius);
    qreal GetFirstHeight() const;
    void SetFirstHeight(qreal height);
    QColor GetFirstColor() const;
    void SetFirstColor(const QColor &color);
    qreal GetSecondHeight() const;
    void SetSecondHeight(qreal height);
    QColor GetSecondColor() const;
    void SetSecondColor(const QColor &color);
    qreal GetThirdHeight() const;
    void SetThirdHeight(qreal height);
    QColor GetThirdColor() const;
    void SetThirdColor(const QColor &color);

signals:
    void radiusChanged();
    void firstHeightChanged();
    void firstColorChanged();
    void secondHeightChanged();
    void secondColorChanged();
    void thirdHeightChanged();
    void thirdColorChanged();

protected:
    Painter_t MakePainter() const override;

private:
    qreal m_radius = 0;
    qreal m_firstHeight = 0;
    QColor m_firstColor;
    qreal m_secondHeight = 0;
    QColor m_secondColor;
    qreal m_thirdHeight = 0;
    QColor m_thirdColor;
};
} // namespace K7V
