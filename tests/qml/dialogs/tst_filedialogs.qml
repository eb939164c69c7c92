import QtQuick
import QtTest
import Qt.labs.platform as Platform
import K7vShared
import "qrc:/"
import "qrc:/Components"
import ".."

// Steps of check_file_dialogs.py, one process each, sharing one home folder: the middlewares' own
// file dialogs, driven as a user drives them. A name is typed into the dialog's name field, which
// has the keyboard when the dialog opens, and Enter pressed (or Save clicked), through the runner's
// `widgetInput` (the dialog is a widget window); the chain then passes the action on to the real
// stores. The driver prepares the folders and files between the steps and reads what the steps
// wrote (openpyxl for workbooks, csv for heartbeat logs).
K7vTestCase {
    id: testCase

    property var host: null

    name: "FileDialogs"
    when: windowShown
    visible: true
    width: 200
    height: 100

    Component {
        id: hostComponent

        MiddlewareHost {
            // Everything reaches the stores here but what would end the run or touch devices.
            notPassedOn: [ActionTypes.CloseApplication, ActionTypes.SetDeviceConfigRequest]
            width: 1000
            height: 700
        }
    }

    // A fresh, empty and saved session, then the chain.
    function init() {
        AppActions.NewSession()
        verify(!AppStore.isSessionOutOfDate)
        host = createTemporaryObject(hostComponent, testCase)
        verify(host)
        host.requestActivate()
        tryCompare(host, "active", true)
    }

    function homeFolder() {
        return String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation))
                .replace(/^file:\/\//, "").replace(/\/+$/, "")
    }

    function folderUrl(folder) {
        return "file://" + homeFolder() + (folder === "" ? "" : "/" + folder)
    }

    // The dialog on screen with its name field holding the keyboard and the name proposed there
    // (none, or one without a suffix) selected in full; what the field shows.
    function waitForNameField(dialog) {
        tryVerify(() => dialog.box.visible, 30000, "the dialog is on screen")
        tryVerify(() => dialog.box.nameField().focused === true, 30000, "the name field has the keyboard")
        const field = dialog.box.nameField()
        compare(field.selectedText, field.text)
        return field
    }

    // Types `name` into the dialog's name field as a person does, in place of what it held, and
    // presses Enter; or with `clickSave`, clicks Save.
    function typeAndSave(dialog, folder, name, clickSave) {
        dialog.currentFolder = folderUrl(folder)
        waitForNameField(dialog)
        verify(widgetInput.type(name))
        compare(dialog.box.nameField().text, name)
        if (clickSave)
            verify(widgetInput.clickButton("Save"), "Save is enabled by the typed name")
        else
            verify(widgetInput.key(Qt.Key_Return))
    }

    // Exactly one message is on screen, and stays the only one while the events of `ms`
    // milliseconds are handled.
    function expectOneMessage(ms) {
        tryVerify(() => messagePopups().length >= 1, 60000, "a message is shown")
        for (let waited = 0; waited < ms; waited += 50) {
            compare(messagePopups().length, 1)
            wait(50)
        }
        return messagePopups()[0]
    }

    function lastRecorded(type) {
        const entries = host.recorded.filter(entry => entry.type === type)
        return entries.length > 0 ? entries[entries.length - 1].message : null
    }

    function messagePopups() {
        return host.popups.filter(popup => Utils.isValueValid(popup) && popup.visible
                                  && popup.rejectButtonText === undefined)
    }

    function sessionFileName() {
        return Attributes.getValue(AppStore.storeAttributeModel["sessionFileName"])
    }

    function makeSessionOutOfDate() {
        AppActions.AddFreqToInventory({ "frequency": 470 + 0.025 * (Frequencies.model.count + 1) })
        verify(AppStore.isSessionOutOfDate)
    }

    // Save As with a typed name: the file gets the session suffix once, and becomes the session.
    function test_saveAs_data() {
        return [
            { tag: "typed without suffix", typed: "gala", file: "gala.tps" },
            { tag: "typed with suffix", typed: "gala2.tps", file: "gala2.tps" },
            { tag: "a dot in the name", typed: "St.Paul", file: "St.Paul.tps" },
            { tag: "the suffix in upper case", typed: "show.TPS", file: "show.TPS" },
            { tag: "a colon in the name", typed: "act1:intro", file: "act1:intro.tps" },
            { tag: "clicked Save", typed: "clicked", file: "clicked.tps", clickSave: true }
        ]
    }

    function test_saveAs(data) {
        makeSessionOutOfDate()
        AppActions.SaveAsSession("")
        const dialog = host.applicationMiddleware.saveFileDialog
        verify(dialog)
        typeAndSave(dialog, "sessions", data.typed, data.clickSave === true)
        tryCompare(host.applicationMiddleware, "saveFileDialog", null)
        const sent = lastRecorded(ActionTypes.SaveAsSession)
        verify(sent)
        // What reached the store has no "file:" scheme: the dialog's typed name, resolved.
        compare(sent.fileUrlString, homeFolder() + "/sessions/" + data.file)
        verify(AppStore.FileExists(homeFolder() + "/sessions/" + data.file))
        verify(!AppStore.FileExists(homeFolder() + "/sessions/" + data.file + ".tps"))
        compare(sessionFileName(), homeFolder() + "/sessions/" + data.file)
        compare(host.getSessionName(), data.file)
        verify(!AppStore.isSessionOutOfDate)
        compare(messagePopups().length, 0)
    }

    // The session saved by test_saveAs opens again by its name typed into the dialog's name field
    // and Enter: a path as typed, or without the suffix, which the filter's suffix completes.
    function test_openByPath_data() {
        return [
            { tag: "absolute path", typed: homeFolder() + "/sessions/gala.tps" },
            { tag: "relative, without the suffix", typed: "sessions/gala" },
            { tag: "in the home folder, without the suffix", typed: "~/sessions/gala" }
        ]
    }

    function test_openByPath(data) {
        compare(Frequencies.model.count, 0)
        AppActions.LoadSession("")
        const dialog = host.applicationMiddleware.loadFileDialog
        verify(dialog)
        dialog.currentFolder = folderUrl("")
        waitForNameField(dialog)
        verify(widgetInput.type(data.typed))
        compare(dialog.box.nameField().text, data.typed)
        verify(widgetInput.key(Qt.Key_Return))
        tryCompare(host.applicationMiddleware, "loadFileDialog", null)
        const sent = lastRecorded(ActionTypes.LoadSession)
        verify(sent)
        compare(sent.fileUrlString, homeFolder() + "/sessions/gala.tps")
        compare(sessionFileName(), homeFolder() + "/sessions/gala.tps")
        compare(Frequencies.model.count, 1)
        verify(!AppStore.isSessionOutOfDate)
    }

    // Saving over an existing file asks first; "Cancel" writes nothing.
    function test_replaceAsksFirst_data() {
        return [
            { tag: "replace", answer: "accept", saved: true },
            { tag: "cancel", answer: "reject", saved: false }
        ]
    }

    function test_replaceAsksFirst(data) {
        makeSessionOutOfDate()
        AppActions.SaveAsSession("")
        const dialog = host.applicationMiddleware.saveFileDialog
        typeAndSave(dialog, "sessions", "gala")
        tryVerify(() => Utils.isValueValid(dialog.replaceQuestion) && dialog.replaceQuestion.visible)
        const question = dialog.replaceQuestion
        compare(question.message.textFormat, Text.PlainText)
        verify(question.message.text.indexOf(homeFolder() + "/sessions/gala.tps") >= 0)
        compare([question.acceptButtonText, question.rejectButtonText], ["Replace", "Cancel"])
        // Nothing has reached the store while the question stands.
        compare(lastRecorded(ActionTypes.SaveAsSession), null)
        verify(host.applicationMiddleware.isAsking())
        if (data.answer === "accept")
            question.accept()
        else
            question.reject()
        tryCompare(host.applicationMiddleware, "saveFileDialog", null)
        compare(lastRecorded(ActionTypes.SaveAsSession) !== null, data.saved)
        compare(AppStore.isSessionOutOfDate, !data.saved)
    }

    // A save that fails says so in the window, and the session keeps its name and its unsaved mark.
    function test_failedSave_data() {
        return [
            { tag: "folder that does not exist", folder: "", typed: "gone/gala", file: "gone/gala.tps" },
            { tag: "folder that cannot be written", folder: "locked", typed: "gala", file: "locked/gala.tps" },
            { tag: "a name of spaces", folder: "sessions", typed: "   ", file: "sessions/   " }
        ]
    }

    function test_failedSave(data) {
        makeSessionOutOfDate()
        AppActions.SaveAsSession("")
        typeAndSave(host.applicationMiddleware.saveFileDialog, data.folder, data.typed)
        tryCompare(host.applicationMiddleware, "saveFileDialog", null)
        const message = expectOneMessage(1000)
        compare(message.title.text, "The session was not saved")
        compare(message.title.textFormat, Text.PlainText)
        compare(message.message.textFormat, Text.PlainText)
        verify(message.message.text.indexOf(homeFolder() + "/" + data.file + "\n") === 0, message.message.text)
        verify(AppStore.isSessionOutOfDate)
        compare(sessionFileName(), "")
        compare(host.getSessionName(), "Untitled")
        message.accept()
        tryVerify(() => messagePopups().length === 0)
    }

    // A typed name that names a folder enters it and empties the name field, as the desktop's
    // dialogs do; the name typed next is saved there.
    function test_typedFolderIsEntered_data() {
        const home = homeFolder()
        return [
            { tag: "relative", folder: "", typed: "typed", shown: home + "/typed", name: "t1" },
            { tag: "trailing slash", folder: "", typed: "typed/", shown: home + "/typed", name: "t2" },
            { tag: "absolute", folder: "sessions", typed: home + "/typed/inner", shown: home + "/typed/inner",
              name: "t3" },
            { tag: "up", folder: "typed/inner", typed: "..", shown: home + "/typed", name: "t4" },
            { tag: "home", folder: "typed", typed: "~", shown: home, name: "t5" },
            { tag: "in the home folder", folder: "sessions", typed: "~/typed", shown: home + "/typed", name: "t6" }
        ]
    }

    function test_typedFolderIsEntered(data) {
        makeSessionOutOfDate()
        AppActions.SaveAsSession("")
        const dialog = host.applicationMiddleware.saveFileDialog
        typeAndSave(dialog, data.folder, data.typed)
        tryVerify(() => dialog.box.nameField().text === "", 30000, "the name field is emptied")
        verify(dialog.box.visible, "the dialog stays open")
        compare(host.applicationMiddleware.saveFileDialog, dialog)
        compare(decodeURIComponent(String(dialog.box.currentFolder)), "file://" + data.shown)
        compare(lastRecorded(ActionTypes.SaveAsSession), null)
        verify(widgetInput.type(data.name))
        verify(widgetInput.key(Qt.Key_Return))
        tryCompare(host.applicationMiddleware, "saveFileDialog", null)
        compare(lastRecorded(ActionTypes.SaveAsSession).fileUrlString, data.shown + "/" + data.name + ".tps")
        verify(AppStore.FileExists(data.shown + "/" + data.name + ".tps"))
        compare(messagePopups().length, 0)
    }

    function addShow() {
        for (const frequency of [470.125, 512.002])
            AppActions.AddFreqToInventory({ [Frequencies.freqKey]: frequency })
        AppActions.AddChannelToInventory({ "name": "Lead", "txId": "12", "frequency": 470.125 }, [])
        AppActions.AddChannelToInventory({ "name": "Bass", "txId": "13", "frequency": 512.002 }, [])
        tryCompare(ChannelStore.channelInventory, "count", 2)
    }

    // The channel list window's export and a frequency export to typed names; the driver reads the
    // workbooks with openpyxl.
    function test_export_data() {
        return [
            { tag: "channel list", ids: ["channelInventory", "frequencyInventory"], typed: "show" },
            { tag: "frequencies", ids: ["frequencyInventory"], typed: "freqs.xlsx" }
        ]
    }

    function test_export(data) {
        addShow()
        AppActions.ExportInventory("", data.ids)
        const dialog = host.applicationMiddleware.exportFileDialog
        verify(dialog)
        typeAndSave(dialog, "exports", data.typed)
        tryCompare(host.applicationMiddleware, "exportFileDialog", null)
        const sent = lastRecorded(ActionTypes.ExportInventory)
        verify(sent)
        const file = homeFolder() + "/exports/" + data.typed.replace(/\.xlsx$/, "") + ".xlsx"
        compare(sent.szFileUrlString, file)
        compare(sent.inventoryIds, data.ids)
        tryVerify(() => AppStore.FileExists(file), 60000)
        compare(messagePopups().length, 0)
    }

    // An export onto a file that is no workbook: asked to replace it, the user agrees; the stores
    // leave it alone and the window says so once.
    function test_exportOntoATextFile() {
        addShow()
        AppActions.ExportInventory("", ["channelInventory", "frequencyInventory"])
        const dialog = host.applicationMiddleware.exportFileDialog
        typeAndSave(dialog, "exports", "notes")
        tryVerify(() => Utils.isValueValid(dialog.replaceQuestion) && dialog.replaceQuestion.visible)
        dialog.replaceQuestion.accept()
        const message = expectOneMessage(1000)
        compare(message.title.text, "The spreadsheet was not exported")
        compare(message.message.text, homeFolder() + "/exports/notes.xlsx\n\n"
                + "The file is not a workbook. It was left as it is.")
    }

    // The heartbeat log to a typed name: the file gets ".csv" and its header line.
    function test_heartbeatLog() {
        verify(TestDevices.addGateway("1001", "Stage", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
        verify(TestDevices.relayHeartbeat("300", "1001", -50, {}))
        tryVerify(() => TransmitterStore.connectedTransmitters.indexOf("modelUuid", "300") >= 0, 60000)
        AppActions.StartTransmitterHeartbeatLogRequest("300", "")
        const dialog = host.transmitterMiddleware.heartbeatLogFileDialog
        verify(dialog)
        // The proposed name is selected, so what is typed takes its place.
        const proposed = waitForNameField(dialog).text
        verify(proposed.startsWith("300 - "), proposed)
        typeAndSave(dialog, "logs", "hb-log")
        tryCompare(host.transmitterMiddleware, "heartbeatLogFileDialog", null)
        const sent = lastRecorded(ActionTypes.StartTransmitterHeartbeatLogRequest)
        verify(sent)
        compare(sent.szfileUrlString, homeFolder() + "/logs/hb-log.csv")
        tryVerify(() => AppStore.FileExists(homeFolder() + "/logs/hb-log.csv"), 60000)
        compare(messagePopups().length, 0)
        AppActions.StopTransmitterHeartbeatLogRequest("300")
        verify(TestDevices.removeGateway("1001"))
    }

    // A heartbeat log into a folder that does not exist says so in the window.
    function test_heartbeatLogFails() {
        verify(TestDevices.addGateway("1002", "Stage", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
        verify(TestDevices.relayHeartbeat("301", "1002", -50, {}))
        tryVerify(() => TransmitterStore.connectedTransmitters.indexOf("modelUuid", "301") >= 0, 60000)
        AppActions.StartTransmitterHeartbeatLogRequest("301", "")
        typeAndSave(host.transmitterMiddleware.heartbeatLogFileDialog, "", "gone/hb-log")
        const message = expectOneMessage(1000)
        compare(message.title.text, "The heartbeat log was not started")
        verify(message.message.text.indexOf(homeFolder() + "/gone/hb-log.csv") === 0, message.message.text)
        verify(TestDevices.removeGateway("1002"))
    }
}
