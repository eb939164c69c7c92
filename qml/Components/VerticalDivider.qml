import QtQuick
import K7vStyle

// A vertical bar drawn as a "|" glyph as tall as the divider, which takes its parent's height.
Item {
    id: verticalDivider

    property int dividerWidth: 40
    property var dividerColor: Style.colors.placeHolderTextColor

    // Implicit sizes, so that rows, layouts and plain parents size it alike.
    implicitWidth: dividerWidth
    implicitHeight: parent ? parent.height : 0

    Text {
        id: bar

        objectName: "bar"
        anchors.centerIn: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "|"
        color: verticalDivider.dividerColor
        font.family: Style.buttonFont
        // Whole pixels; a font needs at least one.
        font.pixelSize: Math.max(1, Math.trunc(verticalDivider.height))
    }
}
