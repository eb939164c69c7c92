import QtQuick
import K7vStyle
import K7vMeters

// The audio deviation gauge of an EM373x receiver channel: one bar on a linear scale from 0 % at
// the bottom to 150 % at the top, green up to 100 %, yellow up to 125 % and red above, with the
// scale's marks at its left. It only draws what its host sets.
//
// The scale and the two colour limits are fixed once, from the height the meter has when it is
// complete; the host sizes it before that. A level above the top fills the meter's height.
Item {
    id: audioMeter

    // Top to bottom; the first value is the top of the scale and the last its bottom.
    readonly property var axisMarks: [
        { "value": 150, "label": "PEAK" },
        { "value": 100, "label": "100" },
        { "value": 50, "label": "50" },
        { "value": 0, "label": "%" }
    ]
    readonly property int topValue: axisMarks[0].value
    readonly property int bottomValue: axisMarks[axisMarks.length - 1].value
    readonly property int greenLimit: 100
    readonly property int yellowLimit: 125
    // Deviation in %.
    property int value: 150
    // False while the level is not current: the bar keeps its height, greyed.
    property bool current: true
    property int barWidth: 10
    property int lineWidth: 1
    property string axisColor: Style.colors.chartAxisColor
    property int barRadius: 1
    property int axisLabelWidth: 16
    readonly property real gradient: scaleSetUp.gradient
    readonly property int greenBarHeightMax: scaleSetUp.greenBarHeightMax
    readonly property int yellowBarHeightMax: scaleSetUp.yellowBarHeightMax
    readonly property int axisMarkWidth: Math.trunc(width - axisLabelWidth)

    // Pixels above the bottom for a deviation in %.
    function getBarHeight(dev) {
        if (dev > topValue)
            return height
        if (dev < bottomValue)
            return 0
        return scaleSetUp.gradient * dev
    }

    implicitWidth: barWidth + axisLabelWidth + 2
    implicitHeight: 60

    // Set once: a level change then costs a product and two minima.
    Component.onCompleted: {
        if (axisMarks.length === 0)
            return
        scaleSetUp.gradient = height / axisMarks[0].value
        scaleSetUp.greenBarHeightMax = Math.trunc(getBarHeight(greenLimit))
        scaleSetUp.yellowBarHeightMax = Math.trunc(getBarHeight(yellowLimit))
    }

    QtObject {
        id: scaleSetUp

        property real gradient: 0
        property int greenBarHeightMax: 0
        property int yellowBarHeightMax: 0
    }

    // The bar, as high as the meter: red up to the level, yellow over it up to the yellow limit and
    // green over that up to the green limit.
    LevelBar {
        id: audiobar

        // getBarHeight(value), written out: it runs at every meter report.
        readonly property real redHeight: {
            if (audioMeter.value > audioMeter.topValue)
                return height
            return audioMeter.value < audioMeter.bottomValue ? 0 : scaleSetUp.gradient * audioMeter.value
        }
        readonly property real yellowHeight: Math.min(redHeight, audioMeter.yellowBarHeightMax)
        readonly property real greenHeight: Math.min(redHeight, audioMeter.greenBarHeightMax)

        objectName: "audiobar"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: audioMeter.barWidth
        radius: audioMeter.barRadius
        firstHeight: redHeight
        firstColor: Style.colors.redLEDColor
        secondHeight: yellowHeight
        secondColor: Style.colors.yellowLEDColor
        thirdHeight: greenHeight
        thirdColor: Style.colors.greenLEDColor
        greyed: !audioMeter.current
    }

    // Evenly spaced rows, each row's top edge its mark's place: a tick flush with the right edge,
    // its lower edge on the row's top edge, and the label right-aligned in a box at the left edge,
    // centred on that edge.
    MeterAxis {
        id: axis

        objectName: "axis"
        anchors.fill: parent
        labels: audioMeter.axisMarks.map(mark => mark.label)
        lineWidth: audioMeter.lineWidth
        tickLength: audioMeter.axisMarkWidth
        leftTicks: false
        labelWidth: audioMeter.axisLabelWidth - 2
        labelAlignment: Qt.AlignRight
        color: audioMeter.axisColor
        font.family: Style.headingFont
        font.pixelSize: 8
    }
}
