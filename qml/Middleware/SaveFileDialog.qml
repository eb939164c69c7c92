import QtQuick
import K7vShared

// The file dialog of the middlewares that asks where to write: its accept button says "Save", and a
// name typed gets `suffix` unless it ends with it. Its answer is `fileChosen` with the file as an
// absolute path (a typed name is taken in the folder the dialog shows), after the user has agreed
// to replace a file that exists; or `dropped` when the dialog or that question is turned down. The
// dialog itself never asks about an existing file, since it would ask about the name without the
// suffix. `mainWindow` gives the question (createConfirmationPopup).
AppFileDialog {
    id: dialog

    property var mainWindow: null
    // The replace question while it is open.
    property var replaceQuestion: null

    signal fileChosen(string file)
    signal dropped()

    function chosenFile() {
        return AppStore.DialogFilePath(selectedFile)
    }

    function askToReplace(file) {
        const popup = mainWindow.createConfirmationPopup(ownerWindow)
        popup.width = 500
        popup.showAskAgain = false
        popup.message.textFormat = Text.PlainText
        popup.message.text = qsTr("This file already exists:") + "\n" + file + "\n\n" + qsTr("Do you want to replace it?")
        popup.acceptButtonText = qsTr("Replace")
        popup.rejectButtonText = qsTr("Cancel")
        // Replacing loses the file that is there: Enter keeps it.
        popup.defaultAnswer = "reject"
        popup.accepted.connect(() => {
            dialog.replaceQuestion = null
            dialog.fileChosen(file)
        })
        popup.rejected.connect(() => {
            dialog.replaceQuestion = null
            dialog.dropped()
        })
        replaceQuestion = popup
        popup.show()
    }

    parentWindow: mainWindow
    saving: true

    onAccepted: {
        const file = chosenFile()
        if (file !== "" && AppStore.FileExists(file))
            askToReplace(file)
        else
            fileChosen(file)
    }
    onRejected: dropped()
}
