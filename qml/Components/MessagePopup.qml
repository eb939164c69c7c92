import QtQuick
import QtQuick.Layouts

// A message with one Accept button, its default: Enter accepts and emits `accepted`, Escape
// closes it and emits `rejected`; closing the window any other way emits nothing. The message is
// closed before its signal is emitted, so what follows belongs to the window it stood in front of.
K7vDialogPopup {
    id: dialog

    property alias acceptButtonText: acceptButton.text
    property int buttonWidth: 100

    signal accepted()
    signal rejected()

    function accept() {
        close()
        accepted()
    }

    function reject() {
        close()
        rejected()
    }

    defaultButton: acceptButton

    Shortcut {
        sequence: "Esc"
        context: Qt.WindowShortcut
        onActivated: dialog.reject()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 10

        // Pushes the button to the right edge.
        Item {
            Layout.fillWidth: true
        }

        K7vButton {
            id: acceptButton

            objectName: "acceptButton"
            Layout.preferredWidth: dialog.buttonWidth
            Layout.fillHeight: true
            Layout.fillWidth: false
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            raised: true
            text: qsTr("Accept")
            onClicked: dialog.accept()
        }
    }
}
