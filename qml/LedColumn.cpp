/*
 * Draws a column of LEDs, lit from the bits of an integer, as a Qt Quick scene graph item. A
 * setter that sees a new value stores it, calls update() and emits its signal; the scene graph
 * later calls updatePaintNode, which picks a node type by graphics back end. Both node types take
 * their shapes from Leds() and draw them through Paint(), directly with the window's painter or
 * into an image that becomes a texture. The QML types are registered from here too, while the
 * application object is constructed.
 */
#include "LedColumn.h"

#include "LiveValue.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QtMath>

#include <mutex>

namespace K7V
{
namespace
{
// The software back end lets a node paint with the window's own painter, under the item's whole
// transform: the LEDs are drawn as shapes at whatever scale and turn the window shows them.
class SoftwareLedNode final : public QSGRenderNode
{
public:
    explicit SoftwareLedNode(QQuickWindow *window)
        : m_window(window)
    {
    }

    // Paints with a painter that belongs to the window, so everything changed on it here is undone
    // by restore() before other items draw with it.
    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (painter == nullptr)
            return;
        painter->save();
        // The clip region is in window coordinates.
        painter->setTransform(QTransform());
        const QRegion *clip = state->clipRegion();
        if (clip != nullptr && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::IntersectClip);
        // Set only after the clip, which had to be applied without any transform. From here on
        // coordinates are the item's own, as Leds() gives them.
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        LedColumn::Paint(*painter, m_leds);
        painter->restore();
    }

    StateFlags changedStates() const override
    {
        return {};
    }

    // Only the item's own rectangle is painted: a change repaints that rectangle and no more.
    RenderingFlags flags() const override
    {
        return BoundedRectRendering;
    }

    QRectF rect() const override
    {
        return m_rect;
    }

    QList<LedColumn::Led_t> m_leds;
    QRectF m_rect;

private:
    QQuickWindow *m_window;
};

// Other back ends draw a texture painted at the scale the window showed the item when it last changed.
class TextureLedNode final : public QSGNode
{
public:
    explicit TextureLedNode(QQuickWindow *window)
        : m_imageNode(window->createImageNode())
    {
        m_imageNode->setFiltering(QSGTexture::Linear);
        appendChildNode(m_imageNode);
    }

    // The image node does not own its texture by default, so the texture is freed here; the image
    // node itself is a child and goes with the QSGNode base.
    ~TextureLedNode() override
    {
        delete m_texture;
    }

    // Replaces the texture. The old one is deleted last, once the image node points at the new
    // one, so the node never refers to a freed texture.
    void SetImage(QQuickWindow *window, const QImage &image, const QRectF &rect)
    {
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

// Takes a QColor as it is and parses anything else as text. Text that names no colour gives an
// invalid QColor, which Paint() skips.
QColor ColorOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QColor>())
        return value.value<QColor>();
    return QColor::fromString(value.toString());
}

// A texture side never needs to be larger than this: the largest zoom of the tallest meter.
constexpr int s_maxTextureSide = 4096;
} // namespace

LedColumn::LedColumn(QQuickItem *parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph never calls updatePaintNode.
    setFlag(ItemHasContents);
}

int LedColumn::GetBitmap() const
{
    return m_bitmap;
}

void LedColumn::SetBitmap(int bitmap)
{
    if (bitmap == m_bitmap)
        return;
    m_bitmap = bitmap;
    update();
    emit bitmapChanged();
}

QVariantList LedColumn::GetColors() const
{
    return m_colorInputs;
}

// Keeps the list as given, for the getter and the comparison, and the parsed colours that Leds()
// uses; both must change together. Parsing here means a bitmap change does not parse the names
// again.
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
    if (color == m_offColor)
        return;
    m_offColor = color;
    update();
    emit offColorChanged();
}

int LedColumn::GetLedWidth() const
{
    return m_ledWidth;
}

void LedColumn::SetLedWidth(int width)
{
    if (width == m_ledWidth)
        return;
    m_ledWidth = width;
    update();
    emit ledWidthChanged();
}

int LedColumn::GetLedHeight() const
{
    return m_ledHeight;
}

void LedColumn::SetLedHeight(int height)
{
    if (height == m_ledHeight)
        return;
    m_ledHeight = height;
    update();
    emit ledHeightChanged();
}

int LedColumn::GetLedSpacing() const
{
    return m_ledSpacing;
}

void LedColumn::SetLedSpacing(int spacing)
{
    if (spacing == m_ledSpacing)
        return;
    m_ledSpacing = spacing;
    update();
    emit ledSpacingChanged();
}

