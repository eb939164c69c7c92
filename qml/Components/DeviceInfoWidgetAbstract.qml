import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle

// The scrollable frame of a device's info tab: a read-only list of caption and value rows, one per
// entry of `widgetData`. An entry is {label, value, visible}, where `value` and `visible` are
// functions without arguments; both are evaluated as bindings, so a row follows whatever its
// functions read. A hidden row takes no space. Sends nothing and keeps nothing.
Flickable {
    id: infoWidget

    // A derived widget replaces the whole list.
    property var widgetData: [
        { "label": "Label 1", "value": () => "Value 1", "visible": () => true },
        { "label": "Label 2", "value": () => "Value 2", "visible": () => true }
    ]
    readonly property int contentPixelSize: 8
    readonly property int contentContainerHeight: 14
    readonly property int scrollbarWidth: 4
    readonly property int contentMargin: 5
    readonly property bool scrollBarShown: contentHeight > height

    clip: true
    contentWidth: width
    contentHeight: rowColumn.implicitHeight

    ScrollBar.vertical: K7vScrollBar {
        id: frameScrollBar

        objectName: "frameScrollBar"
        scrollbarWidth: infoWidget.scrollbarWidth
        policy: infoWidget.scrollBarShown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    ColumnLayout {
        id: rowColumn

        objectName: "rowColumn"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: infoWidget.contentMargin
        anchors.rightMargin: infoWidget.contentMargin + (infoWidget.scrollBarShown ? infoWidget.scrollbarWidth : 0)
        spacing: 0

        Repeater {
            model: infoWidget.widgetData

            delegate: Item {
                id: infoRow

                required property var modelData

                objectName: "infoRow_" + modelData.label
                visible: modelData.visible()
                Layout.fillWidth: true
                Layout.preferredHeight: infoWidget.contentContainerHeight

                RowLayout {
                    anchors.fill: parent
                    spacing: 3

                    Text {
                        id: labelText

                        objectName: "labelText"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        text: infoRow.modelData.label
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Style.colors.textColor
                        font.family: Style.headingFont
                        font.pixelSize: infoWidget.contentPixelSize
                    }

                    // Device values are drawn as plain text.
                    Text {
                        id: valueText

                        objectName: "valueText"
                        Layout.alignment: Qt.AlignVCenter
                        text: infoRow.modelData.value()
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Style.colors.textColor
                        font.family: Style.headingFont
                        font.pixelSize: infoWidget.contentPixelSize
                    }
                }
            }
        }
    }
}
