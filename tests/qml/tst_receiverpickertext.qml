import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// The receiver channel picker's text with two receivers of one model, whose ids differ only near
// their end: each list entry is shown whole (device id and channel) where the window has room; where
// it has not, and in a box too narrow for its text, the text keeps its end, and the whole entry is
// the tool tip.
TestCase {
    id: testCase

    readonly property var channelModel: ReceiverStore.channelModel
    readonly property var entries: ["EM373-3FD4E5:1", "EM373-3FD4E5:2", "EM373-7AD4E5:1"]

    name: "ReceiverPickerText"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: boxComponent

        RxChannelComboBox {
            x: 10
            y: 10
        }
    }

    function attribute(value, type) {
        return { "attributeType": type || "status", "value": value }
    }

    function initTestCase() {
        for (const entry of entries) {
            const [deviceId, channel] = entry.split(":")
            const uuid = "em-" + deviceId + "|" + channel
            channelModel.append({ "modelUuid": uuid, "id": attribute(channel, "property"),
                                  "deviceId": attribute(deviceId, "property"),
                                  "deviceUuid": attribute("em-" + deviceId, "property"),
                                  "family": attribute("em373xReceiver", "property"), "active": attribute(true) })
        }
        tryCompare(ReceiverChannels.model, "count", entries.length)
    }

    function openRows(box) {
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        const list = findChild(box.popup.contentItem, "rowList")
        verify(list)
        tryCompare(list, "count", entries.length)
        return list
    }

    function rowTexts(list) {
        const texts = []
        for (let index = 0; index < list.count; ++index)
            texts.push(findChild(list.itemAtIndex(index), "receiverChannelText"))
        return texts
    }

    // The strip's box (about 90 px, 8 px text) and the channel list's (12 px text): the list grows
    // past the box to show every entry whole, and stays inside the window.
    function test_entriesShownWhole_data() {
        return [
            { tag: "channel strip", width: 90, pixelSize: 8 },
            { tag: "channel list", width: 120, pixelSize: 12 },
            { tag: "wide box", width: 300, pixelSize: 12 }
        ]
    }

    function test_entriesShownWhole(data) {
        const box = createTemporaryObject(boxComponent, testCase, { "width": data.width, "height": 20,
                                                                    "font.pixelSize": data.pixelSize })
        const list = openRows(box)
        verify(box.popup.width >= data.width)
        const texts = rowTexts(list)
        compare(texts.map(text => text.text), entries)
        for (const text of texts) {
            verify(!text.truncated, text.text + " is shown whole")
            compare(text.elide, Text.ElideLeft)
        }
        for (let index = 0; index < list.count; ++index)
            compare(list.itemAtIndex(index).toolTipText, "")
        const corner = box.popup.contentItem.mapToItem(null, 0, 0)
        verify(corner.x >= 0 && corner.x + box.popup.width <= testCase.width, "the list stays inside the window")
        box.popup.close()
        tryCompare(box.popup, "visible", false)
    }

    // Text so large that no entry fits the window: the list is as wide as the window, each entry
    // keeps its end and tells the whole entry as its tool tip.
    function test_entriesTooWideForTheWindowKeepTheirEnd() {
        const box = createTemporaryObject(boxComponent, testCase, { "width": 90, "height": 40, "font.pixelSize": 80 })
        const list = openRows(box)
        compare(box.popup.width, testCase.width)
        const texts = rowTexts(list)
        for (let index = 0; index < texts.length; ++index) {
            verify(texts[index].truncated)
            compare(texts[index].elide, Text.ElideLeft)
            compare(list.itemAtIndex(index).toolTipText, entries[index])
        }
        box.popup.close()
        tryCompare(box.popup, "visible", false)
    }

    // A box too narrow for the channel's text keeps its end and shows the whole text as a tool
    // tip while the pointer rests on it.
    function test_shortenedBoxKeepsTheEnd() {
        const box = createTemporaryObject(boxComponent, testCase, { "width": 50, "height": 20, "font.pixelSize": 12,
                                                                    "displayText": entries[2], "hoverEnabled": true })
        const shown = findChild(box, "shownText")
        compare(shown.text, entries[2])
        compare(shown.elide, Text.ElideLeft)
        tryCompare(box, "textTruncated", true)
        compare(box.toolTipText, entries[2])
        mouseMove(box, box.width / 2, box.height / 2)
        tryCompare(box, "hovered", true)
        tryCompare(ToolTip.toolTip, "visible", true, 10000)
        compare(ToolTip.toolTip.text, entries[2])
        mouseMove(testCase, testCase.width - 1, testCase.height - 1)
        tryCompare(ToolTip.toolTip, "visible", false, 10000)

        box.width = 200
        tryCompare(box, "textTruncated", false)
        compare(box.toolTipText, "")
    }
}
