import QtQuick
import QtQuick.Controls
import K7vStyle

// The application's scroll bar: a thin rounded bar in the brand colours on no background.
ScrollBar {
    id: scrollBar

    property int scrollbarWidth: 12

    background: Item {}
    contentItem: Rectangle {
        objectName: "scrollBarHandle"
        implicitWidth: scrollBar.orientation === Qt.Vertical ? scrollBar.scrollbarWidth : 100
        implicitHeight: scrollBar.orientation === Qt.Vertical ? 100 : scrollBar.scrollbarWidth
        radius: scrollBar.scrollbarWidth / 2
        color: scrollBar.hovered || scrollBar.pressed ? Style.colors.highlightColor : Style.colors.brandColor
    }
}
