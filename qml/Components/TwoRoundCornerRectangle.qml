import QtQuick

// A rectangle rounded only on the `radiusAlignment` side: a square patch in the same colour, as deep
// as the radius the corners are drawn with, covers the corners of the opposite side. The patch has
// no border.
Rectangle {
    id: twoRoundCornerRectangle

    property int radiusAlignment: Qt.AlignTop

    Rectangle {
        id: squarePatch

        readonly property bool sideways: twoRoundCornerRectangle.radiusAlignment === Qt.AlignLeft
                                         || twoRoundCornerRectangle.radiusAlignment === Qt.AlignRight
        // The renderer never rounds more than half the shorter side; a deeper patch would square off
        // part of the rounded side as well.
        readonly property real depth: Math.max(0, Math.min(twoRoundCornerRectangle.radius,
                                                            twoRoundCornerRectangle.width / 2,
                                                            twoRoundCornerRectangle.height / 2))

        width: sideways ? depth : twoRoundCornerRectangle.width
        height: sideways ? twoRoundCornerRectangle.height : depth
        x: twoRoundCornerRectangle.radiusAlignment === Qt.AlignLeft ? twoRoundCornerRectangle.width - width : 0
        y: !sideways && twoRoundCornerRectangle.radiusAlignment !== Qt.AlignBottom
           ? twoRoundCornerRectangle.height - height : 0
        color: twoRoundCornerRectangle.color
    }
}
