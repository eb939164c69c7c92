import QtQuick
import K7vStyle

// What a channel strip shows in its transmitter panel, on every tab, while the channel names no
// transmitter: a short note that one is to be picked or typed.
Item {
    id: notSetWidget

    Text {
        id: noteText

        objectName: "noteText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Style.mediumMargin
        anchors.rightMargin: Style.mediumMargin
        anchors.topMargin: 12
        text: qsTr("Select or Enter a compatible Transmitter for this Channel View")
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
        lineHeight: 0.9
        color: Style.colors.textColor
        font.family: Style.headingFont
        font.pointSize: 6
        font.weight: Font.DemiBold
    }
}
