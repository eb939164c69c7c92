/*
 * Draws a bar meter's scale: the ticks and labels of evenly spaced rows. Each setter passes its
 * value to SetInput, which schedules a redraw; a new label list or font also rebuilds the prepared
 * texts. At the next synchronisation the base class asks MakePainter for a drawing function and
 * PaintedRect for the area it covers. Both place labels through LabelBoxWidth and LabelLeft, so a
 * change to label placement must keep the two in step.
 */
#include "MeterAxis.h"

#include <QFontMetricsF>
#include <QPainter>

namespace K7V
{
MeterAxis::MeterAxis(QQuickItem *parent) : PaintedItem(parent) {}

QStringList MeterAxis::GetLabels() const
{
    return m_labels;
}

// SetInput only schedules the redraw, so the texts are laid out anew before the next painter
// copies them.
void MeterAxis::SetLabels(const QStringList &labels)
{
    if (SetInput(m_labels, labels, &MeterAxis::labelsChanged))
        PrepareLabels();
}

int MeterAxis::GetLineWidth() const
{
    return m_lineWidth;
}

void MeterAxis::SetLineWidth(int lineWidth)
{
    SetInput(m_lineWidth, lineWidth, &MeterAxis::lineWidthChanged);
}

int MeterAxis::GetTickLength() const
{
    return m_tickLength;
}

void MeterAxis::SetTickLength(int tickLength)
{
    SetInput(m_tickLength, tickLength, &MeterAxis::tickLengthChanged);
}

bool MeterAxis::HasLeftTicks() const
{
    return m_bLeftTicks;
}

void MeterAxis::SetLeftTicks(bool bShown)
{
    SetInput(m_bLeftTicks, bShown, &MeterAxis::leftTicksChanged);
}

bool MeterAxis::HasRightTicks() const
{
    return m_bRightTicks;
}

void MeterAxis::SetRightTicks(bool bShown)
{
    SetInput(m_bRightTicks, bShown, &MeterAxis::rightTicksChanged);
}

qreal MeterAxis::GetLabelX() const
{
    return m_labelX;
}

void MeterAxis::SetLabelX(qreal x)
{
    SetInput(m_labelX, x, &MeterAxis::labelXChanged);
}

qreal MeterAxis::GetLabelWidth() const
{
    return m_labelWidth;
}

void MeterAxis::SetLabelWidth(qreal width)
{
    SetInput(m_labelWidth, width, &MeterAxis::labelWidthChanged);
}

int MeterAxis::GetLabelAlignment() const
{
    return m_labelAlignment;
}

void MeterAxis::SetLabelAlignment(int alignment)
{
    SetInput(m_labelAlignment, alignment, &MeterAxis::labelAlignmentChanged);
}

QColor MeterAxis::GetColor() const
{
    return m_color;
}

void MeterAxis::SetColor(const QColor &color)
{
    SetInput(m_color, color, &MeterAxis::colorChanged);
}

QFont MeterAxis::GetFont() const
{
    return m_font;
}

void MeterAxis::SetFont(const QFont &font)
{
    if (SetInput(m_font, font, &MeterAxis::fontChanged))
        PrepareLabels();
}

// QStaticText reports the size of its last layout, and PaintedRect and MakePainter place labels by
// that size, so this must run after every change of the labels or the font.
void MeterAxis::PrepareLabels()
{
    m_preparedLabels.clear();
    for (const QString &label : std::as_const(m_labels))
    {
        QStaticText text(label);
        // Plain text keeps a label with angle brackets from being taken for rich text.
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), m_font);
        m_preparedLabels.append(text);
    }
}

// With 5 labels and a height of 200, row 2 lies at 2 × 200 / 4 = 100. The guard keeps a single
// label from dividing by zero.
qreal MeterAxis::rowTop(int row) const
{
    return m_labels.size() < 2 ? 0 : row * height() / (m_labels.size() - 1);
}

namespace
{
// The left edge of a label in its box: a label wider than the box reaches out of it on the side
// opposite the alignment (both sides when centred).
qreal LabelLeft(qreal boxX, qreal boxWidth, qreal textWidth, int alignment)
{
    // For a box at 10, 20 wide, and a text 30 wide, centring gives 10 + (20 - 30) / 2 = 5, right
    // alignment 0 and left alignment 10.
    if (alignment & Qt::AlignHCenter)
        return boxX + (boxWidth - textWidth) / 2;
    if (alignment & Qt::AlignRight)
        return boxX + boxWidth - textWidth;
    return boxX;
}
} // namespace

// The top tick lies above the item, the top and bottom labels reach half their height beyond it,
// and a label wider than its box beyond the box.
qreal MeterAxis::LabelBoxWidth() const
{
    return m_labelWidth < 0 ? width() : m_labelWidth;
}

QRectF MeterAxis::PaintedRect() const
{
    const qreal labelWidth = LabelBoxWidth();
    const qreal reach = qMax<qreal>(m_lineWidth, QFontMetricsF(m_font).height() / 2 + 1);
    QRectF rect = boundingRect().adjusted(0, -reach, 0, reach);
    for (const QStaticText &label : m_preparedLabels)
    {
        const qreal textWidth = label.size().width();
        const qreal left = LabelLeft(m_labelX, labelWidth, textWidth, m_labelAlignment);
        rect = rect.united(QRectF(left - 1, -reach, textWidth + 2, height() + 2 * reach));
    }
    return rect;
}

// The returned function holds copies and no pointer to the item, as it runs after this call, when
// the item may have changed.
PaintedItem::Painter_t MeterAxis::MakePainter() const
{
    struct Row_t
    {
        qreal top;
        QStaticText label;
    };
    QList<Row_t> rows;
    for (int row = 0; row < m_preparedLabels.size(); ++row)
        rows.append({rowTop(row), m_preparedLabels.at(row)});
    const qreal itemWidth = width();
    const qreal labelWidth = LabelBoxWidth();
    const qreal textHeight = QFontMetricsF(m_font).height();
    return [rows, itemWidth, labelWidth, textHeight, alignment = m_labelAlignment, labelX = m_labelX,
            lineWidth = m_lineWidth, tickLength = m_tickLength, bLeft = m_bLeftTicks, bRight = m_bRightTicks,
            color = m_color, font = m_font](QPainter &painter) {
        // Without a pen the ticks keep their exact size; the text further down needs a pen again.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const Row_t &row : rows)
        {
            // A tick's lower edge lies on its row's top edge.
            if (bLeft)
                painter.drawRect(QRectF(0, row.top - lineWidth, tickLength, lineWidth));
            if (bRight)
                painter.drawRect(QRectF(itemWidth - tickLength, row.top - lineWidth, tickLength, lineWidth));
        }
        painter.setFont(font);
        painter.setPen(color);
        for (const Row_t &row : rows)
        {
            // Vertically centred on the row's top edge, as a line of text of the font is high.
            const qreal x = LabelLeft(labelX, labelWidth, row.label.size().width(), alignment);
            // drawStaticText takes the top left corner, not the baseline: with a text height of
            // 14, the label of a row at 100 starts at 93.
            painter.drawStaticText(QPointF(x, row.top - textHeight / 2), row.label);
        }
    };
}
} // namespace K7V
