import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vViewHelpers

// A frameless button that is one glyph of an icon font (or a short text), coloured by its state.
Button {
    id: control

    property alias contentTextItem: glyph
    property string color: Style.colors.iconColor
    property string hoverColor: Style.colors.hoverColor
    property string disabledColor: Style.colors.componentDisabledColor
    property string toolTip: ""
    // The tool tip shows beside the button, at its right, instead of above it: for buttons stacked
    // in a column, whose neighbours it would cover.
    property bool toolTipBeside: false
    // Set by a press, cleared when the pointer leaves: the tool tip of a button that has just
    // opened a window does not stay over that window's place.
    property bool toolTipDismissed: false
    readonly property bool toolTipShown: hovered && toolTip !== "" && !toolTipDismissed

    implicitWidth: implicitContentWidth
    implicitHeight: implicitContentHeight
    padding: 0
    verticalPadding: 0
    hoverEnabled: true
    // The pointing hand while enabled; presses go on to the button.
    ItemCursor.shape: Qt.PointingHandCursor

    ToolTip.visible: toolTipShown && !toolTipBeside
    ToolTip.text: toolTip
    ToolTip.delay: Style.tooltip.delay
    ToolTip.timeout: Style.tooltip.timeout

    // Return and keypad Enter click at once, without showing a press; a held key clicks only once.
    Keys.onReturnPressed: (event) => {
        event.accepted = true
        if (!event.isAutoRepeat)
            control.clicked()
    }
    Keys.onEnterPressed: (event) => {
        event.accepted = true
        if (!event.isAutoRepeat)
            control.clicked()
    }

    onPressed: toolTipDismissed = true
    onHoveredChanged: {
        if (!hovered)
            toolTipDismissed = false
    }

    contentItem: glyph

    background: Rectangle {
        color: "transparent"
    }

    // A child of the button: a user that sets a content item of its own leaves it beside that one,
    // drawn unless it hides.
    Text {
        id: glyph

        visible: control.contentItem === glyph
        text: control.text
        font: control.font
        color: !control.enabled ? control.disabledColor
             : (control.hovered || control.visualFocus) ? control.hoverColor
             : control.color
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    FocusMark {}

    ToolTip {
        objectName: "besideToolTip"
        x: control.width + Style.smallMargin
        y: (control.height - height) / 2
        visible: control.toolTipShown && control.toolTipBeside
        text: control.toolTip
        delay: Style.tooltip.delay
        timeout: Style.tooltip.timeout
    }
}
