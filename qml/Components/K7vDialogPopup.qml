import QtQuick
import QtQuick.Layouts
import K7vStyle

// A frameless, application-modal window with a rounded panel holding a title, a message and a
// footer; derived dialogs declare their buttons as children, which land in the footer. Title and
// message are the application's own texts and may hold rich text: anything from a user, a file or
// a device placed into them must be escaped first.
Window {
    id: dialog

    default property alias footer: footerArea.data
    property alias title: titleText
    property alias message: messageText
    property alias columnSpacing: dialogColumn.spacing

    signal messageLinkActivated(var link)

    // Centres the dialog on `targetScreen` (the dialog's own screen when undefined), a little
    // above the middle: the heights of title and message count twice.
    function center(targetScreen) {
        const target = targetScreen === undefined ? dialog.screen : targetScreen
        dialog.x = target.width / 2 - dialog.width / 2 + target.virtualX
        dialog.y = target.height / 2 - (dialog.height + messageText.height + titleText.height) / 2 + target.virtualY
    }

    width: 300
    height: dialogColumn.implicitHeight + dialogColumn.anchors.topMargin + dialogColumn.anchors.bottomMargin
    modality: Qt.ApplicationModal
    // The window system may close a pop-up window on its own, e.g. on a click outside it.
    flags: Qt.Popup | Qt.FramelessWindowHint
    color: "transparent"

    Rectangle {
        id: panel

        objectName: "panel"
        anchors.fill: parent
        color: Style.colors.textPrimaryBackgroundColor
        radius: 10
        border.width: 3
        border.color: Style.colors.highlightColor
    }

    ColumnLayout {
        id: dialogColumn

        anchors.fill: parent
        anchors.topMargin: Style.largeMargin
        anchors.bottomMargin: Style.largeMargin
        anchors.leftMargin: 2 * Style.largeMargin
        anchors.rightMargin: 2 * Style.largeMargin
        spacing: 30

        Text {
            id: titleText

            objectName: "titleText"
            Layout.fillWidth: true
            visible: text !== ""
            text: ""
            font.family: Style.paragraphFont
            font.pixelSize: 24
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Style.colors.textColor
            linkColor: Style.colors.componentBaseColor
            onLinkActivated: (link) => dialog.messageLinkActivated(link)

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                cursorShape: titleText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }

        Text {
            id: messageText

            objectName: "messageText"
            Layout.fillWidth: true
            text: qsTr("Message")
            font.family: Style.paragraphFont
            font.pixelSize: titleText.visible ? 12 : 16
            font.bold: false
            wrapMode: Text.WordWrap
            color: Style.colors.textColor
            linkColor: Style.colors.componentBaseColor
            onLinkActivated: (link) => dialog.messageLinkActivated(link)

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                cursorShape: messageText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }

        Item {
            id: footerArea

            objectName: "footerArea"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
        }
    }
}
