import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/Components"

// The question dialogs: each way of closing one ends with exactly one signal; texts, sizes and
// centring.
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
        const dialog = showDialog(confirmationComponent, { cancelButtonText: data.cancelText,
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
}
