import QtQml
import QtQuick
import Qt.labs.settings
import Qt.labs.platform as Platform
import QuickFlux 1.1
import K7vShared
import K7vStyle
import ".."

// The first link of the main window's chain. Completes the session and file actions before the
// stores see them: asks for their files, offers to save an out-of-date session before a new
// session, a loaded one or the end of the run, and replays the held action once the user has
// answered. A close of the main window becomes CloseApplication. While a session file is opened, these
// actions wait until it is in and are then taken as if raised at that moment: the question names the
// session then open, and a save writes what the person has seen. A close during an import waits the
// same way, and the save question follows. A quit during an Open (the window closed, Alt+F4, File ›
// Quit, as a termination signal does) ends the run at once, writing nothing: the person answered for
// the session that was open before choosing the file, and the file is left as it is. One question at
// a time: while the save prompt or a file dialog is open, further session and file actions are
// dropped. The actions get
// the chosen files as absolute paths, with the suffix of their kind on a name typed without one. A
// session save, an export or a heartbeat log that fails is shown in a message in the main window, and
// so is a last session that could not be opened at start-up.
Middleware {
    id: middleware

    property var mainWindow: null
    readonly property string s_szType: "type"
    readonly property string s_szMessageKey: "message"
    readonly property string s_szSaveAsMessageKey: "fileUrlString"
    readonly property string s_szLoadMessageKey: "fileUrlString"
    readonly property string s_szImportFileNameKey: "szFileUrlString"
    readonly property string s_szExportFileNameKey: "szFileUrlString"
    // The held actions, front first; at most the one the user is being asked about.
    property var dispatchStack: []
    // The session and file actions raised while a file is read, in order, as [type, message].
    property var waitingForReading: []
    property var saveFileDialog: null
    property var loadFileDialog: null
    property var importFileDialog: null
    property var exportFileDialog: null
    // The save prompt while it is open.
    property var saveConfirmationPopup: null
    // Whether accepting the open Save As dialog replays the held list.
    property bool saveAsProcessesStack: false
    readonly property var heldTypes: [ActionTypes.SaveSession, ActionTypes.SaveAsSession, ActionTypes.LoadSession,
        ActionTypes.NewSession, ActionTypes.CloseApplication, ActionTypes.ImportInventory,
        ActionTypes.ExportInventory]
    // The folders the dialogs open in, each a file URL as text; kept across runs.
    readonly property AppSettingsGroup appSettings: AppSettingsGroup {}
    readonly property Component fileDialogComponent: Component {
        AppFileDialog {}
    }
    readonly property Component saveFileDialogComponent: Component {
        SaveFileDialog {}
    }
    // The failure messages on screen, by their text: the same failure is shown once at a time.
    property var failureMessages: ({})
    // While the answer of a file dialog is passed on: the window the dialog was shown for, where a
    // failure is told.
    property var actingWindow: null
    readonly property bool mainWindowShown: mainWindow !== null && mainWindow.visible
    // Shortens a file's name to the width of a message, in the middle, so that both the start of
    // its path and its own name stay visible.
    readonly property TextMetrics fileNameMetrics: TextMetrics {
        elide: Text.ElideMiddle
    }
    // A file that takes more than half a second to read is shown as being opened (a workbook as
    // being imported) until it is in, with how much of it is taken once the stores take it.
    property string readingShown: ""
    // Where it is shown: the window the person acted in (Show Configuration for an import).
    property var readingWindow: null
    readonly property Timer readingTimer: Timer {
        interval: 500
        onTriggered: middleware.showReading()
    }

    function showReading() {
        if (AppStore.readingFile === "" || readingWindow === null)
            return
        const path = AppStore.readingFile
        readingShown = (AppStore.readingImport ? qsTr("Importing ") : qsTr("Opening "))
                + path.substring(path.lastIndexOf("/") + 1) + "\u2026"
                + (AppStore.readingPercent >= 0 ? " " + AppStore.readingPercent + "%" : "")
        readingWindow.showToastMessage(readingShown, 3600000)
    }

    // The toast goes as soon as the stores have taken what was read, or refused it: before an
    // action that waited for the file is taken, so that no question shows beside a count that has
    // stopped short of its end.
    function endReadingShown() {
        if (readingShown !== "" && Utils.isValueValid(readingWindow))
            readingWindow.hideToastMessage(readingShown)
        readingShown = ""
        readingWindow = null
    }

    component AppSettingsGroup: Settings {
        readonly property string homeFolder: String(Platform.StandardPaths.writableLocation(
                                                        Platform.StandardPaths.HomeLocation))
        property string sessionSaveFolder: homeFolder
        property string sessionLoadFolder: homeFolder
        property string inventoryImportFolder: homeFolder
        property string inventoryExportFolder: homeFolder

        category: "AppSettings"
    }

    function dispatch(type, message) {
        if (type === ActionTypes.CloseApplication && AppStore.readingFile !== "" && !AppStore.readingImport) {
            endRunDuringOpen()
            return
        }
        if (AppStore.readingFile !== "" && (AppStore.readingImport ? type === ActionTypes.CloseApplication
                                                                   : heldTypes.indexOf(type) >= 0)) {
            waitForReading(type, message)
            return
        }
        if (heldTypes.indexOf(type) >= 0 && isAsking()) {
            console.warn("Dropped " + type + ": a question about the session is open")
            return
        }
        switch (type) {
        case ActionTypes.SaveSession:
            if (AppStore.HasActiveSessionFile())
                next(type, message)
            else
                sessionSaveAsFileDialog(false)
            return
        case ActionTypes.SaveAsSession:
            sessionSaveAsFileDialog(false)
            return
        case ActionTypes.LoadSession:
            clearDispatchStack()
            sessionLoadFileDialog(false)
            return
        case ActionTypes.NewSession:
        case ActionTypes.CloseApplication:
            if (!AppStore.isSessionOutOfDate) {
                next(type, message)
                return
            }
            clearDispatchStack()
            addDispatch(makeEntry(type, {}))
            showSaveConfirmationDialog()
            return
        case ActionTypes.ImportInventory:
            clearDispatchStack()
            addDispatch(makeEntry(type, message))
            inventoryImportFileDialog()
            return
        case ActionTypes.ExportInventory:
            clearDispatchStack()
            addDispatch(makeEntry(type, message))
            inventoryExportFileDialog()
            return
        }
        next(type, message)
    }

    // A quit while a session file is read or restored: every event loop ends, and with them the
    // reading, which ends the process with exit code 0 and nothing written, as a termination signal
    // does then.
    function endRunDuringOpen() {
        console.info("Quit while " + AppStore.readingFile + " opens: the run ends")
        Qt.exit(0)
    }

    // Holds a session or file action until the file being read is in; the same action once.
    function waitForReading(type, message) {
        if (waitingForReading.some(entry => entry[0] === type))
            return
        console.info("Waiting for " + AppStore.readingFile + " before " + type)
        waitingForReading = [...waitingForReading, [type, message]]
    }

    // Takes the actions that waited for a file, now that it is in; what a question leaves open is
    // dropped as it would have been then.
    function takeWaitingActions() {
        if (AppStore.readingFile !== "")
            return
        const entries = waitingForReading
        waitingForReading = []
        for (const entry of entries)
            dispatch(entry[0], entry[1])
    }

    // The save prompt or a file dialog is open.
    function isAsking() {
        return Utils.isValueValid(saveConfirmationPopup) || Utils.isValueValid(saveFileDialog)
                || Utils.isValueValid(loadFileDialog) || Utils.isValueValid(importFileDialog)
                || Utils.isValueValid(exportFileDialog)
    }

    function makeEntry(type, message) {
        const entry = {}
        entry[s_szType] = type
        entry[s_szMessageKey] = message
        return entry
    }

    function clearDispatchStack() {
        dispatchStack = []
    }

    function addDispatch(entry) {
        dispatchStack = [entry, ...dispatchStack]
    }

    function processDispatchStack() {
        const entries = dispatchStack
        for (const entry of entries)
            next(entry[s_szType], entry[s_szMessageKey])
    }

    function getDispatchFromStack(type) {
        return dispatchStack.find(entry => entry[s_szType] === type)
    }

    // Passes on a save; the held action follows only when the session is saved now (a save runs
    // to its end before `next` returns).
    function saveThenReplay(type, message) {
        next(type, message)
        if (dispatchStack.length === 0)
            return
        if (AppStore.isSessionOutOfDate) {
            console.warn("The session was not saved; " + dispatchStack.map(entry => entry[s_szType]).join(", ")
                         + " dropped")
            clearDispatchStack()
            return
        }
        processDispatchStack()
    }

    // A dialog that asks for a file to open.
    function openFileDialog(title, nameFilter, folder) {
        const dialog = fileDialogComponent.createObject(middleware)
        dialog.parentWindow = mainWindow
        dialog.title = title
        dialog.nameFilters = [nameFilter]
        dialog.currentFolder = folder
        return dialog
    }

    // A dialog that asks where to write; `suffix` without the dot.
    function openSaveFileDialog(title, nameFilter, suffix, folder) {
        const dialog = saveFileDialogComponent.createObject(middleware)
        dialog.mainWindow = mainWindow
        dialog.title = title
        dialog.nameFilters = [nameFilter]
        dialog.suffix = suffix
        dialog.currentFolder = folder
        return dialog
    }

    // The file an open dialog names, as an absolute path.
    function chosenFile(dialog) {
        return AppStore.DialogFilePath(dialog.selectedFile)
    }

    function sessionFilter() {
        return qsTr("Session Files (*.") + AppStore.GetSessionFileExtension() + ")"
    }

    function sessionSaveAsFileDialog(fProcessStack) {
        if (Utils.isValueValid(saveFileDialog))
            return
        saveAsProcessesStack = fProcessStack
        const dialog = openSaveFileDialog(qsTr("Save: Select Session File Name"), sessionFilter(),
                                          AppStore.GetSessionFileExtension(), appSettings.sessionSaveFolder)
        dialog.fileChosen.connect(onSaveAsDialogAccepted)
        dialog.dropped.connect(() => {
            middleware.clearDispatchStack()
            middleware.closeDialog("saveFileDialog")
        })
        saveFileDialog = dialog
        dialog.open()
    }

    function onSaveAsDialogAccepted(file) {
        const dialog = saveFileDialog
        appSettings.sessionSaveFolder = String(dialog.currentFolder)
        const saveAs = {}
        saveAs[s_szSaveAsMessageKey] = file
        actingWindow = dialog.ownerWindow
        if (saveAsProcessesStack)
            saveThenReplay(ActionTypes.SaveAsSession, saveAs)
        else
            next(ActionTypes.SaveAsSession, saveAs)
        actingWindow = null
        closeDialog("saveFileDialog")
    }

    function sessionLoadFileDialog(fProcessStack) {
        if (Utils.isValueValid(loadFileDialog))
            return
        const dialog = openFileDialog(qsTr("Load: Select Session File"), sessionFilter(),
                                      appSettings.sessionLoadFolder)
        dialog.accepted.connect(onLoadDialogAccepted)
        dialog.rejected.connect(() => middleware.closeDialog("loadFileDialog"))
        loadFileDialog = dialog
        dialog.open()
    }

    function onLoadDialogAccepted() {
        const dialog = loadFileDialog
        appSettings.sessionLoadFolder = String(dialog.currentFolder)
        const load = {}
        load[s_szLoadMessageKey] = chosenFile(dialog)
        const owner = dialog.ownerWindow
        // Closed before the file is opened: a key pressed while a large one is read (Ctrl+O, Ctrl+S)
        // is then taken, not dropped as if the dialog were still asking.
        closeDialog("loadFileDialog")
        if (AppStore.isSessionOutOfDate) {
            clearDispatchStack()
            addDispatch(makeEntry(ActionTypes.LoadSession, load))
            showSaveConfirmationDialog()
        } else {
            actingWindow = owner
            next(ActionTypes.LoadSession, load)
            actingWindow = null
        }
    }

    function inventoryImportFileDialog() {
        if (Utils.isValueValid(importFileDialog))
            return
        const dialog = openFileDialog(qsTr("Import: Select Import File Name"), qsTr("Excel Import Files (*.xlsx)"),
                                      appSettings.inventoryImportFolder)
        dialog.accepted.connect(onImportDialogAccepted)
        dialog.rejected.connect(() => {
            middleware.clearDispatchStack()
            middleware.closeDialog("importFileDialog")
        })
        importFileDialog = dialog
        dialog.open()
    }

    function onImportDialogAccepted() {
        const dialog = importFileDialog
        appSettings.inventoryImportFolder = String(dialog.currentFolder)
        const file = chosenFile(dialog)
        const owner = dialog.ownerWindow
        // Closed before the workbook is read, as an opened session's dialog is.
        closeDialog("importFileDialog")
        actingWindow = owner
        completeInventoryDispatch(ActionTypes.ImportInventory, s_szImportFileNameKey, file)
        actingWindow = null
    }

    function inventoryExportFileDialog() {
        if (Utils.isValueValid(exportFileDialog))
            return
        const dialog = openSaveFileDialog(qsTr("Export: Select Export File Name"), qsTr("Excel Export Files (*.xlsx)"),
                                          "xlsx", appSettings.inventoryExportFolder)
        dialog.fileChosen.connect(onExportDialogAccepted)
        dialog.dropped.connect(() => {
            middleware.clearDispatchStack()
            middleware.closeDialog("exportFileDialog")
        })
        exportFileDialog = dialog
        dialog.open()
    }

    function onExportDialogAccepted(file) {
        const dialog = exportFileDialog
        appSettings.inventoryExportFolder = String(dialog.currentFolder)
        actingWindow = dialog.ownerWindow
        completeInventoryDispatch(ActionTypes.ExportInventory, s_szExportFileNameKey, file)
        actingWindow = null
        closeDialog("exportFileDialog")
    }

    // Puts the chosen file into the held action of `type`, keeping the rest of its message.
    function completeInventoryDispatch(type, fileKey, file) {
        const entry = getDispatchFromStack(type)
        if (entry === undefined)
            return
        entry[s_szMessageKey][fileKey] = file
        processDispatchStack()
    }

    function closeDialog(dialogProperty) {
        const dialog = middleware[dialogProperty]
        middleware[dialogProperty] = null
        if (Utils.isValueValid(dialog))
            dialog.destroy()
    }

    function showSaveConfirmationDialog() {
        const popup = mainWindow.createConfirmationPopup()
        popup.width = 500
        popup.showAskAgain = false
        // The session name comes from a file name.
        popup.message.textFormat = Text.PlainText
        popup.message.text = qsTr("Do you want to save changes to session: '") + mainWindow.getSessionName() + "'?"
        popup.acceptButtonText = qsTr("Save")
        popup.rejectButtonText = qsTr("Discard")
        popup.cancelButtonText = qsTr("Cancel")
        popup.accepted.connect(onSaveConfirmationAccepted)
        popup.rejected.connect(onSaveConfirmationRejected)
        popup.canceled.connect(onSaveConfirmationCanceled)
        saveConfirmationPopup = popup
        popup.show()
    }

    function onSaveConfirmationAccepted() {
        saveConfirmationPopup = null
        if (AppStore.HasActiveSessionFile())
            saveThenReplay(ActionTypes.SaveSession, {})
        else
            sessionSaveAsFileDialog(true)
    }

    function onSaveConfirmationRejected() {
        saveConfirmationPopup = null
        processDispatchStack()
    }

    function onSaveConfirmationCanceled() {
        saveConfirmationPopup = null
        clearDispatchStack()
    }

    // A message in the window the person acted in: what failed, the file and why. The texts come
    // from a file name and the system, so they are shown as plain text. The message, or null when
    // the same one is on screen already.
    function showFileFailure(what, file, reason, ownerWindow) {
        const key = what + "\n" + file + "\n" + reason
        if (Utils.isValueValid(failureMessages[key]))
            return null
        const owner = Utils.isValueValid(ownerWindow) ? ownerWindow
                                                     : Utils.isValueValid(actingWindow) ? actingWindow : undefined
        const popup = mainWindow.createMessagePopup(owner)
        popup.width = 500
        popup.title.textFormat = Text.PlainText
        popup.title.text = what
        popup.message.textFormat = Text.PlainText
        fileNameMetrics.font = popup.message.font
        fileNameMetrics.elideWidth = popup.width - 4 * Style.largeMargin - 8
        fileNameMetrics.text = file
        popup.message.text = fileNameMetrics.elidedText + (reason !== "" ? "\n\n" + reason : "")
        popup.acceptButtonText = qsTr("OK")
        failureMessages[key] = popup
        popup.closing.connect(() => delete middleware.failureMessages[key])
        popup.show()
        return popup
    }

    // A start-up failure (a map AppStore.TakeStartUpFailure hands out: "what", "file", "reason"), in
    // the same message as a failed save; null for an empty map or a message already shown.
    function showStartUpFailure(failure) {
        if (!Utils.isValueValid(failure) || !Utils.isValueValid(failure.what))
            return null
        const reason = Utils.isValueValid(failure.reason) ? String(failure.reason) : ""
        const untitled = AppStore.HasActiveSessionFile() ? "" : qsTr("An untitled session is open.")
        return showFileFailure(String(failure.what), String(failure.file),
                               reason + (reason !== "" && untitled !== "" ? "\n\n" : "") + untitled, mainWindow)
    }

    // Everything that went wrong at start-up, one message after the other.
    function showStartUpFailures() {
        const failure = AppStore.TakeStartUpFailure()
        if (!Utils.isValueValid(failure) || !Utils.isValueValid(failure.what))
            return
        const popup = showStartUpFailure(failure)
        if (popup === null)
            showStartUpFailures()
        else
            popup.closing.connect(() => Qt.callLater(middleware.showStartUpFailures)) // qmllint disable type
    }

    function startAppUpdate() {
        if (AppStore.StartAppUpdate())
            mainWindow.close()
    }

    // Start-up problems are told once the main window is on screen.
    onMainWindowShownChanged: {
        if (mainWindowShown)
            Qt.callLater(middleware.showStartUpFailures) // qmllint disable type
    }

    readonly property Connections mainWindowConnections: Connections {
        function onClosing(close) {
            close.accepted = false
            AppActions.CloseApplication()
        }

        target: middleware.mainWindow
    }

    readonly property Connections appStoreConnections: Connections {
        function onFileOperationFailed(what, file, reason) {
            middleware.showFileFailure(what, file, reason)
        }

        function onReadingFileChanged() {
            if (AppStore.readingFile !== "") {
                const acting = middleware.actingWindow
                middleware.readingWindow = Utils.isValueValid(acting) && typeof acting.showToastMessage === "function"
                        ? acting : middleware.mainWindow
                middleware.readingTimer.restart()
                return
            }
            middleware.readingTimer.stop()
            middleware.endReadingShown()
            // Once the action that read the file has ended.
            if (middleware.waitingForReading.length > 0)
                Qt.callLater(middleware.takeWaitingActions) // qmllint disable type
        }

        function onReadingPercentChanged() {
            if (middleware.readingShown !== "" && AppStore.readingFile !== "")
                middleware.showReading()
        }

        function onIsAppUpdateAvailableChanged() {
            if (!AppStore.isAppUpdateAvailble)
                return
            const popup = middleware.mainWindow.createConfirmationPopup()
            popup.width = 450
            popup.showAskAgain = false
            popup.message.text = qsTr("A Tessaphon update is available.")
                    + qsTr("Would you like to download and install the ") + qsTr("update now?")
            popup.acceptButtonText = qsTr("Yes")
            popup.rejectButtonText = qsTr("No")
            popup.accepted.connect(middleware.startAppUpdate)
            popup.show()
            popup.requestActivate()
        }

        target: AppStore
    }
}
