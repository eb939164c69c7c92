import QtQuick
import QtQuick.Controls
import QtTest
import K7vViewHelpers
import "qrc:/Components"

// A control disabled under the keys (it waits for its own request): Tab and Shift+Tab go on from its
// place, not from the top of the window, and it takes the keys back when enabled again. The
// controls stand in a focus scope, as a strip's stand in the grid. A tool window takes the keys
// typed into it from the moment it is active.
K7vTestCase {
    id: testCase

    name: "FocusKeeper"
    // The focus guard judges no rings here: the keeper's moves are tried on the toolkit's bare items,
    // which draw no ring.
    focusGuardAllows: ["no focus ring after a key"]
    when: windowShown
    width: 400
    height: 200
    visible: true

    Rectangle {
        id: top

        width: 40
        height: 20
        activeFocusOnTab: true
    }

    FocusScope {
        id: scope

        y: 40
        width: 400
        height: 40
        activeFocusOnTab: true

        Row {
            spacing: 10

            Repeater {
                id: fields

                model: 3

                TextInput {
                    width: 60
                    height: 20
                    activeFocusOnTab: true
                    text: "field " + index
                }
            }
        }
    }

    Rectangle {
        id: bottom

        y: 100
        width: 40
        height: 20
        activeFocusOnTab: true
    }

    function init() {
        for (let i = 0; i < 3; ++i)
            fields.itemAt(i).enabled = true
    }

    function test_tabGoesOnFromTheDisabledControl_data() {
        return [
            { tag: "Tab", key: Qt.Key_Tab, modifiers: Qt.NoModifier, next: () => fields.itemAt(2) },
            { tag: "Shift+Tab", key: Qt.Key_Tab, modifiers: Qt.ShiftModifier, next: () => fields.itemAt(0) },
            { tag: "Backtab", key: Qt.Key_Backtab, modifiers: Qt.ShiftModifier, next: () => fields.itemAt(0) },
            // The last of the scope: Tab leaves it for what follows, not for the window's first.
            { tag: "Tab from the last", key: Qt.Key_Tab, modifiers: Qt.NoModifier, held: 2, next: () => bottom }
        ]
    }

    function test_tabGoesOnFromTheDisabledControl(data) {
        const held = fields.itemAt(data.held ?? 1)
        held.forceActiveFocus(Qt.TabFocusReason)
        verify(held.activeFocus)
        held.enabled = false
        verify(!held.activeFocus, "the disabled control has given up the keys")
        keyClick(data.key, data.modifiers)
        verify(data.next().activeFocus, `${data.tag} goes on from the disabled control's place`)
        held.enabled = true
        verify(data.next().activeFocus, "a control that was left keeps no claim")
    }

    function test_theControlTakesTheKeysBack() {
        const held = fields.itemAt(1)
        held.forceActiveFocus(Qt.TabFocusReason)
        held.enabled = false
        keyClick(Qt.Key_A)
        held.enabled = true
        verify(held.activeFocus, "enabled again, the control has the keys")
        // Ctrl+Tab is no focus move: it is the window's (scenes), not the keeper's.
        held.enabled = false
        keyClick(Qt.Key_Tab, Qt.ControlModifier)
        verify(!fields.itemAt(2).activeFocus && !fields.itemAt(0).activeFocus)
        held.enabled = true
        verify(held.activeFocus)
    }

    // A tool window shown without the keys, as a window manager maps a window before it makes it
    // active (a tooltip's type: the offscreen platform makes any other window active as it shows).
    Component {
        id: toolWindowComponent

        K7vWindow {
            readonly property alias field: searchField

            toolWindow: true
            flags: Qt.ToolTip
            width: 300
            height: 200

            TextField {
                id: searchField

                objectName: "searchField"
                width: 200
            }

            Button {
                y: 60
                text: "Close"
            }
        }
    }

    // Keys typed the moment the window is active reach its first control, whether it was drawn
    // before it was made active or not; none is lost.
    function test_toolWindowTakesTheFirstKeys_data() {
        return [
            { tag: "drawn, then active", drawnFirst: true },
            { tag: "active at once", drawnFirst: false }
        ]
    }

    function test_toolWindowTakesTheFirstKeys(data) {
        const window = createTemporaryObject(toolWindowComponent, null)
        let typed = false
        window.activeChanged.connect(() => {
            if (typed || FocusKeeper.keysWindow !== window)
                return
            typed = true
            for (const key of [Qt.Key_4, Qt.Key_6, Qt.Key_7, Qt.Key_1])
                keyClick(key)
        })
        window.show()
        if (data.drawnFirst)
            waitForRendering(window.contentItem)
        window.requestActivate()
        tryVerify(() => typed, undefined, "the window was made active")
        tryCompare(window.field, "text", "4671")
        verify(window.field.activeFocus)
    }
}
