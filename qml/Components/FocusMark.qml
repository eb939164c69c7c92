import QtQuick
import K7vStyle
import K7vViewHelpers

// The mark of a control that has the keyboard from the keyboard (Tab, a window opening): a ring just
// outside the control, drawn over whatever the control shows in any of its states (hovered, pressed,
// checked, disabled). Declared inside the control it marks. The ring is 2 px of the highlight colour
// between two dark lines of 1 px, so that it reads on any colour it is drawn over or beside, the
// highlight colour included. A control that clips what it shows (a field whose text may run past
// it) would cut a ring drawn outside it away whole, so its ring is drawn just inside its edges. Where
// nothing else around the control is left in sight (a tab whose neighbours and list cover its edges,
// a list as wide as its window), a positive `anchors.margins` draws it inside the control too.
Rectangle {
    id: mark

    // The control it marks: its parent.
    readonly property var control: parent
    // A control disabled under the keys while its request is on its way keeps its claim on them (its
    // focus scope holds them meanwhile) and shows its ring when a key sent the request (its own focus
    // reason is gone with the focus).
    readonly property bool held: mark.control !== null && mark.control.enabled === false && mark.control.focus === true
                                 && FocusKeeper.heldControl(mark.Window.activeFocusItem) === mark.control
                                 && FocusKeeper.lastInputByKeys(mark.Window.window)
    // Whether the control has the keyboard from the keyboard.
    property bool shown: mark.control !== null && (mark.control.visualFocus === true || mark.held)
    // The ring shows only in the window the keys go to: a control can have the focus within a
    // window under a dialog, which Qt still calls that window active.
    readonly property bool inKeysWindow: mark.Window.window !== null && FocusKeeper.keysWindow === mark.Window.window

    objectName: "focusMark"
    anchors.fill: parent
    anchors.margins: mark.control !== null && mark.control.clip === true ? 1 : -3
    z: 100
    radius: 4
    color: "transparent"
    border.width: 2
    border.color: Style.colors.highlightColor
    visible: mark.shown && mark.inKeysWindow

    Rectangle {
        objectName: "outerEdge"
        anchors.fill: parent
        anchors.margins: -1
        radius: mark.radius + 1
        color: "transparent"
        border.width: 1
        border.color: Style.colors.backgroudColor
    }

    Rectangle {
        objectName: "innerEdge"
        anchors.fill: parent
        anchors.margins: mark.border.width
        radius: Math.max(0, mark.radius - mark.border.width)
        color: "transparent"
        border.width: 1
        border.color: Style.colors.backgroudColor
    }
}
