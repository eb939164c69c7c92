import QtQuick
import QtTest
import K7vShared
import "qrc:/"

// Renders the show configuration window over twenty channels, sorted by name as the first key and
// frequency as the second, with something typed into the entry row, and saves it as
// "channel-list.png" in the working directory (scripts/screenshot).
TestCase {
    id: testCase

    name: "ChannelListShot"
    when: windowShown

    function test_shot() {
        const names = ["Lead Vox", "Guitar", "Keys", "Bass", "Drums", "Choir 1", "Choir 2", "Host", "Backing",
                       "Presenter", "Trumpet", "Sax", "Violin", "Cello", "Harp", "Flute", "Guest 1", "Guest 2",
                       "Spare", "Announcer"]
        for (const frequency of [470.125, 470.5, 471.25, 512.002, 606.125])
            AppActions.AddFreqToInventory({ [Frequencies.freqKey]: frequency })
        for (let i = 0; i < names.length; ++i) {
            const fields = { "name": names[i], "txId": String(1001 + i), "frequency": 470.125 + 0.125 * i,
                             "group": i % 5 }
            if (i % 3 === 0) {
                fields.rxId = "EM373-0A" + (10 + i)
                fields.rxChannelNumber = String(1 + i % 2)
            }
            AppActions.AddChannelToInventory(fields, [])
        }
        tryCompare(ChannelStore.channelInventory, "count", names.length)
        const component = Qt.createComponent("qrc:/Views/ChannelList.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, null)
        verify(window)
        window.width = 1280
        window.height = 760
        window.show()
        wait(300)
        mouseClick(findChild(window.contentItem, "groupHead"))
        wait(100)
        mouseClick(findChild(window.contentItem, "nameHead"))
        const footer = findChild(window.contentItem, "listFooter")
        findChild(footer, "nameEntry").text = "Brass"
        findChild(footer, "transmitterEntry").inputText.text = "1101-1104"
        // Past the first frames.
        wait(600)
        waitForRendering(window.contentItem)
        // Throws when the file cannot be written.
        grabImage(window.contentItem).save("channel-list.png")
    }
}
