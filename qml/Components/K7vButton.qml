import QtQuick
import QtQuick.Controls
import K7vStyle

// The framed text button of the dialogs and windows. A circular button is as wide as it is high.
Button {
    id: control

    property color borderColor: Style.colors.brandColor
    property color borderColorHover: Style.colors.highlightColor
    property alias borderWidth: buttonFrame.border.width
    property string textColor: Style.colors.textColor
    property bool raised: false
    property int buttonType: Style.buttonTypes.squareBg
    // Setting this replaces the enabled/disabled colour rule of the label.
    property alias buttonTextColor: buttonLabel.color
    property string toolTip: ""
    // Follows the shape until a user sets a radius of their own.
    property int radius: buttonType === Style.buttonTypes.circularBg ? height : 10

    implicitWidth: implicitContentWidth + 20
    implicitHeight: buttonType === Style.buttonTypes.circularBg ? implicitContentHeight + font.pixelSize
                                                                : implicitContentHeight + Math.min(10, font.pixelSize / 2)
    width: buttonType === Style.buttonTypes.circularBg ? height : implicitWidth

    hoverEnabled: true
    text: qsTr("Button")
    font.family: Style.headingFont
    font.pixelSize: 15
    font.bold: false

    ToolTip.visible: hovered && toolTip !== ""
    ToolTip.text: toolTip
    ToolTip.delay: Style.tooltip.delay
    ToolTip.timeout: Style.tooltip.timeout

    // Return and keypad Enter click at once, without showing a press; a held key clicks only once.
    Keys.onReturnPressed: (event) => {
        event.accepted = true
        if (!event.isAutoRepeat)
            control.clicked()
    }
    Keys.onEnterPressed: (event) => {
        event.accepted = true
        if (!event.isAutoRepeat)
            control.clicked()
    }

    contentItem: buttonLabel
    background: buttonBackground

    // The parts are the button's children: a user that sets a label or a background of its own
    // leaves these beside it, drawn unless they hide.
    Text {
        id: buttonLabel

        visible: control.contentItem === buttonLabel
        text: control.text
        font: control.font
        color: control.enabled ? control.textColor : Style.colors.componentDisabledColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    Item {
        id: buttonBackground

        visible: control.background === buttonBackground

        // Declared before the frame so that it is drawn behind it.
        K7vDropShadow {
            objectName: "buttonShadow"
            anchors.fill: buttonFrame
            source: buttonFrame
            horizontalOffset: 0
            verticalOffset: 2
            radius: 5
            samples: 11
            shadowEnabled: control.raised
        }

        Rectangle {
            id: buttonFrame

            objectName: "buttonFrame"
            anchors.fill: parent
            radius: control.radius
            border.width: 2
            color: control.down ? Style.colors.secondaryBackgroundColor : Style.colors.backgroudColor
            border.color: !control.enabled ? Style.colors.componentDisabledColor
                        : (control.hovered || control.visualFocus) ? control.borderColorHover
                        : control.borderColor
        }
    }

    FocusMark {}

    // Shows the pointing hand only; presses go on to the button.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: Qt.PointingHandCursor
    }
}
