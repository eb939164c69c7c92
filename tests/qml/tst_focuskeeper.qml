import QtQuick
import QtQuick.Controls
import QtTest
import K7vViewHelpers
import "qrc:/Components"
import "FocusWalk.js" as FocusWalk

// A control disabled under the keys (it waits for its own request): Tab and Shift+Tab go on from its
// place, not from the top of the window, and it takes the keys back when enabled again. The
// controls stand in a focus scope, as a strip's stand in the grid. A tool window takes the keys
// typed into it from the moment it is active, and those typed into the window that opened it
// before. A row that goes hands the keys to the same control of the next row where its list says
// so, as the channel grid does.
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

    // Rows in an order of the person's, each with a button named as in every row.
    Component {
        id: rowListComponent

        Item {
            readonly property alias list: rowList
            readonly property alias model: rowModel
            readonly property alias after: afterButton

            y: 130
            width: 400
            height: 60

            ListModel {
                id: rowModel
            }

            ListView {
                id: rowList

                property bool nextRowSucceeds: true
                readonly property Item rowSuccessor: afterButton

                width: 300
                height: 60
                orientation: ListView.Horizontal
                model: rowModel
                delegate: Item {
                    required property int index
                    required property string label

                    width: 90
                    height: 40

                    K7vButton {
                        objectName: "rowButton"
                        width: 80
                        height: 30
                        text: parent.label
                    }
                }
            }

            K7vButton {
                id: afterButton

                objectName: "afterButton"
                x: 310
                width: 80
                height: 30
                text: "After"
            }
        }
    }

    function init() {
        for (let i = 0; i < 3; ++i)
            fields.itemAt(i).enabled = true
    }

    // The button of the row labelled `label`, null while the list shows none.
    function rowButton(view, label) {
        const rows = view.contentItem.children
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].label === label)
                return findChild(rows[i], "rowButton")
        }
        return null
    }

    function test_theNextRowTakesTheKeysOfARowThatGoes_data() {
        return [
            { tag: "a middle row", gone: "B", next: true, holder: "C" },
            { tag: "the last row", gone: "C", next: true, holder: "after" },
            { tag: "a list that names no next row", gone: "B", next: false, holder: "after" }
        ]
    }

    function test_theNextRowTakesTheKeysOfARowThatGoes(data) {
        testCase.Window.window.requestActivate()
        tryVerify(() => FocusKeeper.keysWindow === testCase.Window.window)
        const rows = createTemporaryObject(rowListComponent, testCase)
        rows.list.nextRowSucceeds = data.next
        for (const label of ["A", "B", "C"])
            rows.model.append({ "label": label })
        tryVerify(() => rowButton(rows.list, "C") !== null)
        const gone = rowButton(rows.list, data.gone)
        gone.forceActiveFocus(Qt.TabFocusReason)
        verify(gone.activeFocus)
        rows.model.remove(["A", "B", "C"].indexOf(data.gone))
        const holder = () => data.holder === "after" ? rows.after : rowButton(rows.list, data.holder)
        tryVerify(() => holder() !== null && holder().activeFocus, undefined,
                  `${data.holder} has the keys, not ${FocusWalk.describe(testCase.Window.window.activeFocusItem)}`)
        tryVerify(() => FocusWalk.showsRing(holder()), undefined, "with its ring")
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

    // Keys typed while a window opens for them (the window manager maps it and makes it active only
    // later) go to the window that still has the keys: they reach the new window's first control,
    // none of them the old window, whether it was drawn before it was made active or not.
    function test_keysTypedAsAWindowOpensReachIt_data() {
        return [
            { tag: "drawn, then active", drawnFirst: true },
            { tag: "active at once", drawnFirst: false }
        ]
    }

    function test_keysTypedAsAWindowOpensReachIt(data) {
        const oldField = fields.itemAt(0)
        testCase.Window.window.requestActivate()
        oldField.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => FocusKeeper.keysWindow === testCase.Window.window)
        const window = createTemporaryObject(toolWindowComponent, null)
        if (data.drawnFirst) {
            window.show()
            waitForRendering(window.contentItem)
        }
        window.showActivated()
        for (const key of [Qt.Key_4, Qt.Key_6, Qt.Key_7, Qt.Key_1])
            keyClick(key)
        tryCompare(window.field, "text", "4671")
        verify(window.field.activeFocus)
        compare(oldField.text, "field 0", "the window that had the keys took none")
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
