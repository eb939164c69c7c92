import QtQuick
import QtQuick.Controls
import K7vStyle

// An entry of K7vMenu: plain text on a rounded highlight that is inset from the item's edges. The
// highlight (under the pointer, or reached by the keys) is the brand colour, which stands out from
// the menu's black panel and under which the text stays readable.
MenuItem {
    id: control

    property alias radius: itemBackground.radius
    property alias horizontalAlignment: itemLabel.horizontalAlignment

    implicitHeight: 41
    hoverEnabled: true
    font.family: Style.paragraphFont
    font.pixelSize: 14
    topInset: Style.smallMargin
    bottomInset: Style.smallMargin
    leftInset: Style.smallMargin
    rightInset: Style.smallMargin

    contentItem: itemLabel
    background: itemBackground

    // The parts are the entry's children: a user that sets a label or a background of its own
    // leaves these beside it, drawn unless they hide.
    Text {
        id: itemLabel

        visible: control.contentItem === itemLabel
        // Room for the base item's check indicator and sub-menu arrow.
        leftPadding: control.indicator ? control.indicator.width : 0
        rightPadding: control.arrow ? control.arrow.width : 0
        text: control.text
        font: control.font
        horizontalAlignment: Text.AlignLeft
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: control.enabled ? Style.colors.textColor : Style.colors.componentDisabledColor
    }

    Rectangle {
        id: itemBackground

        visible: control.background === itemBackground
        implicitWidth: 200
        radius: 3
        color: control.highlighted ? Style.colors.brandColor : "transparent"
    }
}
