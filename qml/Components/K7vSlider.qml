import QtQuick
import QtQuick.Templates as T
import K7vStyle

// A thin rounded rail, filled from its start up to a round handle. While its value is not known
// (`valueKnown` false) it draws the bare rail with a dash over it, no fill and no handle. The ring
// marks it while it has the keys from the keyboard: the arrow keys move it.
T.Slider {
    id: control

    property int railWidth: 3
    property int handleSize: 10
    property bool valueKnown: true
    property string unknownText: "-"

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitHandleWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitHandleHeight + topPadding + bottomPadding)
    padding: 0

    background: Rectangle {
        x: control.leftPadding + (control.horizontal ? 0 : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2 : 0)
        implicitWidth: control.horizontal ? 200 : control.railWidth
        implicitHeight: control.horizontal ? control.railWidth : 200
        width: control.horizontal ? control.availableWidth : implicitWidth
        height: control.horizontal ? implicitHeight : control.availableHeight
        radius: control.railWidth / 2
        color: Style.colors.offLEDColor
        // A right-to-left slider fills from the right.
        scale: control.horizontal && control.mirrored ? -1 : 1

        Rectangle {
            objectName: "sliderFill"
            visible: control.valueKnown
            y: control.horizontal ? 0 : control.visualPosition * parent.height
            width: control.horizontal ? control.position * parent.width : parent.width
            height: control.horizontal ? parent.height : control.position * parent.height
            radius: control.railWidth / 2
            color: control.enabled ? Style.colors.highlightColor : Style.colors.componentDisabledColor
        }
    }

    handle: Rectangle {
        visible: control.valueKnown
        x: control.leftPadding + (control.horizontal ? control.visualPosition * (control.availableWidth - width)
                                                     : (control.availableWidth - width) / 2)
        y: control.topPadding + (control.horizontal ? (control.availableHeight - height) / 2
                                                    : control.visualPosition * (control.availableHeight - height))
        implicitWidth: control.handleSize
        implicitHeight: control.handleSize
        radius: width / 2
        color: Style.colors.backgroudColor
        border.width: 1
        border.color: (control.hovered || control.pressed) ? Style.colors.highlightColor
                    : control.enabled ? Style.colors.brandColor
                    : Style.colors.offLEDColor
    }

    Text {
        objectName: "sliderUnknownText"
        anchors.centerIn: parent
        visible: !control.valueKnown
        text: control.unknownText
        textFormat: Text.PlainText
        font.pixelSize: Math.max(8, control.handleSize)
        color: Style.colors.textColor
        // A dash over the rail: the background of the control's container shows around it.
        style: Text.Outline
        styleColor: Style.colors.secondaryBackgroundColor
    }

    FocusMark {}
}
