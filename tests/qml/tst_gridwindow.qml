import QtQuick
import QtTest
import Qt.labs.settings
import K7vStyle
import K7vShared
import "qrc:/"

// The channel grid and its header controls in the main window: where they sit, the global tab
// buttons, the receiver panel button, the zoom toast of the key bindings, and a transmitter relayed
// by a test gateway that is watched and commanded from its strip.
K7vTestCase {
    id: testCase

    property var main: null

    name: "GridWindow"
    when: windowShown
    visible: true
    width: 200
    height: 100

    Settings {
        id: startupStates

        category: "windowStartupStates"
    }

    SignalSpy {
        id: tabSpy

        target: AppActions
        signalName: "ChannelConfigSetRequestAll"
    }

    SignalSpy {
        id: fadeStarts

        signalName: "started"
    }

    LinkedSession {
        id: linkedSession
    }

    function initTestCase() {
        startupStates.setValue("firstInstance", false)
        startupStates.setValue("quickStart", AppStore.VersionFull)
    }

    // A fresh session with a link ID and two channels at the stored scale, then a main window.
    function init() {
        verify(linkedSession.start())
        Stores.application.setConfigRequest(Stores.application.scaleFactor, 1.4)
        AppActions.AddChannelToInventory({ "name": "One" }, [])
        AppActions.AddChannelToInventory({ "name": "Two" }, [])
        const component = Qt.createComponent("qrc:/Main.qml")
        compare(component.status, Component.Ready, component.errorString())
        main = createTemporaryObject(component, testCase)
        verify(main)
        main.width = 1000
        main.height = 800
        waitForRendering(main.contentItem)
        main.requestActivate()
        tryCompare(main, "active", true)
        tabSpy.clear()
    }

    function cleanup() {
        for (const name of main.windowRowNames())
            main.closeWindow(main.windows[name])
        Stores.channel.setConfigRequest(Stores.channel.hideReceiverPanelKey, false)
    }

    function grid() {
        return findChild(main, "channelGrid")
    }

    function test_layout() {
        const header = findChild(main, "applicationHeader")
        const sidebar = findChild(main, "sidebar")
        const view = findChild(main, "mainContentView")
        compare([header.x, header.y, header.width], [0, 52, main.contentItem.width])
        verify(Qt.colorEqual(header.color, Style.colors.backgroudColor))
        compare(view.x, sidebar.x + sidebar.width + 10)
        compare(view.y, header.y + header.height + 10)
        compare(view.x + view.width, main.contentItem.width)
        compare(view.y + view.height, main.contentItem.height)
        compare(view.backgroundRadius, 15)
        verify(view.rootWindow === main)
        compare(grid().count, 2)

        // The controls end at the header's right edge, 8 below its top.
        const tabBar = findChild(main, "globalTabBar")
        const rxButton = findChild(main, "hideRxPanelButton")
        const buttonHeight = header.height - 8
        compare(tabBar.mapToItem(header, 0, 0).y, 8)
        compare(tabBar.radiusAlignment, Qt.AlignBottom)
        compare(tabBar.tabButtonWidth, 78)
        compare(tabBar.tabButtonHeight, buttonHeight)
        compare(tabBar.tabButtonIconSize, 23)
        compare(tabBar.tabButtonRadius, 12)
        compare(tabBar.borderWidth, 10)
        verify(Qt.colorEqual(tabBar.tabButtonColor, Style.colors.tabButtonColor))
        compare([rxButton.width, rxButton.height], [70, buttonHeight])
        compare(rxButton.mapToItem(header, 0, 0).y, 8)
        // In the row: the tab bar, the receiver panel button, then the sort button with its margins.
        const sortButton = findChild(main, "sortChannelsButton")
        compare(tabBar.mapToItem(header, 0, 0).x + tabBar.width, rxButton.mapToItem(header, 0, 0).x)
        compare(rxButton.mapToItem(header, 0, 0).x + rxButton.width + Style.mediumMargin,
                sortButton.mapToItem(header, 0, 0).x)
        compare(rxButton.font.family, Style.k7vIconFont)
        compare(rxButton.font.pixelSize, 42)
        compare(rxButton.tabBackground.radiusAlignment, Qt.AlignBottom)
        compare(rxButton.tabBackground.radius, 15)
        verify(Qt.colorEqual(rxButton.tabBackground.color, Style.colors.applicationBackground))
    }

    // Each global tab button sets the tab of every channel, and every strip follows.
    function test_globalTabButtons_data() {
        return [
            { tag: "settings", index: 1 },
            { tag: "info", index: 2 },
            { tag: "home", index: 0 }
        ]
    }

    function test_globalTabButtons(data) {
        AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, 2 - data.index)
        tabSpy.clear()
        mouseClick(findChild(findChild(main, "globalTabBar"), "tabButton" + data.index))
        compare(tabSpy.count, 1)
        compare([tabSpy.signalArguments[0][0], tabSpy.signalArguments[0][1]], ["uiTabIndex", data.index])
        compare(grid().itemAtIndex(0).currentTab, data.index)
        compare(grid().itemAtIndex(1).currentTab, data.index)
    }

    // The button shows what a click will do, and the grid and strips follow the store's switch.
    function test_receiverPanelButton() {
        const button = findChild(main, "hideRxPanelButton")
        const strip = grid().itemAtIndex(0)
        compare(button.text, Style.icons.hideRx)
        compare(button.toolTip, "Hide Receiver Panels")
        fuzzyCompare(grid().cellHeight, 374 * 1.4, 1e-9)
        compare(findChild(strip, "rxPanel").visible, true)

        mouseClick(button)
        compare(Stores.channel.hideReceiverPanel, true)
        compare(button.text, Style.icons.showRx)
        compare(button.toolTip, "Show Receiver Panels")
        fuzzyCompare(grid().cellHeight, 234 * 1.4, 1e-9)
        compare(findChild(strip, "rxPanel").visible, false)
        compare(findChild(strip, "expander").visible, false)

        mouseClick(button)
        compare(Stores.channel.hideReceiverPanel, false)
        compare(button.text, Style.icons.hideRx)
        fuzzyCompare(grid().cellHeight, 374 * 1.4, 1e-9)
    }

    // The window comes up without a toast; each zoom step of the key bindings shows one.
    function test_zoomToast() {
        const toast = findChild(main, "toastMessage")
        const label = findChild(toast, "toastLabel")
        compare(toast.opacity, 0)
        compare(label.text, "")
        // The toast shows for a second: a machine that stalls longer may run the whole fade between
        // two looks at its opacity, so the fade's start is what is waited for.
        fadeStarts.clear()
        fadeStarts.target = findChild(toast, "fadeSequence")
        keySequence("Ctrl+=")
        fadeStarts.wait(60000)
        compare(label.text, "Zoom: 160%")
        keySequence(StandardKey.ZoomIn)
        compare(label.text, "Zoom: 180%")
        fuzzyCompare(grid().cellWidth, 113 * 1.8, 1e-9)
        keySequence(StandardKey.ZoomOut)
        compare(label.text, "Zoom: 160%")
    }

    // Bars of the signal indicator drawn in the lit colour.
    function litBars(bars) {
        let lit = 0
        const row = bars.children[0]
        for (let index = 0; index < row.children.length; ++index) {
            const bar = row.children[index]
            if (bar instanceof Rectangle && Qt.colorEqual(bar.color, bars.litBarColor))
                ++lit
        }
        return lit
    }

    // A transmitter relayed by a gateway shows in its channel's strip, and the strip's mute switch
    // reaches it as a frame through that gateway.
    function test_transmitterFromEndToEnd() {
        const gatewayId = "58"
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 60000)
        AppActions.AddChannelToInventory({ "name": "Vocal", "txId": "258" }, [])
        tryCompare(grid(), "count", 3)
        verify(TestDevices.relayHeartbeat("258", gatewayId, -70,
                                          { "name": "Vocal", "batteryStateOfCharge": 87, "powerMode": 1,
                                            "muteMode": 0, "linkId": Number(linkedSession.linkId),
                                            "isSecured": true }))
        // The channel added last comes first, once the grid has sorted it in.
        tryVerify(() => grid().itemAtIndex(0) !== null && grid().itemAtIndex(0).txId === "258")
        const strip = grid().itemAtIndex(0)
        const widget = findChild(findChild(strip, "txPanel"), "widgetLoader").item
        compare(String(findChild(strip, "txPanel").source), "qrc:/Views/MivoTransmitterCommandWidget.qml")
        tryCompare(findChild(widget, "percentageText"), "text", "87%", 30000)
        tryCompare(strip.txLiveData, "inRange", true)
        // The bars are enabled once the best gateway's name has arrived too, which may be after the range.
        const bars = findChild(widget, "signalBars")
        tryVerify(() => bars.enabled && litBars(bars) === 3, 30000, "three lit bars")
        compare(findChild(strip, "syncMonitor").visible, true)

        const before = TestDevices.sentFrames(gatewayId).length
        const muteSwitch = findChild(widget, "muteSwitch")
        tryCompare(muteSwitch, "enabled", true)
        mouseClick(muteSwitch)
        tryVerify(() => TestDevices.sentFrames(gatewayId).length > before, 30000)
        const frame = TestDevices.sentFrames(gatewayId)[before]
        compare(frame.kind, "frame")
        compare(frame.command, "MuteModeSet")
        compare(frame.destination, 258)
        compare(frame.payload, [1])
        verify(TestDevices.removeGateway(gatewayId))
        tryCompare(TransmitterStore.connectedGateways, "count", 0)
    }
}
