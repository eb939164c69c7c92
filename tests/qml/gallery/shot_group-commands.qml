import QtQuick
import QtTest
import K7vShared
import "qrc:/"

// Renders the group commands window in advanced mode with its storage lock open, a few named and
// coloured groups and a test gateway (so that the command buttons are enabled), and saves it as
// "group-commands.png" in the working directory (scripts/screenshot).
TestCase {
    id: testCase

    name: "GroupCommandsShot"
    when: windowShown

    function test_shot() {
        tryVerify(() => Groups.model.count === 17, 30000)
        verify(TestDevices.addGateway("4711", "Stage", true))
        tryVerify(() => Attributes.getValue(
                      Stores.transmitter.attributes[Stores.transmitter.mivoBroadcastAvailableKey]) === true, 10000)
        const groups = [["1", "Vocals", "#00AFEF"], ["2", "Band", "#EE9D16"], ["3", "Brass", "#C29200"],
                        ["4", "Presenters", "#087829"], ["6", "Choir", "#934379"], ["9", "Spare", ""]]
        for (const [id, name, color] of groups) {
            AppActions.GroupConfigSetRequest(id, {}, "name", name)
            AppActions.GroupConfigSetRequest(id, {}, "color", color === "" ? undefined : color)
        }
        AppActions.ToggleAdvancedGroupControl()
        const component = Qt.createComponent("qrc:/Views/GroupControlWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, null)
        verify(window)
        window.width = 900
        window.height = 620
        window.show()
        tryCompare(window, "fAdvancedGroupControl", true)
        window.storageLock = false
        // Past the first frames.
        wait(600)
        waitForRendering(window.contentItem)
        // Throws when the file cannot be written.
        grabImage(window.contentItem).save("group-commands.png")
    }
}
