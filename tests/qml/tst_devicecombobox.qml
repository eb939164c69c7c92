import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/Components"

// A drop-down bound to a device value chooses an entry only when the person commits it: Enter or
// Space on the highlighted entry of the open list, or a click on an entry. Keys on a closed box open
// the list; typed text highlights the entry that is the typed number or begins with all of it.
K7vTestCase {
    id: testCase

    name: "DeviceComboBox"
    when: windowShown
    visible: true
    width: 400
    height: 600

    function numbers(first, last) {
        const rows = []
        for (let number = first; number <= last; ++number)
            rows.push(String(number))
        return rows
    }

    Component {
        id: boxComponent

        DeviceComboBox {
            x: 20
            y: 20
            width: 150
            height: 24
            editable: false
            model: testCase.numbers(1, 80)
        }
    }

    SignalSpy {
        id: activatedSpy

        signalName: "activated"
    }

    // A focused box over `model`, showing the entry `shown`.
    function createBox(model, shown) {
        const box = createTemporaryObject(boxComponent, testCase, model !== undefined ? { "model": model } : {})
        verify(box)
        box.currentIndex = shown === undefined ? 0 : shown
        box.forceActiveFocus()
        verify(box.activeFocus)
        activatedSpy.clear()
        activatedSpy.target = box
        return box
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character)
    }

    function test_typedTextHighlightsItsEntry_data() {
        return [
            { tag: "12 in 1 to 80", typed: "12", highlighted: 11 },
            { tag: "1 in 1 to 80", typed: "1", highlighted: 0 },
            { tag: "80 in 1 to 80", typed: "80", highlighted: 79 },
            { tag: "12 among radio channels", model: numbers(11, 26), typed: "12", highlighted: 1 },
            { tag: "2 among radio channels", model: numbers(11, 26), typed: "2", highlighted: 9 },
            { tag: "the number of milliwatts", model: ["1", "2", "5", "10", "20"], typed: "10", highlighted: 3 },
            { tag: "the beginning of a word, any case", model: ["Disabled", "Mute Standard", "Mute Reversed"],
              typed: "mute r", highlighted: 2 },
            { tag: "nothing begins so", model: ["Disabled", "Enabled"], shown: 1, typed: "x", highlighted: 1 }
        ]
    }

    function test_typedTextHighlightsItsEntry(data) {
        const box = createBox(data.model, data.shown)
        // One search however slowly the keys arrive.
        box.typingIntervalMs = 3600000
        typeText(data.typed)
        verify(box.popupVisible, "typing opens the list")
        compare(box.highlightedIndex, data.highlighted)
        compare(activatedSpy.count, 0, "typing chooses nothing")
        keyClick(Qt.Key_Return)
        tryCompare(box, "popupVisible", false)
        compare(activatedSpy.count, 1, "Enter chooses once")
        compare(activatedSpy.signalArguments[0][0], data.highlighted)
        compare(box.currentIndex, data.highlighted)
    }

    // A pause longer than the typing interval starts a new search.
    function test_pauseStartsANewSearch() {
        const box = createBox()
        compare(box.typingIntervalMs, Qt.styleHints.keyboardInputInterval, "the platform's interval")
        keyClick("1")
        wait(box.typingIntervalMs + 200)
        keyClick("2")
        compare(box.highlightedIndex, 1)
    }

    function test_keysOnAClosedBoxChooseNothing_data() {
        return [
            { tag: "Down", key: Qt.Key_Down },
            { tag: "Up", key: Qt.Key_Up },
            { tag: "Home", key: Qt.Key_Home },
            { tag: "End", key: Qt.Key_End },
            { tag: "Page Down", key: Qt.Key_PageDown },
            { tag: "Alt+Down", key: Qt.Key_Down, modifiers: Qt.AltModifier }
        ]
    }

    function test_keysOnAClosedBoxChooseNothing(data) {
        const box = createBox(undefined, 4)
        keyClick(data.key, data.modifiers || Qt.NoModifier)
        verify(box.popupVisible, "the key opens the list")
        compare(box.highlightedIndex, 4, "on the entry shown")
        compare([activatedSpy.count, box.currentIndex], [0, 4])
        keyClick(Qt.Key_Down)
        compare(box.highlightedIndex, 5, "the open list moves its highlight")
        keyClick(Qt.Key_Escape)
        tryCompare(box, "popupVisible", false)
        compare([activatedSpy.count, box.currentIndex], [0, 4], "Escape chooses nothing")
        box.forceActiveFocus()
        keyClick(data.key, data.modifiers || Qt.NoModifier)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        tryCompare(box, "popupVisible", false)
        compare(activatedSpy.count, 1, "Enter chooses once")
        compare([activatedSpy.signalArguments[0][0], box.currentIndex], [5, 5])
    }

    function test_clickOnAnEntryChoosesOnce() {
        const box = createBox(undefined, 0)
        mouseClick(box)
        tryCompare(box.popup, "opened", true)
        compare(activatedSpy.count, 0)
        const list = findChild(box.popup.contentItem, "rowList")
        list.positionViewAtIndex(6, ListView.Contain)
        mouseClick(list.itemAtIndex(6))
        tryCompare(box, "popupVisible", false)
        compare(activatedSpy.count, 1)
        compare([activatedSpy.signalArguments[0][0], box.currentIndex], [6, 6])
    }

    // Space closes the open list on its highlighted entry, as it does on any box; within a search it
    // is a letter of the text.
    function test_spaceClosesTheListOnItsEntry() {
        const box = createBox(undefined, 0)
        keyClick(Qt.Key_Space)
        tryCompare(box, "popupVisible", true)
        compare(activatedSpy.count, 0)
        typeText("7")
        compare(box.highlightedIndex, 6)
        wait(box.typingIntervalMs + 200)
        keyClick(Qt.Key_Space)
        tryCompare(box, "popupVisible", false)
        compare(activatedSpy.count, 1)
        compare(activatedSpy.signalArguments[0][0], 6)
    }
}
