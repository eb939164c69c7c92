import QtQuick
import QtQuick.Controls
import K7vStyle

// A switch with a label at each end, lying (on end at the right) or standing (on end at the top).
// The knob sits under the label of the current state. Its default size comes from the height (lying)
// or the width (standing), so a user gives either `size` or that dimension.
Switch {
    id: control

    property int size: orientation === Qt.Horizontal ? height - border : width - border
    property string onText: qsTr("ON")
    property string offText: qsTr("OFF")
    property string onColor: Style.colors.highlightColor
    property string offColor: Style.colors.foregroundColor
    property string onTextColor: Style.colors.secondaryBackgroundColor
    property string offTextColor: Style.colors.foregroundColor
    property color componentDisabledColor: Style.colors.componentDisabledColor
    property int textSize: Math.trunc(size * 0.3)
    property int border: 3
    property int orientation: Qt.Horizontal

    implicitWidth: orientation === Qt.Vertical ? size + 2 * border : 2 * (size + border)
    implicitHeight: orientation === Qt.Vertical ? 2 * (size + border) : size + 2 * border
    padding: 0

    // The track is the indicator, over the whole control, and holds the knob and both labels, in
    // this order so the labels lie on top. No background or content items: a channel grid holds
    // hundreds of switches.
    background: null
    contentItem: null
    indicator: Rectangle {
        readonly property bool vertical: control.orientation === Qt.Vertical

        objectName: "switchTrack"
        x: 0
        y: 0
        width: control.width
        height: control.height
        radius: control.orientation === Qt.Vertical ? control.width / 2 : control.height / 2
        color: "#111111"
        border.width: 1
        border.color: Style.colors.backgroudColor

        Rectangle {
            objectName: "switchKnob"
            width: control.size
            height: control.size
            radius: control.size / 2
            x: parent.vertical ? (control.width - width) / 2
                               : (control.checked ? control.width - control.border - control.size : control.border)
            y: !parent.vertical ? (control.height - height) / 2
                                : (control.checked ? control.border : control.height - control.border - control.size)
            color: !control.enabled ? control.componentDisabledColor
                 : control.checked ? control.onColor
                 : control.offColor
        }

        Text {
            objectName: "onLabel"
            x: parent.vertical ? 0 : control.width - control.border - control.size
            y: parent.vertical ? control.border : 0
            width: parent.vertical ? control.width : control.size
            height: parent.vertical ? control.size : control.height
            text: control.onText
            font.pixelSize: control.textSize
            font.bold: control.checked
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: !control.checked ? Style.colors.foregroundColor
                 : control.enabled ? control.onTextColor
                 : Style.colors.backgroudColor
        }

        Text {
            objectName: "offLabel"
            x: parent.vertical ? 0 : control.border
            y: parent.vertical ? control.height - control.border - control.size : 0
            width: parent.vertical ? control.width : control.size
            height: parent.vertical ? control.size : control.height
            text: control.offText
            font.pixelSize: control.textSize
            font.bold: !control.checked
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: control.checked ? Style.colors.foregroundColor
                 : control.enabled ? control.offTextColor
                 : Style.colors.backgroudColor
        }
    }

    FocusMark {}
}
