import QtQuick
import "../Components"

// Stands in for the show configuration window until that window is built: an empty tool window.
K7vWindow {
    title: qsTr("Show Configuration")
}
