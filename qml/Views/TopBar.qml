import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle
import K7vShared
import "../Components"
import ".."

// The strip across the top of the main window: the maker's logo, the product title and the session
// link ID button. While the session has no link ID the link ID popup opens by itself, modal: only a
// link ID set or Escape closes it; once one is set it closes, and the button opens it as an ordinary
// popup.
Rectangle {
    id: topBar

    // The main window; the bar reads nothing from it.
    required property var rootWindow
    readonly property int sessionLinkId: {
        const value = Attributes.getValue(Stores.transmitter.attributes[Stores.transmitter.linkIdKey])
        return Utils.isValueValid(value) ? value : Devices.tx.linkIdUnsecured
    }
    // Where the logo leads.
    readonly property string makerWebSite: "https://www.example.com/"
    readonly property alias linkButton: linkButton
    readonly property alias linkIdPopup: linkIdPopup

    color: Style.colors.textPrimaryBackgroundColor

    onSessionLinkIdChanged: {
        if (sessionLinkId === Devices.tx.linkIdUnsecured)
            linkIdPopup.open()
        else
            linkIdPopup.close()
    }
    Component.onCompleted: {
        if (sessionLinkId === Devices.tx.linkIdUnsecured)
            linkIdPopup.open()
    }

    RowLayout {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Image {
            objectName: "logo"
            Layout.preferredWidth: 72
            Layout.preferredHeight: 27
            Layout.leftMargin: 12
            Layout.alignment: Qt.AlignVCenter
            source: "qrc:///Images/Logo.png"

            MouseArea {
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: Qt.openUrlExternally(topBar.makerWebSite)
            }
        }
    }

    Text {
        objectName: "title"
        anchors.fill: parent
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Style.colors.textColor
        font.family: Style.titleFont
        font.pixelSize: 32
        text: qsTr("Tessaphon")
    }

    RowLayout {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        K7vButton {
            id: linkButton

            // How far the button sits below the top of its row.
            readonly property real heightOffset: (parent.height - height) / 2

            objectName: "linkButton"
            Layout.preferredWidth: 78
            Layout.preferredHeight: 36
            Layout.rightMargin: 15
            Layout.alignment: Qt.AlignVCenter
            raised: true
            radius: 5
            font.family: Style.iconFont
            font.pixelSize: 24
            font.bold: false
            text: Style.icons.link
            buttonTextColor: topBar.sessionLinkId === Devices.tx.linkIdUnsecured ? Style.colors.yellowLEDColor
                                                                                 : Style.colors.greenLEDColor
            onClicked: linkIdPopup.open()

            // Its right edge flush with the button's, its top 8 px below the bar.
            SyncNotificationPopup {
                id: linkIdPopup

                objectName: "linkIdPopup"
                width: 370
                x: linkButton.width - width
                y: linkButton.height + (topBar.height - linkButton.height) / 2 + linkButton.heightOffset
                visible: false
                // At the first start it opens by itself: closed, it gives the keys to its button.
                successor: linkButton
                modal: topBar.sessionLinkId === Devices.tx.linkIdUnsecured
                closePolicy: topBar.sessionLinkId === Devices.tx.linkIdUnsecured
                             ? Popup.CloseOnEscape : Popup.CloseOnPressOutside | Popup.CloseOnEscape

                // Opened, it has the keyboard, in its field.
                onOpened: linkIdPanel.focusField()

                LinkIdNotificationPanel {
                    id: linkIdPanel

                    objectName: "linkIdPanel"
                    Layout.fillWidth: true
                    // Closes only once the store holds a link ID: a value it refused leaves none.
                    onAccepted: {
                        if (topBar.sessionLinkId !== Devices.tx.linkIdUnsecured)
                            linkIdPopup.close()
                    }
                }
            }
        }
    }
}
