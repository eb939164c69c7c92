import QtQuick
import K7vStyle

// The audio LEDs of an Axient receiver channel: four green at the bottom, three yellow above them and
// the red peak LED at the top, each lit by its own bit of the channel's audio LED bitmap.
LedLevelMeter {
    id: audioMeter

    property color greenAudio: Style.colors.greenLEDColor
    property color yellowAudio: Style.colors.yellowLEDColor
    property color peakAudio: Style.colors.redLEDColor

    rotationAngle: 0
    offColor: Style.colors.offLEDColor
    ledSpacing: 3
    levelBarInput: 0
    ledHeight: 6
    ledWidth: 15
    ledPattern: [greenAudio, greenAudio, greenAudio, greenAudio, yellowAudio, yellowAudio, yellowAudio, peakAudio]
}
