import QtQuick
import K7vMeters

// A column of rounded LEDs lit from a bitmap, as a receiver's front panel lights them: bit i lights
// LED i in entry i of `ledPattern`, each bit on its own (the column does not fill up to the highest
// bit). Drawn turned by `rotationAngle` + 180 degrees, so that with no extra turn LED 0 is at the
// bottom. Reads nothing but its own properties. The LEDs are one drawn item: a report that lights
// a few of them repaints the column once. A reading that is not current (`current` false) keeps its
// LEDs, greyed.
Item {
    id: ledLevelMeter

    // Goes straight to the drawing: it changes at every meter report.
    property alias levelBarInput: leds.bitmap
    property var ledPattern: ["green", "green", "green", "green", "green", "green", "green", "green"]
    readonly property int ledCount: ledPattern.length
    property string offColor: "grey"
    property int ledSize: 5
    property int ledHeight: ledSize
    property int ledWidth: ledSize
    property int ledSpacing: 3
    property int rotationAngle: 0
    property bool current: true

    implicitWidth: ledWidth
    implicitHeight: ledHeight * ledCount + ledSpacing * (ledCount - 1)

    // Only the drawing turns; the size and the place in a layout stay as they are.
    // The half turn is laid out rather than drawn: LED 0 at the bottom of a centred column.
    transform: Rotation {
        origin.x: ledLevelMeter.width / 2
        origin.y: ledLevelMeter.height / 2
        angle: ledLevelMeter.rotationAngle
    }

    LedColumn {
        id: leds

        objectName: "leds"
        anchors.fill: parent
        colors: ledLevelMeter.ledPattern
        offColor: ledLevelMeter.offColor
        ledWidth: ledLevelMeter.ledWidth
        ledHeight: ledLevelMeter.ledHeight
        ledSpacing: ledLevelMeter.ledSpacing
        greyed: !ledLevelMeter.current
    }
}
