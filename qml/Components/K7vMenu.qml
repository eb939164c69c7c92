import QtQuick
import QtQuick.Controls
import K7vStyle

// The library's popup menu: a rounded black panel with a highlight border that fades in and out.
// Its entries are K7vMenuItem.
Menu {
    id: control

    // Corner radius of the panel.
    property real radius: 5

    // Kept inside its window: near an edge the menu moves in (upwards at the bottom).
    margins: 0

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        radius: control.radius
        color: Style.colors.backgroudColor
        border.width: 2
        border.color: Style.colors.highlightColor
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 100 }
    }

    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 100 }
    }
}
