import QtQuick
import K7vStyle
import K7vShared

// A slot or name cell of the show configuration table: an EditableText in list mode with the
// table's keys. While not editing, Enter and Down go to the same cell of the next row, Up to the
// previous row, Left and Right to the neighbouring cells. While editing, Enter hands a valid entry
// out and returns to "selected" (as every such field does); the arrow keys leave the cell (Left and
// Right once the cursor is at the text's end) and drop the edit.
EditableText {
    id: textCell

    // The row holding the cell: its `navIds`, `navigateUp` and `navigateDown`.
    property var row: null

    // Enter on the selected cell (the editor takes its own).
    function enterPressed(event) {
        event.accepted = true
        if (textCell.state !== "editable")
            textCell.row.navigateDown(textCell.componentIndex)
    }

    isListComponent: true
    bold: false

    // Given the focus within its row (the arrow keys): the keys, wherever they were.
    onFocusChanged: {
        if (!focus || !textCell.row)
            return
        textCell.forceActiveFocus()
    }

    Keys.onReturnPressed: (event) => textCell.enterPressed(event)
    Keys.onEnterPressed: (event) => textCell.enterPressed(event)
    Keys.onRightPressed: Utils.navigateRight(textCell.row.navIds, textCell.componentIndex)
    Keys.onLeftPressed: Utils.navigateLeft(textCell.row.navIds, textCell.componentIndex)
    Keys.onUpPressed: textCell.row.navigateUp(textCell.componentIndex)
    Keys.onDownPressed: textCell.row.navigateDown(textCell.componentIndex)
}
