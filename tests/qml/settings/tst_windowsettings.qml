import QtQuick
import QtQuick.Controls
import QtTest
import ".."
import "qrc:/Components"

// The window's geometry in the settings store. Each function is one step that
// check_window_settings.py runs in a process of its own, reading and preparing the settings file
// with Python's configparser between the steps.
K7vTestCase {
    id: testCase

    name: "WindowSettings"
    when: windowShown

    Component {
        id: windowComponent

        K7vWindow {}
    }

    function destroyWindow(window) {
        window.destroy()
        wait(50)
    }

    // Writes 500 × 300 at 20, 30 under the group "TestWin".
    function test_writesGeometry() {
        const window = windowComponent.createObject(null, { settingsCategory: "TestWin" })
        compare(window.width, 640)
        compare(window.height, 270)
        compare(window.x, 0)
        compare(window.y, 0)
        window.show()
        window.width = 500
        window.height = 300
        window.x = 20
        window.y = 30
        tryCompare(window, "x", 20)
        tryCompare(window, "y", 30)
        destroyWindow(window)
    }

    // The group holds 410 × 220 at 5000, 5000, a place on no screen.
    function test_offscreenPositionFallsBack() {
        const window = windowComponent.createObject(null, { settingsCategory: "TestWin" })
        compare(window.x, 0)
        compare(window.y, 0)
        compare(window.width, 410)
        compare(window.height, 220)
        destroyWindow(window)
    }

    // The group holds 0 × -5 at 10, 10: the size falls back to the defaults, the position stays.
    function test_emptySizeFallsBack() {
        const window = windowComponent.createObject(null, { settingsCategory: "TestWin", defaultWidth: 320,
                                                            defaultHeight: 200 })
        compare(window.x, 10)
        compare(window.y, 10)
        compare(window.width, 320)
        compare(window.height, 200)
        destroyWindow(window)
    }

    // A window without a category opens at its defaults and leaves the file as it was.
    function test_noCategoryWritesNothing() {
        const window = windowComponent.createObject(null)
        compare(window.settingsCategory, "defaultWindowSettings")
        compare(window.width, 640)
        compare(window.height, 270)
        compare(window.x, 0)
        compare(window.y, 0)
        compare(window.title, "K7V Window")
        window.show()
        window.width = 333
        window.x = 44
        destroyWindow(window)
    }

    function test_contains_data() {
        const screen = Qt.application.screens[0] // qmllint disable type
        const left = screen.virtualX
        const top = screen.virtualY
        return [
            { tag: "top left corner", x: left, y: top, inside: true },
            { tag: "bottom right corner", x: left + screen.width, y: top + screen.height, inside: true },
            { tag: "right of the screen", x: left + screen.width + 1, y: top, inside: false },
            { tag: "above the screen", x: left, y: top - 1, inside: false },
            { tag: "far away", x: 5000, y: 5000, inside: false }
        ]
    }

    function test_contains(data) {
        const window = windowComponent.createObject(null)
        compare(window.contains(data.x, data.y), data.inside)
        destroyWindow(window)
    }
}
