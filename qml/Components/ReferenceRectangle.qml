import QtQuick
import K7vStyle

// An outline of its parent's bounds for laying out views, shown only while the style's debug switch
// is on.
Rectangle {
    anchors.fill: parent
    visible: Style.refRectangleVisible
    color: Style.refRectangleColor
    border.width: Style.refRectangleBorderWidth
    border.color: Style.refRectangleBorderColor
}
