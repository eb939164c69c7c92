import QtQuick
import "../Components"

// Stands in for the rssi monitor window until that window is built: an empty tool window.
K7vWindow {
    // The transmitter the window shows.
    property string txId: ""

    title: qsTr("RSSI Monitor")
}
