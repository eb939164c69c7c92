import QtQuick
import QtQuick.Controls

// A drop-down bound to a device value: it changes nothing until the person commits an entry, and
// its owner sends the request from `activated` alone. A commit is Enter (or Space) on the
// highlighted entry of the open list, or a click on an entry. On a closed box the arrow keys, Home,
// End, Page Up and Page Down open the list on the shown entry instead of choosing the next one, and
// typed text opens it and highlights the first entry whose text is the typed number or begins with
// all of the typed text ("12" finds 12, not the 20 that a search by the last letter typed reaches;
// a space within it is a letter), so a key on its own never sends. Escape and a click outside close the list and send nothing.
// Typing into an editable box goes to its field, whose owner decides.
K7vComboBox {
    id: control

    // What has been typed since the last pause longer than the typing interval.
    property string typedText: ""
    // Set while a space typed within a search is held down.
    property bool spaceInSearch: false
    // The platform's typing interval; a test that types a search sets its own, which no load exceeds.
    property int typingIntervalMs: Qt.styleHints.keyboardInputInterval // qmllint disable
    readonly property Timer typingTimer: Timer {
        interval: control.typingIntervalMs
        onTriggered: control.typedText = ""
    }

    // The texts an entry is found by; a box whose rows show something else than `textAt` says so.
    function entryTexts(index) {
        return [textAt(index)]
    }

    // The first entry whose text is the number `typed` stands for or begins with `typed`, or -1.
    function findTyped(typed) {
        const wanted = typed.toLowerCase()
        const number = wanted.trim() === "" ? NaN : Number(wanted)
        let beginsWith = -1
        for (let index = 0; index < count; ++index) {
            for (const text of entryTexts(index)) {
                const entry = String(text).toLowerCase()
                if (!Number.isNaN(number) && parseFloat(entry) === number)
                    return index
                if (beginsWith < 0 && entry.startsWith(wanted))
                    beginsWith = index
            }
        }
        return beginsWith
    }

    // Moves the open list's highlight to `index`: the box has no other way to set it that would
    // not also choose the entry.
    function highlightEntry(index) {
        if (!popupVisible || index < 0)
            return
        while (highlightedIndex < index && popupVisible)
            incrementCurrentIndex()
        while (highlightedIndex > index && popupVisible)
            decrementCurrentIndex()
    }

    function openList() {
        if (!popupVisible)
            popup.open()
    }

    Keys.onPressed: (event) => {
        if (editable || (event.modifiers & (Qt.ControlModifier | Qt.MetaModifier)))
            return
        switch (event.key) {
        case Qt.Key_Up:
        case Qt.Key_Down:
        case Qt.Key_Home:
        case Qt.Key_End:
        case Qt.Key_PageUp:
        case Qt.Key_PageDown:
            // The open list moves its highlight as the platform's does.
            if (popupVisible && !(event.modifiers & Qt.AltModifier))
                return
            openList()
            event.accepted = true
            return
        case Qt.Key_Space:
            // Within a search it is a letter of the text ("Mute R"); else it opens or closes the list.
            if (typedText === "")
                return
            // Its release would close the list on the highlighted entry.
            spaceInSearch = true
            break
        case Qt.Key_Enter:
        case Qt.Key_Return:
        case Qt.Key_Escape:
        case Qt.Key_Tab:
        case Qt.Key_Backtab:
            return
        }
        // Printable text only: no control character, Delete or Backspace.
        const code = event.text.length === 1 ? event.text.charCodeAt(0) : 0
        if (event.text === "" || code < 0x20 || code === 0x7f || (event.modifiers & Qt.AltModifier))
            return
        event.accepted = true
        typedText += event.text
        typingTimer.restart()
        openList()
        highlightEntry(findTyped(typedText))
    }

    Keys.onReleased: (event) => {
        if (event.key === Qt.Key_Space && spaceInSearch) {
            event.accepted = true
            if (!event.isAutoRepeat)
                spaceInSearch = false
        }
    }

    onPopupVisibleChanged: {
        if (!popupVisible)
            typedText = ""
    }
}
