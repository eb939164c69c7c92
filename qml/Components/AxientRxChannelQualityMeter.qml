import QtQuick

// The channel quality of an Axient receiver channel as a row of bars of growing height, lit from the
// left up to the quality. The unknown quality, or a disabled meter (or one inside a disabled item),
// lights none.
Item {
    id: qualityMeter

    property int quality: 0
    property color onColour: "blue"
    property color offColour: "grey"
    readonly property int unknown: 255
    property int barCount: 5
    property int barWidth: 6
    property int spacing: 3
    // Follows the height until the host sets it.
    property int firstBarHeight: Math.trunc(height / 2.5)
    // The two colours as names, for the bars' bindings, which run at every report: a read of a colour
    // property would leave JavaScript garbage each time.
    readonly property var onColourName: String(onColour)
    readonly property var offColourName: String(offColour)
    readonly property int heightBinSize: barCount > 1 ? Math.trunc((height - firstBarHeight) / (barCount - 1)) : 0

    function isLit(index) {
        return enabled && quality !== unknown && quality > index
    }

    // Even heights, a half rounded up, so that each bar grows upwards and downwards alike.
    function barHeight(index) {
        return 2 * Math.round((firstBarHeight + index * heightBinSize) / 2)
    }

    implicitWidth: barWidth * barCount + spacing * (barCount - 1)

    Row {
        anchors.fill: parent
        spacing: qualityMeter.spacing

        Repeater {
            model: qualityMeter.barCount

            Rectangle {
                required property int index

                objectName: "qualityBar" + index
                y: (qualityMeter.height - height) / 2
                width: qualityMeter.barWidth
                height: qualityMeter.barHeight(index)
                radius: qualityMeter.barWidth / 2
                // isLit(index), written out: it runs for every bar at every meter report.
                color: qualityMeter.enabled && qualityMeter.quality !== qualityMeter.unknown
                       && qualityMeter.quality > index ? qualityMeter.onColourName : qualityMeter.offColourName
            }
        }
    }
}
