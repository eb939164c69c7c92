import QtQuick
import QtTest
import K7vShared
import K7vViewHelpers
import "qrc:/"

// The five middlewares of the main window's chain, seen from a recording middleware at its end: what
// reaches the stores for each answer to the prompts and file dialogs they show.
K7vTestCase {
    id: testCase

    property var host: null
    property int frequencyCount: 0

    name: "Middleware"
    when: windowShown
    visible: true
    width: 200
    height: 100

    Component {
        id: hostComponent

        MiddlewareHost {}
    }

    // A fresh, empty and saved session with no chain installed, then the chain.
    function init() {
        AppActions.NewSession()
        VolatileSettings.showConfirmationBoxGroupCommand = true
        verify(!AppStore.isSessionOutOfDate)
        host = createTemporaryObject(hostComponent, testCase)
        verify(host)
    }

    function makeSessionOutOfDate() {
        AppActions.AddFreqToInventory({ "frequency": 470 + 0.025 * ++frequencyCount })
        verify(AppStore.isSessionOutOfDate)
        host.recorded = []
    }

    function lastPopup() {
        return host.popups[host.popups.length - 1]
    }

    function waitForPopup(count) {
        tryCompare(host.popups, "length", count)
        const popup = lastPopup()
        tryCompare(popup, "visible", true)
        return popup
    }

    function answer(popup, how) {
        switch (how) {
        case "accept": popup.accept(); break
        case "reject": popup.reject(); break
        case "cancel": popup.cancel(); break
        case "close": popup.close(); break
        case "escape":
            popup.requestActivate()
            // The keys go to the question itself: Qt calls a window active while its transient
            // parent has them.
            tryVerify(() => FocusKeeper.keysWindow === popup, undefined, "the question has the keys")
            keyClick(Qt.Key_Escape)
            break
        }
        tryVerify(() => !Utils.isValueValid(popup) || !popup.visible)
    }

    function homeFolder() {
        return String(host.applicationMiddleware.appSettings.homeFolder).replace(/\/+$/, "")
    }

    // The local path of a file URL: what the chain hands the stores.
    function pathOf(url) {
        return decodeURIComponent(url).replace(/^file:\/\//, "")
    }

    // Accepts a file dialog of the chain with `url` chosen. The dialog's own controls are the
    // toolkit's; the chain reads only the dialog's selectedFile and currentFolder.
    function chooseFile(dialog, url) {
        dialog.currentFolder = url.substring(0, url.lastIndexOf("/"))
        dialog.selectedFile = url
        compare(decodeURIComponent(String(dialog.selectedFile)), url)
        dialog.accepted()
        // Saving over a file that exists asks first; these tests replace it, and count only the
        // popups that follow.
        const question = dialog.replaceQuestion
        if (Utils.isValueValid(question)) {
            host.popups = host.popups.filter(popup => popup !== question)
            question.accept()
        }
    }

    // A last session that did not open at start-up is told in the message a failed save uses: what
    // happened, the file, why, and that an untitled session is open. Nothing is told when it opened.
    function test_startUpFailure_data() {
        return [
            { tag: "gone", failure: { "what": "The last session could not be opened", "file": "/shows/gala.tps",
                                      "reason": "No such file or directory" },
              message: "/shows/gala.tps\n\nNo such file or directory\n\nAn untitled session is open." },
            { tag: "without a reason", failure: { "what": "The last session could not be opened",
                                                  "file": "/shows/<b>gala</b>.tps", "reason": "" },
              message: "/shows/<b>gala</b>.tps\n\nAn untitled session is open." },
            { tag: "opened", failure: {} }
        ]
    }

    function test_startUpFailure(data) {
        host.applicationMiddleware.showStartUpFailure(data.failure)
        if (data.message === undefined) {
            wait(50)
            compare(host.popups.length, 0)
            return
        }
        const popup = waitForPopup(1)
        compare(popup.title.text, data.failure.what)
        compare(popup.title.textFormat, Text.PlainText)
        compare(popup.message.text, data.message)
        compare(popup.message.textFormat, Text.PlainText)
        compare(popup.acceptButtonText, "OK")
        popup.accept()
        tryVerify(() => !Utils.isValueValid(host.popups[0]) || !host.popups[0].visible)
    }

    // The host's window is shown: what start-up left to tell has been taken (the test run opened
    // no last session, so there was nothing), and is handed out only once.
    function test_startUpFailureIsTakenOnce() {
        tryVerify(() => host.applicationMiddleware.mainWindowShown)
        wait(50)
        compare(host.popups.length, 0)
        compare(Object.keys(AppStore.TakeStartUpFailure()).length, 0)
    }

    function test_newSession_data() {
        return [
            { tag: "up to date", outOfDate: false, answer: "", file: "", types: ["NewSession"] },
            { tag: "discard", outOfDate: true, answer: "reject", file: "", types: ["NewSession"] },
            { tag: "cancel", outOfDate: true, answer: "cancel", file: "", types: [] },
            { tag: "escape", outOfDate: true, answer: "escape", file: "", types: [] },
            { tag: "closed", outOfDate: true, answer: "close", file: "", types: [] },
            { tag: "save as", outOfDate: true, answer: "accept", file: "/gala.tps",
              types: ["SaveAsSession", "NewSession"] },
            { tag: "save as into a missing folder", outOfDate: true, answer: "accept",
              file: "/missing folder/gala.tps", types: ["SaveAsSession"] },
            { tag: "save as rejected", outOfDate: true, answer: "accept", file: "", types: [] }
        ]
    }

    function test_newSession(data) {
        if (data.outOfDate)
            makeSessionOutOfDate()
        AppActions.NewSession()
        if (!data.outOfDate) {
            compare(host.recordedTypes(), data.types)
            compare(host.popups.length, 0)
            return
        }
        const popup = waitForPopup(1)
        compare(popup.width, 500)
        compare(popup.message.text, "Do you want to save changes to session: 'Untitled'?")
        compare([popup.acceptButtonText, popup.rejectButtonText, popup.cancelButtonText], ["Save", "Discard", "Cancel"])
        compare(popup.showAskAgain, false)
        // One question at a time: a second New or a Quit under the prompt is dropped.
        AppActions.NewSession()
        AppActions.CloseApplication()
        compare(host.popups.length, 1)
        compare(host.recordedTypes(), [])
        answer(popup, data.answer)
        if (data.answer === "accept") {
            const dialog = host.applicationMiddleware.saveFileDialog
            verify(dialog)
            compare(dialog.title, "Save: Select Session File Name")
            compare(dialog.nameFilters, ["Session Files (*.tps)"])
            if (data.file === "") {
                dialog.reject()
            } else {
                chooseFile(dialog, homeFolder() + data.file)
            }
            compare(host.applicationMiddleware.saveFileDialog, null)
        }
        compare(host.recordedTypes(), data.types)
        if (data.file !== "") {
            compare(host.recorded[0].message.fileUrlString, pathOf(homeFolder() + data.file))
            compare(AppStore.isSessionOutOfDate, data.types.length === 1)
        }
        compare(host.applicationMiddleware.isAsking(), false)
    }

    function test_importAll_data() {
        return [
            { tag: "every inventory", ids: [] },
            { tag: "frequencies only", ids: ["frequencyInventory"] }
        ]
    }

    function test_importAll(data) {
        // The dialog offers only files that exist: save the session under the name first.
        AppActions.SaveAsSession("")
        chooseFile(host.applicationMiddleware.saveFileDialog, homeFolder() + "/show list.xlsx")
        host.recorded = []
        AppActions.ImportInventory("", data.ids)
        const dialog = host.applicationMiddleware.importFileDialog
        verify(dialog)
        compare(dialog.nameFilters, ["Excel Import Files (*.xlsx)"])
        AppActions.ImportInventory("", [])
        compare(host.recordedTypes(), [])
        chooseFile(dialog, homeFolder() + "/show list.xlsx")
        compare(host.recordedTypes(), ["ImportInventory"])
        compare(host.recorded[0].message.szFileUrlString, pathOf(homeFolder() + "/show list.xlsx"))
        compare(host.recorded[0].message.inventoryIds, data.ids)
        compare(host.applicationMiddleware.importFileDialog, null)
    }

    // A show large enough that reading it back is done in steps between which the window answers:
    // a session file of more than a megabyte, a workbook whose rows take longer than one step.
    readonly property int manyChannels: 2500
    property bool manyChannelFilesMade: false

    function bigSession() {
        return homeFolder() + "/big show.tps"
    }

    function manyChannelsBook() {
        return homeFolder() + "/many channels.xlsx"
    }

    // Saves the large show as `bigSession()` and exports its channels as `manyChannelsBook()`, once
    // for the tests that read them (adding the channels one by one is what takes long), and leaves a
    // new, empty session open.
    function makeManyChannelFiles() {
        if (manyChannelFilesMade)
            return
        for (let i = 0; i < manyChannels; ++i)
            AppActions.AddChannelToInventory({ "name": "Many " + i, "frequency": 470 + (i % 400) * 0.025 }, [])
        compare(ChannelStore.channelInventory.count, manyChannels)
        const notPassedOn = host.notPassedOn
        host.notPassedOn = []
        AppActions.ExportInventory("", ["channelInventory"])
        chooseFile(host.applicationMiddleware.exportFileDialog, manyChannelsBook())
        AppActions.SaveAsSession("")
        chooseFile(host.applicationMiddleware.saveFileDialog, bigSession())
        host.notPassedOn = notPassedOn
        AppActions.NewSession()
        compare(ChannelStore.channelInventory.count, 0)
        compare(host.popups.length, 0)
        host.recorded = []
        manyChannelFilesMade = true
    }

    // Raises `raise` once, the first time the window is served while AppStore reads a file: the
    // person's key or close arriving in the middle of it. Returns the state seen then.
    function raiseWhileReading(raise) {
        const seen = { "raised": false, "importing": false }
        const connection = () => {
            if (seen.raised || AppStore.readingFile === "" || AppStore.readingPercent < 0)
                return
            seen.raised = true
            seen.importing = AppStore.readingImport
            raise()
        }
        AppStore.readingPercentChanged.connect(connection)
        return { "seen": seen, "disconnect": () => AppStore.readingPercentChanged.disconnect(connection) }
    }

    // Closing the main window while a workbook is imported ends nothing at once: the import
    // finishes, then the usual save question comes, and Cancel keeps the edits made before it and
    // the imported rows. The banner that told how far the import was is gone when the question
    // comes.
    function test_closeDuringAnImportAsksAfterIt() {
        makeManyChannelFiles()
        host.notPassedOn = [ActionTypes.CloseApplication]
        // The banner shows from the import's first step on.
        host.applicationMiddleware.readingTimer.interval = 0
        const book = manyChannelsBook()
        AppActions.AddChannelToInventory({ "name": "Edited before" }, [])
        makeSessionOutOfDate()
        const frequenciesBefore = FrequencyStore.frequencyInventory.count

        const during = raiseWhileReading(() => host.close())
        AppActions.ImportInventory("", ["channelInventory"])
        chooseFile(host.applicationMiddleware.importFileDialog, book)
        during.disconnect()
        if (!during.seen.raised)
            skip("the rows were imported in less than one step of the window's events")
        verify(during.seen.importing)
        compare(AppStore.readingFile, "")
        // The close was not taken during the import, and nothing was asked then; the import ended, its rows in place of the channels before.
        compare(host.recordedTypes(), ["ImportInventory"])
        compare(host.popups.length, 0)
        compare(ChannelStore.channelInventory.count, manyChannels)
        tryVerify(() => host.popups.length === 1)
        const popup = waitForPopup(1)
        compare(popup.message.text, "Do you want to save changes to session: 'Untitled'?")
        verify(host.toasts.some(message => message.startsWith("Importing ")), host.toasts.join(", "))
        compare(host.toastsAtQuestions, [""])
        answer(popup, "cancel")
        compare(host.recordedTypes(), ["ImportInventory"])
        compare(ChannelStore.channelInventory.count, manyChannels)
        compare(FrequencyStore.frequencyInventory.count, frequenciesBefore)
        verify(AppStore.isSessionOutOfDate)
        // Once answered, a close asks again at once.
        host.close()
        tryVerify(() => host.popups.length === 2)
        answer(waitForPopup(2), "reject")
        compare(host.recordedTypes(), ["ImportInventory", "CloseApplication"])
    }

    // New raised while a large session is restored waits until it is open: it is not asked about
    // the session that was open before (whose question was answered), and is then taken for the
    // session just opened.
    function test_newDuringARestoreWaitsForIt() {
        makeManyChannelFiles()
        const big = bigSession()
        AppActions.SaveAsSession("")
        chooseFile(host.applicationMiddleware.saveFileDialog, homeFolder() + "/gala.tps")
        makeSessionOutOfDate()

        AppActions.LoadSession("")
        chooseFile(host.applicationMiddleware.loadFileDialog, big)
        const question = waitForPopup(1)
        compare(question.message.text, "Do you want to save changes to session: 'gala.tps'?")
        const during = raiseWhileReading(() => AppActions.NewSession())
        answer(question, "reject")
        during.disconnect()
        verify(during.seen.raised, "New was raised during the restore")
        verify(!during.seen.importing)
        // The session opened in full; New followed, with nothing to ask.
        tryVerify(() => host.applicationMiddleware.waitingForReading.length === 0)
        compare(host.recordedTypes(), ["LoadSession", "NewSession"])
        compare(host.popups.length, 1)
        compare(ChannelStore.channelInventory.count, 0)
    }

    // With a session file, Save passes straight on, and Save on the prompt saves into that file
    // before the held action follows.
    function test_withASessionFile_data() {
        return [
            { tag: "save", action: "save", answer: "", types: ["SaveSession"], outOfDate: false },
            { tag: "new, save", action: "new", answer: "accept",
              types: ["SaveSession", "NewSession"], outOfDate: false },
            { tag: "open, discard", action: "open", answer: "reject", types: ["LoadSession"], outOfDate: false },
            { tag: "open, save", action: "open", answer: "accept",
              types: ["SaveSession", "LoadSession"], outOfDate: false },
            { tag: "open, cancel", action: "open", answer: "cancel", types: [], outOfDate: true },
            { tag: "open, escape", action: "open", answer: "escape", types: [], outOfDate: true },
            { tag: "quit, save", action: "quit", answer: "accept",
              types: ["SaveSession", "CloseApplication"], outOfDate: false },
            { tag: "quit, discard", action: "quit", answer: "reject", types: ["CloseApplication"], outOfDate: true }
        ]
    }

    function test_withASessionFile(data) {
        const file = homeFolder() + "/gala.tps"
        AppActions.SaveAsSession("")
        chooseFile(host.applicationMiddleware.saveFileDialog, file)
        verify(AppStore.HasActiveSessionFile())
        makeSessionOutOfDate()
        switch (data.action) {
        case "save":
            AppActions.SaveSession()
            break
        case "new":
            AppActions.NewSession()
            break
        case "quit":
            AppActions.CloseApplication()
            break
        case "open": {
            AppActions.LoadSession("")
            const dialog = host.applicationMiddleware.loadFileDialog
            verify(dialog)
            compare(dialog.title, "Load: Select Session File")
            compare(host.popups.length, 0)
            chooseFile(dialog, file)
            compare(host.applicationMiddleware.loadFileDialog, null)
            break
        }
        }
        if (data.answer !== "") {
            const popup = waitForPopup(1)
            compare(popup.message.text, "Do you want to save changes to session: 'gala.tps'?")
            answer(popup, data.answer)
        }
        compare(host.recordedTypes(), data.types)
        if (data.action === "open" && data.types.length > 0)
            compare(host.recorded[data.types.length - 1].message.fileUrlString, pathOf(file))
        compare(AppStore.isSessionOutOfDate, data.outOfDate)
        compare(host.applicationMiddleware.isAsking(), false)
    }

    function test_groupStorage_data() {
        return [
            { tag: "confirmed twice", answers: ["accept", "accept"], passed: 1 },
            { tag: "second refused", answers: ["accept", "reject"], passed: 0 },
            { tag: "first refused", answers: ["reject"], passed: 0 },
            { tag: "first closed by escape", answers: ["escape"], passed: 0 }
        ]
    }

    function test_groupStorage(data) {
        VolatileSettings.showConfirmationBoxGroupCommand = false
        AppActions.SetDeviceConfigRequest("mivoTransmitter", "65282", {}, "powerMode", 2)
        let popup = waitForPopup(1)
        compare(popup.width, 450)
        verify(popup.title.text.indexOf("Group Command Confirmation") === 0)
        verify(popup.title.text.indexOf(">3</font>") > 0)
        verify(popup.title.text.indexOf(">STRG</font>") > 0)
        compare(popup.message.text, host.transmitterMiddleware.sStorageWarning + "\n\n"
                + host.transmitterMiddleware.sRangeWarning)
        compare([popup.acceptButtonText, popup.rejectButtonText], ["Confirm", "Cancel"])
        // A second group command under the prompt is dropped, not queued.
        VolatileSettings.showConfirmationBoxGroupCommand = true
        AppActions.SetDeviceConfigRequest("mivoTransmitter", "65284", {}, "muteMode", 1)
        compare(host.popups.length, 1)
        answer(popup, data.answers[0])
        compare(host.recordedTypes(), [])
        if (data.answers.length > 1) {
            popup = waitForPopup(2)
            verify(popup.title.text.indexOf("Are you sure?") === 0)
            verify(popup.title.text.endsWith("Cannot be undone!"))
            compare(popup.message.text, host.transmitterMiddleware.sStorageWarning)
            compare(popup.showSpacer, false)
            answer(popup, data.answers[1])
        }
        compare(host.recorded.length, data.passed)
        if (data.passed) {
            compare(host.recorded[0].message.szDeviceId, "65282")
            compare(host.recorded[0].message.value, 2)
        }
        compare(host.transmitterMiddleware.type, "")
    }

    function test_transmitterRequests_data() {
        return [
            { tag: "single storage", id: "1234", key: "powerMode", value: 2, confirm: true, prompts: 1 },
            { tag: "group on", id: "65284", key: "powerMode", value: 1, confirm: true, prompts: 1 },
            { tag: "all mute", id: "65535", key: "muteMode", value: 1, confirm: true, prompts: 1 },
            { tag: "group on unconfirmed", id: "65284", key: "powerMode", value: 1, confirm: false, prompts: 0 },
            { tag: "stop broadcast", id: "65535", key: "stopBroadcast", value: 0, confirm: true, prompts: 0 },
            { tag: "single mute", id: "1234", key: "muteMode", value: 1, confirm: true, prompts: 0 }
        ]
    }

    function test_transmitterRequests(data) {
        VolatileSettings.showConfirmationBoxGroupCommand = data.confirm
        AppActions.SetDeviceConfigRequest("mivoTransmitter", data.id, {}, data.key, data.value)
        compare(host.popups.length, data.prompts)
        if (data.prompts)
            answer(waitForPopup(1), "accept")
        compare(host.recordedTypes(), ["SetDeviceConfigRequest"])
        compare(host.recorded[0].message.szDeviceId, data.id)
    }

    function test_heartbeatLogFile() {
        const before = new Date()
        AppActions.StartTransmitterHeartbeatLogRequest("1234", "")
        const after = new Date()
        const dialog = host.transmitterMiddleware.heartbeatLogFileDialog
        verify(dialog)
        compare(dialog.title, "1234 Heartbeat Log: Select File Name")
        compare(dialog.nameFilters, ["CSV (*.csv)"])
        const proposed = decodeURIComponent(String(dialog.selectedFile))
        const names = [before, after].map(time => homeFolder() + "/1234 - " + Qt.formatDateTime(time, "yyyy.MM.dd-hhmm"))
        verify(names.indexOf(proposed) >= 0, proposed)
        dialog.accepted()
        compare(host.recordedTypes(), ["StartTransmitterHeartbeatLogRequest"])
        // The dialog gives the name it was answered with its ".csv" (the dialog's own suffix rule);
        // the middleware passes the file on as the dialog gave it.
        compare(host.recorded[0].message.szfileUrlString, pathOf(proposed))
        compare(host.transmitterMiddleware.heartbeatLogFileDialog, null)
    }

    function addChannel(name) {
        AppActions.AddChannelToInventory({ "name": name }, [])
        const inventory = ChannelStore.channelInventory
        host.recorded = []
        return inventory.get(inventory.count - 1).modelUuid
    }

    function channelName(uuid) {
        const inventory = ChannelStore.channelInventory
        for (let row = 0; row < inventory.count; ++row) {
            if (inventory.get(row).modelUuid === uuid)
                return Attributes.getValue(inventory.get(row).name)
        }
        return undefined
    }

    function test_channelName_data() {
        return [
            { tag: "twenty characters, yes", name: "ABCDEFGHIJKLMNOPQRST", answer: "accept", stored: "ABCDEFGHIJKLMNO" },
            { tag: "twenty characters, no", name: "ABCDEFGHIJKLMNOPQRST", answer: "reject", stored: "Lead" },
            { tag: "twenty characters, escape", name: "ABCDEFGHIJKLMNOPQRST", answer: "escape", stored: "Lead" },
            { tag: "fifteen characters", name: "ABCDEFGHIJKLMNO", answer: "", stored: "ABCDEFGHIJKLMNO" },
            { tag: "pair at the cut", name: "ABCDEFGHIJKLMN\uD83C\uDFA4XYZ", answer: "accept", stored: "ABCDEFGHIJKLMN" }
        ]
    }

    function test_channelName(data) {
        const uuid = addChannel("Lead")
        AppActions.ChannelConfigSetRequest(uuid, "name", data.name)
        if (data.answer !== "") {
            const popup = waitForPopup(1)
            compare(popup.width, 450)
            compare(popup.message.text, "The requested channel name '" + data.name
                    + "' is longer than the allowed 15 characters.\n\nWould you like to use the truncated name '"
                    + (data.stored === "Lead" ? data.name.substring(0, 15) : data.stored) + "?")
            answer(popup, data.answer)
        } else {
            compare(host.popups.length, 0)
        }
        compare(channelName(uuid), data.stored)
        compare(host.recorded.length, data.stored === "Lead" ? 0 : 1)
    }

    function test_removeChannelRemembered() {
        const first = addChannel("One")
        const second = addChannel("Two")
        AppActions.RemoveChannelFromInventory(first)
        let popup = waitForPopup(1)
        compare(popup.showAskAgain, true)
        popup.askAgain = true
        answer(popup, "accept")
        compare(channelName(first), undefined)
        compare(host.channelMiddleware.rememberFlags.removeChannelFromInventory, true)
        // Asked not to ask again: the next removal passes at once.
        AppActions.RemoveChannelFromInventory(second)
        compare(host.popups.length, 1)
        compare(channelName(second), undefined)
        compare(host.recordedTypes(), ["RemoveChannelFromInventory", "RemoveChannelFromInventory"])
    }

    function test_removeScene() {
        AppActions.AddSceneToInventory({ "name": "Stage" })
        const scene = ChannelStore.FindScene(Scenes.nameKey, "Stage")
        verify(scene !== "")
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, scene)
        host.showWindow(host.windows.sceneConfig)
        const window = host.windows.sceneConfig.window
        verify(window)
        host.recorded = []
        AppActions.RemoveSceneFromInventory(scene)
        const popup = waitForPopup(1)
        compare(popup.message.text, "Deleting a scene is permanent. Are you sure you want to continue?")
        answer(popup, "accept")
        tryVerify(() => !Utils.isValueValid(host.windows.sceneConfig.window))
        compare(host.recordedTypes(), ["RemoveSceneFromInventory", "SetStoreConfigRequest"])
        compare(host.recorded[1].message.szItem, "selectedScene")
        compare(host.recorded[1].message.value, "allChannels")
        compare(ChannelStore.FindScene(Scenes.nameKey, "Stage"), "")
        compare(Stores.channel.activeScene, "allChannels")
    }

    function test_clearInventories_data() {
        return [
            { tag: "channels, yes", action: "ClearChannelInventory", answer: "accept", passed: 1 },
            { tag: "channels, no", action: "ClearChannelInventory", answer: "reject", passed: 0 },
            { tag: "frequencies, yes", action: "ClearFreqInventory", answer: "accept", passed: 1 },
            { tag: "frequencies, escape", action: "ClearFreqInventory", answer: "escape", passed: 0 }
        ]
    }

    function test_clearInventories(data) {
        AppActions[data.action]()
        answer(waitForPopup(1), data.answer)
        compare(host.recorded.length, data.passed)
    }
}
