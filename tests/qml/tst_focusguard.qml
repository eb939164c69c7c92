import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/Components"

// The focus guard that every test runs under: what it finds wrong with where a window's keys rest
// (on no control, on an item not seen, after a key on a control whose ring cannot be seen) and what
// it lets pass, and that a step leaving such a state fails the test that took it.
K7vTestCase {
    id: testCase

    name: "FocusGuard"
    when: windowShown

    Component {
        id: windowComponent

        Window {
            property alias button: button
            property alias other: other
            property alias pane: pane
            property alias list: list
            property alias notePanel: notePanel

            width: 400
            height: 300
            visible: true

            K7vButton {
                id: button

                objectName: "guardedButton"
                x: 20
                y: 20
                text: "Act"
            }

            K7vButton {
                id: other

                objectName: "otherButton"
                x: 20
                y: 70
                text: "Other"
            }

            // A pane that clips what it shows, scrolled by moving its content.
            Item {
                id: pane

                property alias content: paneButton

                x: 200
                y: 20
                width: 150
                height: 60
                clip: true

                K7vButton {
                    id: paneButton

                    objectName: "paneButton"
                    x: 20
                    y: 12
                    text: "In the pane"
                }
            }

            // A panel that draws the ring around itself while a field deep inside it has the keys.
            Rectangle {
                id: notePanel

                property alias note: note

                x: 20
                y: 150
                width: 150
                height: 100
                color: "transparent"

                Item {
                    anchors.fill: parent

                    Item {
                        anchors.fill: parent

                        TextInput {
                            id: note

                            objectName: "note"
                            anchors.fill: parent
                            activeFocusOnTab: true
                        }
                    }
                }

                FocusMark {
                    anchors.margins: 0
                    shown: note.activeFocus
                }
            }

            // A list whose highlighted entry marks where its keys are.
            ListView {
                id: list

                objectName: "entryList"
                x: 200
                y: 120
                width: 150
                height: 120
                clip: true
                activeFocusOnTab: true
                model: 20
                currentIndex: 0

                delegate: Rectangle {
                    required property int index

                    width: ListView.view.width
                    height: 30
                    color: ListView.isCurrentItem ? "steelblue" : "transparent"
                }
            }
        }
    }

    function openWindow() {
        const window = createTemporaryObject(windowComponent, testCase)
        window.requestActivate()
        tryVerify(() => window.active)
        waitForRendering(window.contentItem)
        return window
    }

    // Each state is made, judged as after a key and as after a click, and left again so that the
    // function ends on a good state.
    function test_judgesWhereTheKeysRest_data() {
        return [
            { tag: "a control given the keys by Tab", afterKey: "", afterClick: "",
              make: window => window.button.forceActiveFocus(Qt.TabFocusReason) },
            { tag: "a control given the keys by a click", afterKey: "no focus ring after a key: guardedButton",
              afterClick: "", make: window => window.button.forceActiveFocus(Qt.MouseFocusReason) },
            { tag: "no control", afterKey: "the keys on no control", afterClick: "the keys on no control",
              make: window => { window.button.forceActiveFocus(Qt.TabFocusReason); window.button.focus = false } },
            { tag: "a hidden control", afterKey: "the keys on an item not visible: guardedButton",
              afterClick: "the keys on an item not visible: guardedButton",
              make: window => { window.button.forceActiveFocus(Qt.TabFocusReason); window.button.visible = false } },
            { tag: "a transparent control", afterKey: "the keys on an item transparent",
              afterClick: "the keys on an item transparent",
              make: window => { window.button.forceActiveFocus(Qt.TabFocusReason); window.button.opacity = 0 } },
            { tag: "a control outside the window", afterKey: "the keys on an item outside the window",
              afterClick: "the keys on an item outside the window",
              make: window => { window.button.forceActiveFocus(Qt.TabFocusReason); window.button.x = -500 } },
            { tag: "a control scrolled out of its pane", afterKey: "the keys on an item outside",
              afterClick: "the keys on an item outside",
              make: window => { window.pane.content.forceActiveFocus(Qt.TabFocusReason); window.pane.content.y = 200 } },
            { tag: "a ring cut by its pane", afterKey: "no focus ring after a key: paneButton", afterClick: "",
              make: window => { window.pane.content.forceActiveFocus(Qt.TabFocusReason); window.pane.content.x = 125 } },
            { tag: "a ring whose top the pane cuts", afterKey: "", afterClick: "",
              make: window => { window.pane.content.forceActiveFocus(Qt.TabFocusReason); window.pane.content.y = 1 } },
            { tag: "a field whose panel draws the ring", afterKey: "", afterClick: "",
              make: window => window.notePanel.note.forceActiveFocus(Qt.TabFocusReason) },
            { tag: "a list with its highlighted entry seen", afterKey: "", afterClick: "",
              make: window => window.list.forceActiveFocus(Qt.TabFocusReason) },
            { tag: "a list without a highlighted entry", afterKey: "no focus ring after a key",
              afterClick: "", make: window => { window.list.currentIndex = -1; window.list.forceActiveFocus(Qt.TabFocusReason) } }
        ]
    }

    function test_judgesWhereTheKeysRest(data) {
        const window = openWindow()
        data.make(window)
        const expected = [data.afterKey, data.afterClick]
        const found = [focusGuard.judge(window, true), focusGuard.judge(window, false)]
        for (let i = 0; i < 2; ++i) {
            const what = (i === 0 ? "after a key" : "after a click") + ": " + found[i]
            if (expected[i] === "")
                compare(found[i], "", what)
            else
                verify(found[i].startsWith(expected[i]), what)
        }
        window.other.forceActiveFocus(Qt.TabFocusReason)
        compare(focusGuard.judge(window, true), "")
    }

    // A step that leaves the keys where a person cannot use them fails the test that took it: the
    // next key finds it, once, and the state the function's steps end in is judged too.
    function test_aStepThatLeavesTheKeysOnNothingFailsTheTest() {
        const window = openWindow()
        window.button.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        tryVerify(() => window.activeFocusItem === window.other)
        compare(focusGuard.takeFaults(true), [])
        window.other.focus = false
        wait(0)
        keyClick(Qt.Key_A)
        let faults = focusGuard.takeFaults(false)
        compare(faults.length, 1, faults.join("\n"))
        verify(faults[0].indexOf("the keys on no control") >= 0, faults[0])
        // Told once while the state stays.
        wait(0)
        keyClick(Qt.Key_B)
        compare(focusGuard.takeFaults(true), [])
        // Steps that end with the keys on a hidden control fail the test as they end (an expected
        // failure here: a check that passes after it would count as an unexpected pass).
        window.button.forceActiveFocus(Qt.TabFocusReason)
        window.button.visible = false
        expectFailContinue("", "the steps end with the keys on a hidden control")
        k7vReportFocusFaults(true)
        verify(true, "the end was judged a failure")
        window.other.forceActiveFocus(Qt.TabFocusReason)
    }
}
