import QtQuick
import QtTest
import Qt.labs.settings
import "qrc:/"

// Renders the main window with its file menu open and saves it as "main-window.png" in the working
// directory; scripts/screenshot runs it under a virtual X server with OpenGL.
TestCase {
    id: testCase

    name: "MainWindowShot"
    when: windowShown

    // A run after the first, so that the window keeps its size and no quick start window opens.
    Settings {
        id: startupStates

        category: "windowStartupStates"
    }

    function test_shot() {
        startupStates.setValue("firstInstance", false)
        startupStates.setValue("quickStart", AppStore.VersionFull)
        // A session with a link ID: the top bar shows the green link button and no popup.
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, "4321")
        const component = Qt.createComponent("qrc:/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const main = createTemporaryObject(component, null)
        verify(main)
        main.width = 900
        main.height = 785
        const sidebar = findChild(main, "sidebar")
        sidebar.fileMenu.open()
        tryCompare(sidebar.fileMenu, "opened", true)
        // Past the menu's fade-in and the first frames.
        wait(600)
        waitForRendering(main.contentItem)
        // Throws when the file cannot be written.
        grabImage(main.contentItem).save("main-window.png")
    }
}
