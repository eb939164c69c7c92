import QtQuick

// A rectangle whose two corners on the `radiusAlignment` side keep `radius` while the two opposite
// corners get `secondaryRadius` (square by default, never more than `radius`). The base is drawn
// with `radius` on every corner; a cover in the same colour and border, rounded with the secondary
// radius, squares off the opposite side, and a borderless patch hides the cover's inner edge, so the
// border runs along the outline only.
Rectangle {
    id: roundedRectangle

    property int radiusAlignment: Qt.AlignTop
    property int secondaryRadius: 0

    border.width: 0

    Rectangle {
        id: cover

        // The radius the base is drawn with: the renderer never rounds more than half the shorter side.
        readonly property real outerRadius: Math.max(0, Math.min(roundedRectangle.radius, roundedRectangle.width / 2,
                                                                 roundedRectangle.height / 2))
        readonly property real innerRadius: Math.max(0, Math.min(roundedRectangle.secondaryRadius, outerRadius))
        readonly property bool sideways: roundedRectangle.radiusAlignment === Qt.AlignLeft
                                         || roundedRectangle.radiusAlignment === Qt.AlignRight
        readonly property real borderWidth: roundedRectangle.border.width

        visible: outerRadius > 0
        width: sideways ? outerRadius + innerRadius : roundedRectangle.width
        height: sideways ? roundedRectangle.height : outerRadius + innerRadius
        x: roundedRectangle.radiusAlignment === Qt.AlignLeft ? roundedRectangle.width - width : 0
        y: !sideways && roundedRectangle.radiusAlignment !== Qt.AlignBottom ? roundedRectangle.height - height : 0
        radius: innerRadius
        color: roundedRectangle.color
        border.width: borderWidth
        border.color: roundedRectangle.border.color

        // Covers the cover's border and rounded corners on the edge that lies inside the shape; it
        // reaches one border width past the corners so that no border line crosses the shape.
        Rectangle {
            id: innerEdgePatch

            // Without a border the cover's inner corners lie over the base in the same colour.
            visible: cover.borderWidth > 0
            width: cover.sideways ? cover.innerRadius + cover.borderWidth : cover.width - 2 * cover.borderWidth
            height: cover.sideways ? cover.height - 2 * cover.borderWidth : cover.innerRadius + cover.borderWidth
            x: cover.sideways ? (roundedRectangle.radiusAlignment === Qt.AlignLeft ? 0 : cover.width - width)
                              : cover.borderWidth
            y: cover.sideways ? cover.borderWidth
                              : (roundedRectangle.radiusAlignment === Qt.AlignBottom ? cover.height - height : 0)
            color: roundedRectangle.color
        }
    }
}
