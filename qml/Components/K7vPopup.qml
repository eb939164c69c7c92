import QtQuick
import QtQuick.Controls
import K7vStyle

// A modal popup centred on its parent that grows when it opens. Only a press outside it closes
// it; Escape does not.
Popup {
    id: control

    readonly property real parentHeight: parent ? parent.height : 0

    x: parent ? parent.width / 2 - width / 2 : 0
    y: parent ? parent.height / 2 - height / 2 : 0
    padding: 15
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside

    background: popupBackground

    Rectangle {
        id: popupBackground

        radius: 10
        color: Style.colors.secondaryBackgroundColor

        Rectangle {
            id: shadowShape

            anchors.fill: parent
            visible: false
            radius: popupBackground.radius
            color: popupBackground.color
        }

        K7vDropShadow {
            objectName: "popupShadow"
            z: -1
            anchors.fill: parent
            source: shadowShape
            horizontalOffset: 8
            verticalOffset: 8
        }
    }

    enter: Transition {
        NumberAnimation {
            property: "height"
            from: control.parentHeight * 0.1
            to: control.parentHeight * 0.8
            duration: 100
        }
    }

    exit: Transition {
        NumberAnimation {
            property: "height"
            from: control.parentHeight * 0.5
            to: control.parentHeight * 0.1
            duration: 100
        }
    }
}
