import QtQuick
import QtQuick.Controls
import K7vStyle

// The text field of a list window's entry row. Escape while it has the focus empties it and gives
// the focus away; an empty field leaves Escape to the window (which may close).
TextField {
    id: entryField

    implicitWidth: 100
    implicitHeight: parent ? parent.height : 0
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    selectByMouse: true
    color: Style.colors.textColor
    font.family: Style.buttonFont
    font.bold: false
    font.pixelSize: Style.listViewDelegateFontSize
    background: null

    Keys.onEscapePressed: (event) => {
        event.accepted = entryField.text !== ""
        if (!event.accepted)
            return
        entryField.focus = false
        entryField.text = ""
    }
}
