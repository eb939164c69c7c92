import QtQuick
import K7vMeters

// The channel quality of an Axient receiver channel as a row of bars of growing height, lit from the
// left up to the quality. The unknown quality, or a disabled meter (or one inside a disabled item),
// lights none; a quality that is not current (`current` false) stays lit, greyed.
Item {
    id: qualityMeter

    property int quality: 0
    property bool current: true
    property color onColour: "blue"
    property color offColour: "grey"
    readonly property int unknown: 255
    property int barCount: 5
    property int barWidth: 6
    property int spacing: 3
    // Follows the height until the host sets it.
    property int firstBarHeight: Math.trunc(height / 2.5)
    readonly property int heightBinSize: barCount > 1 ? Math.trunc((height - firstBarHeight) / (barCount - 1)) : 0

    // Even heights, a half rounded up, so that each bar grows upwards and downwards alike.
    function barHeight(index) {
        return 2 * Math.round((firstBarHeight + index * heightBinSize) / 2)
    }

    implicitWidth: barWidth * barCount + spacing * (barCount - 1)

    // The bars are one drawn item: a change of the quality repaints the meter once.
    BarRow {
        objectName: "bars"
        anchors.fill: parent
        heights: {
            const heights = []
            for (let index = 0; index < qualityMeter.barCount; ++index)
                heights.push(qualityMeter.barHeight(index))
            return heights
        }
        barWidth: qualityMeter.barWidth
        spacing: qualityMeter.spacing
        // Bar i is lit while the meter is enabled and the quality is known and above i.
        litCount: qualityMeter.enabled && qualityMeter.quality !== qualityMeter.unknown
                  ? Math.min(Math.max(qualityMeter.quality, 0), qualityMeter.barCount) : 0
        onColor: qualityMeter.onColour
        offColor: qualityMeter.offColour
        greyed: !qualityMeter.current
    }
}
