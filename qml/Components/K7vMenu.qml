import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vViewHelpers

// The library's popup menu: a rounded black panel with a highlight border that fades in and out.
// Its entries are K7vMenuItem. By keys it works as a desktop menu: opened by a key (`openAsAsked`),
// it highlights its first entry; Down and Up step through the entries that take the keyboard (never a
// separator or a disabled entry), round from the last to the first and back, Home and End go to the
// first and the last, Enter and Space choose, Escape closes.
Menu {
    id: control

    // Corner radius of the panel.
    property real radius: 5

    // The index of the first entry the keys reach `step` places on from `from` (1 down, -1 up), round
    // past either end; -1 when none is reachable. The keys reach what the menu's own keys do: entries
    // that are enabled and take the keyboard.
    function entryFrom(from, step) {
        for (let i = 1; i <= control.count; ++i) {
            const index = (((from + step * i) % control.count) + control.count) % control.count
            const item = control.itemAt(index)
            if (item !== null && item.visible && item.enabled && item.activeFocusOnTab)
                return index
        }
        return -1
    }

    // Opens the menu; when a key, not a pointer, asked for it (the window's last input was a key), its
    // first entry is highlighted, so the keys go on from there.
    function openAsAsked() {
        const window = control.parent ? control.parent.Window.window : null
        control.open()
        if (window && FocusKeeper.lastInputByKeys(window))
            control.currentIndex = control.entryFrom(-1, 1)
    }

    // Kept inside its window: near an edge the menu moves in (upwards at the bottom).
    margins: 0

    // The style's list of the entries, which also takes the keys while no entry is highlighted.
    contentItem: ListView {
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height
                                   : false
        clip: true
        currentIndex: control.currentIndex
        // The entries move by the keys below; the list's own would stop at the ends.
        keyNavigationEnabled: false
        focus: true

        Keys.onPressed: (event) => {
            if ((event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier)
                return
            let index = -1
            if (event.key === Qt.Key_Down)
                index = control.entryFrom(control.currentIndex, 1)
            else if (event.key === Qt.Key_Up)
                index = control.entryFrom(control.currentIndex < 0 ? control.count : control.currentIndex, -1)
            else if (event.key === Qt.Key_Home)
                index = control.entryFrom(-1, 1)
            else if (event.key === Qt.Key_End)
                index = control.entryFrom(control.count, -1)
            else
                return
            event.accepted = true
            if (index >= 0)
                control.currentIndex = index
        }

        ScrollIndicator.vertical: ScrollIndicator {}
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        radius: control.radius
        color: Style.colors.backgroudColor
        border.width: 2
        border.color: Style.colors.highlightColor
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 100 }
    }

    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 100 }
    }
}
