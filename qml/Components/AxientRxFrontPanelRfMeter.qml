import QtQuick
import K7vStyle
import K7vMeters

// The RF LEDs of an Axient receiver channel, antenna by antenna: a status dot, the antenna's letter
// and a column of six orange RSSI LEDs lit from the antenna's bitmap. Two antennas ("A" and "B", with
// "OL" between them) or, in quadversity, four ("A" to "D", with "OL" between "B" and "C"). Draws the
// same whether enabled or not: a host that wants it dark sets the bitmaps to 0 and the statuses to "X".
Item {
    id: rfMeter

    property int ledSize: 5
    property int ledSpacing: 2
    property int horizontalSpacing: 2
    property int meterRotation: 0
    readonly property var ledPattern: [Style.colors.orangeLEDColor, Style.colors.orangeLEDColor,
                                       Style.colors.orangeLEDColor, Style.colors.orangeLEDColor,
                                       Style.colors.orangeLEDColor, Style.colors.orangeLEDColor]
    property bool quadversity: false
    // False while the readings are not current: dots and LEDs keep what they show, greyed.
    property bool current: true
    property bool showOlLabel: true
    // Each bitmap goes straight to the LEDs of its antenna.
    property alias rssiLedBitmapAntenna1: antennaA.bitmap
    property alias rssiLedBitmapAntenna2: antennaB.bitmap
    property alias rssiLedBitmapAntenna3: antennaC.bitmap
    property alias rssiLedBitmapAntenna4: antennaD.bitmap
    property string statusAntenna1: "X"
    property string statusAntenna2: "X"
    property string statusAntenna3: "X"
    property string statusAntenna4: "X"
    readonly property int antennaCount: quadversity ? 4 : 2
    // getAntennaStatusColor's colours as names, for the dots' bindings, which run at every report:
    // they test the status in place and read these, as a call through the meter or a read of a
    // colour property would leave JavaScript garbage each time.
    readonly property var blueStatusColor: String(getAntennaStatusColor("B"))
    readonly property var redStatusColor: String(getAntennaStatusColor("R"))
    readonly property var offStatusColor: String(getAntennaStatusColor(""))

    // Only "B" and "R", exactly, are coloured.
    function getAntennaStatusColor(status) {
        if (status === "B")
            return Style.k7vLightBlue
        if (status === "R")
            return Style.colors.redLEDColor
        return Style.colors.offLEDColor
    }

    implicitWidth: ledSize * antennaCount + horizontalSpacing * (antennaCount - 1)
                   + (showOlLabel ? diversityOlLabel.labelWidth : ledSize)
    implicitHeight: ledSize * (2 * (6 + 2) - 1)

    // One antenna: dot, letter and LEDs from the top down, as high as the meter.
    component AntennaColumn: Column {
        id: antennaColumn

        property int ledSize: 5
        property var ledPattern: []
        property int meterRotation: 0
        property string letter: ""
        // Forwarded without a binding of their own: they change at every report.
        property alias statusColor: statusDot.onColor
        property alias bitmap: rssiLeds.levelBarInput

        width: ledSize

        // A circle: a row of one round bar, drawn as the LEDs are (it changes colour at every report).
        BarRow {
            id: statusDot

            objectName: "statusDot"
            width: antennaColumn.ledSize
            height: antennaColumn.ledSize
            heights: [antennaColumn.ledSize]
            barWidth: antennaColumn.ledSize
            litCount: 1
            onColor: Style.colors.offLEDColor
            greyed: !rfMeter.current
        }

        Text {
            objectName: "antennaLetter"
            width: antennaColumn.ledSize
            height: antennaColumn.ledSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: antennaColumn.letter
            font.family: Style.paragraphFont
            font.pixelSize: antennaColumn.ledSize
            color: Style.colors.foregroundColor
        }

        LedLevelMeter {
            id: rssiLeds

            objectName: "rssiLeds"
            ledHeight: antennaColumn.ledSize
            ledWidth: antennaColumn.ledSize
            ledPattern: antennaColumn.ledPattern
            ledSpacing: antennaColumn.spacing
            rotationAngle: antennaColumn.meterRotation
            offColor: Style.colors.offLEDColor
            current: rfMeter.current
        }
    }

    // "OL" beside the top LED row: its top one pixel above the top of the LED columns.
    component OlLabel: Text {
        property int ledSize: 5
        property int ledSpacing: 2

        topPadding: 2 * (ledSize + ledSpacing) - 1
        horizontalAlignment: Text.AlignHCenter
        text: "OL"
        font.family: Style.paragraphFont
        font.pixelSize: ledSize
        color: Style.colors.foregroundColor
    }

    Row {
        anchors.fill: parent
        spacing: 0

        AntennaColumn {
            id: antennaA

            objectName: "antennaA"
            height: rfMeter.height
            spacing: rfMeter.ledSpacing
            ledSize: rfMeter.ledSize
            ledPattern: rfMeter.ledPattern
            meterRotation: rfMeter.meterRotation
            letter: "A"
            statusColor: rfMeter.statusAntenna1 === "B" ? rfMeter.blueStatusColor
                         : rfMeter.statusAntenna1 === "R" ? rfMeter.redStatusColor : rfMeter.offStatusColor
        }

        Item {
            objectName: "spacerAB"
            width: rfMeter.horizontalSpacing
            height: rfMeter.height
            visible: rfMeter.quadversity || !rfMeter.showOlLabel
        }

        OlLabel {
            id: diversityOlLabel

            readonly property int labelWidth: Math.trunc(implicitWidth + (rfMeter.quadversity ? 5 : 10))

            objectName: "diversityOlLabel"
            width: labelWidth
            height: rfMeter.height
            visible: !rfMeter.quadversity && rfMeter.showOlLabel
            ledSize: rfMeter.ledSize
            ledSpacing: rfMeter.ledSpacing
        }

        AntennaColumn {
            id: antennaB

            objectName: "antennaB"
            height: rfMeter.height
            spacing: rfMeter.ledSpacing
            ledSize: rfMeter.ledSize
            ledPattern: rfMeter.ledPattern
            meterRotation: rfMeter.meterRotation
            letter: "B"
            statusColor: rfMeter.statusAntenna2 === "B" ? rfMeter.blueStatusColor
                         : rfMeter.statusAntenna2 === "R" ? rfMeter.redStatusColor : rfMeter.offStatusColor
        }

        Item {
            objectName: "spacerBC"
            width: rfMeter.horizontalSpacing
            height: rfMeter.height
            visible: rfMeter.quadversity && !rfMeter.showOlLabel
        }

        OlLabel {
            objectName: "quadversityOlLabel"
            width: diversityOlLabel.labelWidth
            height: rfMeter.height
            visible: rfMeter.quadversity && rfMeter.showOlLabel
            ledSize: rfMeter.ledSize
            ledSpacing: rfMeter.ledSpacing
        }

        AntennaColumn {
            id: antennaC

            objectName: "antennaC"
            visible: rfMeter.quadversity
            height: rfMeter.height
            spacing: rfMeter.ledSpacing
            ledSize: rfMeter.ledSize
            ledPattern: rfMeter.ledPattern
            meterRotation: rfMeter.meterRotation
            letter: "C"
            statusColor: rfMeter.statusAntenna3 === "B" ? rfMeter.blueStatusColor
                         : rfMeter.statusAntenna3 === "R" ? rfMeter.redStatusColor : rfMeter.offStatusColor
        }

        Item {
            objectName: "spacerCD"
            width: rfMeter.horizontalSpacing
            height: rfMeter.height
            visible: rfMeter.quadversity
        }

        AntennaColumn {
            id: antennaD

            objectName: "antennaD"
            visible: rfMeter.quadversity
            height: rfMeter.height
            spacing: rfMeter.ledSpacing
            ledSize: rfMeter.ledSize
            ledPattern: rfMeter.ledPattern
            meterRotation: rfMeter.meterRotation
            letter: "D"
            statusColor: rfMeter.statusAntenna4 === "B" ? rfMeter.blueStatusColor
                         : rfMeter.statusAntenna4 === "R" ? rfMeter.redStatusColor : rfMeter.offStatusColor
        }
    }
}
