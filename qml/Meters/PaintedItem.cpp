/*
 * Turns the painter function a subclass makes into a scene-graph node. An update request or a
 * change of size leads to updatePaintNode, which picks one of two paths by the window's back end.
 * The software path keeps the function and its area in a node and runs it at each render; the
 * texture path runs it at once into an image and shows that as a texture. So a painter must not
 * depend on the item after it is made.
 */
#include "PaintedItem.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QtMath>

#include <cmath>

namespace K7V
{
namespace
{
class SoftwarePaintNode final : public QSGRenderNode
{
public:
    explicit SoftwarePaintNode(QQuickWindow *window) : m_window(window) {}

    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (painter == nullptr || !m_painter)
            return;
        // Restoring the painter at the end undoes the transform, clip and opacity set here, which
        // is why changedStates can report none.
        painter->save();
        // The clip region is in window coordinates.
        painter->setTransform(QTransform());
        const QRegion *clip = state->clipRegion();
        if (clip != nullptr && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::IntersectClip);
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        m_painter(*painter);
        painter->restore();
    }

    StateFlags changedStates() const override { return {}; }

    // Only the item's own rectangle is painted: a change repaints that rectangle and no more.
    RenderingFlags flags() const override { return BoundedRectRendering; }

    QRectF rect() const override { return m_rect; }

    PaintedItem::Painter_t m_painter;
    QRectF m_rect;

private:
    QQuickWindow *m_window;
};

class TexturePaintNode final : public QSGNode
{
public:
    explicit TexturePaintNode(QQuickWindow *window) : m_imageNode(window->createImageNode())
    {
        m_imageNode->setFiltering(QSGTexture::Linear);
        appendChildNode(m_imageNode);
    }

    // The image node does not own its texture by default, so it is freed here.
    ~TexturePaintNode() override { delete m_texture; }

    void SetImage(QQuickWindow *window, const QImage &image, const QRectF &rect)
    {
        // The old texture is deleted last, once the image node points to the new one, so the node
        // is never left with a freed texture.
        QSGTexture *previous = m_texture;
        m_texture = window->createTextureFromImage(image, QQuickWindow::TextureHasAlphaChannel);
        m_imageNode->setTexture(m_texture);
        m_imageNode->setRect(rect);
        delete previous;
    }

private:
    QSGImageNode *m_imageNode;
    QSGTexture *m_texture = nullptr;
};

// A texture side never needs to be larger than this: the largest zoom of the tallest meter.
constexpr int s_maxTextureSide = 4096;
} // namespace

PaintedItem::PaintedItem(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

bool PaintedItem::IsGreyed() const
{
    return m_bGreyed;
}

void PaintedItem::SetGreyed(bool bGreyed)
{
    SetInput(m_bGreyed, bGreyed, &PaintedItem::greyedChanged);
}

// qGray weighs the channels as (11 red + 16 green + 5 blue) / 32, so pure green gives 127.
QColor PaintedItem::Greyed(const QColor &color)
{
    const int nGrey = qGray(color.rgb());
    return QColor(nGrey, nGrey, nGrey, color.alpha());
}

// The greys are worked out in a copy as the painter is made, so it need not read the item's state
// later.
PaintedItem::Painter_t PaintedItem::ShapesPainter(const QList<RoundedShape_t> &shapes) const
{
    if (m_bGreyed)
    {
        QList<RoundedShape_t> greyed = shapes;
        for (RoundedShape_t &shape : greyed)
            shape.color = Greyed(shape.color);
        return ShapesPainterOf(greyed);
    }
    return ShapesPainterOf(shapes);
}

PaintedItem::Painter_t PaintedItem::ShapesPainterOf(const QList<RoundedShape_t> &shapes)
{
    return [shapes](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        for (const RoundedShape_t &shape : shapes)
        {
            // A default-made QColor is invalid and would paint black if not skipped.
            if (!shape.color.isValid() || shape.color.alpha() == 0 || shape.rect.isEmpty())
                continue;
            painter.setBrush(shape.color);
            painter.drawRoundedRect(shape.rect, shape.radius, shape.radius);
        }
    };
}

QRectF PaintedItem::PaintedRect() const
{
    return boundingRect();
}

QSGNode *PaintedItem::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (width() <= 0 || height() <= 0)
    {
        delete oldNode;
        return nullptr;
    }
    if (window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
        return UpdateSoftwareNode(oldNode);
    return UpdateTextureNode(oldNode);
}

void PaintedItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new drawing, as the scene graph keeps the item's position apart from
    // its node's content.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *PaintedItem::UpdateSoftwareNode(QSGNode *oldNode)
{
    auto *node = static_cast<SoftwarePaintNode *>(oldNode);
    if (node == nullptr)
        node = new SoftwarePaintNode(window());
    node->m_painter = MakePainter();
    node->m_rect = PaintedRect();
    // The scene graph cannot see that the node's fields changed; marking it dirty gets it rendered
    // again.
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

QSGNode *PaintedItem::UpdateTextureNode(QSGNode *oldNode)
{
    auto *node = static_cast<TexturePaintNode *>(oldNode);
    if (node == nullptr)
        node = new TexturePaintNode(window());
    const QSizeF scale = ScaleOnScreen();
    const QRectF rect = PaintedRect();
    const QSize size(qBound(1, qCeil(rect.width() * scale.width()), s_maxTextureSide),
                     qBound(1, qCeil(rect.height() * scale.height()), s_maxTextureSide));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // The factors come from the rounded or capped size, so the drawing fills the image
        // exactly: 10.2 units at scale 2 take 21 pixels, a factor of 21 / 10.2. The shift then
        // brings a rectangle with a negative corner into the image.
        painter.scale(size.width() / rect.width(), size.height() / rect.height());
        painter.translate(-rect.topLeft());
        MakePainter()(painter);
    }
    node->SetImage(window(), image, rect);
    return node;
}

// Taking the origin away leaves the item's unit vectors, whose lengths hold under rotation too. An
// item zoomed 1.5 times at a pixel ratio of 2 gives 3; one shrunk to 0.5 at ratio 1 gives 1, the
// lower limit.
QSizeF PaintedItem::ScaleOnScreen() const
{
    const QPointF origin = mapToScene(QPointF(0, 0));
    const QPointF alongX = mapToScene(QPointF(1, 0)) - origin;
    const QPointF alongY = mapToScene(QPointF(0, 1)) - origin;
    const qreal pixelRatio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    return QSizeF(qMax(1.0, std::hypot(alongX.x(), alongX.y()) * pixelRatio),
                  qMax(1.0, std::hypot(alongY.x(), alongY.y()) * pixelRatio));
}
} // namespace K7V
