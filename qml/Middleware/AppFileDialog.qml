import QtQuick

// A file dialog of the middlewares, for opening a file or (`saving`) for saving one: the widget
// file dialog AppStore.CreateFileDialog makes (the desktop's own where the platform offers one),
// transient for the window that asked for it. A save dialog opens with the keyboard in its name
// field and the base name of `selectedFile` selected there; Enter or Save takes the name typed, in
// the folder shown unless it is absolute, with `suffix` (without the dot) added unless the name
// ends with it. `accepted` follows with `selectedFile` the chosen file's URL and `currentFolder`
// the folder shown; `rejected` when the dialog is turned down.
QtObject {
    id: dialog

    property string title: ""
    property var nameFilters: []
    property bool saving: false
    // Without the dot: "tps", "xlsx", "csv".
    property string suffix: ""
    property url currentFolder
    property url selectedFile
    // The window the dialog stands for when no window of ours has the keyboard.
    property var parentWindow: null
    // The dialog itself; it goes with this object.
    readonly property var box: AppStore.CreateFileDialog(dialog)
    // The window the dialog was shown for: a question or message that follows its answer belongs
    // there too. Null before it is shown.
    readonly property var ownerWindow: box.ownerWindow
    readonly property Connections boxConnections: Connections {
        function onAccepted() {
            dialog.currentFolder = dialog.box.currentFolder
            dialog.selectedFile = dialog.box.selectedFile
            dialog.accepted()
        }

        function onRejected() {
            dialog.rejected()
        }

        target: dialog.box
    }

    signal accepted()
    signal rejected()

    function open() {
        box.title = title
        box.nameFilters = nameFilters
        box.saving = saving
        box.suffix = suffix
        box.currentFolder = currentFolder
        box.selectedFile = selectedFile
        box.parentWindow = parentWindow
        box.open()
    }

    // Turns the dialog down, as its Cancel does.
    function reject() {
        box.close()
        rejected()
    }

    onCurrentFolderChanged: box.currentFolder = currentFolder
}
