import QtQuick

// A horizontal line `lineWeight` pixels thick; its width comes from the user.
Rectangle {
    property int lineWeight: 1

    implicitHeight: lineWeight
    color: "grey"
}
