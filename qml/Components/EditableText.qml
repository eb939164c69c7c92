import QtQuick
import QtQuick.Controls
import K7vStyle

// A value shown as text that is edited in place. A click or Tab selects it (a ring marks it while it
// has the keyboard), a double click, F2 or a letter or digit key opens the editor over it; Tab or
// Enter hand the edited text out through `accepted`, while Escape or moving the focus away drop the
// edit. Enter on a text the validator does not take keeps the editor and its text and tells why at
// the field (the validator's `refusalOf`, as a NumberEntry gives it). It raises no request itself.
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
    // The focus ring inside the field's height, and the field over the cells beside it while it has
    // the keys: for a field as high as its list row, where the list's edges would cut a ring around
    // the first and last rows and the next cell cover its side.
    property bool ringInsideHeight: isListComponent
    property string displayTextColor: Style.colors.textColor
    property string editTextColor: Style.colors.textColor
    property string fontFamily: Style.buttonFont
    property bool bold: true
    property int pixelSize: Style.listViewDelegateFontSize
    property alias horizontalAlignment: shownText.horizontalAlignment
    property alias elide: shownText.elide

    // Whether the field has the keys from a click: the ring marks only the keys that came by the
    // keyboard, as it does on every other control.
    property bool focusByPointer: false

    // The editor, null until editing first starts.
    readonly property TextField editor: editorLoader.item as TextField

    signal accepted(string acceptedText)

    // A letter or digit typed as text; held with Ctrl, Alt or Meta the key is a command (Ctrl+A
    // selects all), which must not replace the text.
    function isEditKey(key, modifiers) {
        if ((modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) !== 0)
            return false
        return (key >= Qt.Key_A && key <= Qt.Key_Z) || (key >= Qt.Key_0 && key <= Qt.Key_9)
    }

    // Loads the editor once on entering "editable" and gives it the focus.
    function openEditor() {
        editorLoader.active = true
        const editor = editableText.editor
        editor.text = editableText.editText
        editor.selectAll()
        editor.forceActiveFocus()
    }

    // Enter on a text the validator does not take: told at the field, the editor kept.
    function refuseOnEnter(event) {
        const editor = editableText.editor
        event.accepted = editor !== null && !editor.acceptableInput
        if (!event.accepted)
            return
        const rule = editableText.validator
        editableText.refusal = rule !== null && typeof rule.refusalOf === "function" ? rule.refusalOf(editor.text)
                                                                                    : qsTr("Not taken")
    }

    // Leaves the editor without handing its text out.
    function dropEdit() {
        editableText.state = "display"
        clearEditor()
    }

    function clearEditor() {
        editableText.refusal = ""
        if (editableText.editor !== null)
            editableText.editor.clear()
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
            focusByPointer = false
        }
    }

    // Keys are looked at, never consumed: the editor and the parents still see them.
    Keys.onPressed: (event) => {
        event.accepted = false
        if (editableText.activeFocus && event.key === Qt.Key_F2 && event.modifiers === Qt.NoModifier) {
            // The desktop's rename key: the editor opens on the whole text, selected.
            event.accepted = true
            editableText.state = "editable"
            return
        }
        if (!editableText.activeFocus || !editableText.isEditKey(event.key, event.modifiers))
            return
        editableText.state = "editable"
        editableText.editor.selectAll()
        editableText.editor.text = String.fromCharCode(event.key)
    }

    FocusMark {
        anchors.topMargin: editableText.ringInsideHeight ? 1 : -3
        anchors.bottomMargin: editableText.ringInsideHeight ? 1 : -3
        shown: editableText.activeFocus && editableText.state === "selected" && !editableText.focusByPointer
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
            editableText.focusByPointer = true
            editableText.state = "selected"
            editableText.forceActiveFocus()
        }
        onDoubleClicked: {
            editableText.focusByPointer = true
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

            // Enter and Return come here only while the validator accepts the text.
            onAccepted: {
                const acceptedText = text
                editableText.accepted(acceptedText)
                editor.text = ""
            }

            onActiveFocusChanged: {
                if (!activeFocus && editableText.state === "editable")
                    editableText.dropEdit()
            }

            Keys.onReturnPressed: (event) => editableText.refuseOnEnter(event)
            Keys.onEnterPressed: (event) => editableText.refuseOnEnter(event)

            // Escape ends the edit only: the window it is in stays open.
            Keys.onEscapePressed: (event) => {
                event.accepted = true
                editableText.state = editableText.isListComponent ? "selected" : "display"
                editableText.forceActiveFocus()
                editor.text = ""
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
