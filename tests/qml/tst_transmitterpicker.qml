import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// How a channel gets its transmitter: the picker over the transmitters a test gateway relays, with
// a host that completes the road as the channel strip does (Enter and a chosen row go to
// validateItem), and the note shown while the channel has none.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "77"
    readonly property int sessionLinkId: 1234
    property string channelId: ""

    name: "TransmitterPicker"
    when: windowShown
    visible: true
    width: 400
    height: 300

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

            TxComboBox {
                id: box

                width: 120
                height: 20
                displayText: Transmitters.getDisplayTextFromLiveData(channelLiveData)

                onAccepted: validateItem(testCase.channelId, inputText.text)
                onItemSelected: (selectedDisplayText) => validateItem(testCase.channelId, selectedDisplayText)
            }
        }
    }

    Component {
        id: txComponent

        TxLiveData {}
    }

    Component {
        id: notSetComponent

        TransmitterNotSetWidget {}
    }

    SignalSpy {
        id: channelSpy

        target: AppActions
        signalName: "ChannelConfigSetRequest"
    }

    SignalSpy {
        id: selectedSpy

        signalName: "itemSelected"
    }

    function createHost() {
        const host = createTemporaryObject(hostComponent, testCase)
        selectedSpy.target = host.box
        selectedSpy.clear()
        channelSpy.clear()
        return host
    }

    function txIdOf(host) {
        return Attributes.getValue(host.channelLiveData.deviceAttributes[Channels.txIdKey])
    }

    function sentFramesTo(destination) {
        return TestDevices.sentFrames(gatewayId).filter(frame => frame.destination === destination)
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        AppActions.AddChannelToInventory({ "name": "Picker", "txId": "100" }, [])
        for (let row = 0; row < ChannelStore.channelInventory.count; ++row) {
            const channel = ChannelStore.channelInventory.get(row)
            if (Attributes.getValue(channel[Channels.nameKey]) === "Picker")
                channelId = channel[Channels.idKey]
        }
        verify(channelId !== "")

        verify(TestDevices.addGateway(gatewayId, "Picker gateway", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
        // Ids that sort differently as texts and as numbers; one transmitter linked to another session.
        const transmitters = [["10", sessionLinkId], ["9", sessionLinkId], ["11", 999]]
        for (const [txId, linkId] of transmitters)
            verify(TestDevices.relayHeartbeat(txId, gatewayId, -50, { "linkId": linkId, "powerMode": 1 }))
        tryVerify(() => {
            for (let row = 0; row < Transmitters.model.count; ++row) {
                if (Attributes.getValue(Transmitters.model.get(row)[Devices.tx.powerModeKey]) !== 1)
                    return false
            }
            return Transmitters.model.count === 3
        }, 60000)
    }

    function cleanupTestCase() {
        TestDevices.removeGateway(gatewayId)
        tryCompare(TransmitterStore.connectedGateways, "count", 0)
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

    function test_enterSetsTheChannelTransmitter_data() {
        return [
            { tag: "an id", text: "258" },
            { tag: "an id no gateway heard", text: "4000" },
            { tag: "empty", text: "" }
        ]
    }

    function test_enterSetsTheChannelTransmitter(data) {
        AppActions.ChannelConfigSetRequest(channelId, Channels.txIdKey, "100")
        const host = createHost()
        compare(host.box.displayText, "100")
        compare(host.box.inputText.text, "")
        typeIntoBox(host.box, data.text)
        compare(channelSpy.count, 1)
        compare(Array.from(channelSpy.signalArguments[0]), [channelId, "txId", data.text])
        compare(txIdOf(host), data.text)
        // The box keeps the keys, its field holding the channel's transmitter.
        verify(host.box.activeFocus)
        compare(host.box.inputText.text, data.text)
        compare(host.box.displayText, data.text)
        compare(findChild(host.box, "shownText").text, data.text === "" ? "TX S/N" : data.text)
    }

    // By keys alone: the box opens by Space, Enter or Alt+Down, the arrows move the highlight and
    // Enter makes the highlighted transmitter the channel's, as a click on its row does.
    function test_keysPickATransmitter_data() {
        return [
            { tag: "Space", key: Qt.Key_Space, modifiers: Qt.NoModifier },
            { tag: "Return", key: Qt.Key_Return, modifiers: Qt.NoModifier },
            { tag: "Alt+Down", key: Qt.Key_Down, modifiers: Qt.AltModifier }
        ]
    }

    function test_keysPickATransmitter(data) {
        AppActions.ChannelConfigSetRequest(channelId, Channels.txIdKey, "100")
        const host = createHost()
        channelSpy.clear()
        host.box.forceActiveFocus(Qt.TabFocusReason)
        tryVerify(() => host.box.editable)
        keyClick(data.key, data.modifiers)
        tryCompare(host.box.popup, "opened", true)
        compare(channelSpy.count, 0)
        const list = findChild(host.box.popup.contentItem, "rowList")
        const start = host.box.highlightedIndex
        keyClick(Qt.Key_Down)
        const picked = start + 1
        compare(host.box.highlightedIndex, picked)
        const text = findChild(list.itemAtIndex(picked), "rowText").text
        compare(channelSpy.count, 0)
        keyClick(Qt.Key_Return)
        tryCompare(host.box.popup, "visible", false)
        compare(selectedSpy.count, 1)
        compare(Array.from(selectedSpy.signalArguments[0]), [text])
        compare(Array.from(channelSpy.signalArguments[0]), [channelId, "txId", text])
        compare(txIdOf(host), text)
    }

    function test_look() {
        const host = createHost()
        compare(host.box.placeHolderText, "TX S/N")
        compare(host.box.font.family, Style.headingFont)
        compare(host.box.font.pixelSize, 8)
        compare(host.box.horizontalAlignment, Text.AlignHCenter)
        compare(host.box.border.width, 0)
        host.box.forceActiveFocus()
        compare(host.box.border.width, 1)
    }

    function test_rowsByNumberAndAChosenRow() {
        AppActions.ChannelConfigSetRequest(channelId, Channels.txIdKey, "100")
        const host = createHost()
        host.box.popup.open()
        tryCompare(host.box.popup, "opened", true)
        const list = findChild(host.box.popup.contentItem, "rowList")
        const ids = []
        for (let index = 0; index < list.count; ++index) {
            list.positionViewAtIndex(index, ListView.Beginning)
            ids.push(findChild(list.itemAtIndex(index), "rowText").text)
        }
        compare(ids, ["9", "10", "11"])

        list.positionViewAtIndex(1, ListView.Beginning)
        mouseClick(list.itemAtIndex(1))
        compare(selectedSpy.count, 1)
        compare(Array.from(selectedSpy.signalArguments[0]), ["10"])
        tryCompare(host.box.popup, "visible", false)
        compare(Array.from(channelSpy.signalArguments[0]), [channelId, "txId", "10"])
        compare(txIdOf(host), "10")
    }

    function test_rowStatusAndIdentify_data() {
        return [
            { tag: "authorised", index: 0, txId: 9, color: Style.colors.highlightColor, status: "UHF on",
              identify: true },
            { tag: "linked elsewhere", index: 2, txId: 11, color: Style.colors.errorColor, status: "Unauthorized",
              identify: false }
        ]
    }

    function test_rowStatusAndIdentify(data) {
        const host = createHost()
        host.box.popup.open()
        tryCompare(host.box.popup, "opened", true)
        const list = findChild(host.box.popup.contentItem, "rowList")
        list.positionViewAtIndex(data.index, ListView.Beginning)
        const row = list.itemAtIndex(data.index)
        const dot = findChild(row, "statusDot")
        // The row's status follows the transmitter's report, which may come after the row.
        tryVerify(() => Qt.colorEqual(dot.color, data.color), 30000, String(dot.color))
        compare(dot.ToolTip.text, data.status)
        const identifyButton = findChild(row, "identifyButton")
        compare(identifyButton.enabled, data.identify)
        const before = sentFramesTo(data.txId).length
        mouseClick(identifyButton)
        // The identify button does not choose the row.
        compare(selectedSpy.count, 0)
        if (data.identify) {
            tryVerify(() => sentFramesTo(data.txId).length > before, 60000)
            compare(sentFramesTo(data.txId)[before].command, "IdentifyMe")
        } else {
            wait(50)
            compare(sentFramesTo(data.txId).length, before)
        }
        host.box.popup.close()
    }

    function test_commandButtonFollowsTheLiveData_data() {
        return [
            { tag: "no live object", txId: "", visible: false, enabled: false },
            { tag: "authorised", txId: "9", visible: true, enabled: true },
            { tag: "linked elsewhere", txId: "11", visible: true, enabled: false }
        ]
    }

    function test_commandButtonFollowsTheLiveData(data) {
        const host = createHost()
        const live = data.txId === "" ? null : createTemporaryObject(txComponent, testCase, { "uuid": data.txId })
        host.box.liveData = live
        const button = host.box.commandButton
        compare(button.visible, data.visible)
        if (!data.visible) {
            // The text starts at the box's left edge.
            verify(host.box.contentItem.x <= Style.smallMargin, String(host.box.contentItem.x))
            return
        }
        compare(button.text, Style.icons.lightbulbO)
        compare(button.toolTip, "Identify me (flash Status LED)")
        tryCompare(button, "enabled", data.enabled)
        const before = sentFramesTo(Number(data.txId)).length
        mouseClick(button)
        if (data.enabled) {
            tryVerify(() => sentFramesTo(Number(data.txId)).length > before, 60000)
            compare(sentFramesTo(Number(data.txId))[before].command, "IdentifyMe")
        }
    }

    function test_notSetNoteWrapsCentred() {
        const panel = createTemporaryObject(notSetComponent, testCase, { "width": 90, "height": 111 })
        const note = findChild(panel, "noteText")
        compare(note.text, "Select or Enter a compatible Transmitter for this Channel View")
        verify(note.lineCount > 1, String(note.lineCount))
        compare(note.horizontalAlignment, Text.AlignHCenter)
        compare([note.x, note.y, note.width], [10, 12, 70])
        compare(note.font.pointSize, 6)
        compare(note.font.weight, Font.DemiBold)
    }
}
