import QtQuick
import QtQuick.Controls
import QtTest
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// The channel grid over the real channel store, with a main window of its own that records the
// toasts and window requests: cell sizes at the scale factor, the toast of each zoom step, the
// stacking of the strips, the scroll bar and the RSSI monitor request.
K7vTestCase {
    id: testCase

    name: "ChannelGrid"
    when: windowShown
    visible: true
    width: 800
    height: 600

    QtObject {
        id: mainWindow

        property var toasts: []
        property var shownRows: []
        readonly property QtObject mivoRssiMonitorRow: QtObject {
            property var window: null
        }
        readonly property var windows: ({ "windowKey": "window", "mivoRssiMonitor": mivoRssiMonitorRow })

        function showToastMessage(message, period) {
            toasts = toasts.concat([[message, period]])
        }

        // A window as the main window's would be created on first use.
        function showWindow(windowData) {
            shownRows = shownRows.concat([windowData])
            if (windowData.window === null)
                windowData.window = monitorComponent.createObject(testCase)
        }
    }

    Component {
        id: monitorComponent

        QtObject {
            property string txId: ""
        }
    }

    Component {
        id: gridComponent

        MainGridView {
            anchors.fill: parent
            rootWindow: mainWindow
        }
    }

    function scaleFactor() {
        return Attributes.getValue(Stores.application.attributes[Stores.application.scaleFactor])
    }

    function setScaleFactor(factor) {
        Stores.application.setConfigRequest(Stores.application.scaleFactor, factor)
        compare(scaleFactor(), factor)
    }

    function addChannels(count) {
        for (let i = 0; i < count; ++i)
            AppActions.AddChannelToInventory({ "name": "Grid " + i }, [])
    }

    function createGrid() {
        const view = createTemporaryObject(gridComponent, testCase)
        verify(view)
        mainWindow.toasts = []
        mainWindow.shownRows = []
        const grid = findChild(view, "channelGrid")
        waitForRendering(grid)
        return grid
    }

    function init() {
        setScaleFactor(1.4)
    }

    function cleanup() {
        for (let row = ChannelStore.channelInventory.count - 1; row >= 0; --row)
            AppActions.RemoveChannelFromInventory(ChannelStore.channelInventory.get(row)[Stores.modelIdKey])
        Stores.channel.setConfigRequest(Stores.channel.hideReceiverPanelKey, false)
        setScaleFactor(1.4)
    }

    function test_cells_data() {
        return [
            { tag: "1.4, receiver panels shown", factor: 1.4, hidden: false },
            { tag: "1.4, receiver panels hidden", factor: 1.4, hidden: true },
            { tag: "1.0, receiver panels shown", factor: 1.0, hidden: false },
            { tag: "0.6, receiver panels hidden", factor: 0.6, hidden: true }
        ]
    }

    function test_cells(data) {
        addChannels(3)
        setScaleFactor(data.factor)
        Stores.channel.setConfigRequest(Stores.channel.hideReceiverPanelKey, data.hidden)
        const grid = createGrid()
        fuzzyCompare(grid.cellWidth, 113 * data.factor, 1e-9)
        fuzzyCompare(grid.cellHeight, (data.hidden ? 234 : 374) * data.factor, 1e-9)
        fuzzyCompare(grid.x, 7 * data.factor, 1e-9)
        fuzzyCompare(grid.topMargin, 6 * data.factor, 1e-9)
        const strip = grid.itemAtIndex(1)
        compare(strip.width, 94)
        compare(strip.scale, data.factor)
        compare(strip.transformOrigin, Item.TopLeft)
        compare(strip.k7vComboBoxPopupFollowScale, true)
        fuzzyCompare(strip.x, grid.cellWidth, 1e-9)
        // The global switch changes the cells at once.
        Stores.channel.setConfigRequest(Stores.channel.hideReceiverPanelKey, !data.hidden)
        fuzzyCompare(grid.cellHeight, (data.hidden ? 374 : 234) * data.factor, 1e-9)
    }

    // No toast for the factor the grid starts with; one per change after.
    function test_zoomToast() {
        const grid = createGrid()
        compare(mainWindow.toasts, [])
        AppActions.IncreaseScaleFactor()
        AppActions.IncreaseScaleFactor()
        compare(mainWindow.toasts, [["Zoom: 160%", undefined], ["Zoom: 180%", undefined]])
        fuzzyCompare(grid.cellWidth, 113 * 1.8, 1e-9)
        setScaleFactor(1.4)
        mainWindow.toasts = []
        AppActions.DecreaseScaleFactor()
        compare(mainWindow.toasts, [["Zoom: 120%", undefined]])
    }

    // Each strip lies above the strips after it; the grid shows the channel added last first.
    function test_stacking() {
        AppActions.GroupConfigSetRequest("3", {}, Groups.colorKey, "#BB0000")
        addChannels(2)
        AppActions.AddChannelToInventory({ "name": "Red", "group": 3 }, [])
        const grid = createGrid()
        compare(grid.count, 3)
        const first = grid.itemAtIndex(0)
        const second = grid.itemAtIndex(1)
        compare(Attributes.getValue(first.channelLiveData.deviceAttributes[Channels.nameKey]), "Red")
        compare([first.z, second.z, grid.itemAtIndex(2).z], [3, 2, 1])
        // Where the first strip reaches into the second one's cell, it is the one drawn: beside its
        // footer, in its group's colour.
        first.width = 130
        waitForRendering(grid)
        const point = first.mapToItem(grid, 125, first.height - 4)
        verify(second.contains(second.mapFromItem(grid, point.x, point.y)))
        const pixel = grabImage(grid).pixel(Math.round(point.x), Math.round(point.y))
        verify(Qt.colorEqual(pixel, "#BB0000"), String(pixel))
        AppActions.GroupConfigSetRequest("3", {}, Groups.colorKey, "")
    }

    function test_scrollBar() {
        const grid = createGrid()
        const bar = findChild(grid, "gridScrollBar")
        compare(grid.count, 0)
        compare(bar.policy, ScrollBar.AlwaysOff)
        compare(bar.scrollbarWidth, 10)
        compare(grid.rightMargin, 10)
        // Four cells of 158.2 in a row, two rows of 523.6: taller than the view.
        addChannels(7)
        tryCompare(grid, "count", 7)
        tryCompare(bar, "policy", ScrollBar.AlwaysOn)
        Stores.channel.setConfigRequest(Stores.channel.hideReceiverPanelKey, true)
        setScaleFactor(0.6)
        tryCompare(bar, "policy", ScrollBar.AlwaysOff)
    }

    // A strip's request shows the one monitor window and points it at the strip's transmitter.
    function test_rssiMonitorRequest() {
        AppActions.AddChannelToInventory({ "name": "First", "txId": "700" }, [])
        AppActions.AddChannelToInventory({ "name": "Second", "txId": "701" }, [])
        const grid = createGrid()
        grid.itemAtIndex(0).txLiveData.loadRssiMonitorWindow()
        compare(mainWindow.shownRows.length, 1)
        verify(mainWindow.shownRows[0] === mainWindow.mivoRssiMonitorRow)
        const window = mainWindow.mivoRssiMonitorRow.window
        compare(window.txId, "701")
        grid.itemAtIndex(1).txLiveData.loadRssiMonitorWindow()
        compare(mainWindow.shownRows.length, 2)
        verify(mainWindow.mivoRssiMonitorRow.window === window)
        compare(window.txId, "700")
        window.destroy()
    }
}
