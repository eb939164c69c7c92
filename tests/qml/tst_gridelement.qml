import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"

// The grid element's frame and its notes tab, hosted in an application window over the real stores,
// with the actions read at the end of the middleware chain: the view follows the stored tab index
// only, a pinned note brings the notes tab back, and the note is saved by itself, once, under the
// transmitter it was typed for.
K7vTestCase {
    id: testCase

    name: "GridElement"
    when: windowShown
    visible: true
    width: 100
    height: 100

    GridElementFixture {
        id: fixture

        testCase: testCase
    }

    function init() {
        fixture.begin()
    }

    function cleanup() {
        fixture.release()
    }

    function typeText(text) {
        for (const letter of text)
            keyClick(letter)
    }

    function clickTab(element, index) {
        mouseClick(fixture.find(element, "tabButton" + index))
    }

    function test_emptyChannel() {
        const element = fixture.createElement()
        compare(fixture.find(element, "txText").text, "TX S/N")
        verify(Qt.colorEqual(fixture.find(element, "slotStrip").color, "#989798"))
        compare(fixture.find(element, "slotText").text, "")
        compare(fixture.shownView(element), "GridElementHomeTab")
        // The click still asks, with the empty id, and the store refuses it.
        clickTab(element, 2)
        compare(fixture.recorded("ChannelConfigSetRequest").map(entry => entry.message),
                [{ "szUuid": "", "szItem": "uiTabIndex", "value": 2 }])
        compare(fixture.shownView(element), "GridElementHomeTab")
    }

    // The slot strip is drawn in the channel's group colour; a colour text that names no colour
    // shows the default one.
    function test_slotStripColour_data() {
        return [
            { tag: "coloured", groupColor: "#087829", shown: "#087829" },
            { tag: "not a colour", groupColor: "notacolour", shown: "#989798" },
            { tag: "empty", groupColor: "", shown: "#989798" }
        ]
    }

    function test_slotStripColour(data) {
        AppActions.GroupConfigSetRequest("6", {}, Groups.colorKey, data.groupColor)
        const element = fixture.createElement(fixture.addChannel({ "group": 6 }))
        const strip = fixture.find(element, "slotStrip")
        tryVerify(() => Qt.colorEqual(strip.color, data.shown), 5000, "the strip shows " + data.shown)
        AppActions.GroupConfigSetRequest("6", {}, Groups.colorKey, undefined)
    }

    function test_tabFollowsTheStoredIndex_data() {
        return [
            { tag: "settings", index: 1, view: "GridElementSettingsTab" },
            { tag: "info", index: 2, view: "GridElementInfoTab" },
            { tag: "notes", index: 3, view: "GridElementEditTab" }
        ]
    }

    function test_tabFollowsTheStoredIndex(data) {
        const channel = fixture.addChannel({ "slotIndex": 12, "txId": fixture.addTransmitter({}) })
        const element = fixture.createElement(channel)
        compare(fixture.find(element, "slotText").text, "12")
        compare(fixture.shownView(element), "GridElementHomeTab")
        const homeView = fixture.find(element, "tabLoader").item
        fixture.clearRecorded()
        clickTab(element, data.index)
        compare(fixture.channelRequests(), [["uiTabIndex", data.index]])
        compare(fixture.shownView(element), data.view)
        verify(fixture.find(element, "tabLoader").item !== homeView)
        // An index beyond the table keeps the view; the current tab shows in the bar.
        AppActions.ChannelConfigSetRequest(channel, "uiTabIndex", 7)
        compare(element.currentTab, 7)
        compare(fixture.shownView(element), data.view)
        AppActions.ChannelConfigSetRequest(channel, "uiTabIndex", data.index)
        compare(fixture.shownView(element), data.view)
        verify(Qt.colorEqual(fixture.find(fixture.find(element, "tabButton" + data.index), "tabBackground").color,
                             "#262626"))
        verify(Qt.colorEqual(fixture.find(fixture.find(element, "tabButton0"), "tabBackground").color, "#202020"))
    }

    function test_pinnedNoteComesBack() {
        const period = 500
        const txId = fixture.addTransmitter({})
        const channel = fixture.addChannel({ "txId": txId })
        fixture.setNote(txId, "pinned", true)
        fixture.clearRecorded()
        const element = fixture.createElement(channel)
        const timer = fixture.find(element, "switchToNotesTabTimer")
        timer.interval = period
        // Completed with a pinned note: the notes tab is asked for and shown.
        compare(fixture.channelRequests(), [["uiTabIndex", 3]])
        compare(fixture.shownView(element), "GridElementEditTab")

        clickTab(element, 0)
        compare(fixture.shownView(element), "GridElementHomeTab")
        wait(0.6 * period)
        // Read before the click restarts the timer: the time measured is never shorter than the timer's.
        const secondClick = Date.now()
        clickTab(element, 2)
        compare(fixture.shownView(element), "GridElementInfoTab")
        tryCompare(element, "currentTab", 3, 60000)
        verify(Date.now() - secondClick >= period, "the notes tab came back " + (Date.now() - secondClick) + " ms after the click")
        compare(fixture.shownView(element), "GridElementEditTab")

        // Unpinned: the notes tab stays.
        fixture.setNote(txId, "pinned", false)
        compare(timer.running, false)
        compare(fixture.shownView(element), "GridElementEditTab")
        clickTab(element, 1)
        compare(timer.running, false)
        // Pinned elsewhere while another tab shows: the notes tab at once.
        fixture.clearRecorded()
        fixture.setNote(txId, "pinned", true)
        compare(fixture.channelRequests(), [["uiTabIndex", 3]])
        compare(fixture.shownView(element), "GridElementEditTab")
    }

    function test_completedOnTheNotesTab() {
        const txId = fixture.addTransmitter({})
        const channel = fixture.addChannel({ "txId": txId, "uiTabIndex": 3 })
        fixture.setNote(txId, "pinned", true)
        fixture.clearRecorded()
        const element = fixture.createElement(channel)
        compare(fixture.shownView(element), "GridElementEditTab")
        compare(fixture.channelRequests(), [])
    }

    function test_nameGoesToTheTransmitterFirst() {
        const txId = fixture.addTransmitter({})
        const channel = fixture.addChannel({ "txId": txId, "name": "Vox" })
        const element = fixture.createElement(channel)
        const nameField = fixture.find(element, "nameField")
        compare(fixture.find(nameField, "shownText").text, "Vox")
        fixture.clearRecorded()
        mouseDoubleClickSequence(fixture.find(nameField, "textArea"))
        tryCompare(nameField, "state", "editable")
        typeText("lead")
        keyClick(Qt.Key_Return)
        compare(fixture.recorded().map(entry => [entry.type, entry.message.szItemKey || entry.message.szItem,
                                                 entry.message.value]),
                [["SetDeviceConfigRequest", "name", "lead"], ["ChannelConfigSetRequest", "name", "lead"]])
        compare(fixture.channelValue(channel, "name"), "lead")
        verify(nameField.state !== "editable")
    }

    // The notes view of a channel of a new transmitter, the auto-send wait shortened.
    function openNotes(values) {
        const txId = fixture.addTransmitter({})
        const channel = fixture.addChannel(Object.assign({ "txId": txId, "uiTabIndex": 3 }, values || {}))
        const element = fixture.createElement(channel)
        const view = fixture.find(element, "tabLoader").item
        fixture.find(view, "autoSendTimer").interval = 200
        const edit = fixture.find(view, "edit")
        mouseClick(edit)
        tryCompare(edit, "activeFocus", true)
        fixture.clearRecorded()
        return { "txId": txId, "channel": channel, "element": element, "view": view, "edit": edit }
    }

    function noteActions() {
        return fixture.recorded("NoteConfigSetRequest").map(entry => [entry.message.noteInventory, entry.message.noteId,
                                                                      entry.message.szItem, entry.message.value])
    }

    function test_typedTextIsSavedOnce() {
        const notes = openNotes()
        typeText("abc")
        const timer = fixture.find(notes.view, "autoSendTimer")
        tryCompare(timer, "running", false)
        compare(noteActions(), [["transmiterNoteInventory", notes.txId, "text", "abc"]])
        compare(notes.view.txNotesText, "abc")
        compare(notes.edit.text, "abc")
        verify(fixture.find(notes.view, "lastUpdateText").text !== "-")
        // The view goes with nothing new to send.
        clickTab(notes.element, 0)
        compare(noteActions().length, 1)
    }

    // Typing goes to the note while it has the keys: the ring around it says so.
    function test_noteRingedWhileItHasTheKeys() {
        const notes = openNotes()
        const panel = fixture.find(notes.view, "notePanel")
        const ring = Array.from(panel.children).find(child => child.objectName === "focusMark")
        verify(ring && ring.visible)
        const middle = notes.edit.mapToItem(ring, notes.edit.width / 2, 10)
        verify(middle.x > 0 && middle.y > 0 && middle.x < ring.width && middle.y < ring.height, "the ring is around the note")
        notes.edit.focus = false
        verify(!ring.visible)
    }

    function test_nothingChanged_data() {
        return [
            { tag: "an arrow key", keys: [Qt.Key_Left] },
            { tag: "typing reverted", keys: [Qt.Key_X, Qt.Key_Backspace] }
        ]
    }

    function test_nothingChanged(data) {
        const notes = openNotes()
        for (const key of data.keys)
            keyClick(key)
        const timer = fixture.find(notes.view, "autoSendTimer")
        verify(timer.running)
        tryCompare(timer, "running", false)
        clickTab(notes.element, 0)
        compare(noteActions(), [])
    }

    // Typing not sent yet goes when the view goes: for another tab, or with the whole element, as
    // when its channel leaves the grid.
    function test_typingThenTheViewGoes_data() {
        return [
            { tag: "another tab", elementGoes: false },
            { tag: "the element goes", elementGoes: true }
        ]
    }

    function test_typingThenTheViewGoes(data) {
        const notes = openNotes()
        fixture.find(notes.view, "autoSendTimer").interval = 60000
        typeText("q")
        compare(noteActions(), [])
        if (data.elementGoes) {
            fixture.window.elementLoader.active = false
        } else {
            clickTab(notes.element, 1)
            compare(fixture.shownView(notes.element), "GridElementSettingsTab")
        }
        tryVerify(() => noteActions().length > 0, 30000, "the typing is sent")
        wait(0)
        compare(noteActions(), [["transmiterNoteInventory", notes.txId, "text", "q"]])
    }

    function test_lastUpdate_data() {
        return [
            { tag: "afternoon", stamp: new Date(2024, 2, 5, 15, 7), text: "Mar 5, 2024 3:07 PM" },
            { tag: "morning", stamp: new Date(2023, 10, 12, 9, 5), text: "Nov 12, 2023 9:05 AM" }
        ]
    }

    function test_lastUpdate(data) {
        const txId = fixture.addTransmitter({})
        AppActions.AddNoteToInventory(Notes.txInventoryIdKey, txId, { "text": "Batteries", "lastUpdate": data.stamp })
        const element = fixture.createElement(fixture.addChannel({ "txId": txId, "uiTabIndex": 3 }))
        const view = fixture.find(element, "tabLoader").item
        compare(fixture.find(view, "edit").text, "Batteries")
        compare(fixture.find(view, "lastUpdateText").text, data.text)
    }

    function test_anotherTransmitterDropsTheTyping() {
        const notes = openNotes()
        const otherTx = fixture.addTransmitter({})
        fixture.setNote(notes.txId, "text", "same")
        fixture.setNote(otherTx, "text", "same")
        fixture.find(notes.view, "autoSendTimer").interval = 300
        fixture.clearRecorded()
        typeText("x")
        verify(notes.edit.text !== "same")
        AppActions.ChannelConfigSetRequest(notes.channel, "txId", otherTx)
        compare(notes.view.txNoteLiveData.uuid, otherTx)
        compare(notes.edit.text, "same")
        compare(fixture.find(notes.view, "autoSendTimer").running, false)
        wait(400)
        clickTab(notes.element, 0)
        compare(noteActions(), [])
    }

    function test_noTransmitterId() {
        const element = fixture.createElement(fixture.addChannel({ "uiTabIndex": 3 }))
        const view = fixture.find(element, "tabLoader").item
        const pin = fixture.find(view, "notesPinButton")
        compare(fixture.find(view, "edit").enabled, false)
        compare(pin.enabled, false)
        compare(pin.toolTip, "The tab is disabled, TX id needs to be set")
        compare(fixture.find(view, "lastUpdateText").text, "-")
    }

    function test_pinButton() {
        const notes = openNotes()
        const pin = fixture.find(notes.view, "notesPinButton")
        compare(pin.toolTip, "Click to Pin the notes tab")
        verify(Qt.colorEqual(pin.color, Style.colors.foregroundColor))
        mouseClick(pin)
        compare(noteActions(), [["transmiterNoteInventory", notes.txId, "pinned", true]])
        compare(notes.view.tabPinned, true)
        compare(pin.toolTip, "Click to unpin notes tab")
        verify(Qt.colorEqual(pin.color, Style.colors.brandColor))
        // The pin does not stamp the note.
        compare(fixture.find(notes.view, "lastUpdateText").text, "-")
    }
}
