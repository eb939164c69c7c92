import QtQuick
import K7vStyle

// The mark of a control that has the keyboard from the keyboard (Tab, a window opening): a ring just
// outside the control, drawn over whatever the control shows in any of its states (hovered, pressed,
// checked, disabled). Declared inside the control it marks.
Rectangle {
    id: mark

    // The control it marks: its parent.
    readonly property var control: parent
    // Whether it shows: while the control has the keyboard from the keyboard.
    property bool shown: mark.control !== null && mark.control.visualFocus === true

    objectName: "focusMark"
    anchors.fill: parent
    anchors.margins: -3
    z: 100
    radius: 4
    color: "transparent"
    border.width: 2
    border.color: Style.colors.highlightColor
    visible: mark.shown
}
