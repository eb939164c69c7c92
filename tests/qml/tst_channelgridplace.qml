import QtQuick
import QtQuick.Controls
import QtTest
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// The channel grid with 60 channels, scrolled to its end: a rename, a tab click or a heartbeat of
// a channel's transmitter moves nothing and remakes no strip; a tab index that names no tab leaves
// every strip's panels as they are, with a tab still highlighted.
K7vTestCase {
    id: testCase

    readonly property int channelCount: 60
    readonly property string gatewayId: "4400"
    property Item gridView: null
    property Item grid: null

    name: "ChannelGridPlace"
    when: windowShown
    visible: true
    width: 800
    height: 600

    // A spot of the window that the test repaints, so that a frame is drawn whatever the grid does.
    Rectangle {
        id: frameMark

        width: 2
        height: 2
        z: 1
        color: "black"
    }

    QtObject {
        id: mainWindow

        readonly property QtObject mivoRssiMonitorRow: QtObject {
            property var window: null
        }
        readonly property var windows: ({ "windowKey": "window", "mivoRssiMonitor": mivoRssiMonitorRow })

        function showToastMessage(message, period) {
        }

        function showWindow(windowData) {
        }
    }

    Component {
        id: gridComponent

        MainGridView {
            anchors.fill: parent
            rootWindow: mainWindow
        }
    }

    function txIdOf(number) {
        return String(600 + number)
    }

    // Lets the delayed proxy apply what the store did, and the grid lay out and draw a frame. The
    // frame is asked for by repainting a spot of the window: a grid whose strips did not change
    // draws none of its own.
    function settle() {
        wait(50)
        frameMark.color = Qt.colorEqual(frameMark.color, "black") ? "white" : "black"
        verify(waitForRendering(grid, 60000), "a frame was drawn")
    }

    function stripsInView() {
        const strips = []
        for (let index = 0; index < grid.count; ++index) {
            const strip = grid.itemAtIndex(index)
            if (strip !== null && strip.y + strip.height * strip.scale > grid.contentY
                    && strip.y < grid.contentY + grid.height)
                strips.push(strip)
        }
        return strips
    }

    // The scroll position, and the strip and its transmitter panel's view of each channel in view.
    function snapshot() {
        const strips = {}
        for (const strip of stripsInView())
            strips[strip.channelId] = { "strip": strip, "source": String(findChild(strip, "txPanel").source) }
        verify(Object.keys(strips).length >= 4, "strips in view: " + Object.keys(strips).length)
        return { "contentY": grid.contentY, "strips": strips }
    }

    function checkKept(before) {
        compare(grid.contentY, before.contentY, "scroll position")
        for (const channelId in before.strips) {
            let found = null
            for (let index = 0; index < grid.count && found === null; ++index) {
                const strip = grid.itemAtIndex(index)
                if (strip !== null && strip.channelId === channelId)
                    found = strip
            }
            verify(found === before.strips[channelId].strip, "the strip of " + channelId + " was remade")
            compare(String(findChild(found, "txPanel").source), before.strips[channelId].source)
        }
    }

    function checkedTabs(strip) {
        const checked = []
        for (let index = 0; index < 3; ++index) {
            if (findChild(strip, "tabButton" + index).checked)
                checked.push(index)
        }
        return checked
    }

    function initTestCase() {
        Stores.application.setConfigRequest(Stores.application.scaleFactor, 1.0)
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
        for (let number = 0; number < channelCount; ++number)
            AppActions.AddChannelToInventory({ "name": "Grid " + number, "txId": txIdOf(number) }, [])
        compare(ChannelStore.channelInventory.count, channelCount)
        // The channel added first is shown last: its transmitter is heard.
        verify(TestDevices.relayHeartbeat(txIdOf(0), gatewayId, -60, { "name": "Grid 0" }))
        tryVerify(() => TransmitterStore.connectedTransmitters.indexOf("modelUuid", txIdOf(0)) >= 0, 60000)
        gridView = gridComponent.createObject(testCase)
        grid = findChild(gridView, "channelGrid")
        tryCompare(grid, "count", channelCount, 60000)
    }

    function cleanupTestCase() {
        gridView.destroy()
        verify(TestDevices.removeGateway(gatewayId))
    }

    function init() {
        AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.homeTabIndex)
        // The strips may still be made on a loaded machine: the grid is put at its end until the
        // last one is in view.
        tryVerify(() => {
            grid.positionViewAtEnd()
            const last = grid.itemAtIndex(grid.count - 1)
            return last !== null && last.y < grid.contentY + grid.height
        }, 60000, "the last strip is in view")
        settle()
        verify(grid.contentY > 0)
    }

    function lastChannelId() {
        return Channels.channelGridProxyModel.get(grid.count - 1)[Stores.modelIdKey]
    }

    function test_changesMoveNothing_data() {
        return [
            { tag: "rename in view", change: "rename", last: true },
            { tag: "rename out of view", change: "rename", last: false },
            { tag: "tab click", change: "tab" },
            { tag: "heartbeat", change: "heartbeat" }
        ]
    }

    function test_changesMoveNothing(data) {
        const before = snapshot()
        if (data.change === "rename") {
            const channelId = data.last ? lastChannelId() : Channels.channelGridProxyModel.get(0)[Stores.modelIdKey]
            AppActions.ChannelConfigSetRequest(channelId, Channels.nameKey, "Renamed")
        } else if (data.change === "tab") {
            const strip = before.strips[lastChannelId()].strip
            mouseClick(findChild(strip, "tabButton1"))
            tryCompare(strip, "currentTab", 1)
            before.strips[lastChannelId()].source = "qrc:/Views/MivoTransmitterSettingsWidget.qml"
        } else {
            const transmitters = TransmitterStore.connectedTransmitters
            const rowText = () => JSON.stringify(transmitters.get(transmitters.indexOf("modelUuid", txIdOf(0))))
            const heard = rowText()
            verify(TestDevices.relayHeartbeat(txIdOf(0), gatewayId, -50, { "name": "Grid 0" }))
            tryVerify(() => rowText() !== heard, 60000, "heartbeat")
        }
        settle()
        checkKept(before)
    }

    // The notes tab key asks every channel for tab 3, which the strips do not have.
    function test_tabThatIsNoTab() {
        AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.infoTabIndex)
        settle()
        const before = snapshot()
        ignoreWarning(/Invalid tab Index: 3/)
        AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.notesTabIndex)
        settle()
        checkKept(before)
        for (const channelId in before.strips) {
            const strip = before.strips[channelId].strip
            compare(strip.currentTab, Channels.notesTabIndex)
            compare(before.strips[channelId].source, "qrc:/Views/MivoTransmitterInfoWidget.qml")
            compare(checkedTabs(strip), [Channels.infoTabIndex], channelId)
        }
        // A strip made while its channel names no tab has no view to keep: its panels stay empty,
        // and the home tab is the highlighted one. The grid keeps some strips out of view (its
        // current one): those are not made anew.
        const alive = Array.from(grid.contentItem.children)
        grid.positionViewAtBeginning()
        settle()
        let made = 0
        for (const strip of stripsInView()) {
            if (alive.indexOf(strip) >= 0)
                continue
            ++made
            compare(String(findChild(strip, "txPanel").source), "", strip.channelId)
            compare(checkedTabs(strip), [Channels.homeTabIndex], strip.channelId)
        }
        verify(made > 0)
    }

    // An EM373x receiver of a channel in view goes offline: the grid keeps the strip, and the strip
    // keeps the receiver's own views, until the receiver is back.
    function test_receiverGoingOfflineKeepsItsViews() {
        const channelId = lastChannelId()
        AppActions.ChannelConfigSetRequest(channelId, Channels.rxIdKey, "EM-GRID")
        AppActions.ChannelConfigSetRequest(channelId, Channels.rxChannelNumberKey, "1")
        verify(TestDevices.addReceiver("em373xReceiver", "u-em-grid", "EM-GRID", 2))
        settle()
        const before = snapshot()
        const strip = before.strips[channelId].strip
        tryCompare(strip, "rxUuid", "u-em-grid", 30000)
        const rxView = () => String(findChild(strip, "rxPanel").source)
        compare(rxView(), "qrc:/Views/SennheiserReceiverMonitorWidget.qml")

        verify(TestDevices.removeReceiver("em373xReceiver", "u-em-grid"))
        tryVerify(() => !Utils.isValueValid(strip.rxUuid) || strip.rxUuid === "", 30000, "the link is gone")
        settle()
        checkKept(before)
        compare(rxView(), "qrc:/Views/SennheiserReceiverMonitorWidget.qml")

        verify(TestDevices.addReceiver("em373xReceiver", "u-em-grid", "EM-GRID", 2))
        tryCompare(strip, "rxUuid", "u-em-grid", 30000)
        settle()
        checkKept(before)
        compare(rxView(), "qrc:/Views/SennheiserReceiverMonitorWidget.qml")
        verify(TestDevices.removeReceiver("em373xReceiver", "u-em-grid"))
        AppActions.ChannelConfigSetRequest(channelId, Channels.rxIdKey, "")
    }
}
