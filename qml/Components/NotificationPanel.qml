import QtQuick
import QtQuick.Layouts
import K7vStyle

// A rounded panel with a wrapped message above a grid of controls: the body of every notice about
// something out of step. Items declared inside a derived panel become the grid's cells, in
// declaration order; the derived panel sets the message's text and the grid's columns. An empty
// message takes no room.
Item {
    id: notificationPanel

    default property alias footerLayout: controlsGrid.children
    property alias controlsLayout: controlsGrid
    property alias message: messageText
    property alias radius: panelBackground.radius
    property int messageWidth: 200
    property int topPadding: Style.smallMargin
    property int bottomPadding: topPadding
    property int leftPadding: Style.mediumMargin
    property int rightPadding: leftPadding
    readonly property real messageHeight: messageText.text !== "" ? messageText.contentHeight : 0

    implicitWidth: messageWidth
    implicitHeight: messageHeight + topPadding + bottomPadding + controlsGrid.implicitHeight + bottomPadding
    focus: true

    Rectangle {
        id: panelBackground

        width: notificationPanel.width
        height: notificationPanel.implicitHeight
        color: Style.colors.textPrimaryBackgroundColor
        radius: Style.mediumMargin
    }

    Text {
        id: messageText

        objectName: "message"
        width: notificationPanel.messageWidth
        topPadding: notificationPanel.topPadding
        bottomPadding: notificationPanel.bottomPadding
        leftPadding: notificationPanel.leftPadding
        rightPadding: notificationPanel.rightPadding
        text: qsTr("Message")
        font.family: Style.paragraphFont
        font.pixelSize: 11
        font.bold: false
        color: Style.colors.textColor
        wrapMode: Text.Wrap
    }

    GridLayout {
        id: controlsGrid

        objectName: "controls"
        x: notificationPanel.leftPadding
        y: notificationPanel.messageHeight + notificationPanel.topPadding + notificationPanel.bottomPadding
        width: notificationPanel.width - notificationPanel.leftPadding - notificationPanel.rightPadding
    }
}