// Computes place and colour of each LED from the current inputs; the number of colours is the
// number of LEDs. Both node types and ledCentre() rely on it, so they agree on the layout.
QList<LedColumn::Led_t> LedColumn::Leds() const
{
    QList<Led_t> leds;
    leds.reserve(m_colors.size());
    // A pill: the radius is half the height, but never more than half the width.
    const qreal radius = qMax(0.0, qMin(m_ledHeight, m_ledWidth) / 2.0);
    const qreal x = (width() - m_ledWidth) / 2.0;
    // Unsigned, so that the shift below brings in zeros and bit 31 works like the others: bitmap 5
    // lights LEDs 0 and 2, and -1 lights LEDs 0 to 31.
    const quint32 bits = static_cast<quint32>(m_bitmap);
    for (qsizetype index = 0; index < m_colors.size(); ++index)
    {
        Led_t led;
        // Counts up from the bottom edge: with an item height of 100, LED height 5 and spacing 3,
        // LED 0 has its top at 95 and LED 1 at 87.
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
    const QList<Led_t> leds = Leds();
    return index >= 0 && index < leds.size() ? leds.at(index).rect.center() : QPointF();
}

void LedColumn::Paint(QPainter &painter, const QList<Led_t> &leds)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    for (const Led_t &led : leds)
    {
        if (!led.color.isValid() || led.color.alpha() == 0 || led.rect.isEmpty())
            continue;
        painter.setBrush(led.color);
        painter.drawRoundedRect(led.rect, led.radius, led.radius);
    }
}

// Returning null does not free the old node, so an item without area deletes it first. The node
// handed in is the one returned last time, and the casts in the two update functions depend on the
// back end still being the one it was made for.
QSGNode *LedColumn::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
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

void LedColumn::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone leaves the picture unchanged in item coordinates; a new size shifts the LEDs,
    // which are placed from the bottom and the centre.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode *LedColumn::UpdateSoftwareNode(QSGNode *oldNode)
{
    auto *node = static_cast<SoftwareLedNode *>(oldNode);
    if (node == nullptr)
        node = new SoftwareLedNode(window());
    node->m_leds = Leds();
    node->m_rect = boundingRect();
    // The members were written directly, so the scene graph has to be told that the node must be
    // drawn again.
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

QSGNode *LedColumn::UpdateTextureNode(QSGNode *oldNode)
{
    auto *node = static_cast<TextureLedNode *>(oldNode);
    if (node == nullptr)
        node = new TextureLedNode(window());
    const QSizeF scale = ScaleOnScreen();
    // Rounds up to whole pixels and stays within 1 and the limit. An item 10.2 wide at scale 1.5
    // needs 15.3 pixels and gets 16.
    const QSize size(qBound(1, qCeil(width() * scale.width()), s_maxTextureSide),
                     qBound(1, qCeil(height() * scale.height()), s_maxTextureSide));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is handed on.
        QPainter painter(&image);
        // Uses the final pixel size and not the scale itself, so the item fills the image exactly
        // even after rounding or limiting: 16 / 10.2 in the example above.
        painter.scale(size.width() / width(), size.height() / height());
        Paint(painter, Leds());
    }
    node->SetImage(window(), image, boundingRect());
    return node;
}

// Measures how long one item unit along each axis is in device pixels. Subtracting the mapped
// origin removes the position, and the vector length ignores rotation. Zoom 1.5 at pixel ratio 2
// gives 3; zoom 0.25 at ratio 2 gives 0.5, which is raised to 1.
QSizeF LedColumn::ScaleOnScreen() const
{
    const QPointF origin = mapToScene(QPointF(0, 0));
    const QPointF alongX = mapToScene(QPointF(1, 0)) - origin;
    const QPointF alongY = mapToScene(QPointF(0, 1)) - origin;
    const qreal pixelRatio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
    return QSizeF(qMax(1.0, std::hypot(alongX.x(), alongX.y()) * pixelRatio),
                  qMax(1.0, std::hypot(alongY.x(), alongY.y()) * pixelRatio));
}

void registerMeterQmlTypes()
{
    static std::once_flag once;
    // An explicit call and the startup routine may both get here; the flag lets the types be
    // registered once.
    std::call_once(once, [] {
        qmlRegisterType<LedColumn>("K7vMeters", 1, 0, "LedColumn");
        qmlRegisterType<LiveValue>("K7vMeters", 1, 0, "LiveValue");
    });
}

namespace
{
void RegisterAtStartup()
{
    registerMeterQmlTypes();
}

// Hands the registration to the application object, which runs it while it is being constructed.
const bool s_bRegistered = [] {
    qAddPreRoutine(&RegisterAtStartup);
    return true;
}();
} // namespace
} // namespace K7V
