import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// How a channel gets its receiver channel: the picker over the receiver channel rows of the real
// store, with a host that completes the road as the channel strip does (Enter and a chosen row go to
// validateItem), and the placeholder shown while the channel has no receiver. Actions are read as
// the dispatcher hands them on.
K7vTestCase {
    id: testCase

    property string channelId: ""
    property var dispatched: []
    readonly property var channelModel: ReceiverStore.channelModel
    readonly property var rowIds: ["rp-b|2", "rp-a|10", "rp-a|2", "rp-a|3", "rp-b|1"]

    name: "ReceiverPicker"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": message })
        }
    }

    Component {
        id: hostComponent

        Item {
            id: host

            property alias box: box
            property alias channelLiveData: channelLiveData

            width: 200
            height: 40

            UiModelLiveData {
                id: channelLiveData

                vault: ChannelStore.channelLiveDataVault
                uuid: testCase.channelId
            }

            RxChannelComboBox {
                id: box

                width: 120
                height: 20
                displayText: ReceiverChannels.getDisplayTextFromLiveData(channelLiveData)

                onAccepted: validateItem(testCase.channelId, inputText.text)
                onItemSelected: (selectedDisplayText) => validateItem(testCase.channelId, selectedDisplayText)
            }
        }
    }

    Component {
        id: rxChannelComponent

        RxChannelLiveData {}
    }

    Component {
        id: notSetComponent

        ReceiverNotSetWidget {
            width: 90
            height: 111
        }
    }

    SignalSpy {
        id: selectedSpy

        signalName: "itemSelected"
    }

    function attribute(value, type) {
        return { "attributeType": type || "status", "value": value }
    }

    function channelRow(uuid, deviceId, channel, active) {
        return { "modelUuid": uuid, "id": attribute(channel, "property"), "deviceId": attribute(deviceId, "property"),
                 "deviceUuid": attribute(uuid.split("|")[0], "property"),
                 "family": attribute("axientReceiver", "property"), "active": attribute(active) }
    }

    function initTestCase() {
        AppActions.AddChannelToInventory({ "name": "Receiver picker" }, [])
        for (let row = 0; row < ChannelStore.channelInventory.count; ++row) {
            const channel = ChannelStore.channelInventory.get(row)
            if (Attributes.getValue(channel[Channels.nameKey]) === "Receiver picker")
                channelId = channel[Channels.idKey]
        }
        verify(channelId !== "")
        // Receiver "rp-a" sorts before "rp-b" by device id; channel 3 of "A" is inactive.
        const rows = [["rp-b|2", "B", "2", true], ["rp-a|10", "A", "10", true], ["rp-a|2", "A", "2", true],
                      ["rp-a|3", "A", "3", false], ["rp-b|1", "B", "1", true]]
        for (const [uuid, deviceId, channel, active] of rows)
            channelModel.append(channelRow(uuid, deviceId, channel, active))
    }

    function init() {
        AppActions.ChannelConfigSetRequest(channelId, Channels.rxIdKey, "R9")
        AppActions.ChannelConfigSetRequest(channelId, Channels.rxChannelNumberKey, "1")
        dispatched = []
    }

    function channelRequests() {
        return dispatched.filter(action => action.type === "ChannelConfigSetRequest")
                         .map(action => [action.message.szUuid, action.message.szItem, action.message.value])
    }

    function createHost() {
        const host = createTemporaryObject(hostComponent, testCase)
        selectedSpy.target = host.box
        selectedSpy.clear()
        return host
    }

    function typeIntoBox(box, text) {
        box.forceActiveFocus()
        tryVerify(() => box.editable)
        if (!box.inputText.activeFocus)
            box.inputText.forceActiveFocus()
        box.inputText.selectAll()
        keyClick(Qt.Key_Delete)
        for (const character of text)
            keyClick(character)
        compare(box.inputText.text, text)
        keyClick(Qt.Key_Return)
    }

    function openRows(box) {
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        return findChild(box.popup.contentItem, "rowList")
    }

    function test_look() {
        const host = createHost()
        compare(host.box.placeHolderText, "RX ID:CH")
        compare([host.box.font.family, host.box.font.pixelSize, host.box.font.bold], [Style.headingFont, 8, false])
        compare(host.box.horizontalAlignment, Text.AlignHCenter)
        compare(host.box.border.width, 0)
        compare(host.box.editable, false)
        host.box.forceActiveFocus()
        compare(host.box.border.width, 1)
        compare(host.box.editable, true)
    }

    function test_acceptedTextSetsTheReceiverChannel_data() {
        return [
            { tag: "receiver and channel", text: "R1:2", rxId: "R1", channel: "2", shown: "R1:2" },
            { tag: "empty text clears", text: "", rxId: "", channel: "", shown: "RX ID:CH" },
            { tag: "channel only", text: ":2", rxId: "", channel: "2", shown: "2" },
            { tag: "receiver only", text: "R1:", rxId: "R1", channel: "", shown: "R1" },
            { tag: "blanks stay", text: " r1 : 2", rxId: " r1 ", channel: " 2", shown: " r1 : 2" }
        ]
    }

    function test_acceptedTextSetsTheReceiverChannel(data) {
        const host = createHost()
        compare(host.box.displayText, "R9:1")
        typeIntoBox(host.box, data.text)
        compare(channelRequests(), [[channelId, "rxId", data.rxId], [channelId, "rxChannelNumber", data.channel]])
        // The box keeps the keys, its field holding the channel's receiver channel; shown, it is the
        // channel's receiver channel or the placeholder.
        verify(host.box.activeFocus)
        compare(host.box.inputText.text, host.box.displayText)
        compare(findChild(host.box, "shownText").text, data.shown)
    }

    function test_malformedTextIsRejected_data() {
        return [
            { tag: "no separator", text: "R1", parts: "R1" },
            { tag: "two separators", text: "a:b:c", parts: "a,b,c" }
        ]
    }

    function test_malformedTextIsRejected(data) {
        const host = createHost()
        testMessages.begin()
        typeIntoBox(host.box, data.text)
        const messages = testMessages.end()
        compare(channelRequests(), [])
        compare(messages, ["Cannot parse receiver id display text: " + data.parts, "Invalid receiver id format: null"])
        // Still editing the typed text, so that it can be corrected.
        verify(host.box.activeFocus)
        verify(host.box.editable)
        compare(host.box.inputText.text, data.text)
        compare(host.box.displayText, "R9:1")
    }

    function test_escapeDropsTheEdit() {
        const host = createHost()
        host.box.forceActiveFocus()
        tryVerify(() => host.box.editable)
        host.box.inputText.forceActiveFocus()
        compare(host.box.inputText.text, "R9:1")
        keyClick("2")
        keyClick(Qt.Key_Escape)
        compare(channelRequests(), [])
        // The box keeps the keys, showing what it holds.
        verify(host.box.activeFocus)
        compare(host.box.inputText.text, "R9:1")
        compare(findChild(host.box, "shownText").text, "R9:1")
    }

    function test_onlyActiveRowsAreListed() {
        const host = createHost()
        let list = openRows(host.box)
        const texts = []
        for (let index = 0; index < list.count; ++index) {
            list.positionViewAtIndex(index, ListView.Beginning)
            texts.push(findChild(list.itemAtIndex(index), "receiverChannelText").text)
        }
        compare(texts, ["A:10", "A:2", "B:1", "B:2"])
        host.box.popup.close()
        tryCompare(host.box.popup, "visible", false)

        channelModel.setProperties(channelModel.indexOf("modelUuid", "rp-b|1"), { "active": attribute(false) })
        list = openRows(host.box)
        tryCompare(list, "count", 3)
        channelModel.setProperties(channelModel.indexOf("modelUuid", "rp-b|1"), { "active": attribute(true) })
        tryCompare(list, "count", 4)
        host.box.popup.close()
    }

    function test_chosenRow() {
        const host = createHost()
        const list = openRows(host.box)
        list.positionViewAtIndex(2, ListView.Beginning)
        const row = list.itemAtIndex(2)
        compare(findChild(row, "statusIndicator").children.length, 0)
        mouseClick(findChild(row, "receiverChannelText"))
        compare(selectedSpy.count, 1)
        compare(Array.from(selectedSpy.signalArguments[0]), ["B:1"])
        tryCompare(host.box.popup, "visible", false)
        compare(channelRequests(), [[channelId, "rxId", "B"], [channelId, "rxChannelNumber", "1"]])
    }

    function test_rowIdentifyFlashesItsChannel() {
        const host = createHost()
        const list = openRows(host.box)
        list.positionViewAtIndex(0, ListView.Beginning)
        const button = findChild(list.itemAtIndex(0), "identifyMeButton")
        verify(button.enabled)
        compare(button.toolTip, "")
        compare(button.text, Style.icons.lightbulbO)
        mouseClick(button)
        // The identify button does not choose the row.
        compare(selectedSpy.count, 0)
        compare(dispatched.length, 1)
        const message = dispatched[0].message
        compare(dispatched[0].type, "SetDeviceConfigRequest")
        compare([message.szFamily, message.szDeviceId, JSON.stringify(message.nestedItems), message.szItemKey,
                 message.value], ["axientReceiver", "rp-a", JSON.stringify({ "channels": "10" }), "flash", "ON"])
        host.box.popup.close()
    }

    function test_boxIdentifyFollowsTheLiveData_data() {
        return [
            { tag: "no live object", row: "", visible: false, enabled: false },
            { tag: "active channel", row: "rp-b|2", visible: true, enabled: true },
            { tag: "inactive channel", row: "rp-a|3", visible: true, enabled: false },
            { tag: "missing channel", row: "rp-c|1", visible: true, enabled: false }
        ]
    }

    function test_boxIdentifyFollowsTheLiveData(data) {
        const host = createHost()
        const ids = data.row.split("|")
        host.box.liveData = data.row === "" ? null
                                           : createTemporaryObject(rxChannelComponent, testCase,
                                                                   { "unitUuid": ids[0], "channel": ids[1] })
        const button = findChild(host.box, "identifySelectedButton")
        verify(button === host.box.commandButton)
        compare(button.visible, data.visible)
        if (!data.visible) {
            verify(host.box.contentItem.x <= Style.smallMargin, String(host.box.contentItem.x))
            return
        }
        compare(button.toolTip, "Identify me (flash front pannel LEDs)")
        compare(button.enabled, data.enabled)
        mouseClick(button)
        if (!data.enabled) {
            compare(dispatched.length, 0)
            return
        }
        compare(dispatched.length, 1)
        const message = dispatched[0].message
        compare([message.szFamily, message.szDeviceId, JSON.stringify(message.nestedItems), message.szItemKey,
                 message.value], ["axientReceiver", ids[0], JSON.stringify({ "channels": ids[1] }), "flash", "ON"])
        // Turning inactive disables it.
        channelModel.setProperties(channelModel.indexOf("modelUuid", data.row), { "active": attribute(false) })
        compare(button.enabled, false)
        channelModel.setProperties(channelModel.indexOf("modelUuid", data.row), { "active": attribute(true) })
    }

    function test_placeholder() {
        const panel = createTemporaryObject(notSetComponent, testCase, { "channelLiveData": createHost().channelLiveData })
        const note = findChild(panel, "noteText")
        compare(note.text, "Select or Enter a compatible Receiver channel for this Channel View")
        verify(note.lineCount > 1, String(note.lineCount))
        compare([note.x, note.y, note.width], [3, 12, 84])
        compare([note.font.family, note.font.pointSize, note.font.weight, note.lineHeight],
                [Style.headingFont, 6, Font.DemiBold, 0.9])
        const orText = findChild(panel, "orText")
        const button = findChild(panel, "hideButton")
        compare(orText.text, "or")
        compare([orText.y, orText.y + orText.height], [note.y + note.height, button.y])
        compare([button.text, button.height, button.y + button.height, button.font.pixelSize, button.radius],
                ["Hide RX Panel", 14, 111 - 9, 8, 2])
        verify(Math.abs(button.x + button.width / 2 - 45) <= 0.5, String(button.x))
        mouseClick(button)
        compare(dispatched.length, 1)
        compare(dispatched[0].type, "ChannelConfigSetRequest")
        compare(channelRequests(), [[channelId, "rxPanelVisible", false]])
    }
}
