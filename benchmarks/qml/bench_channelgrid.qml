import QtQuick
import QtTest
import K7vShared
import "qrc:/"

// The channel grid's shared model over 1000 channels with three active sort levels: the time of a
// full sort (a sort level's order flipped) and of the re-sort after one channel's name changed.
// The grid is delayed, so each change is applied on the next pass of the event loop; a run is timed
// from the change to the end of that pass. Target: a full sort in under 50 ms.
TestCase {
    id: testCase

    readonly property int channelCount: 1000
    readonly property int runs: 15
    readonly property real fullSortTargetMs: 50
    readonly property var grid: Channels.channelGridProxyModel

    name: "ChannelGridBenchmark"

    function sorterId(index) {
        return ChannelStore.SorterInventory.get(index)[Stores.modelIdKey]
    }

    function setSorter(index, roleName, sortOrder) {
        AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortRoleKey, roleName)
        AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortOrderKey, sortOrder)
        AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortEnabledKey, true)
    }

    function median(values) {
        const sorted = values.slice().sort((a, b) => a - b)
        return sorted[Math.floor(sorted.length / 2)]
    }

    function firstName() {
        return Attributes.getValue(grid.get(0)[Channels.nameKey])
    }

    function initTestCase() {
        tryVerify(() => ChannelStore.SorterInventory.count === 3)
        for (let i = 0; i < channelCount; ++i) {
            AppActions.AddChannelToInventory({
                name: "Channel " + (i * 7919 % channelCount),
                group: i % 17,
                frequency: 470 + (i * 37 % 400) * 0.025,
                txId: "TX" + (i % 50)
            }, [])
        }
        setSorter(0, Channels.groupKey, Qt.AscendingOrder)
        setSorter(1, Channels.txIdKey, Qt.DescendingOrder)
        setSorter(2, Channels.nameKey, Qt.AscendingOrder)
        tryCompare(grid, "count", channelCount)
        wait(0)
    }

    function test_fullSort() {
        const times = []
        let order = Qt.AscendingOrder
        for (let run = 0; run < runs; ++run) {
            order = order === Qt.AscendingOrder ? Qt.DescendingOrder : Qt.AscendingOrder
            const before = firstName()
            const start = performance.now()
            AppActions.SorterConfigSetRequest(sorterId(2), Channels.sortOrderKey, order)
            wait(0)
            times.push(performance.now() - start)
            verify(firstName() !== before || run === 0)
        }
        const ms = median(times)
        console.log("channel grid, " + channelCount + " channels, 3 sort levels: full sort median "
                    + ms.toFixed(2) + " ms, max " + Math.max(...times).toFixed(2) + " ms")
        verify(ms < fullSortTargetMs, "full sort " + ms.toFixed(2) + " ms, target " + fullSortTargetMs + " ms")
    }

    function test_oneRowResort() {
        const times = []
        const uuid = ChannelStore.channelInventory.get(500)[Stores.modelIdKey]
        for (let run = 0; run < runs; ++run) {
            // Group 0 and a name that sorts first: the row moves to the top.
            const name = run % 2 === 0 ? "AAA" : "ZZZ"
            const start = performance.now()
            AppActions.ChannelConfigSetRequest(uuid, Channels.nameKey, name)
            wait(0)
            times.push(performance.now() - start)
        }
        console.log("channel grid, " + channelCount + " channels: one-row re-sort median "
                    + median(times).toFixed(2) + " ms, max " + Math.max(...times).toFixed(2) + " ms")
    }
}
