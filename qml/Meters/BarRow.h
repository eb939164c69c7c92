#pragma once

#include "PaintedItem.h"

#include <QColor>
#include <QList>
#include <QVariantList>

namespace K7V
{
/// A row of rounded bars drawn as one item, from the left edge `spacing` apart, each centred on the
/// item's middle line with a height of its own; the first `litCount` bars show `onColor`, the others
/// `offColor`. One item instead of one per bar: a change of the lit count repaints one rectangle of
/// the window. GUI thread only.
class BarRow : public PaintedItem
{
    Q_OBJECT
    /// One height per bar; their number is the number of bars.
    Q_PROPERTY(QVariantList heights READ GetHeights WRITE SetHeights NOTIFY heightsChanged)
    Q_PROPERTY(int barWidth READ GetBarWidth WRITE SetBarWidth NOTIFY barWidthChanged)
    Q_PROPERTY(int spacing READ GetSpacing WRITE SetSpacing NOTIFY spacingChanged)
    Q_PROPERTY(int litCount READ GetLitCount WRITE SetLitCount NOTIFY litCountChanged)
    Q_PROPERTY(QColor onColor READ GetOnColor WRITE SetOnColor NOTIFY onColorChanged)
    Q_PROPERTY(QColor offColor READ GetOffColor WRITE SetOffColor NOTIFY offColorChanged)

public:
    explicit BarRow(QQuickItem *parent = nullptr);

    QVariantList GetHeights() const;
    void SetHeights(const QVariantList &heights);
    int GetBarWidth() const;
    void SetBarWidth(int width);
    int GetSpacing() const;
    void SetSpacing(int spacing);
    int GetLitCount() const;
    void SetLitCount(int count);
    QColor GetOnColor() const;
    void SetOnColor(const QColor &color);
    QColor GetOffColor() const;
    void SetOffColor(const QColor &color);

    /// Where bar `index` is drawn, in item coordinates; an empty rectangle for a bar the row does
    /// not have.
    Q_INVOKABLE QRectF barRect(int index) const;

signals:
    void heightsChanged();
    void barWidthChanged();
    void spacingChanged();
    void litCountChanged();
    void onColorChanged();
    void offColorChanged();

protected:
    Painter_t MakePainter() const override;

private:
    QVariantList m_heights;
    int m_barWidth = 6;
    int m_spacing = 3;
    int m_litCount = 0;
    QColor m_onColor = QColor(Qt::blue);
    QColor m_offColor = QColor(Qt::gray);
};
} // namespace K7V
