import QtQuick

// A widget for the panel tests: 200 pixels high unless its host says otherwise, with one required
// property and some state of its own.
Rectangle {
    required property string label
    property int clicks: 0

    implicitHeight: 200
    color: "transparent"

    Text {
        anchors.centerIn: parent
        text: parent.label
        color: "white"
    }
}
