import QtQuick
import K7vStyle

// The red notification glyph on a white disc.
K7vIconButton {
    id: notificationIconButton

    font.family: Style.k7vIconFont
    font.pixelSize: 16
    text: Style.icons.notification
    color: Style.colors.redLEDColor
    hoverColor: Style.colors.redLEDColor

    Rectangle {
        objectName: "disc"
        z: notificationIconButton.z - 1
        anchors.centerIn: parent
        implicitWidth: notificationIconButton.implicitWidth - 2
        implicitHeight: notificationIconButton.implicitHeight - 2
        radius: height / 2
        color: Style.colors.white
    }
}
