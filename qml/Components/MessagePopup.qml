import QtQuick
import QtQuick.Layouts

// A message with one Accept button. Accept emits `accepted`, Escape `rejected`; closing the
// window any other way emits nothing.
K7vDialogPopup {
    id: dialog

    property alias acceptButtonText: acceptButton.text
    property int buttonWidth: 100

    signal accepted()
    signal rejected()

    function accept() {
        accepted()
        close()
    }

    function reject() {
        rejected()
        close()
    }

    onVisibleChanged: {
        if (visible)
            // The popup may be gone by the time the call runs.
            Qt.callLater(() => { if (acceptButton) acceptButton.forceActiveFocus(Qt.TabFocusReason) }) // qmllint disable type
    }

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
