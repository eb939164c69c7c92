#pragma once

#include "PaintedItem.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QStaticText>
#include <QStringList>

namespace K7V
{
/// The scale of a bar meter drawn as one item: a row per label, evenly spaced from the top edge
/// (row 0) to the bottom edge (the last row), each with its ticks ending on the row's top edge and
/// its label vertically centred on it. One item instead of a few per row: every item on screen
/// costs the software renderer time in every frame, and these never change. GUI thread only.
class MeterAxis : public PaintedItem
{
    Q_OBJECT
    /// Top to bottom.
    Q_PROPERTY(QStringList labels READ GetLabels WRITE SetLabels NOTIFY labelsChanged)
    /// Thickness of a tick.
    Q_PROPERTY(int lineWidth READ GetLineWidth WRITE SetLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(int tickLength READ GetTickLength WRITE SetTickLength NOTIFY tickLengthChanged)
    Q_PROPERTY(bool leftTicks READ HasLeftTicks WRITE SetLeftTicks NOTIFY leftTicksChanged)
    Q_PROPERTY(bool rightTicks READ HasRightTicks WRITE SetRightTicks NOTIFY rightTicksChanged)
    /// The box of every label: from `labelX`, `labelWidth` wide (the item's width when negative).
    Q_PROPERTY(qreal labelX READ GetLabelX WRITE SetLabelX NOTIFY labelXChanged)
    Q_PROPERTY(qreal labelWidth READ GetLabelWidth WRITE SetLabelWidth NOTIFY labelWidthChanged)
    /// Qt.AlignLeft, Qt.AlignHCenter or Qt.AlignRight within the box.
    Q_PROPERTY(int labelAlignment READ GetLabelAlignment WRITE SetLabelAlignment NOTIFY labelAlignmentChanged)
    Q_PROPERTY(QColor color READ GetColor WRITE SetColor NOTIFY colorChanged)
    Q_PROPERTY(QFont font READ GetFont WRITE SetFont NOTIFY fontChanged)

public:
    explicit MeterAxis(QQuickItem *parent = nullptr);

    QStringList GetLabels() const;
    void SetLabels(const QStringList &labels);
    int GetLineWidth() const;
    void SetLineWidth(int lineWidth);
    int GetTickLength() const;
    void SetTickLength(int tickLength);
    bool HasLeftTicks() const;
    void SetLeftTicks(bool bShown);
    bool HasRightTicks() const;
    void SetRightTicks(bool bShown);
    qreal GetLabelX() const;
    void SetLabelX(qreal x);
    qreal GetLabelWidth() const;
    void SetLabelWidth(qreal width);
    int GetLabelAlignment() const;
    void SetLabelAlignment(int alignment);
    QColor GetColor() const;
    void SetColor(const QColor &color);
    QFont GetFont() const;
    void SetFont(const QFont &font);

    /// The top edge of row `row`: row × height / (rows − 1), 0 with fewer than two rows.
    Q_INVOKABLE qreal rowTop(int row) const;

signals:
    void labelsChanged();
    void lineWidthChanged();
    void tickLengthChanged();
    void leftTicksChanged();
    void rightTicksChanged();
    void labelXChanged();
    void labelWidthChanged();
    void labelAlignmentChanged();
    void colorChanged();
    void fontChanged();

protected:
    Painter_t MakePainter() const override;
    QRectF PaintedRect() const override;

private:
    void PrepareLabels();
    qreal LabelBoxWidth() const;

    QStringList m_labels;
    // Laid out once: a meter's change repaints the axis under it, and laying text out again each
    // time would cost more than the rest of the frame.
    QList<QStaticText> m_preparedLabels;
    int m_lineWidth = 1;
    int m_tickLength = 0;
    bool m_bLeftTicks = true;
    bool m_bRightTicks = true;
    qreal m_labelX = 0;
    qreal m_labelWidth = -1;
    int m_labelAlignment = Qt::AlignHCenter;
    QColor m_color = QColor(Qt::gray);
    QFont m_font;
};
} // namespace K7V
