#pragma once

#include <QColor>
#include <QList>
#include <QQuickItem>

#include <functional>

class QPainter;

namespace K7V
{
/// An item that draws itself with QPainter as one scene-graph node. Under the software back end it
/// paints with the window's painter under the item's whole transform, so the drawing stays sharp
/// at any scale and a change repaints the item's rectangle once; other back ends show a texture
/// painted at the scale the window showed the item at its last change. GUI thread only.
class PaintedItem : public QQuickItem
{
    Q_OBJECT
    /// Draws every shape in the grey of its own lightness: what it shows is not current. Lit and
    /// unlit parts keep apart, so the last reading still reads.
    Q_PROPERTY(bool greyed READ IsGreyed WRITE SetGreyed NOTIFY greyedChanged)

public:
    /// Draws in item coordinates; made while the scene graph synchronises, from copies of what it
    /// needs, and run later while the window renders.
    using Painter_t = std::function<void(QPainter &)>;

    /// A filled rounded rectangle: an LED, a bar or a dot.
    struct RoundedShape_t
    {
        QRectF rect;
        qreal radius = 0;
        QColor color;
    };
    explicit PaintedItem(QQuickItem *parent = nullptr);

    bool IsGreyed() const;
    void SetGreyed(bool bGreyed);
    /// The grey of a colour's lightness, with its alpha.
    static QColor Greyed(const QColor &color);

signals:
    void greyedChanged();

protected:
    /// A painter of rounded shapes, antialiased, without outline, greyed while the item is; shapes
    /// without area or colour are left out.
    Painter_t ShapesPainter(const QList<RoundedShape_t> &shapes) const;

    /// Stores an input that differs from the one held, draws again and emits `changed`; false when
    /// the input was the one held.
    template <typename T, typename Derived> bool SetInput(T &member, const T &value, void (Derived::*changed)())
    {
        if (member == value)
            return false;
        member = value;
        update();
        emit(static_cast<Derived *>(this)->*changed)();
        return true;
    }

    virtual Painter_t MakePainter() const = 0;
    /// Where the painter may draw, in item coordinates: the item's own rectangle unless a drawing
    /// reaches beyond it.
    virtual QRectF PaintedRect() const;

    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QSGNode *UpdateSoftwareNode(QSGNode *oldNode);
    QSGNode *UpdateTextureNode(QSGNode *oldNode);
    /// Device pixels per item unit along x and y, as the window shows the item now.
    QSizeF ScaleOnScreen() const;
    static Painter_t ShapesPainterOf(const QList<RoundedShape_t> &shapes);

    bool m_bGreyed = false;
};
} // namespace K7V
