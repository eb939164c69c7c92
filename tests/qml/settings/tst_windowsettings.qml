import QtQuick
import QtTest
import ".."

// The window's geometry in the settings store. Each function is one step that
// check_window_settings.py runs in a process of its own, reading and preparing the settings file
// with Python's configparser between the steps.
K7vTestCase {
    id: testCase

    name: "WindowSettings"
    when: windowShown

    // Made from its resource URL, as qmllint does not follow a "qrc:" folder import.
    readonly property Component windowComponent: Qt.createComponent("qrc:/Components/K7vWindow.qml")

    // Where a window of that size without a stored position opens: the middle of the screen (the
    // offscreen platform draws no frames).
    function centred(width, height) {
        const screen = Qt.application.screens[0] // qmllint disable type
        return [screen.virtualX + Math.round((screen.width - width) / 2),
                screen.virtualY + Math.round((screen.height - height) / 2)]
    }

    // A window made from windowComponent with the given properties.
    function newWindow(properties) {
        return windowComponent.createObject(null, properties === undefined ? {} : properties)
    }

    function destroyWindow(window) {
        window.destroy()
        wait(50)
    }

    // Writes 500 × 300 at 20, 30 under the group "TestWin".
    function test_writesGeometry() {
        const window = newWindow({ settingsCategory: "TestWin" })
        compare(window.width, 640)
        compare(window.height, 270)
        compare([window.x, window.y], centred(640, 270))
        window.show()
        window.width = 500
        window.height = 300
        window.x = 20
        window.y = 30
        tryCompare(window, "x", 20)
        tryCompare(window, "y", 30)
        destroyWindow(window)
    }

    // The group holds 410 × 220 at 5000, 5000, a place on no screen: the window opens as one without
    // a stored position.
    function test_offscreenPositionFallsBack() {
        const window = newWindow({ settingsCategory: "TestWin" })
        compare([window.x, window.y], centred(410, 220))
        compare(window.width, 410)
        compare(window.height, 220)
        destroyWindow(window)
    }

    // The group holds 0 × -5 at 10, 10: the size falls back to the defaults, the position stays.
    function test_emptySizeFallsBack() {
        const window = newWindow({ settingsCategory: "TestWin", defaultWidth: 320,
                                                            defaultHeight: 200 })
        compare(window.x, 10)
        compare(window.y, 10)
        compare(window.width, 320)
        compare(window.height, 200)
        destroyWindow(window)
    }

    // The group holds a geometry larger than the screen (what a maximised window once left behind)
    // and says the window was maximised: the window comes back within the screen, and says so.
    function test_largeGeometryFitsTheScreen() {
        const window = newWindow({ settingsCategory: "TestWin" })
        const screen = Qt.application.screens[0] // qmllint disable type
        compare([window.width, window.height], [window.roomWidth, window.roomHeight])
        verify(window.width <= screen.width && window.height <= screen.height)
        compare([window.x, window.y], [screen.virtualX, screen.virtualY])
        verify(window.storedMaximised())
        window.show()
        window.showMaximized()
        tryCompare(window, "shownVisibility", Window.Maximized)
        window.close()
        tryCompare(window, "visible", false)
        destroyWindow(window)
    }

    // What the windows under test told of their visibility. QWindow reads a new state at once, while
    // the window hears of it as the platform confirms it: a step waits for that, as a person's next
    // action would come after it.
    SignalSpy {
        id: visibilitySpy

        signalName: "visibilityChanged"
    }

    function waitForVisibility(visibility) {
        tryVerify(() => visibilitySpy.signalArguments.some(args => args[0] === visibility))
    }

    // Each group holds 500 × 300 at 20, 30, not maximised. A window minimised and closed keeps how it
    // was shown before: one maximised keeps that geometry and is marked maximised, one moved to
    // 60, 70 and sized 400 × 250 keeps those.
    function test_closedWhileMinimised_data() {
        return [
            { tag: "maximised", category: "TestWinMaximised", maximise: true },
            { tag: "normal", category: "TestWinNormal", maximise: false }
        ]
    }

    function test_closedWhileMinimised(data) {
        const window = newWindow({ settingsCategory: data.category })
        compare([window.x, window.y, window.width, window.height], [20, 30, 500, 300])
        visibilitySpy.clear()
        visibilitySpy.target = window
        window.show()
        waitForVisibility(Window.Windowed)
        if (data.maximise) {
            window.showMaximized()
            waitForVisibility(Window.Maximized)
        } else {
            window.x = 60
            window.y = 70
            window.width = 400
            window.height = 250
            tryCompare(window, "x", 60)
        }
        window.showMinimized()
        waitForVisibility(Window.Minimized)
        window.close()
        waitForVisibility(Window.Hidden)
        destroyWindow(window)
    }

    // A window without a category opens at its defaults and leaves the file as it was.
    function test_noCategoryWritesNothing() {
        const window = newWindow()
        compare(window.settingsCategory, "defaultWindowSettings")
        compare(window.width, 640)
        compare(window.height, 270)
        compare([window.x, window.y], centred(640, 270))
        compare(window.title, "K7V Window")
        window.show()
        window.width = 333
        window.x = 44
        destroyWindow(window)
    }

    // Where a window opens with a frame of 10 px at the sides and the bottom and 30 px at the top,
    // on the first screen: a stored client position whose frame leaves the screen is moved back
    // onto it, a window without one is centred over its anchor and cascades below the windows
    // named, by one title bar.
    function test_placement_data() {
        const screen = Qt.application.screens[0] // qmllint disable type
        const left = screen.virtualX
        const top = screen.virtualY
        const right = left + screen.width
        const bottom = top + screen.height
        const anchor = { "x": left + 100, "y": top + 100, "width": 400, "height": 300, "visible": true }
        return [
            { tag: "stored, frame on the screen", stored: [left + 50, top + 60], expected: [left + 50, top + 60] },
            { tag: "stored at the top left corner", stored: [left, top], expected: [left + 10, top + 30] },
            { tag: "stored near the bottom right", stored: [right - 20, bottom - 20],
              expected: [right - 10 - 200, bottom - 10 - 100] },
            { tag: "centred over the anchor", anchor: anchor, expected: [left + 200, top + 210] },
            { tag: "cascaded below an open window", anchor: anchor,
              others: [{ "x": left + 200, "y": top + 210, "visible": true }], expected: [left + 230, top + 240] },
            { tag: "a hidden window is not cascaded from", anchor: anchor,
              others: [{ "x": left + 200, "y": top + 210, "visible": false }], expected: [left + 200, top + 210] },
            { tag: "cascade stops at the screen's edge", anchor: anchor,
              others: [{ "x": right - 50, "y": bottom - 50, "visible": true }],
              expected: [right - 10 - 200, bottom - 10 - 100] }
        ]
    }

    function test_placement(data) {
        const window = newWindow({ "width": 200, "height": 100 })
        window.frameReserve = { "left": 10, "right": 10, "top": 30, "bottom": 10 }
        window.width = 200
        window.height = 100
        let position
        if (data.stored !== undefined) {
            position = window.placeOnScreen(data.stored[0], data.stored[1])
        } else {
            window.placementAnchor = data.anchor
            window.cascadeAfter = data.others || []
            position = window.defaultPosition()
        }
        compare([position.x, position.y], data.expected)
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
        const window = newWindow()
        compare(window.contains(data.x, data.y), data.inside)
        destroyWindow(window)
    }
}
