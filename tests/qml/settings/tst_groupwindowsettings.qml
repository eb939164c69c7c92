import QtQuick
import QtQuick.Controls
import QtTest
import ".."

// What the group commands window and the quick start window keep in the settings store. Each
// function is one step that check_group_window_settings.py runs in a process of its own, reading
// and preparing the settings file with Python's configparser between the steps.
K7vTestCase {
    id: testCase

    readonly property Component groupWindowComponent: Qt.createComponent("qrc:/Views/GroupControlWindow.qml")
    readonly property Component quickStartComponent: Qt.createComponent("qrc:/Views/QuickStartWindow.qml")

    name: "GroupWindowSettings"
    when: windowShown

    function createWindow(component) {
        compare(component.status, Component.Ready, component.errorString())
        const window = component.createObject(null)
        verify(window)
        window.show()
        tryCompare(window, "visible", true)
        return window
    }

    function destroyWindow(window) {
        window.destroy()
        wait(50)
    }

    // Nothing stored: 640 × 480; then moved to 30, 40 and resized to 700 × 520.
    function test_writesGeometry() {
        const window = createWindow(groupWindowComponent)
        compare([window.width, window.height], [640, 480])
        window.width = 700
        window.height = 520
        window.x = 30
        window.y = 40
        tryCompare(window, "x", 30)
        tryCompare(window, "y", 40)
        destroyWindow(window)
    }

    // The group holds 720 × 530 at 25, 35.
    function test_restoresGeometry() {
        const window = createWindow(groupWindowComponent)
        compare([window.width, window.height, window.x, window.y], [720, 530, 25, 35])
        destroyWindow(window)
    }

    // The group holds 300 × 100 at 12, 14: the window opens at its basic minimum, 450 × 260.
    function test_growsToTheMinimum() {
        const window = createWindow(groupWindowComponent)
        compare([window.minimumWidth, window.minimumHeight], [450, 260])
        compare([window.width, window.height, window.x, window.y], [450, 260, 12, 14])
        destroyWindow(window)
    }

    // Opened, moved, resized and closed: nothing is written.
    function test_quickStartWritesNothing() {
        const window = createWindow(quickStartComponent)
        compare([window.width, window.height], [1024, 768])
        window.x = 50
        window.y = 60
        window.width = 1100
        destroyWindow(window)
    }
}
