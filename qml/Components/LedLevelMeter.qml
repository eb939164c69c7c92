import QtQuick

// A column of rounded LEDs lit from a bitmap, as a receiver's front panel lights them: bit i lights
// LED i in entry i of `ledPattern`, each bit on its own (the column does not fill up to the highest
// bit). Drawn turned by `rotationAngle` + 180 degrees, so that with no extra turn LED 0 is at the
// bottom. Reads nothing but its own properties.
Item {
    id: ledLevelMeter

    property int levelBarInput: 0
    property var ledPattern: ["green", "green", "green", "green", "green", "green", "green", "green"]
    readonly property int ledCount: ledPattern.length
    property string offColor: "grey"
    property int ledSize: 5
    property int ledHeight: ledSize
    property int ledWidth: ledSize
    property int ledSpacing: 3
    property int rotationAngle: 0

    // A bitmap is 32 bits wide: LEDs beyond them never light.
    function isLit(index) {
        return index < 32 && ((levelBarInput >>> index) & 1) === 1
    }

    implicitWidth: ledWidth
    implicitHeight: ledHeight * ledCount + ledSpacing * (ledCount - 1)

    // Only the drawing turns; the size and the place in a layout stay as they are.
    // The half turn is laid out rather than drawn: LED 0 at the bottom of a centred column. Qt's
    // software renderer crashes drawing rounded rectangles under a half turn in a scaled-down item
    // (a strip in the zoomed-out channel grid).
    transform: Rotation {
        origin.x: ledLevelMeter.width / 2
        origin.y: ledLevelMeter.height / 2
        angle: ledLevelMeter.rotationAngle
    }

    Repeater {
        model: ledLevelMeter.ledCount

        Rectangle {
            required property int index

            objectName: "led" + index
            x: (ledLevelMeter.width - width) / 2
            y: ledLevelMeter.height - height - index * (ledLevelMeter.ledHeight + ledLevelMeter.ledSpacing)
            width: ledLevelMeter.ledWidth
            height: ledLevelMeter.ledHeight
            radius: ledLevelMeter.ledHeight / 2
            // isLit(index), written out: it runs for every LED at every meter report.
            color: index < 32 && ((ledLevelMeter.levelBarInput >>> index) & 1) === 1 ? ledLevelMeter.ledPattern[index]
                                                                                    : ledLevelMeter.offColor
        }
    }
}
