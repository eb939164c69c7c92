import QtQuick

// A widget without required properties, loaded through the panel's `source`.
Rectangle {
    implicitHeight: 200
    color: "#5E1E1E"
}
