import QtQuick
import "../Components"

// Stands in for the group control window until that window is built: an empty tool window.
K7vWindow {
    title: qsTr("Group Control")
}
