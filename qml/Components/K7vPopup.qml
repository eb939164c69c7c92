import QtQuick
import QtQuick.Controls
import K7vStyle

// A modal popup centred on its parent that grows when it opens. A press outside it and Escape
// close it, as a desktop dialog's Cancel does.
Popup {
    id: control

    readonly property real parentHeight: parent ? parent.height : 0

    // The rounded panel with its shadow below it; the shadow takes a hidden copy of the shape as its
    // source, since an effect cannot draw its own ancestor.
    component ShadowedPanel: Rectangle {
        id: panel

        Rectangle {
            id: shadowShape

            anchors.fill: parent
            visible: false
            radius: panel.radius
            color: panel.color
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

    x: parent ? parent.width / 2 - width / 2 : 0
    y: parent ? parent.height / 2 - height / 2 : 0
    padding: 15
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape

    background: ShadowedPanel {
        radius: 10
        color: Style.colors.secondaryBackgroundColor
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
