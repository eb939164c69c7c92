import QtQuick
import QtTest
import K7vStyle

// In-place editing: how an edit starts, which keys hand the text out, and the entry row's field.
K7vTestCase {
    id: testCase

    name: "EditableText"
    when: windowShown
    visible: true
    width: 400
    height: 300

    // Made from their resource URLs, which qmllint can follow where a "qrc:/" directory import it
    // cannot read.
    readonly property Component editableComponent: Qt.createComponent("qrc:/Components/EditableText.qml")
    readonly property Component entryFieldComponent: Qt.createComponent("qrc:/Components/EntryTextField.qml")

    Component {
        id: slotValidator

        IntValidator {
            bottom: 1
        }
    }

    Component {
        id: entryHost

        Item {
            width: 200
            height: 40
        }
    }

    SignalSpy {
        id: acceptedSpy

        signalName: "accepted"
    }

    function createEditable(properties) {
        const editable = createTemporaryObject(editableComponent, testCase,
                                               Object.assign({ width: 200, height: 40, displayText: "Lead vocal" },
                                                             properties || {}))
        acceptedSpy.clear()
        acceptedSpy.target = editable
        return editable
    }

    function editor(editable) {
        return findChild(editable, "editor")
    }

    function select(editable) {
        editable.forceActiveFocus()
        compare(editable.state, "selected")
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character)
    }

    function test_keyStartsEditing_data() {
        return [
            { tag: "letter", key: Qt.Key_X, modifiers: Qt.NoModifier, state: "editable", text: "X" },
            { tag: "shifted letter", key: Qt.Key_X, modifiers: Qt.ShiftModifier, state: "editable", text: "X" },
            { tag: "digit", key: Qt.Key_7, modifiers: Qt.NoModifier, state: "editable", text: "7" },
            { tag: "space", key: Qt.Key_Space, modifiers: Qt.NoModifier, state: "selected", text: "" },
            { tag: "punctuation", key: Qt.Key_Comma, modifiers: Qt.NoModifier, state: "selected", text: "" },
            // A key held with Ctrl, Alt or Meta is a command (Ctrl+A selects all), not typed text.
            { tag: "Ctrl+A", key: Qt.Key_A, modifiers: Qt.ControlModifier, state: "selected", text: "" },
            { tag: "Ctrl+Shift+Z", key: Qt.Key_Z, modifiers: Qt.ControlModifier | Qt.ShiftModifier,
              state: "selected", text: "" },
            { tag: "Alt+F", key: Qt.Key_F, modifiers: Qt.AltModifier, state: "selected", text: "" },
            { tag: "Meta+1", key: Qt.Key_1, modifiers: Qt.MetaModifier, state: "selected", text: "" },
            { tag: "keypad digit", key: Qt.Key_4, modifiers: Qt.KeypadModifier, state: "editable", text: "4" }
        ]
    }

    function test_keyStartsEditing(data) {
        const editable = createEditable()
        select(editable)
        keyClick(data.key, data.modifiers)
        compare(editable.state, data.state)
        // The editor is made only when editing starts.
        if (data.state === "editable") {
            compare(editor(editable).text, data.text)
            verify(editor(editable).visible)
            verify(editor(editable).activeFocus)
            compare(editor(editable).cursorPosition, 1)
        } else {
            compare(editor(editable), null)
        }
        compare(acceptedSpy.count, 0)
    }

    function test_clickSelectsAndDoubleClickEdits() {
        const editable = createEditable()
        mouseClick(editable, 20, 20)
        compare(editable.state, "selected")
        verify(editable.activeFocus)
        verify(!findChild(editable, "focusMark").visible, "no ring on a field selected by a click")
        mouseDoubleClickSequence(editable, 20, 20)
        compare(editable.state, "editable")
        compare(editor(editable).text, "Lead vocal")
        compare(editor(editable).selectedText, "Lead vocal")
    }

    // The ring marks the keys come by the keyboard; a click takes it away until the field is left.
    function test_ringOnlyForTheKeyboard() {
        const editable = createEditable()
        const ring = findChild(editable, "focusMark")
        editable.forceActiveFocus(Qt.TabFocusReason)
        verify(ring.visible, "Tab into the field shows the ring")
        mouseClick(editable, 20, 20)
        verify(editable.activeFocus && !ring.visible, "a click on it takes the ring away")
        editable.focus = false
        editable.forceActiveFocus(Qt.TabFocusReason)
        verify(ring.visible, "the ring is back with the next Tab into it")
    }

    function test_enterEmitsAndEmpties() {
        const editable = createEditable()
        select(editable)
        keyClick(Qt.Key_B)
        typeText("ass")
        keyClick(Qt.Key_Return)
        compare(acceptedSpy.count, 1)
        compare(acceptedSpy.signalArguments[0][0], "Bass")
        // Editing goes on unless the host ends it.
        compare(editable.state, "editable")
        compare(editor(editable).text, "")
    }

    function test_tab_data() {
        return [
            { tag: "accepted input", typed: "12", emitted: ["12"] },
            { tag: "refused input", typed: "0", emitted: [] }
        ]
    }

    function test_tab(data) {
        const editable = createEditable({ displayText: "3" })
        editable.validator = createTemporaryObject(slotValidator, testCase)
        select(editable)
        typeText(data.typed)
        compare(editor(editable).text, data.typed)
        keyClick(Qt.Key_Tab)
        compare(acceptedSpy.count, data.emitted.length)
        if (data.emitted.length > 0)
            compare(acceptedSpy.signalArguments[0][0], data.emitted[0])
        // Editing has ended; the focus chain may then hand the focus back to the component itself.
        verify(editable.state !== "editable")
        verify(!editor(editable).visible)
        compare(editor(editable).text, "")
        compare(findChild(editable, "shownText").text, "3")
    }

    function test_refusedInputShowsErrorAndEnterEmitsNothing() {
        const editable = createEditable({ displayText: "3" })
        editable.validator = createTemporaryObject(slotValidator, testCase)
        select(editable)
        keyClick(Qt.Key_0)
        verify(Qt.colorEqual(editor(editable).color, Style.colors.errorColor))
        keyClick(Qt.Key_Return)
        compare(acceptedSpy.count, 0)
        compare(editable.state, "editable")
        keyClick(Qt.Key_5)
        verify(Qt.colorEqual(editor(editable).color, Style.colors.textColor))
    }

    function test_escape_data() {
        return [
            { tag: "plain", isListComponent: false },
            { tag: "list cell", isListComponent: true }
        ]
    }

    function test_escape(data) {
        const editable = createEditable({ isListComponent: data.isListComponent })
        select(editable)
        keyClick(Qt.Key_N)
        typeText("ew")
        keyClick(Qt.Key_Escape)
        compare(acceptedSpy.count, 0)
        // The component takes the focus back, which selects it.
        compare(editable.state, "selected")
        verify(editable.activeFocus)
        compare(editor(editable).text, "")
        compare(findChild(editable, "shownText").text, "Lead vocal")
        compare(findChild(editable, "cellBackground").visible, data.isListComponent)
    }

    function test_losingFocusDropsTheEdit() {
        const editable = createEditable()
        select(editable)
        keyClick(Qt.Key_Q)
        testCase.forceActiveFocus()
        compare(editable.state, "display")
        compare(editor(editable).text, "")
        compare(acceptedSpy.count, 0)
    }

    function test_editorCutToMaximumLength() {
        const editable = createEditable({ maximumLength: 4 })
        editable.state = "editable"
        compare(editor(editable).text, "Lead")
    }

    function test_displayText_data() {
        return [
            { tag: "value", displayText: "Drums", shown: "Drums", colour: "#123456" },
            { tag: "empty", displayText: "", shown: "Name", colour: Style.colors.placeHolderTextColor }
        ]
    }

    function test_displayText(data) {
        const editable = createEditable({ displayText: data.displayText, placeHolderText: "Name",
                                          displayTextColor: "#123456" })
        const shown = findChild(editable, "shownText")
        compare(shown.text, data.shown)
        verify(Qt.colorEqual(shown.color, data.colour))
        compare(shown.textFormat, Text.PlainText)
        compare(shown.font.bold, true)
        editable.state = "editable"
        compare(editor(editable).font.bold, false)
    }

    function test_disabledIsHalfTransparent() {
        const editable = createEditable()
        compare(editable.opacity, 1.0)
        editable.enabled = false
        compare(editable.opacity, 0.5)
    }

    function test_cellBackground_data() {
        return [
            { tag: "plain selected", isListComponent: false, state: "selected", visible: false },
            { tag: "list display", isListComponent: true, state: "display", visible: false },
            { tag: "list selected", isListComponent: true, state: "selected", visible: true },
            { tag: "list editable", isListComponent: true, state: "editable", visible: true }
        ]
    }

    function test_cellBackground(data) {
        const editable = createEditable({ isListComponent: data.isListComponent })
        editable.state = data.state
        const background = findChild(editable, "cellBackground")
        compare(background.visible, data.visible)
        compare(findChild(editable, "shownText").leftPadding, data.visible ? 10 : 0)
    }

    function test_entryFieldEscape_data() {
        return [
            { tag: "focused", focused: true, text: "" },
            { tag: "not focused", focused: false, text: "Ch 9" }
        ]
    }

    function test_entryFieldEscape(data) {
        const host = createTemporaryObject(entryHost, testCase)
        const field = createTemporaryObject(entryFieldComponent, host)
        field.text = "Ch 9"
        if (data.focused)
            field.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(field.text, data.text)
        verify(!field.activeFocus)
        compare(field.implicitHeight, host.height)
        compare(field.font.pixelSize, Style.listViewDelegateFontSize)
    }
}
