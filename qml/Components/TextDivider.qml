import QtQuick
import QtQuick.Layouts
import K7vStyle

// A caption between two lines. `textAlign` Qt.AlignLeft drops the line before the caption,
// Qt.AlignRight the line after it; Qt.AlignHCenter keeps both, of equal length.
Item {
    id: textDivider

    property alias text: caption.text
    property alias font: caption.font
    property int textAlign: Qt.AlignHCenter
    property int lineWeight: 1
    property string lineColor: "gray"
    property string textColor: "#F9F9F9"

    implicitHeight: Math.max(caption.implicitHeight, lineWeight)

    RowLayout {
        id: row

        anchors.fill: parent

        Rectangle {
            id: leadingLine

            objectName: "leadingLine"
            visible: textDivider.textAlign !== Qt.AlignLeft
            Layout.fillWidth: true
            Layout.preferredHeight: textDivider.lineWeight
            color: textDivider.lineColor
        }

        Text {
            id: caption

            objectName: "caption"
            Layout.fillHeight: true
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
            Layout.fillWidth: true
            Layout.preferredHeight: textDivider.lineWeight
            color: textDivider.lineColor
        }
    }
}
