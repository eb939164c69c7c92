import QtQuick
import QtQuick.Controls
import QtTest
import Qt.labs.settings
import K7vStyle
import K7vShared
import "qrc:/"

// The top bar in the main window: its logo and title, and the link ID popup that asks for a session
// link ID while there is none: only a link ID set or Escape closes it.
K7vTestCase {
    id: testCase

    property var main: null
    property var topBar: null

    name: "TopBar"
    when: windowShown
    visible: true
    width: 200
    height: 100

    Settings {
        id: startupStates

        category: "windowStartupStates"
    }

    function initTestCase() {
        startupStates.setValue("firstInstance", false)
        startupStates.setValue("quickStart", AppStore.VersionFull)
    }

    // A new session, which has no link ID, then a main window.
    function init() {
        AppActions.NewSession()
        compare(Attributes.getValue(Stores.transmitter.attributes[Stores.transmitter.linkIdKey]), 0)
        const component = Qt.createComponent("qrc:/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = createTemporaryObject(component, testCase)
        verify(main)
        // At its minimum size, so that the popup's overlay covers every control.
        main.width = main.minimumWidth
        main.height = main.minimumHeight
        topBar = findChild(main, "topBar")
        verify(topBar)
        waitForRendering(main.contentItem)
        main.requestActivate()
        tryCompare(main, "active", true)
    }

    function cleanup() {
        for (const name of main.windowRowNames())
            main.closeWindow(main.windows[name])
    }

    function panel() {
        return findChild(topBar.linkIdPopup, "linkIdPanel")
    }

    function typeLinkId(text) {
        const field = findChild(panel(), "linkIdField")
        mouseClick(field)
        for (const ch of text)
            keyClick(ch)
        compare(field.text, text)
    }

    function buttonColor() {
        return topBar.linkButton.buttonTextColor
    }

    function test_bar() {
        compare(topBar.height, 52)
        compare([topBar.x, topBar.y, topBar.width], [0, 0, main.contentItem.width])
        verify(Qt.colorEqual(topBar.color, Style.colors.textPrimaryBackgroundColor))
        verify(topBar.rootWindow === main)
        const logo = findChild(topBar, "logo")
        compare(logo.source, "qrc:///Images/Logo.png")
        compare(logo.status, Image.Ready)
        compare([logo.sourceSize.width, logo.sourceSize.height], [72, 27])
        compare([logo.x, logo.width, logo.height], [12, 72, 27])
        // Its sharp form for screens of two device pixels a point, which the toolkit picks by name.
        const sharp = createTemporaryQmlObject("import QtQuick; Image { source: \"qrc:///Images/Logo@2x.png\" }",
                                               testCase)
        tryCompare(sharp, "status", Image.Ready)
        compare([sharp.sourceSize.width, sharp.sourceSize.height], [144, 54])
        const title = findChild(topBar, "title")
        compare(title.text, "Tessaphon")
        compare(title.font.family, Style.titleFont)
        compare(title.font.pixelSize, 32)
        const button = topBar.linkButton
        compare([button.width, button.height], [78, 36])
        compare(button.mapToItem(topBar, button.width, 0).x, topBar.width - 15)
        compare(button.heightOffset, 8)
        compare(button.text, Style.icons.link)
        compare(button.font.family, Style.iconFont)
        compare(button.raised, true)
        // The popup's right edge is flush with the button's, its top 8 px below the bar.
        const popup = topBar.linkIdPopup
        compare(popup.width, 370)
        compare(popup.x, button.width - 370)
        compare(button.mapToItem(topBar, 0, popup.y).y, topBar.height + 8)
    }

    // Without a link ID the popup opens by itself, modal, with the keyboard in its field; a press
    // outside does not close it and the window behind it takes no input. Escape closes it, as a
    // dialog's Cancel does, and the link button opens it again.
    function test_withoutLinkIdThePopupStays() {
        compare(Style.colors.yellowLEDColor, "#FFE500")
        verify(Qt.colorEqual(buttonColor(), "#FFE500"))
        const popup = topBar.linkIdPopup
        tryCompare(popup, "opened", true)
        compare(popup.modal, true)
        compare(popup.closePolicy, Popup.CloseOnEscape)
        const field = findChild(panel(), "linkIdField")
        compare(field.placeholderText, "-")
        tryVerify(() => field.activeFocus, undefined, "the link ID field has the keyboard")
        mouseClick(main.contentItem, main.contentItem.width / 2, main.contentItem.height - 20)
        const channels = ChannelStore.channelInventory.count
        mouseClick(findChild(main, "quickAddButton"))
        compare(popup.visible, true)
        compare(ChannelStore.channelInventory.count, channels)
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
        compare(topBar.sessionLinkId, 0)
        mouseClick(topBar.linkButton)
        tryCompare(popup, "opened", true)
        compare(popup.modal, true)
    }

    // By keys: Tab reaches the link button, which shows that it has the keyboard; Enter opens the
    // popup with the keyboard in its field, Escape closes it.
    function test_linkButtonByKeyboard() {
        const popup = topBar.linkIdPopup
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, 88)
        tryCompare(popup, "visible", false)
        const button = topBar.linkButton
        // The popup that closed gave the button the keys without its ring: no key closed it.
        for (let presses = 0; presses < 80 && !(button.activeFocus && findChild(button, "focusMark").visible); ++presses)
            keyClick(Qt.Key_Tab)
        verify(button.activeFocus, "Tab reaches the link button")
        verify(findChild(button, "focusMark").visible, "the link button shows that it has the keyboard")
        keyClick(Qt.Key_Return)
        tryCompare(popup, "opened", true)
        tryVerify(() => findChild(panel(), "linkIdField").activeFocus, undefined, "the field has the keyboard")
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
    }

    // A link ID that arrives from elsewhere (a session opened) closes the popup that asked for one.
    function test_linkIdSetElsewhereCloses() {
        const popup = topBar.linkIdPopup
        tryCompare(popup, "opened", true)
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, 77)
        tryCompare(popup, "visible", false)
        compare(topBar.sessionLinkId, 77)
    }

    function test_acceptCloses() {
        typeLinkId("4321")
        mouseClick(findChild(panel(), "acceptButton"))
        tryCompare(topBar.linkIdPopup, "visible", false)
        compare(topBar.sessionLinkId, 4321)
        compare(Style.colors.greenLEDColor, "#36D936")
        verify(Qt.colorEqual(buttonColor(), "#36D936"))
        compare(topBar.linkIdPopup.modal, false)
    }

    // An accepted() after which the store still holds no link ID (a value it refused) leaves the
    // popup open and modal; input the store would read as none never gets that far.
    function test_refusedLinkIdKeepsThePopup() {
        typeLinkId("1,234")
        keyClick(Qt.Key_Return)
        compare(topBar.linkIdPopup.visible, true)
        verify(findChild(panel(), "linkIdField").refusal !== "")
        panel().accepted()
        compare(topBar.sessionLinkId, 0)
        compare(topBar.linkIdPopup.visible, true)
        compare(topBar.linkIdPopup.modal, true)
        verify(Qt.colorEqual(buttonColor(), "#FFE500"))
    }

    function test_withLinkIdTheButtonOpensAnOrdinaryPopup_data() {
        return [
            { tag: "escape", how: "escape" },
            { tag: "press outside", how: "press" }
        ]
    }

    function test_withLinkIdTheButtonOpensAnOrdinaryPopup(data) {
        const popup = topBar.linkIdPopup
        typeLinkId("4321")
        mouseClick(findChild(panel(), "acceptButton"))
        tryCompare(popup, "visible", false)
        mouseClick(topBar.linkButton)
        tryCompare(popup, "opened", true)
        compare(popup.modal, false)
        compare(popup.closePolicy, Popup.CloseOnPressOutside | Popup.CloseOnEscape)
        // Revert shows the store's value and leaves the popup open.
        const field = findChild(panel(), "linkIdField")
        mouseClick(findChild(panel(), "randomButton"))
        mouseClick(findChild(panel(), "revertButton"))
        compare(field.text, "4321")
        compare(popup.visible, true)
        if (data.how === "escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(main.contentItem, main.contentItem.width / 2, main.contentItem.height - 20)
        tryCompare(popup, "visible", false)
        // The button that opened it has the keys back, with the ring when Escape closed it.
        tryVerify(() => topBar.linkButton.activeFocus, undefined, "the link button has the keys back")
        tryCompare(findChild(topBar.linkButton, "focusMark"), "visible", data.how === "escape")
    }

    // When the session loses its link ID the popup opens again, modal.
    function test_linkIdDroppingToNoneReopens() {
        const popup = topBar.linkIdPopup
        typeLinkId("4321")
        mouseClick(findChild(panel(), "acceptButton"))
        tryCompare(popup, "visible", false)
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, 0)
        tryCompare(popup, "opened", true)
        compare(popup.modal, true)
        compare(popup.closePolicy, Popup.CloseOnEscape)
    }
}
