import QtQuick
import K7vStyle

// A horizontal battery gauge: a body whose fill shows the state of charge in percent and a small
// terminal cap on its right end that lights only at a full charge. 255 means the charge is unknown.
// A charge that is not current (`current` false) keeps its fill, in the stale reading grey.
Item {
    id: battery

    readonly property int unknownSocValue: 255
    property int percentage: unknownSocValue
    property bool current: true
    property string fullChargeFillColor: Style.colors.greenLEDColor
    property string midChargeFillColor: Style.colors.orangeLEDColor
    property string disabledFillColor: Style.colors.componentDisabledColor
    property string noChargeFillColor: Style.colors.offLEDColor
    property string staleFillColor: Style.colors.staleReadingColor

    readonly property int capWidth: 3

    // The fill colour of a state of charge: orange below 30 %, green from 30 % to 100 %, grey for any
    // value outside the scale (the unknown 255 among them).
    function battColorSelect(battVal) {
        if (battVal >= 0 && battVal < 30)
            return midChargeFillColor
        if (battVal >= 30 && battVal <= 100)
            return fullChargeFillColor
        return disabledFillColor
    }

    // The fill's colour for a charge (see battColorSelect): grey while disabled or not current.
    function fillColor(battVal) {
        if (!enabled)
            return disabledFillColor
        return current ? battColorSelect(battVal) : staleFillColor
    }

    Rectangle {
        id: body

        readonly property int fillWidth: Math.max(0, Math.floor(width - 2 * border.width))
        readonly property int fillHeight: Math.max(0, Math.floor(height - 2 * border.width))

        width: Math.max(0, battery.width - battery.capWidth)
        height: battery.height
        radius: 3
        color: battery.noChargeFillColor
        border.width: 1
        border.color: battery.noChargeFillColor

        Rectangle {
            id: chargeFill

            objectName: "chargeFill"
            x: body.border.width
            y: body.border.width
            // A charge below zero draws no fill rather than a negative width.
            width: battery.percentage === battery.unknownSocValue
                   ? 0 : Math.max(0, Math.min(body.fillWidth, body.fillWidth * battery.percentage / 100))
            height: body.fillHeight
            radius: 2
            color: battery.fillColor(battery.percentage)
        }
    }

    Rectangle {
        id: cap

        readonly property bool lit: battery.percentage >= 100 && battery.percentage !== battery.unknownSocValue

        objectName: "cap"
        // Overlaps the body's right border by one pixel.
        x: body.width - 1
        anchors.verticalCenter: body.verticalCenter
        width: battery.capWidth
        height: battery.height / 2
        radius: 1
        color: !lit ? body.color : !battery.enabled ? battery.disabledFillColor
                                 : battery.current ? battery.fullChargeFillColor : battery.staleFillColor
        border.width: 1
        border.color: body.color
    }
}
