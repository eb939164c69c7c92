import QtQuick
import QtTest
import K7vShared
import "qrc:/"

// Renders the show configuration window with "5.000" typed into the new-channel row's slot and
// Enter pressed: the field keeps the text, framed in the error colour, and tells why it was not
// taken. Saves it as "entry-refusal.png" in the working directory (scripts/screenshot).
TestCase {
    id: testCase

    name: "EntryRefusalShot"
    when: windowShown

    function test_shot() {
        const names = ["Lead Vox", "Guitar", "Keys", "Bass"]
        for (let i = 0; i < names.length; ++i) {
            AppActions.AddChannelToInventory({ "name": names[i], "slotIndex": i + 1, "txId": String(1001 + i),
                                               "frequency": 518.2 + 0.125 * i }, [])
        }
        tryCompare(ChannelStore.channelInventory, "count", names.length)
        const component = Qt.createComponent("qrc:/Views/ChannelList.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, null)
        verify(window)
        window.width = 1280
        window.height = 480
        window.show()
        window.requestActivate()
        tryCompare(window, "active", true)
        const footer = findChild(window.contentItem, "listFooter")
        findChild(footer, "nameEntry").text = "Brass"
        const slot = findChild(footer, "slotEntry")
        slot.forceActiveFocus()
        for (const character of "5.000")
            keyClick(character)
        keyClick(Qt.Key_Return)
        tryCompare(findChild(slot, "refusalText"), "opened", true)
        // Past the first frames.
        wait(600)
        waitForRendering(window.contentItem)
        // Throws when the file cannot be written.
        grabImage(window.contentItem).save("entry-refusal.png")
    }
}
