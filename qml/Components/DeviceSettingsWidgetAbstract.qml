import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle

// The scrollable frame of a device's settings tab: a column into which the derived widget places its
// own headers and control rows, in the order it declares them. Derived widgets size their entries
// with `Layout` and take the sizes of their controls and button texts from here. Sends nothing and
// keeps nothing.
Flickable {
    id: settingsWidget

    default property alias contentLayoutItems: contentColumn.children
    property int buttonTextSize: 7
    property int controlHeight: 12
    property int controlContainerHeight: 15
    readonly property int scrollbarWidth: 4
    readonly property bool scrollBarShown: contentHeight > height

    clip: true
    contentWidth: width
    contentHeight: contentColumn.implicitHeight

    ScrollBar.vertical: K7vScrollBar {
        id: frameScrollBar

        objectName: "frameScrollBar"
        scrollbarWidth: settingsWidget.scrollbarWidth
        policy: settingsWidget.scrollBarShown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    ColumnLayout {
        id: contentColumn

        objectName: "contentColumn"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Style.smallMargin
        anchors.rightMargin: Style.smallMargin + (settingsWidget.scrollBarShown ? settingsWidget.scrollbarWidth : 0)
        spacing: 2
    }
}
