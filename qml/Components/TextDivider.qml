import QtQuick
import K7vStyle

// A caption between two lines. `textAlign` Qt.AlignLeft drops the line before the caption,
// Qt.AlignRight the line after it; Qt.AlignHCenter keeps both, of equal length. Laid out with
// anchors rather than a layout: dividers come in every strip of a channel grid.
Item {
    id: textDivider

    property alias text: caption.text
    property alias font: caption.font
    property int textAlign: Qt.AlignHCenter
    property int lineWeight: 1
    property string lineColor: "gray"
    property string textColor: "#F9F9F9"
    // The gap between the caption and each line.
    readonly property int spacing: 5

    implicitHeight: Math.max(caption.implicitHeight, lineWeight)

    Rectangle {
        id: leadingLine

        objectName: "leadingLine"
        visible: textDivider.textAlign !== Qt.AlignLeft
        anchors.left: parent.left
        anchors.right: caption.left
        anchors.rightMargin: textDivider.spacing
        y: Math.round((textDivider.height - height) / 2)
        height: textDivider.lineWeight
        color: textDivider.lineColor
    }

    Text {
        id: caption

        objectName: "caption"
        x: textDivider.textAlign === Qt.AlignLeft ? 0
         : textDivider.textAlign === Qt.AlignRight ? textDivider.width - width
         : Math.round((textDivider.width - width) / 2)
        // Whole pixels, as a layout would size it.
        width: Math.ceil(implicitWidth)
        height: parent.height
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        textFormat: Text.PlainText
        text: "Divider"
        color: textDivider.textColor
        font.family: Style.headingFont
        font.pixelSize: 7
    }

    Rectangle {
        id: trailingLine

        objectName: "trailingLine"
        visible: textDivider.textAlign !== Qt.AlignRight
        anchors.left: caption.right
        anchors.leftMargin: textDivider.spacing
        anchors.right: parent.right
        y: Math.round((textDivider.height - height) / 2)
        height: textDivider.lineWeight
        color: textDivider.lineColor
    }
}
