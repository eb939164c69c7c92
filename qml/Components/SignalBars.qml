import QtQuick
import K7vStyle

// A row of rising bars that lights as many bars as `value` reaches on a linear scale from `minimum`
// (first bar) to `maximum` (last bar). A single bar stands at full height and lights from `minimum`
// on; no bars draw nothing. A value that is not current (`current` false) keeps its bars lit, in the
// stale reading grey.
Item {
    id: signalBars

    property int numberOfBars: 5
    property int lineWeight: 3
    property int spacing: 1
    property real firstBarHeight: height / 2.5
    property color signalColor: "#8A4FE1"
    property color noSignalColor: "#808080"
    property color disabledColor: "#5D5D5D"
    property color staleColor: Style.colors.staleReadingColor
    property real minimum: 0.0
    property real maximum: 100.0
    property real value: 50
    property bool current: true
    readonly property int barCount: Math.max(0, numberOfBars)
    // The bars are disabled together with the component (or an ancestor).
    readonly property color litBarColor: !enabled ? disabledColor : current ? signalColor : staleColor
    // With fewer than two bars there is no step from one bar to the next.
    readonly property real valueBinSize: barCount > 1 ? (maximum - minimum) / (barCount - 1) : 0
    readonly property real heightBingSize: barCount > 1 ? (height - firstBarHeight) / (barCount - 1) : 0

    implicitWidth: Math.max(0, lineWeight * barCount + spacing * (barCount - 1))

    Row {
        id: barRow

        anchors.fill: parent
        spacing: signalBars.spacing

        Repeater {
            model: signalBars.barCount

            Rectangle {
                id: bar

                required property int index
                readonly property bool lit: signalBars.value >= signalBars.minimum + index * signalBars.valueBinSize

                y: barRow.height - height
                width: signalBars.lineWeight
                height: signalBars.barCount > 1 ? signalBars.firstBarHeight + index * signalBars.heightBingSize
                                                : barRow.height
                radius: signalBars.lineWeight / 2
                color: lit ? signalBars.litBarColor : signalBars.noSignalColor
            }
        }
    }
}
