import QtQuick
import "../Components"

// Stands in for the quick start window until that window is built: an empty tool window.
K7vWindow {
    title: qsTr("Quick Start")
}
