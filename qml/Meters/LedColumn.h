#pragma once

#include "PaintedItem.h"

#include <QColor>
#include <QList>
#include <QVariantList>

namespace K7V
{
/// A column of rounded LEDs drawn as one item, lit from a bitmap: bit i lights LED i in colour i of
/// `colors`, every other LED shows `offColor`. LED 0 is at the bottom, the column is centred
/// horizontally. One item instead of one per LED: a meter report then repaints one rectangle of the
/// window, and the LEDs are drawn at the scale the window shows them, so they stay sharp when zoomed.
/// GUI thread only.
class LedColumn : public PaintedItem
{
    Q_OBJECT
    Q_PROPERTY(int bitmap READ GetBitmap WRITE SetBitmap NOTIFY bitmapChanged)
    Q_PROPERTY(QVariantList colors READ GetColors WRITE SetColors NOTIFY colorsChanged)
    Q_PROPERTY(QColor offColor READ GetOffColor WRITE SetOffColor NOTIFY offColorChanged)
    Q_PROPERTY(int ledWidth READ GetLedWidth WRITE SetLedWidth NOTIFY ledWidthChanged)
    Q_PROPERTY(int ledHeight READ GetLedHeight WRITE SetLedHeight NOTIFY ledHeightChanged)
    Q_PROPERTY(int ledSpacing READ GetLedSpacing WRITE SetLedSpacing NOTIFY ledSpacingChanged)

public:
    explicit LedColumn(QQuickItem *parent = nullptr);

    int GetBitmap() const;
    void SetBitmap(int bitmap);
    QVariantList GetColors() const;
    /// Colours or colour names; an entry that names no colour draws nothing.
    void SetColors(const QVariantList &colors);
    QColor GetOffColor() const;
    void SetOffColor(const QColor &color);
    int GetLedWidth() const;
    void SetLedWidth(int width);
    int GetLedHeight() const;
    void SetLedHeight(int height);
    int GetLedSpacing() const;
    void SetLedSpacing(int spacing);

    /// Where LED `index` is drawn, in item coordinates; a null point for an LED the column does not have.
    Q_INVOKABLE QPointF ledCentre(int index) const;
    /// The LEDs as the inputs place and light them, LED 0 first.
    QList<RoundedShape_t> Leds() const;

signals:
    void bitmapChanged();
    void colorsChanged();
    void offColorChanged();
    void ledWidthChanged();
    void ledHeightChanged();
    void ledSpacingChanged();

protected:
    Painter_t MakePainter() const override;

private:
    int m_bitmap = 0;
    QVariantList m_colorInputs;
    QList<QColor> m_colors;
    QColor m_offColor = QColor(Qt::gray);
    int m_ledWidth = 5;
    int m_ledHeight = 5;
    int m_ledSpacing = 3;
};

} // namespace K7V
