import QtQuick
import QtTest
import Qt.labs.settings
import "qrc:/"

// Renders the main window of a new session, which has no link ID: the top bar's link ID popup is
// open and modal. Saves it as "link-popup.png" in the working directory; scripts/screenshot runs
// it under a virtual X server with OpenGL.
TestCase {
    id: testCase

    name: "LinkPopupShot"
    when: windowShown

    // A run after the first, so that the window keeps its size and no quick start window opens.
    Settings {
        id: startupStates

        category: "windowStartupStates"
    }

    function test_shot() {
        startupStates.setValue("firstInstance", false)
        startupStates.setValue("quickStart", AppStore.VersionFull)
        AppActions.NewSession()
        const component = Qt.createComponent("qrc:/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        const main = createTemporaryObject(component, null)
        verify(main)
        main.width = 900
        main.height = 785
        const topBar = findChild(main, "topBar")
        tryCompare(topBar.linkIdPopup, "opened", true)
        // Past the first frames.
        wait(600)
        waitForRendering(main.contentItem)
        // Throws when the file cannot be written.
        grabImage(main.contentItem).save("link-popup.png")
    }
}
