import QtQuick

// A column of rounded LEDs lit from a bitmap, as a receiver's front panel lights them: bit i lights
// LED i in entry i of `ledPattern`, each bit on its own (the column does not fill up to the highest
// bit). Drawn turned by `rotationAngle` + 180 degrees, so that with no extra turn LED 0 is at the
// bottom. Reads nothing but its own properties.
//
// The LEDs are painted together on one canvas: a meter report changes several LEDs at once, and
// with the software renderer every separately drawn item that changes costs each frame a dirty
// rectangle that every other item on screen is checked against. Items named "led0", "led1", …
// (drawing nothing) mark where each LED is.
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

    function ledX() {
        return (width - ledWidth) / 2
    }

    function ledY(index) {
        return height - ledHeight - index * (ledHeight + ledSpacing)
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

    onLevelBarInputChanged: leds.requestPaint()
    onLedPatternChanged: leds.requestPaint()
    onOffColorChanged: leds.requestPaint()
    onLedHeightChanged: leds.requestPaint()
    onLedWidthChanged: leds.requestPaint()
    onLedSpacingChanged: leds.requestPaint()

    Repeater {
        model: ledLevelMeter.ledCount

        Item {
            required property int index
            readonly property real radius: ledLevelMeter.ledHeight / 2

            objectName: "led" + index
            x: ledLevelMeter.ledX()
            y: ledLevelMeter.ledY(index)
            width: ledLevelMeter.ledWidth
            height: ledLevelMeter.ledHeight
        }
    }

    Canvas {
        id: leds

        objectName: "ledCanvas"
        anchors.fill: parent
        onPaint: {
            const context = getContext("2d")
            context.reset()
            const radius = ledLevelMeter.ledHeight / 2
            for (let index = 0; index < ledLevelMeter.ledCount; ++index) {
                context.fillStyle = ledLevelMeter.isLit(index) ? ledLevelMeter.ledPattern[index] : ledLevelMeter.offColor
                context.beginPath()
                context.roundedRect(ledLevelMeter.ledX(), ledLevelMeter.ledY(index), ledLevelMeter.ledWidth,
                                    ledLevelMeter.ledHeight, radius, radius)
                context.fill()
            }
        }
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
    }
}
