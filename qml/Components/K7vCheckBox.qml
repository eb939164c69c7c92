import QtQuick
import QtQuick.Controls
import K7vStyle

// A check box with a square indicator. A partially checked box shows the same mark as a checked one
// (its `checked` is false in that state, so the mark follows `checkState`). Every check box of the
// application is one, so that each shows its ring when it has the keys (a box may draw its own
// indicator and text).
CheckBox {
    id: control

    text: qsTr("Text")
    checked: false
    hoverEnabled: true

    indicator: Rectangle {
        implicitWidth: 26
        implicitHeight: 26
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: 3
        color: Style.colors.backgroudColor
        border.width: 2
        border.color: control.hovered ? Style.colors.highlightColor : Style.colors.brandColor

        Rectangle {
            objectName: "checkMark"
            anchors.centerIn: parent
            width: parent.width * 0.4
            height: parent.height * 0.4
            radius: 2
            visible: control.checkState !== Qt.Unchecked
            color: control.down ? Style.colors.highlightColor : Style.colors.foregroundColor
        }
    }

    // Around the box itself where it has no text (a row's box), else around the box and its text.
    FocusMark {
        anchors.fill: control.text === "" ? control.indicator : control
    }

    contentItem: Text {
        text: control.text
        font: control.font
        verticalAlignment: Text.AlignVCenter
        leftPadding: control.indicator.width + control.spacing
        color: control.down ? Style.colors.highlightColor : Style.colors.brandColor
        opacity: control.enabled ? 1.0 : 0.3
    }
}
