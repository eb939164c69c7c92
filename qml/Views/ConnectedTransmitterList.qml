import QtQuick
import "../Components"

// Stands in for the connected transmitters window until that window is built: an empty tool window.
K7vWindow {
    title: qsTr("Connected Transmitters")
}
