import QtQuick
import QtTest
import ".."
import "qrc:/"

// The main window's start-up states. Each function is one step that check_mainwindow_startup.py
// runs in a process of its own, as one run of the application, reading and preparing the settings
// file with Python's configparser between the steps.
K7vTestCase {
    id: testCase

    // Reads null once the tool window it holds is destroyed.
    property QtObject quickStartWindow: null

    name: "MainWindowStartup"
    when: windowShown

    // One run: creates the main window, checks how it opened, then ends it as the run's end does.
    // The quick start window is still open when the main window goes.
    function run(maximised, quickStart) {
        // A session with a link ID, so that the top bar's link ID popup stays closed.
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, "4321")
        const component = Qt.createComponent("qrc:/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const main = component.createObject(null)
        verify(main)
        tryCompare(main, "visible", true)
        compare(main.visibility === Window.Maximized, maximised)
        compare(main.windows.quickStart.window !== null, quickStart)
        if (quickStart) {
            quickStartWindow = main.windows.quickStart.window
            compare(quickStartWindow.title, "Quick Start")
            tryCompare(quickStartWindow, "visible", true)
        }
        main.destroy()
        wait(50)
        if (quickStartWindow !== null)
            quickStartWindow.destroy()
        tryCompare(testCase, "quickStartWindow", null)
    }

    function test_firstRun() {
        run(true, true)
    }

    // The first run left the window maximised: it comes back so.
    function test_sameVersionRun() {
        run(true, false)
    }

    function test_otherVersionRun() {
        run(false, true)
    }
}
