import QtQuick
import K7vStyle

// Lies over the values of a device that is not heard: they are not current, so they are covered
// with the word "OFFLINE" and take no pointer input. Last values that are still known
// (`valuesKnown`) show through, greyed; values that went with the device are hidden whole, so that
// nothing empty reads as a minimum or as a placeholder.
Rectangle {
    id: offlineCover

    property bool offline: false
    property bool valuesKnown: false
    property int pixelSize: 10

    objectName: "offlineCover"
    visible: offline
    color: valuesKnown ? Style.colors.offlineCoverSeeThroughColor : Style.colors.offlineCoverColor

    Text {
        objectName: "offlineText"
        anchors.centerIn: parent
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        elide: Text.ElideRight
        text: qsTr("OFFLINE")
        color: Style.colors.foregroundColor
        font.family: Style.headingFont
        font.pixelSize: offlineCover.pixelSize
        font.bold: true
    }

    // What is under it stays as it was: clicks, wheel turns and hovers end here.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }
}
