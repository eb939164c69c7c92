import QtQuick
import QtQuick.Dialogs
import K7vShared

// The file dialog of the middlewares that asks where to write: its accept button says "Save", and a
// name typed without a suffix gets `suffix`. Its answer is `fileChosen` with the file as an absolute
// path (a typed name is taken in the folder the dialog shows), after the user has agreed to replace
// a file that exists; or `dropped` when the dialog or that question is turned down. The dialog
// itself never asks about an existing file, since it would ask about the name without the suffix.
// It shows in `mainWindow`, which also gives the question (createConfirmationPopup).
FileDialog {
    id: dialog

    property var mainWindow: null
    // Without the dot: "tps", "xlsx", "csv".
    property string suffix: ""
    // The replace question while it is open.
    property var replaceQuestion: null

    signal fileChosen(string file)
    signal dropped()

    function chosenFile() {
        return AppStore.DialogFilePath(selectedFile, currentFolder, suffix)
    }

    function askToReplace(file) {
        const popup = mainWindow.createConfirmationPopup()
        popup.width = 500
        popup.showAskAgain = false
        popup.message.textFormat = Text.PlainText
        popup.message.text = qsTr("This file already exists:") + "\n" + file + "\n\n" + qsTr("Do you want to replace it?")
        popup.acceptButtonText = qsTr("Replace")
        popup.rejectButtonText = qsTr("Cancel")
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
        popup.requestActivate()
    }

    parentWindow: mainWindow
    fileMode: FileDialog.SaveFile
    acceptLabel: qsTr("Save")
    defaultSuffix: suffix
    // The toolkit's type descriptions lack the options and their enumeration.
    options: FileDialog.DontConfirmOverwrite // qmllint disable

    onAccepted: {
        const file = chosenFile()
        if (file !== "" && AppStore.FileExists(file))
            askToReplace(file)
        else
            fileChosen(file)
    }
    onRejected: dropped()
}
