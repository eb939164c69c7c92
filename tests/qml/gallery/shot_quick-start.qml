import QtQuick
import QtTest
import "qrc:/"

// Renders the quick start window at its size and saves it as "quick-start.png" in the working
// directory (scripts/screenshot).
TestCase {
    id: testCase

    name: "QuickStartShot"
    when: windowShown

    function test_shot() {
        const component = Qt.createComponent("qrc:/Views/QuickStartWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, null)
        verify(window)
        window.show()
        tryCompare(window, "visible", true)
        // Centred on the 1280 × 800 screen of the virtual X server.
        console.log("quick start window at " + window.x + ", " + window.y + ", " + window.width + " x "
                    + window.height)
        // Past the first frames and the images' loading.
        wait(800)
        waitForRendering(window.contentItem)
        grabImage(window.contentItem).save("quick-start.png")
    }
}
