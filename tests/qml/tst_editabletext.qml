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
        // `typed`: a character typed as text (its key event carries it); `committed`: an input method's
        // text; `key`: a key code (its text as the test's keyboard gives it).
        return [
            { tag: "small letter", typed: "x", state: "editable", text: "x" },
            { tag: "capital letter", typed: "X", state: "editable", text: "X" },
            { tag: "umlaut", typed: "\u00fc", state: "editable", text: "\u00fc" },
            { tag: "sharp s", typed: "\u00df", state: "editable", text: "\u00df" },
            { tag: "accented letter", typed: "\u00e9", state: "editable", text: "\u00e9" },
            { tag: "digit", typed: "7", state: "editable", text: "7" },
            { tag: "punctuation", typed: "(", state: "editable", text: "(" },
            // An input method's text comes as no key.
            { tag: "input method", committed: "\u00e4\u00df", state: "editable", text: "\u00e4\u00df" },
            { tag: "space", key: Qt.Key_Space, state: "selected", text: "" },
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
        if (data.committed !== undefined)
            verify(textInput.commit(data.committed))
        else if (data.typed !== undefined)
            textInput.type(data.typed)
        else
            keyClick(data.key, data.modifiers ?? Qt.NoModifier)
        compare(editable.state, data.state)
        // The editor is made only when editing starts.
        if (data.state === "editable") {
            compare(editor(editable).text, data.text)
            verify(editor(editable).visible)
            verify(editor(editable).activeFocus)
            compare(editor(editable).cursorPosition, data.text.length)
        } else {
            compare(editor(editable), null)
        }
        compare(acceptedSpy.count, 0)
    }

    // What follows the first key goes on in the editor: the name is kept as typed.
    function test_typedNameKeptAsTyped_data() {
        return [
            { tag: "by a click", click: true, typed: "\u00fcber" },
            { tag: "by Tab", click: false, typed: "klein" }
        ]
    }

    function test_typedNameKeptAsTyped(data) {
        const editable = createEditable()
        if (data.click)
            mouseClick(editable, 20, 20)
        else
            editable.forceActiveFocus(Qt.TabFocusReason)
        textInput.type(data.typed)
        keyClick(Qt.Key_Return)
        compare(acceptedSpy.count, 1)
        compare(acceptedSpy.signalArguments[0][0], data.typed)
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

    // The ring marks the keys come by the keyboard; a click takes it away until the field is left or
    // the next key.
    function test_ringOnlyForTheKeyboard() {
        const editable = createEditable()
        const ring = findChild(editable, "focusMark")
        editable.forceActiveFocus(Qt.TabFocusReason)
        verify(ring.visible, "Tab into the field shows the ring")
        mouseClick(editable, 20, 20)
        verify(editable.activeFocus && !ring.visible, "a click on it takes the ring away")
        keyClick(Qt.Key_Shift)
        verify(!ring.visible, "a modifier alone is no key of the field's")
        keyClick(Qt.Key_Right)
        verify(ring.visible, "a key brings the ring back")
        editable.focus = false
        editable.forceActiveFocus(Qt.TabFocusReason)
        verify(ring.visible, "the ring is back with the next Tab into it")
    }

    // The editor a key opens, or a key typed into one a double click opened, shows the ring as the
    // field did: its caret alone is easily missed. Opened by the double click alone, it shows none.
    function test_ringWhileEditing_data() {
        return [
            { tag: "a typed letter", open: editable => { editable.forceActiveFocus(Qt.TabFocusReason); keyClick("x") },
              ring: true },
            { tag: "F2", open: editable => { editable.forceActiveFocus(Qt.TabFocusReason); keyClick(Qt.Key_F2) },
              ring: true },
            { tag: "a double click", open: editable => mouseDoubleClickSequence(editable, 20, 20), ring: false },
            { tag: "a double click, then a key",
              open: editable => { mouseDoubleClickSequence(editable, 20, 20); keyClick(Qt.Key_End) }, ring: true }
        ]
    }

    function test_ringWhileEditing(data) {
        const editable = createEditable()
        data.open(editable)
        compare(editable.state, "editable")
        verify(editor(editable).activeFocus, "the editor has the keys")
        compare(findChild(editable, "focusMark").visible, data.ring)
        keyClick(Qt.Key_Escape)
        compare(editable.state, "selected")
    }

    // Enter hands the text out and ends the edit: the field selected, holding the keys with its ring.
    // The next Tab moves on and hands out nothing more.
    function test_enterEndsTheEditSelected() {
        const editable = createEditable()
        const after = createTemporaryObject(entryFieldComponent, testCase, { y: 60 })
        select(editable)
        typeText("Bass")
        keyClick(Qt.Key_Return)
        compare(acceptedSpy.count, 1)
        compare(acceptedSpy.signalArguments[0][0], "Bass")
        compare(editable.state, "selected")
        verify(editable.activeFocus, "the field has the keys")
        verify(!editor(editable).visible && !editor(editable).activeFocus)
        compare(editor(editable).text, "")
        verify(findChild(editable, "focusMark").visible, "the ring marks the field")
        keyClick(Qt.Key_Tab)
        verify(after.activeFocus, "Tab moves on")
        compare(acceptedSpy.count, 1)
    }

    // A host that disables the field while its request is on the way (in its `accepted` handler): the
    // field takes the keys back once enabled, selected, and F2 or typing edits it again.
    function test_disabledByItsRequestEditsAgain() {
        const editable = createEditable()
        const disable = () => { editable.enabled = false }
        editable.accepted.connect(disable)
        select(editable)
        typeText("Lead")
        keyClick(Qt.Key_Return)
        editable.accepted.disconnect(disable)
        verify(!editable.activeFocus)
        editable.enabled = true
        verify(editable.activeFocus, "enabled again, the field has the keys")
        compare(editable.state, "selected")
        keyClick(Qt.Key_F2)
        compare(editable.state, "editable")
        verify(editor(editable).activeFocus)
        typeText("Vox")
        compare(editor(editable).text, "Vox")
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

    // Escape empties the field that has the keys, which keeps them; an empty field leaves Escape to
    // the window.
    function test_entryFieldEscape(data) {
        const host = createTemporaryObject(entryHost, testCase)
        const field = createTemporaryObject(entryFieldComponent, host)
        field.text = "Ch 9"
        if (data.focused)
            field.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(field.text, data.text)
        compare(field.activeFocus, data.focused)
        compare(field.implicitHeight, host.height)
        compare(field.font.pixelSize, Style.listViewDelegateFontSize)
    }
}
