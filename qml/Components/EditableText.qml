import QtQuick
import QtQuick.Controls
import K7vStyle

// A value shown as text that is edited in place. A click selects it, a double click or a letter or
// digit key opens the editor over it; Tab or Enter hand the edited text out through `accepted`,
// while Escape or moving the focus away drop the edit. It raises no request itself.
// States: "display" (plain text), "selected" (plain text holding the focus; a cell background in
// lists) and "editable" (the editor).
Item {
    id: editableText

    // For the host's keyboard navigation; not read here.
    property int componentIndex: 0
    property string displayText: ""
    property string editText: displayText
    property alias placeHolderText: editor.placeholderText
    property int maximumLength: 32767
    property alias validator: editor.validator
    // List cells show a background while selected or editing, and Escape returns to "selected".
    property bool isListComponent: false
    property string displayTextColor: Style.colors.textColor
    property string editTextColor: Style.colors.textColor
    property string fontFamily: Style.buttonFont
    property bool bold: true
    property int pixelSize: Style.listViewDelegateFontSize
    property alias horizontalAlignment: shownText.horizontalAlignment
    property alias elide: shownText.elide

    signal accepted(string acceptedText)

    function isEditKey(key) {
        return (key >= Qt.Key_A && key <= Qt.Key_Z) || (key >= Qt.Key_0 && key <= Qt.Key_9)
    }

    // Loads the editor once on entering "editable" and gives it the focus.
    function openEditor() {
        editor.text = editableText.editText
        editor.selectAll()
        editor.forceActiveFocus()
    }

    // Leaves the editor without handing its text out.
    function dropEdit() {
        editableText.state = "display"
        editor.text = ""
    }

    implicitWidth: Math.max(editor.implicitWidth, shownText.implicitWidth)
    implicitHeight: Math.max(editor.implicitHeight, shownText.implicitHeight)
    opacity: enabled ? 1.0 : 0.5
    activeFocusOnTab: true
    state: "display"

    // The editor takes the focus from the component when editing starts; that is no reason to
    // leave editing.
    onActiveFocusChanged: {
        if (activeFocus)
            state = "selected"
        else if (!editor.activeFocus)
            state = "display"
    }

    // Keys are looked at, never consumed: the editor and the parents still see them.
    Keys.onPressed: (event) => {
        event.accepted = false
        if (!editableText.activeFocus || !editableText.isEditKey(event.key))
            return
        editableText.state = "editable"
        editor.selectAll()
        editor.text = String.fromCharCode(event.key)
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
            editableText.state = "selected"
            editableText.forceActiveFocus()
        }
        onDoubleClicked: editableText.state = "editable"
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

    TextField {
        id: editor

        objectName: "editor"
        width: editableText.width
        height: editableText.height
        anchors.verticalCenter: parent.verticalCenter
        visible: !shownText.visible
        padding: 0
        background: null
        selectByMouse: true
        maximumLength: editableText.maximumLength
        font.family: editableText.fontFamily
        font.pixelSize: editableText.pixelSize
        font.bold: false
        horizontalAlignment: shownText.horizontalAlignment
        color: acceptableInput ? editableText.editTextColor : Style.colors.errorColor

        onVisibleChanged: selectAll()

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

        Keys.onEscapePressed: (event) => {
            event.accepted = false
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

    states: [
        State {
            name: "display"

            StateChangeScript {
                script: editor.clear()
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
