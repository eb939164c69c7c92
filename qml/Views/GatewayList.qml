import QtQuick
import "../Components"

// Stands in for the connected gateways window until that window is built: an empty tool window.
K7vWindow {
    title: qsTr("Connected Gateways")
}
