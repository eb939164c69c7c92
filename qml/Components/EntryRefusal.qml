import QtQuick
import QtQuick.Controls
import K7vStyle

// How a field tells that what was typed into it was not taken: a frame in the error colour around
// the field and a short text beside it, both shown while `text` is not empty. Placed inside the
// field it marks. The field keeps the person's text meanwhile and empties `text` once the person
// changes the text or presses Escape.
Item {
    id: refusal

    property string text: ""

    anchors.fill: parent
    visible: text !== ""

    Rectangle {
        objectName: "refusalMark"
        anchors.fill: parent
        color: "transparent"
        radius: 3
        border.width: 2
        border.color: Style.colors.errorColor
    }

    // Stays until the field lets it go: Escape and clicks belong to the field.
    ToolTip {
        objectName: "refusalText"
        visible: refusal.visible
        text: refusal.text
        delay: 0
        timeout: -1
        closePolicy: Popup.NoAutoClose
    }
}
