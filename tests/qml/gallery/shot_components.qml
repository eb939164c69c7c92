import QtQuick
import QtTest

// Renders the component gallery and saves it as "components.png" in the working directory;
// scripts/screenshot runs it under a virtual X server with OpenGL, so the shadows show.
Item {
    width: gallery.implicitWidth
    height: gallery.implicitHeight

    ComponentGallery {
        id: gallery

        anchors.fill: parent
    }

    TestCase {
        name: "ComponentGalleryShot"
        when: windowShown

        function test_shot() {
            gallery.focusedSearchBox.forceActiveFocus()
            // Past the search glyph's fade-in and the first frames.
            wait(600)
            waitForRendering(gallery)
            // Throws when the file cannot be written.
            grabImage(gallery).save("components.png")
        }
    }
}
