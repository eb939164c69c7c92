import QtQuick
import K7vStyle
import K7vMeters

// The RF gauge of an EM373x receiver channel: one bar per antenna (antenna 1 at the left edge,
// antenna 2 at the right) on a logarithmic scale from 1 uV at the bottom to 300 uV at the top, the
// scale's marks between them, and the squelch threshold twice: as the brand-blue lower part of each
// bar and as a marker line across it. A bar below the threshold shows wholly in the error colour.
// It only draws what its host sets.
//
// The scale is fixed once, from the height the meter has when it is complete; the host sizes it
// before that. Drawn heights stay within 0 and that height: a level of 1 uV or less draws nothing
// (the logarithm of 0 has no height), a level above 300 uV fills the meter.
Item {
    id: rfMeter

    // Top to bottom; the first value is the top of the scale and the last its bottom.
    readonly property var axisMarks: [
        { "value": 300, "label": "300" },
        { "value": 100, "label": "100" },
        { "value": 30, "label": "30" },
        { "value": 10, "label": "10" },
        { "value": 3, "label": "3" },
        { "value": 1, "label": "uV" }
    ]
    // Levels and threshold in microvolts. Each level goes straight to its bar: they change at every
    // report.
    property alias rssiAntenna1: rssiBarAntenna1.level
    property alias rssiAntenna2: rssiBarAntenna2.level
    property int squelch: 30
    // False while the levels are not current: the bars keep their height, greyed.
    property bool current: true
    property int barWidth: 10
    property int lineWidth: 1
    property string axisColor: Style.colors.chartAxisColor
    property int barRadius: 1
    property int axisLabelWidth: 16
    readonly property real gradient: scaleSetUp.gradient
    readonly property real intercept: scaleSetUp.intercept
    readonly property real squelchHeight: getBarHeight(squelch)
    readonly property real squelchDrawnHeight: drawnHeight(squelch)
    readonly property int axisMarkWidth: Math.trunc((width - axisLabelWidth) / 2)
    // The squelch markers show only for a threshold on the scale; 0 is the receiver's "off" step.
    readonly property bool squelchMarkersShown: enabled && squelch >= 1
    readonly property int barCount: 2

    // Pixels above the bottom for a level in uV; the plain formula, unbounded.
    function getBarHeight(uV) {
        return scaleSetUp.gradient * Math.log(uV) + scaleSetUp.intercept
    }

    // The height actually drawn for a level: within 0 and the height of the scale.
    function drawnHeight(uV) {
        const barHeight = getBarHeight(uV)
        return barHeight > 0 ? Math.min(barHeight, scaleSetUp.height) : 0
    }

    implicitWidth: (barWidth + 2) * barCount + axisLabelWidth
    implicitHeight: 60

    // Set once: a level change then costs one logarithm per bar.
    Component.onCompleted: {
        if (axisMarks.length === 0)
            return
        const bottom = axisMarks[axisMarks.length - 1].value
        const top = axisMarks[0].value
        scaleSetUp.gradient = height / Math.log(top / bottom)
        scaleSetUp.intercept = -scaleSetUp.gradient * Math.log(bottom)
        scaleSetUp.height = height
    }

    QtObject {
        id: scaleSetUp

        property real gradient: 0
        property real intercept: 0
        property real height: 0
    }

    // One antenna's bar, as high as the meter: the level in the highlight colour with its lower part
    // up to the squelch in the brand colour, or the whole bar in the error colour below the squelch.
    component RssiBar: LevelBar {
        property int level: 0
        readonly property bool squelchFail: level < rfMeter.squelch
        // drawnHeight(level), written out: it runs at every meter report.
        readonly property real levelHeight: scaleSetUp.gradient * Math.log(level) + scaleSetUp.intercept
        readonly property real barHeight: levelHeight > 0 ? Math.min(levelHeight, scaleSetUp.height) : 0
        readonly property real squelchPartHeight: squelchFail ? barHeight
                                                              : Math.min(rfMeter.squelchDrawnHeight, barHeight)

        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: rfMeter.barWidth
        radius: rfMeter.barRadius
        firstHeight: barHeight
        firstColor: Style.colors.highlightColor
        secondHeight: squelchPartHeight
        secondColor: squelchFail ? Style.colors.errorColor : Style.colors.brandColor
        greyed: !rfMeter.current
    }

    component SquelchMarker: Rectangle {
        y: rfMeter.height - rfMeter.squelchDrawnHeight - height
        width: rfMeter.barWidth
        height: rfMeter.lineWidth
        visible: rfMeter.squelchMarkersShown
        color: Style.colors.textColor
    }

    RssiBar {
        id: rssiBarAntenna1

        objectName: "rssiBarAntenna1"
        x: 0
        level: 100
    }

    RssiBar {
        id: rssiBarAntenna2

        objectName: "rssiBarAntenna2"
        x: rfMeter.width - width
        level: 100
    }

    // Evenly spaced rows, each row's top edge its mark's place: a tick flush with each edge, its
    // lower edge on the row's top edge, and the label across the whole width, centred on that edge.
    MeterAxis {
        id: axis

        objectName: "axis"
        anchors.fill: parent
        labels: rfMeter.axisMarks.map(mark => mark.label)
        lineWidth: rfMeter.lineWidth
        tickLength: rfMeter.axisMarkWidth
        labelAlignment: Qt.AlignHCenter
        color: rfMeter.axisColor
        font.family: Style.headingFont
        font.pixelSize: 8
    }

    SquelchMarker {
        id: leftSquelchMarker

        objectName: "leftSquelchMarker"
        x: 0
    }

    SquelchMarker {
        id: rightSquelchMarker

        objectName: "rightSquelchMarker"
        x: rfMeter.width - width
    }
}
