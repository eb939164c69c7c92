import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/Components"

// The library's modal popup: centred, grows on opening, and only a press outside closes it.
K7vTestCase {
    id: testCase

    name: "Popup"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: popupComponent

        K7vPopup {
            width: 200

            Item {
                implicitWidth: 100
                implicitHeight: 50
            }
        }
    }

    function openPopup() {
        const popup = createTemporaryObject(popupComponent, testCase)
        popup.open()
        tryCompare(popup, "opened", true)
        return popup
    }

    function test_settings() {
        const popup = openPopup()
        compare(popup.padding, 15)
        compare(popup.modal, true)
        compare(popup.focus, true)
        compare(popup.closePolicy, Popup.CloseOnPressOutside | Popup.CloseOnEscape)
        compare(popup.background.radius, 10)
        // The panel is the popup's background, not part of its content.
        compare(popup.background.parent, popup.contentItem.parent)
        compare(popup.background.width, popup.width)
        compare(popup.background.height, popup.height)
        verify(Qt.colorEqual(popup.background.color, Style.colors.secondaryBackgroundColor))
        // Grown to 0.8 of the parent's height, centred.
        compare(popup.height, testCase.height * 0.8)
        compare(popup.x, testCase.width / 2 - popup.width / 2)
        compare(popup.y, testCase.height / 2 - popup.height / 2)
    }

    function test_growsWhenOpening() {
        const popup = createTemporaryObject(popupComponent, testCase)
        popup.open()
        verify(popup.enter.running)
        verify(popup.height < testCase.height * 0.8)
        tryCompare(popup, "height", testCase.height * 0.8)
    }

    function test_escapeClosesIt() {
        const popup = openPopup()
        keyClick(Qt.Key_Escape)
        tryCompare(popup, "visible", false)
    }

    function test_pressOutsideClosesIt() {
        const popup = openPopup()
        mouseClick(testCase, 5, 5)
        tryCompare(popup, "visible", false)
    }
}
