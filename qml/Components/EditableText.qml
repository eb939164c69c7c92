import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vViewHelpers

// A value shown as text that is edited in place. A click or Tab selects it (a ring marks it, and the
// editor while it is open, while they have the keyboard from the keyboard), a double click, F2 or
// typing opens the editor over it: typed text opens it with exactly what was typed (a small letter,
// ü, ß, é, a digit, punctuation, an input method's text). Tab or Enter hand the edited text out
// through `accepted`, while Escape or moving the focus away drop the edit. Enter ends the edit with the field selected, holding the keyboard
// with its ring, so that the next Tab moves on and the next Escape is the window's. Enter on a text
// the validator does not take keeps the editor and its text and tells why at the field (the
// validator's `refusalOf`, as a NumberEntry gives it). It raises no request itself.
// States: "display" (plain text), "selected" (plain text holding the focus; a cell background in
// lists) and "editable" (the editor). The editor is made the first time editing starts and kept
// from then on: most fields of a grid or a list are never edited.
Item {
    id: editableText

    // For the host's keyboard navigation; not read here.
    property int componentIndex: 0
    property string displayText: ""
    property string editText: displayText
    property string placeHolderText: ""
    property int maximumLength: 32767
    // A QValidator for the editor, or null.
    property var validator: null
    // Why the edited text was not taken, shown at the field until the text changes or editing ends.
    property string refusal: ""
    // List cells show a background while selected or editing, and Escape returns to "selected".
    property bool isListComponent: false
    // Whether the text and the editor are cut at the field's edges. A field that clips as a whole
    // (`clip`) would cut its ring too, which is then drawn inside it, over the text of a low field.
    property bool clipText: false
    // The focus ring inside the field's height, and the field over the cells beside it while it has
    // the keys: for a field as high as its list row, where the list's edges would cut a ring around
    // the first and last rows and the next cell cover its side, and for a field that clips its text,
    // which would cut away a ring drawn outside it (the ring is then inside its width too).
    property bool ringInsideHeight: isListComponent || clip
    property string displayTextColor: Style.colors.textColor
    property string editTextColor: Style.colors.textColor
    property string fontFamily: Style.buttonFont
    property bool bold: true
    property int pixelSize: Style.listViewDelegateFontSize
    property alias horizontalAlignment: shownText.horizontalAlignment
    property alias elide: shownText.elide

    // Why the field last got the keys, as a control keeps it (the focus keeper shows the ring after
    // any key by setting a key's reason): the ring marks all but the keys a click gave, as it does on
    // every other control.
    property int focusReason: Qt.OtherFocusReason
    readonly property bool focusByPointer: focusReason === Qt.MouseFocusReason

    // The editor, null until editing first starts.
    readonly property TextField editor: editorLoader.item as TextField

    signal accepted(string acceptedText)

    // Opens the editor with `text`, typed at the field, in place of the whole text.
    function editWith(text) {
        editableText.focusReason = Qt.TabFocusReason
        editableText.state = "editable"
        const editor = editableText.editor
        editor.text = text
        editor.cursorPosition = editor.text.length
    }

    // Enter took the edit: the field is selected again and keeps the keyboard. The field takes the
    // keys before the editor hides: a hidden editor would keep them.
    // A field the host disabled meanwhile (its request on the way) has dropped the edit already; it
    // still takes the claim on the keyboard, which it acts on once enabled again.
    function endEdit() {
        editableText.focusReason = Qt.TabFocusReason
        editableText.forceActiveFocus(Qt.TabFocusReason) // qmllint disable type
        if (editableText.state === "editable")
            editableText.state = "selected"
        editableText.clearEditor()
    }

    // Loads the editor once on entering "editable" and gives it the focus.
    function openEditor() {
        editorLoader.active = true
        const editor = editableText.editor
        editor.text = editableText.editText
        editor.selectAll()
        editor.forceActiveFocus()
    }

    // Enter in the editor is the editor's alone: a text the validator takes is handed out and the
    // edit ends; one it does not take is told at the field, the editor kept. The key goes no further
    // (the editor's own handling would pass it on to the host, which has the keys again by then and
    // would take it as an Enter of its own).
    function enterOnEditor(event) {
        event.accepted = true
        const editor = editableText.editor
        if (editor === null)
            return
        if (editor.acceptableInput) {
            const acceptedText = editor.text
            editableText.accepted(acceptedText)
            editableText.endEdit()
            return
        }
        const rule = editableText.validator
        editableText.refusal = rule !== null && typeof rule.refusalOf === "function" ? rule.refusalOf(editor.text)
                                                                                    : qsTr("Not taken")
    }

    // Leaves the editor without handing its text out.
    function dropEdit() {
        editableText.state = "display"
        clearEditor()
    }

    // Escape: back to the field, which takes the keys before the editor hides, with its ring (a key).
    function cancelEdit() {
        editableText.focusReason = Qt.TabFocusReason
        editableText.forceActiveFocus()
        editableText.state = "selected"
        editableText.clearEditor()
    }

    // The editor keeps no text and no claim on the keyboard: a field disabled while its request is
    // on its way takes the keys back itself, not its hidden editor.
    function clearEditor() {
        editableText.refusal = ""
        const editor = editableText.editor
        if (editor === null)
            return
        editor.clear()
        if (!editor.activeFocus)
            editor.focus = false
    }

    implicitWidth: Math.max(editor !== null ? editor.implicitWidth : 0, shownText.implicitWidth)
    implicitHeight: Math.max(editor !== null ? editor.implicitHeight : 0, shownText.implicitHeight)
    opacity: enabled ? 1.0 : 0.5
    z: ringInsideHeight && activeFocus ? 1 : 0
    activeFocusOnTab: true
    state: "display"

    // The editor takes the focus from the component when editing starts; that is no reason to
    // leave editing.
    onActiveFocusChanged: {
        if (activeFocus) {
            state = "selected"
        } else if (editor === null || !editor.activeFocus) {
            state = "display"
            focusReason = Qt.OtherFocusReason
        }
    }

    // Text typed at the selected field opens the editor with it (taken: no other item sees it).
    // Bound to the focus, not the state: the field takes text from the moment the keys come back to
    // it (Enter, Escape), within that focus change, so whoever asks then finds it taking text.
    TypedText.enabled: editableText.activeFocus && (editableText.editor === null || !editableText.editor.activeFocus)
    TypedText.onTyped: (text) => editableText.editWith(text)
    // An open editor is under way: a list holds the order of the field's row meanwhile.
    RowUse.underWay: editableText.state === "editable"

    // Other keys are looked at, never consumed: the editor and the parents still see them.
    Keys.onPressed: (event) => {
        event.accepted = false
        const modifierKeys = [Qt.Key_Shift, Qt.Key_Control, Qt.Key_Alt, Qt.Key_AltGr, Qt.Key_Meta]
        if (!editableText.activeFocus || modifierKeys.includes(event.key))
            return
        // A key is the keyboard's: the ring shows again.
        editableText.focusReason = Qt.TabFocusReason
        if (event.key === Qt.Key_F2 && event.modifiers === Qt.NoModifier) {
            // The desktop's rename key: the editor opens on the whole text, selected.
            event.accepted = true
            editableText.state = "editable"
        }
    }

    // The ring marks the selected field and its open editor alike: a caret alone is easily missed.
    FocusMark {
        anchors.topMargin: editableText.ringInsideHeight ? 1 : -3
        anchors.bottomMargin: editableText.ringInsideHeight ? 1 : -3
        shown: !editableText.focusByPointer
               && (editableText.state === "selected" ? editableText.activeFocus
                                                     : editableText.state === "editable" && editableText.editor !== null
                                                       && editableText.editor.activeFocus)
    }

    MouseArea {
        id: textArea

        objectName: "textArea"
        anchors.fill: shownText
        hoverEnabled: true
        cursorShape: Qt.IBeamCursor
        // Active focus, not only focus: inside a list's focus scope the key that starts editing
        // would otherwise go elsewhere.
        onClicked: {
            editableText.focusReason = Qt.MouseFocusReason
            editableText.state = "selected"
            editableText.forceActiveFocus(Qt.MouseFocusReason) // qmllint disable type
        }
        onDoubleClicked: {
            editableText.focusReason = Qt.MouseFocusReason
            editableText.state = "editable"
        }
    }

    Rectangle {
        id: cellBackground

        objectName: "cellBackground"
        anchors.fill: parent
        anchors.topMargin: 5
        anchors.rightMargin: 5
        anchors.bottomMargin: 5
        visible: false
        radius: 5
        color: Style.colors.offLEDColor
    }

    Text {
        id: shownText

        objectName: "shownText"
        width: editableText.width
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: cellBackground.visible ? 10 : 0
        elide: Text.ElideRight
        clip: editableText.clipText
        textFormat: Text.PlainText
        font.family: editableText.fontFamily
        font.pixelSize: editableText.pixelSize
        font.bold: editableText.bold
        text: editableText.displayText !== "" ? editableText.displayText : editableText.placeHolderText
        color: editableText.displayText !== "" ? editableText.displayTextColor : Style.colors.placeHolderTextColor
    }

    Loader {
        id: editorLoader

        width: editableText.width
        height: editableText.height
        anchors.verticalCenter: parent.verticalCenter
        active: false

        sourceComponent: TextField {
            id: editor

            objectName: "editor"
            visible: !shownText.visible
            padding: 0
            background: null
            clip: editableText.clipText
            selectByMouse: true
            maximumLength: editableText.maximumLength
            placeholderText: editableText.placeHolderText
            validator: editableText.validator
            font.family: editableText.fontFamily
            font.pixelSize: editableText.pixelSize
            font.bold: false
            horizontalAlignment: shownText.horizontalAlignment
            color: acceptableInput ? editableText.editTextColor : Style.colors.errorColor

            onVisibleChanged: selectAll()
            onTextChanged: editableText.refusal = ""

            onActiveFocusChanged: {
                if (!activeFocus && editableText.state === "editable")
                    editableText.dropEdit()
            }

            // A key is the keyboard's: the ring shows (an editor a double click opened has none).
            // Keys with handlers of their own below (Enter, Escape) see to it there.
            Keys.onPressed: (event) => {
                event.accepted = false
                const modifierKeys = [Qt.Key_Shift, Qt.Key_Control, Qt.Key_Alt, Qt.Key_AltGr, Qt.Key_Meta]
                if (!modifierKeys.includes(event.key))
                    editableText.focusReason = Qt.TabFocusReason
            }
            Keys.onReturnPressed: (event) => editableText.enterOnEditor(event)
            Keys.onEnterPressed: (event) => editableText.enterOnEditor(event)

            // Escape ends the edit only: the window it is in stays open.
            Keys.onEscapePressed: (event) => {
                event.accepted = true
                editableText.cancelEdit()
            }

            // Tab commits only text the validator accepts; anything else is dropped as a lost focus
            // drops it.
            Keys.onTabPressed: (event) => {
                event.accepted = false
                if (!editor.acceptableInput) {
                    editableText.dropEdit()
                    return
                }
                const acceptedText = editor.text
                editableText.state = "display"
                editableText.accepted(acceptedText)
                editor.text = ""
            }
        }
    }

    EntryRefusal {
        text: editableText.refusal
    }

    states: [
        State {
            name: "display"

            StateChangeScript {
                script: editableText.clearEditor()
            }
        },
        State {
            name: "selected"

            PropertyChanges {
                cellBackground.visible: editableText.isListComponent
            }
        },
        State {
            name: "editable"

            PropertyChanges {
                shownText.visible: false
                cellBackground.visible: editableText.isListComponent
            }

            StateChangeScript {
                script: editableText.openEditor()
            }
        }
    ]
}
