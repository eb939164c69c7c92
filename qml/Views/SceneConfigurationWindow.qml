import QtQuick
import "../Components"

// Stands in for the scene configuration window until that window is built: an empty tool window.
K7vWindow {
    // The uuid of the scene the window edits.
    property string sceneId: ""

    title: qsTr("Scene Configuration")
}
