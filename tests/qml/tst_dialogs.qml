import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import K7vViewHelpers
import "qrc:/Components"
import "FocusWalk.js" as FocusWalk

// The question dialogs: each way of closing one ends with exactly one signal; texts, sizes and
// centring; the keys as a dialog opens and after it closes.
K7vTestCase {
    id: testCase

    name: "Dialogs"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: confirmationComponent

        ConfirmationPopup {
            width: 450
            title.text: "Save changes?"
            message.text: "The session has changed."
        }
    }

    Component {
        id: messageComponent

        MessagePopup {
            message.text: "Done."
        }
    }

    SignalSpy {
        id: acceptedSpy

        signalName: "accepted"
    }

    SignalSpy {
        id: rejectedSpy

        signalName: "rejected"
    }

    SignalSpy {
        id: linkSpy

        signalName: "messageLinkActivated"
    }

    SignalSpy {
        id: canceledSpy

        signalName: "canceled"
    }

    SignalSpy {
        id: ownerActiveSpy

        signalName: "activeChanged"
    }

    function showDialog(component, properties, focusedButton) {
        const dialog = createTemporaryObject(component, testCase, properties)
        for (const spy of [acceptedSpy, rejectedSpy, canceledSpy]) {
            spy.clear()
            spy.target = null
        }
        acceptedSpy.target = dialog
        rejectedSpy.target = dialog
        // A message popup has no third outcome.
        if (dialog.canceled !== undefined)
            canceledSpy.target = dialog
        dialog.show()
        dialog.requestActivate()
        tryCompare(dialog, "active", true)
        // The default button takes the focus on the next pass of the event loop.
        tryVerify(() => findChild(dialog, focusedButton === undefined ? "acceptButton" : focusedButton).activeFocus)
        return dialog
    }

    function counts() {
        return [acceptedSpy.count, rejectedSpy.count, canceledSpy.count]
    }

    function test_confirmationOutcome_data() {
        return [
            { tag: "accept ticked", cancelText: "", path: "accept", tick: true, counts: [1, 0, 0] },
            { tag: "accept unticked", cancelText: "", path: "accept", tick: false, counts: [1, 0, 0] },
            { tag: "return on accept", cancelText: "", path: "return", tick: false, counts: [1, 0, 0] },
            { tag: "reject", cancelText: "Cancel", path: "reject", tick: false, counts: [0, 1, 0] },
            { tag: "cancel", cancelText: "Cancel", path: "cancel", tick: false, counts: [0, 0, 1] },
            { tag: "escape with cancel", cancelText: "Cancel", path: "escape", tick: false, counts: [0, 0, 1] },
            { tag: "escape without cancel", cancelText: "", path: "escape", tick: false, counts: [0, 1, 0] },
            { tag: "closed with cancel", cancelText: "Cancel", path: "close", tick: false, counts: [0, 0, 1] },
            { tag: "closed without cancel", cancelText: "", path: "close", tick: false, counts: [0, 1, 0] }
        ]
    }

    function test_confirmationOutcome(data) {
        const dialog = showDialog(confirmationComponent, { cancelButtonText: data.cancelText })
        compare(findChild(dialog, "cancelButton").visible, data.cancelText !== "")
        if (data.tick)
            mouseClick(findChild(dialog, "askAgainBox"))
        compare(dialog.askAgain, data.tick)
        switch (data.path) {
        case "accept": mouseClick(findChild(dialog, "acceptButton")); break
        case "return": keyClick(Qt.Key_Return); break
        case "reject": mouseClick(findChild(dialog, "rejectButton")); break
        case "cancel": mouseClick(findChild(dialog, "cancelButton")); break
        case "escape": keyClick(Qt.Key_Escape); break
        case "close": dialog.close(); break
        }
        tryCompare(dialog, "visible", false)
        compare(dialog.closeRequested, true)
        // Nothing more arrives after the close.
        wait(50)
        compare(counts(), data.counts)
        if (data.counts[0] === 1)
            compare(acceptedSpy.signalArguments[0][0], data.tick)
    }

    // Enter gives the default answer, or the answer of the button that has the keyboard; a question
    // whose answer destroys data makes the safe one its default.
    function test_enterGivesTheDefaultAnswer_data() {
        return [
            { tag: "default accept", answer: "accept", cancelText: "", tab: 0, counts: [1, 0, 0] },
            { tag: "default reject", answer: "reject", cancelText: "", tab: 0, counts: [0, 1, 0] },
            { tag: "default cancel", answer: "cancel", cancelText: "Cancel", tab: 0, counts: [0, 0, 1] },
            { tag: "cancel default without a cancel button", answer: "cancel", cancelText: "", tab: 0,
              counts: [1, 0, 0] },
            { tag: "tabbed from reject to cancel", answer: "reject", cancelText: "Cancel", tab: 1, counts: [0, 0, 1] }
        ]
    }

    function test_enterGivesTheDefaultAnswer(data) {
        const focused = { "accept": "acceptButton", "reject": "rejectButton", "cancel": "cancelButton" }
        const first = data.answer === "cancel" && data.cancelText === "" ? "acceptButton" : focused[data.answer]
        // A question with a Cancel button asks nothing more, as the unsaved-changes question: its
        // three buttons and the box would not fit its width.
        const dialog = showDialog(confirmationComponent, { cancelButtonText: data.cancelText,
                                                           showAskAgain: data.cancelText === "",
                                                           defaultAnswer: data.answer }, first)
        for (let i = 0; i < data.tab; ++i)
            keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "visible", false)
        wait(50)
        compare(counts(), data.counts)
    }

    // The window a question belongs to given the keyboard while the question shows (the window
    // manager falls back to it when the file dialog that led to the question closes): the question
    // takes the keyboard back, its default button still with the keys.
    function test_ownerActivatedGivesTheKeyboardBack() {
        const dialog = showDialog(confirmationComponent, { cancelButtonText: "Cancel", defaultAnswer: "cancel" },
                                  "cancelButton")
        const owner = testCase.Window.window
        compare(dialog.transientParent, owner)
        ownerActiveSpy.clear()
        ownerActiveSpy.target = owner
        owner.requestActivate()
        tryVerify(() => ownerActiveSpy.count > 0, undefined, "the owner was given the keyboard")
        tryCompare(dialog, "active", true)
        tryVerify(() => findChild(dialog, "cancelButton").activeFocus)
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "visible", false)
        wait(50)
        compare(counts(), [0, 0, 1])
    }

    // The answer comes once the question is closed: what it opens never belongs to the question.
    function test_answerComesAfterTheClose() {
        const dialog = showDialog(confirmationComponent, {})
        let visibleAtAnswer = true
        dialog.accepted.connect(() => { visibleAtAnswer = dialog.visible })
        keyClick(Qt.Key_Return)
        tryCompare(acceptedSpy, "count", 1)
        compare(visibleAtAnswer, false)
        const message = showDialog(messageComponent, {})
        let messageVisibleAtAnswer = true
        message.accepted.connect(() => { messageVisibleAtAnswer = message.visible })
        keyClick(Qt.Key_Enter)
        tryCompare(acceptedSpy, "count", 1)
        compare(messageVisibleAtAnswer, false)
    }

    function test_messageOutcome_data() {
        return [
            { tag: "accept", path: "accept", accepted: 1, rejected: 0 },
            { tag: "return", path: "return", accepted: 1, rejected: 0 },
            { tag: "escape", path: "escape", accepted: 0, rejected: 1 },
            { tag: "closed", path: "close", accepted: 0, rejected: 0 }
        ]
    }

    function test_messageOutcome(data) {
        const dialog = showDialog(messageComponent, {})
        switch (data.path) {
        case "accept": mouseClick(findChild(dialog, "acceptButton")); break
        case "return": keyClick(Qt.Key_Return); break
        case "escape": keyClick(Qt.Key_Escape); break
        case "close": dialog.close(); break
        }
        tryCompare(dialog, "visible", false)
        wait(50)
        compare(acceptedSpy.count, data.accepted)
        compare(rejectedSpy.count, data.rejected)
        if (data.accepted === 1)
            compare(acceptedSpy.signalArguments[0].length, 0)
    }

    function test_messageSize_data() {
        return [
            { tag: "with title", title: "Update", pixelSize: 12, titleVisible: true },
            { tag: "without title", title: "", pixelSize: 16, titleVisible: false }
        ]
    }

    function test_messageSize(data) {
        const dialog = createTemporaryObject(confirmationComponent, testCase)
        dialog.title.text = data.title
        compare(dialog.title.visible, data.titleVisible)
        compare(dialog.message.font.pixelSize, data.pixelSize)
        compare(dialog.title.font.pixelSize, 24)
        compare(dialog.title.font.bold, true)
    }

    function test_windowSettings() {
        const dialog = showDialog(messageComponent, {})
        compare(dialog.width, 300)
        compare(dialog.modality, Qt.ApplicationModal)
        // A dialog the window manager keeps in front of its window, not a pop-up it never sees.
        compare(dialog.flags & Qt.WindowType_Mask, Qt.Dialog)
        verify(dialog.flags & Qt.FramelessWindowHint)
        verify(!(dialog.flags & Qt.WindowTransparentForInput))
        verify(Qt.colorEqual(dialog.color, "transparent"))
        // Created under an item, the dialog belongs to that item's window.
        compare(dialog.transientParent, testCase.Window.window)
        compare(dialog.columnSpacing, 30)
        compare(dialog.message.text, "Done.")
        compare(dialog.acceptButtonText, "Accept")
        compare(dialog.buttonWidth, 100)
        // The window grows with its texts.
        const before = dialog.height
        dialog.message.text = "A much longer message that wraps over several lines of the dialog, "
                            + "since the dialog keeps its width and grows in height instead."
        tryVerify(() => dialog.height > before)
        compare(findChild(dialog, "footerArea").height, 30)
        dialog.close()
    }

    Component {
        id: plainDialogComponent

        K7vDialogPopup {}
    }

    function test_plainDialogTexts() {
        const dialog = createTemporaryObject(plainDialogComponent, testCase)
        compare(dialog.title.text, "")
        compare(dialog.message.text, "Message")
        compare(dialog.message.font.pixelSize, 16)
    }

    function test_confirmationDefaults() {
        const dialog = createTemporaryObject(confirmationComponent, testCase)
        compare(dialog.acceptButtonText, "Accept")
        compare(dialog.rejectButtonText, "Reject")
        compare(dialog.cancelButtonText, "")
        compare(dialog.askAgain, false)
        compare(dialog.showAskAgain, true)
        compare(dialog.showSpacer, true)
        compare(dialog.buttonWidth, 100)
        compare(dialog.closeRequested, false)
        compare(dialog.checkBox.width, 24)
        compare(dialog.checkBox.height, 24)
        compare(dialog.checkBox.radius, 5)
        compare(dialog.checkBox.borderWidth, 2)
    }

    function test_center_data() {
        return [
            { tag: "own screen", useArgument: false },
            { tag: "given screen", useArgument: true }
        ]
    }

    function test_center(data) {
        const dialog = showDialog(confirmationComponent, {})
        const screen = Qt.application.screens[0] // qmllint disable type
        if (data.useArgument)
            dialog.center(screen)
        else
            dialog.center()
        const target = data.useArgument ? screen : dialog.screen
        fuzzyCompare(dialog.x, target.width / 2 - dialog.width / 2 + target.virtualX, 1)
        fuzzyCompare(dialog.y, target.height / 2 - (dialog.height + dialog.message.height + dialog.title.height) / 2
                               + target.virtualY, 1)
        dialog.close()
    }

    function test_linksAreReported() {
        const dialog = createTemporaryObject(confirmationComponent, testCase)
        const spy = linkSpy
        spy.clear()
        spy.target = dialog
        dialog.message.linkActivated("https://example.invalid/help")
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "https://example.invalid/help")
    }

    // A window a question stands over: the control that asks, and another one.
    Component {
        id: ownerComponent

        Window {
            id: ownerWindow

            readonly property Item opener: openerLoader.item
            readonly property alias other: otherButton
            // No window of the application's, which would give its first control the keys (the
            // runner's focus guard).
            readonly property bool testHost: true

            property bool openerDeleted: false

            // Deletes the opener, as a row that goes takes its controls with it.
            function deleteOpener() {
                openerLoader.active = false
            }

            width: 300
            height: 100
            visible: true

            // Away from the window's edges, so the buttons' rings are in sight.
            Row {
                x: 10
                y: 10

                Loader {
                    id: openerLoader

                    sourceComponent: K7vButton {
                        objectName: "openerButton"
                        text: "Remove"
                        Component.onDestruction: ownerWindow.openerDeleted = true
                    }
                }

                K7vButton {
                    id: otherButton

                    objectName: "otherButton"
                    text: "Other"
                }
            }
        }
    }

    // A window with the keys on its opener, which showed its ring; then a question over it.
    function askOver(component, byKeys) {
        const owner = createTemporaryObject(ownerComponent, null)
        owner.requestActivate()
        tryVerify(() => FocusKeeper.keysWindow === owner)
        if (byKeys) {
            owner.opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
        } else {
            mouseClick(owner.opener)
        }
        verify(owner.opener.activeFocus)
        const dialog = createTemporaryObject(component, owner.contentItem)
        compare(dialog.transientParent, owner)
        dialog.show()
        tryVerify(() => FocusKeeper.keysWindow === dialog, undefined, "the question has the keys")
        tryVerify(() => dialog.activeFocusItem === dialog.defaultButton)
        return { "owner": owner, "dialog": dialog }
    }

    // However a question or a message ends, the window it stood over has the keys again (nothing
    // else makes it active here), on the control that opened the question: with its ring when a key
    // ended it, without when a click did.
    function test_keysGoBackToTheOpener_data() {
        const rows = []
        for (const kind of ["confirmation", "message"]) {
            rows.push({ tag: kind + ", Escape", kind: kind, end: "escape", ring: true })
            rows.push({ tag: kind + ", Enter", kind: kind, end: "return", ring: true })
            rows.push({ tag: kind + ", clicked", kind: kind, end: "click", ring: false })
            rows.push({ tag: kind + ", the window closed", kind: kind, end: "close", ring: false })
            // Closed with no key or press of its own: a frameless question has no close button, so
            // only the window manager's key (Alt+F4) closes it so.
            rows.push({ tag: kind + ", closed by the window manager", kind: kind, end: "manager", ring: true })
        }
        rows.push({ tag: "confirmation, Tab and Space", kind: "confirmation", end: "space", ring: true })
        return rows
    }

    function test_keysGoBackToTheOpener(data) {
        const { owner, dialog } = askOver(data.kind === "message" ? messageComponent : confirmationComponent, true)
        switch (data.end) {
        case "escape": keyClick(Qt.Key_Escape); break
        case "return": keyClick(Qt.Key_Return); break
        case "space":
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Space)
            break
        case "click": mouseClick(dialog.defaultButton); break
        case "close":
            mouseClick(findChild(dialog, "panel"), 5, 5)
            dialog.close()
            break
        case "manager": dialog.close(); break
        }
        tryCompare(dialog, "visible", false)
        tryVerify(() => FocusKeeper.keysWindow === owner, undefined, `the keys go back to the window, not to ${FocusKeeper.keysWindow}`)
        tryVerify(() => owner.opener.activeFocus, undefined,
                  `the opener has the keys, not ${FocusWalk.describe(owner.activeFocusItem)}`)
        if (data.ring) {
            tryVerify(() => FocusWalk.showsRing(owner.opener), undefined, "the opener shows its ring")
        } else {
            wait(50)
            verify(!FocusWalk.showsRing(owner.opener), "the opener shows no ring after a click")
        }
    }

    // A dialog window the toolkit makes (a file dialog), which knows nothing of the keeper: however it
    // ends, the window it stood over has the keys again, on the control that opened it, with the ring
    // when a key ended it. Where that control was deleted meanwhile, the window's first control has
    // them.
    Component {
        id: toolkitDialogComponent

        Window {
            id: toolkitDialog

            // A stand-in for a widget dialog, whose keys rest on no control of Qt Quick's (the
            // runner's focus guard).
            readonly property bool testHost: true

            width: 200
            height: 80
            flags: Qt.Dialog

            Rectangle {
                objectName: "answer"
                anchors.fill: parent
                focus: true
                color: "grey"
                Keys.onEscapePressed: toolkitDialog.hide()

                MouseArea {
                    anchors.fill: parent
                    onClicked: toolkitDialog.hide()
                }
            }
        }
    }

    function test_anyDialogWindowGivesTheKeysBack_data() {
        return [
            { tag: "Escape", end: "escape", ring: true },
            { tag: "clicked", end: "click", ring: false },
            { tag: "Escape, the opener deleted meanwhile", end: "escape", ring: true, openerGone: true }
        ]
    }

    function test_anyDialogWindowGivesTheKeysBack(data) {
        const owner = createTemporaryObject(ownerComponent, null)
        owner.requestActivate()
        tryVerify(() => FocusKeeper.keysWindow === owner)
        owner.opener.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        const dialog = createTemporaryObject(toolkitDialogComponent, null, { transientParent: owner })
        dialog.show()
        dialog.requestActivate()
        tryVerify(() => FocusKeeper.keysWindow === dialog, undefined, "the dialog has the keys")
        if (data.openerGone) {
            owner.deleteOpener()
            tryVerify(() => owner.openerDeleted, undefined, "the opener is deleted")
        }
        if (data.end === "escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(findChild(dialog.contentItem, "answer"))
        tryCompare(dialog, "visible", false)
        tryVerify(() => FocusKeeper.keysWindow === owner, undefined, `the keys go back to the window, not to ${FocusKeeper.keysWindow}`)
        const holder = data.openerGone ? owner.other : owner.opener
        tryVerify(() => holder.activeFocus, undefined,
                  `${holder.objectName} has the keys, not ${FocusWalk.describe(owner.activeFocusItem)}`)
        if (data.ring) {
            tryVerify(() => FocusWalk.showsRing(holder), undefined, "it shows its ring")
        } else {
            wait(50)
            verify(!FocusWalk.showsRing(holder), "it shows no ring after a click")
        }
    }

    // The window manager makes a question active after the window it stands over had the keys once
    // more (as it maps it): its default button has the keys and shows its ring, whether a key or a
    // click opened it.
    function test_defaultButtonShowsItsRingWhenActiveLate_data() {
        return [
            { tag: "opened by a key", byKeys: true },
            { tag: "opened by a click", byKeys: false }
        ]
    }

    function test_defaultButtonShowsItsRingWhenActiveLate(data) {
        const owner = createTemporaryObject(ownerComponent, null)
        owner.requestActivate()
        tryVerify(() => FocusKeeper.keysWindow === owner)
        if (data.byKeys) {
            owner.opener.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Space)
        } else {
            mouseClick(owner.opener)
        }
        const dialog = createTemporaryObject(confirmationComponent, owner.contentItem, { defaultAnswer: "reject" })
        dialog.show()
        owner.requestActivate()
        tryVerify(() => FocusKeeper.keysWindow === dialog, undefined, "the question has the keys")
        const button = findChild(dialog, "rejectButton")
        tryVerify(() => button.activeFocus)
        tryVerify(() => FocusWalk.showsRing(button), undefined, "the default button shows its ring")
    }

    // The "Do not ask again" box shows its ring when it has the keys.
    function test_askAgainBoxShowsItsRing() {
        const { owner, dialog } = askOver(confirmationComponent, true)
        const box = findChild(dialog, "askAgainBox")
        keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
        verify(box.activeFocus, "Shift+Tab from Accept reaches the box")
        verify(FocusWalk.showsRing(box), "the box shows its ring")
        keyClick(Qt.Key_Space)
        compare(dialog.askAgain, true)
    }
}
