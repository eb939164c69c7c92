import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// The frequency picker over the frequency store: shown text, typed frequencies and ranges, the
// additions it raises, and the row lookup.
K7vTestCase {
    id: testCase

    name: "FreqComboBox"
    when: windowShown
    visible: true
    width: 400
    height: 300

    // Requests, each with the number of additions raised before it.
    property var requestLog: []

    Component {
        id: boxComponent

        FreqComboBox {
            width: 150
            height: 26
        }
    }

    Item {
        id: boxParent

        width: 200
        height: 40
    }

    SignalSpy {
        id: addSpy

        target: AppActions
        signalName: "AddFreqToInventory"
    }

    SignalSpy {
        id: requestSpy

        signalName: "frequencyRequested"
    }

    function listedFrequencies() {
        const values = []
        for (let row = 0; row < Frequencies.model.count; ++row)
            values.push(Attributes.getValue(Frequencies.model.get(row)[Frequencies.freqKey]))
        return values
    }

    function setFrequencies(values) {
        for (let row = Frequencies.model.count - 1; row >= 0; --row)
            AppActions.RemoveFreqFromInventory(Frequencies.model.get(row)[Frequencies.idKey])
        tryCompare(Frequencies.model, "count", 0)
        for (const value of values)
            AppActions.AddFreqToInventory({ [Frequencies.freqKey]: value })
        tryCompare(Frequencies.model, "count", values.length)
        addSpy.clear()
        requestLog = []
    }

    // Additions and requests in the order they happened.
    function events() {
        const log = []
        let added = 0
        const addEvent = (row) => "add " + addSpy.signalArguments[row][0][Frequencies.freqKey]
        for (const request of requestLog) {
            for (; added < request.addsBefore; ++added)
                log.push(addEvent(added))
            log.push("request " + request.frequency)
        }
        for (; added < addSpy.count; ++added)
            log.push(addEvent(added))
        return log
    }

    function createBox(properties) {
        const box = createTemporaryObject(boxComponent, boxParent, properties || {})
        requestSpy.clear()
        requestSpy.target = box
        box.frequencyRequested.connect((frequency) => {
            testCase.requestLog = testCase.requestLog.concat([{ "frequency": frequency, "addsBefore": addSpy.count }])
        })
        return box
    }

    function typeIntoBox(box, text) {
        box.forceActiveFocus()
        tryVerify(() => box.editable)
        if (!box.inputText.activeFocus)
            box.inputText.forceActiveFocus()
        box.inputText.selectAll()
        for (const character of text)
            keyClick(character)
        compare(box.editText, text)
        keyClick(Qt.Key_Return)
    }

    function init() {
        setFrequencies([])
    }

    function test_displayText_data() {
        return [
            { tag: "470.1", frequency: 470.1, text: "470.100 MHz" },
            { tag: "zero", frequency: 0, text: "0.000 MHz" },
            { tag: "negative", frequency: -1, text: "-" }
        ]
    }

    function test_displayText(data) {
        const box = createBox({ currentFrequency: data.frequency })
        compare(box.displayText, data.text)
        compare(box.szUnit, "MHz")
        compare(box.defaultFrequency, 0)
        compare(box.textRole, "frequency")
        verify(!box.editable)
    }

    function test_typedRange_data() {
        return [
            { tag: "adding", canUpdateModel: true, events: ["add 470", "add 471", "request 470"] },
            { tag: "not adding", canUpdateModel: false, events: ["request 470"] }
        ]
    }

    function test_typedRange(data) {
        setFrequencies([470.5])
        const box = createBox({ canUpdateModel: data.canUpdateModel, currentFrequency: 470.5 })
        typeIntoBox(box, "470:3,0.5")
        // The request is deferred to the next pass of the event loop, after the additions.
        tryCompare(requestSpy, "count", 1)
        compare(requestSpy.signalArguments[0][0], 470)
        compare(events(), data.events)
        // The box keeps the keys, its field showing its frequency.
        verify(box.activeFocus)
        tryCompare(box.inputText, "text", box.fieldText)
        if (data.canUpdateModel)
            tryCompare(Frequencies.model, "count", 3)
    }

    function test_typedSingleFrequency_data() {
        return [
            { tag: "missing", listed: [], events: ["add 470.2", "request 470.2"] },
            { tag: "listed", listed: [470.2], events: ["request 470.2"] }
        ]
    }

    function test_typedSingleFrequency(data) {
        setFrequencies(data.listed)
        const box = createBox({ canUpdateModel: true })
        typeIntoBox(box, "470.2")
        tryCompare(requestSpy, "count", 1)
        compare(events(), data.events)
    }

    // A text the rule does not take is told at the box (a mark and a short text), and the box goes
    // on editing with the text kept until it changes or Escape.
    function test_invalidTextIsToldAtTheBox_data() {
        return [
            { tag: "letters", text: "abc", end: "escape" },
            { tag: "two decimal marks", text: "518.2.5", end: "change" },
            { tag: "grouped", text: "1.518,2", end: "escape" }
        ]
    }

    function test_invalidTextIsToldAtTheBox(data) {
        const box = createBox({ canUpdateModel: true })
        ignoreWarning(new RegExp("^Requested invalid frequency: '" + data.text.replace(/\./g, "\\.") + "': "))
        typeIntoBox(box, data.text)
        wait(50)
        compare(requestSpy.count, 0)
        compare(events(), [])
        // Still editing, with the text kept and the reason shown.
        verify(box.activeFocus)
        compare(box.editText, data.text)
        const mark = findChild(box, "refusalMark")
        verify(mark.visible)
        verify(box.refusal !== "")
        compare(findChild(box, "refusalText").text, box.refusal)
        tryCompare(findChild(box, "refusalText"), "opened", true)
        if (data.end === "escape") {
            // The typed text goes; the box keeps the keys.
            keyClick(Qt.Key_Escape)
            verify(box.activeFocus)
            compare(box.inputText.text, box.fieldText)
        } else {
            keyClick(Qt.Key_Backspace)
            compare(box.editText, data.text.slice(0, -1))
        }
        verify(!mark.visible)
        compare(box.refusal, "")
        compare(requestSpy.count, 0)
    }

    function test_fieldHoldsTheNumberWhileEditing() {
        const box = createBox({ currentFrequency: 470.1 })
        box.forceActiveFocus()
        tryVerify(() => box.inputText.activeFocus || box.editable)
        if (!box.inputText.activeFocus)
            box.inputText.forceActiveFocus()
        compare(box.inputText.text, "470.100")
        boxParent.forceActiveFocus()
        compare(box.inputText.text, "")
        verify(!box.editable)
    }

    function test_getIndexFromFrequency_data() {
        return [
            { tag: "first", frequency: 470.1, index: 0 },
            { tag: "last", frequency: 520.25, index: 2 },
            { tag: "older rounding error", frequency: 470.15000000000003, index: 1 },
            { tag: "text", frequency: "470.15", index: 1 },
            { tag: "missing", frequency: 600, index: -1 },
            { tag: "negative", frequency: -470.1, index: -1 },
            { tag: "undefined", frequency: undefined, index: -1 },
            { tag: "null", frequency: null, index: -1 }
        ]
    }

    function test_getIndexFromFrequency(data) {
        setFrequencies([520.25, 470.15, 470.1])
        const box = createBox()
        compare(box.getIndexFromFrequency(data.frequency), data.index)
    }

    function test_getIndexWarnings_data() {
        return [
            { tag: "text", frequency: "abc",
              warning: "Unable to convert the requested search frequency 'abc' to a valid number" },
            { tag: "object", frequency: ({}),
              warning: "The requested frequency '[object Object]' is not a number" }
        ]
    }

    function test_getIndexWarnings(data) {
        const box = createBox()
        ignoreWarning(data.warning)
        compare(box.getIndexFromFrequency(data.frequency), -1)
    }

    function test_rows() {
        setFrequencies([470.1, 520.25])
        const box = createBox({ canUpdateModel: true, currentFrequency: 520.25 })
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        // The current frequency's row is highlighted.
        compare(box.currentIndex, 1)
        const list = findChild(box.popup.contentItem, "rowList")
        compare(findChild(list.itemAtIndex(0), "rowText").text, "470.100 MHz")
        compare(findChild(list.itemAtIndex(1), "rowText").text, "520.250 MHz")
        const deleteButton = findChild(list.itemAtIndex(0), "deleteButton")
        verify(deleteButton.visible)
        compare(deleteButton.text, Style.icons.trash)
        compare(deleteButton.font.pixelSize, 8)
        // A row click requests its frequency and closes the list.
        mouseClick(list.itemAtIndex(0), 20, list.itemAtIndex(0).height / 2)
        compare(requestSpy.count, 1)
        compare(requestSpy.signalArguments[0][0], 470.1)
        tryCompare(box.popup, "visible", false)
        verify(box.activeFocus, "the box keeps the keys")
    }

    function test_deleteGlyphRemovesTheRow() {
        setFrequencies([470.1, 520.25])
        const box = createBox({ canUpdateModel: true })
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        const list = findChild(box.popup.contentItem, "rowList")
        mouseClick(findChild(list.itemAtIndex(1), "deleteButton"))
        tryCompare(Frequencies.model, "count", 1)
        compare(listedFrequencies(), [470.1])
        compare(requestSpy.count, 0)
    }

    function test_deleteGlyphHiddenWithoutUpdates() {
        setFrequencies([470.1])
        const box = createBox({ canUpdateModel: false })
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        const list = findChild(box.popup.contentItem, "rowList")
        verify(!findChild(list.itemAtIndex(0), "deleteButton").visible)
        box.popup.close()
    }

    // With the list opened by a click, typed text and Enter take the typed frequency through the
    // frequency rule, a refused text told at the box; Enter with nothing typed takes the highlighted
    // row; Escape closes the list and leaves the box editing.
    function test_typingWithTheListOpen_data() {
        return [
            { tag: "typed frequency", typed: "518.5", key: Qt.Key_Return, requested: [518.5] },
            { tag: "typed on the keypad", typed: "518.5", key: Qt.Key_Enter, requested: [518.5] },
            { tag: "refused text", typed: "abc", key: Qt.Key_Return, requested: [] },
            { tag: "nothing typed", typed: "", key: Qt.Key_Return, requested: [470.1] },
            { tag: "Escape", typed: "518.5", key: Qt.Key_Escape, requested: [] }
        ]
    }

    function test_typingWithTheListOpen(data) {
        setFrequencies([470.1, 606.125])
        const box = createBox({ currentFrequency: 470.1 })
        waitForRendering(box)
        mouseClick(box, box.width / 4, box.height / 2)
        tryCompare(box.popup, "opened", true)
        if (data.typed === "abc")
            ignoreWarning(/^Requested invalid frequency: 'abc': /)
        if (data.typed !== "") {
            keyClick(Qt.Key_A, Qt.ControlModifier)
            for (const character of data.typed)
                keyClick(character)
            compare(box.editText, data.typed)
        }
        keyClick(data.key, data.key === Qt.Key_Enter ? Qt.KeypadModifier : Qt.NoModifier)
        tryCompare(box.popup, "visible", false)
        if (data.requested.length > 0)
            tryCompare(requestSpy, "count", data.requested.length)
        else
            wait(50)
        compare(requestSpy.signalArguments.map(args => args[0]), data.requested)
        // The box keeps the keys: a refused text stays to be corrected, Escape drops the typed text.
        verify(box.activeFocus)
        if (data.key === Qt.Key_Escape)
            compare(box.inputText.text, box.fieldText)
        else if (data.requested.length === 0)
            compare(box.editText, data.typed)
        compare(box.refusal !== "", data.typed === "abc")
    }

    // One click on the box opens the list with its entries, the current one highlighted, and the next
    // click picks a row; with no entries to pick, the same click readies the field for typing.
    function test_oneClick_data() {
        return [
            { tag: "listed frequencies", listed: [470.1, 606.125], requested: [606.125] },
            { tag: "no frequencies", listed: [], requested: [520.5] }
        ]
    }

    function test_oneClick(data) {
        setFrequencies(data.listed)
        const box = createBox({ currentFrequency: 470.1 })
        waitForRendering(box)
        mouseClick(box, box.width / 4, box.height / 2)
        verify(box.activeFocus)
        if (data.listed.length > 0) {
            tryCompare(box.popup, "opened", true)
            const list = findChild(box.popup.contentItem, "rowList")
            compare(list.count, data.listed.length)
            compare(box.currentIndex, 0)
            const row = list.itemAtIndex(1)
            mouseClick(row, row.width / 2, row.height / 2)
        } else {
            tryVerify(() => box.inputText.activeFocus)
            tryCompare(box.popup, "visible", false)
            compare(box.inputText.text, "470.100")
            box.inputText.selectAll()
            for (const character of "520.5")
                keyClick(character)
            keyClick(Qt.Key_Return)
        }
        tryCompare(requestSpy, "count", data.requested.length)
        compare(requestSpy.signalArguments.map(args => args[0]), data.requested)
        tryCompare(box.popup, "visible", false)
        // The box keeps the keys, showing the frequency chosen once its owner has taken it.
        verify(box.activeFocus)
    }
}
