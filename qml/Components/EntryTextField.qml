import QtQuick
import QtQuick.Controls
import K7vStyle

// The text field of a list window's entry row, ringed while it has the keys. Escape while it has the
// focus empties it, and it keeps the focus; an empty field leaves Escape to the window (which may
// close). With a NumberEntry as its validator, Enter on a text the rule does not take tells why at
// the field and keeps the text.
TextField {
    id: entryField

    // Why the text was not taken, shown at the field until the text changes.
    property string refusal: ""

    // False, telling why at the field, when the validator does not take the text.
    function checkEntry() {
        if (entryField.acceptableInput)
            return true
        const rule = entryField.validator
        entryField.refusal = rule !== null && typeof rule.refusalOf === "function" ? rule.refusalOf(entryField.text)
                                                                                  : qsTr("Not taken")
        entryField.forceActiveFocus()
        return false
    }

    function refuseOnEnter(event) {
        event.accepted = !entryField.acceptableInput
        if (event.accepted)
            entryField.checkEntry()
    }

    implicitWidth: 100
    implicitHeight: parent ? parent.height : 0
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    selectByMouse: true
    color: Style.colors.textColor
    font.family: Style.buttonFont
    font.bold: false
    font.pixelSize: Style.listViewDelegateFontSize
    background: null

    onTextChanged: refusal = ""

    Keys.onReturnPressed: (event) => entryField.refuseOnEnter(event)
    Keys.onEnterPressed: (event) => entryField.refuseOnEnter(event)
    Keys.onEscapePressed: (event) => {
        event.accepted = entryField.text !== ""
        if (event.accepted)
            entryField.text = ""
    }

    // Typing goes to the field while it has the keys, however they came: the ring says so. Inside
    // the field's height, which is the entry row's: the list's edge would cut a ring around it.
    FocusMark {
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        shown: entryField.activeFocus
    }

    EntryRefusal {
        text: entryField.refusal
    }
}
