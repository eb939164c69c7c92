import QtQuick
import K7vStyle

// A titled box with a list of plain rounded rows, a building block for a filter panel.
Item {
    id: filterParameter

    property alias filterTitle: titleText.text
    property var filterListModel: ListModel {}

    implicitWidth: 100
    implicitHeight: 100

    Item {
        id: titleArea

        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40

        Text {
            id: titleText

            objectName: "titleText"
            anchors.centerIn: parent
            text: qsTr("Title")
            color: Style.colors.textColor
            font.family: Style.headingFont
            font.pixelSize: 20
            font.bold: true
        }
    }

    Rectangle {
        id: listArea

        objectName: "listArea"
        anchors.top: titleArea.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Style.mediumMargin
        anchors.rightMargin: Style.mediumMargin
        anchors.bottomMargin: Style.mediumMargin
        color: Style.colors.backgroudColor
        radius: 15

        ListView {
            id: filterList

            objectName: "filterList"
            anchors.fill: parent
            anchors.margins: Style.mediumMargin
            clip: true
            spacing: 3
            model: filterParameter.filterListModel
            delegate: Rectangle {
                width: ListView.view.width
                height: 26
                radius: 5
                color: Style.colors.secondaryBackgroundColor
            }
        }
    }
}
