import QtQuick
import QtTest
import K7vViewHelpers
import "qrc:/Components"

// The available area of each screen, by the screen's name, in desktop coordinates: inside the
// screen, none for a name no screen has; a window's room is its screen's available area less the
// frame the window manager adds.
TestCase {
    id: testCase

    name: "ScreenArea"
    when: windowShown

    ScreenArea {
        id: screenArea
    }

    Component {
        id: windowComponent

        K7vWindow {}
    }

    function test_areaOfEachScreenLiesInIt() {
        const screens = Qt.application.screens
        verify(screens.length > 0)
        for (let i = 0; i < screens.length; ++i) {
            const screen = screens[i]
            const area = screenArea.availableGeometry(screen.name)
            verify(area.width > 0 && area.height > 0, screen.name)
            verify(area.x >= screen.virtualX && area.y >= screen.virtualY, screen.name)
            verify(area.x + area.width <= screen.virtualX + screen.width, screen.name)
            verify(area.y + area.height <= screen.virtualY + screen.height, screen.name)
        }
    }

    function test_unknownScreenHasNoArea() {
        const area = screenArea.availableGeometry("no such screen")
        compare(area.width, 0)
        compare(area.height, 0)
    }

    function test_windowRoomIsItsScreensArea() {
        const window = createTemporaryObject(windowComponent, testCase)
        verify(window !== null)
        const area = screenArea.availableGeometry(window.screen.name)
        const reserve = window.frameReserve
        compare(window.roomWidth, area.width - reserve.left - reserve.right)
        compare(window.roomHeight, area.height - reserve.top - reserve.bottom)
    }
}
