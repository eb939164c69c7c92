import QtQuick
import QtQuick.Controls.Basic as Basic

// The style's tool tip, also drawing every attached one: black, with a thin brand-coloured border.
// Padding, placement and margins are the Basic style's. The text is plain, never rich.
Basic.ToolTip {
    id: control

    contentItem: Text {
        text: control.text
        // Tool tips repeat names that devices and users give.
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        leftPadding: Style.smallMargin
        rightPadding: Style.smallMargin
        font.family: Style.paragraphFont
        font.pixelSize: 15
        color: Style.colors.textColor
    }

    background: Rectangle {
        color: Style.colors.backgroudColor
        border.width: 1
        border.color: Style.colors.brandColor
        radius: 5
    }
}
