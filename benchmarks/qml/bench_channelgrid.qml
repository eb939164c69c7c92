import QtQuick
import QtTest
import K7vShared
import "qrc:/"

// The channel grid's shared model over 1000 channels with three active sort levels: the time of a
// full sort (the first sort level's order flipped) and of the re-sort after one channel's name
// changed. The grid is delayed, so each change is applied on the next pass of the event loop; a run
// is timed from the change to the end of that pass, averaged over a batch of runs (the clock counts
// whole milliseconds). Target: a full sort in under 50 ms.
TestCase {
    id: testCase

    readonly property int channelCount: 1000
    readonly property int runs: 40
    readonly property real fullSortTargetMs: 50
    readonly property var grid: Channels.channelGridProxyModel

    name: "ChannelGridBenchmark"

    function sorterId(index) {
        return ChannelStore.SorterInventory.get(index)[Stores.modelIdKey]
    }

    function setSorter(index, roleName, sortOrder) {
        grid.externalSortStart()
        AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortRoleKey, roleName)
        AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortOrderKey, sortOrder)
        AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortEnabledKey, true)
        grid.externalSortEnd()
    }

    function firstValue(key) {
        return Attributes.getValue(grid.get(0)[key])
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
        tryCompare(grid, "count", channelCount)
    }

    function test_fullSort_data() {
        return [
            { tag: "group, tx id, name", levels: [["group", Qt.AscendingOrder], ["txId", Qt.DescendingOrder],
                                                   ["name", Qt.AscendingOrder]],
              key: "group", first: [16, 0] },
            { tag: "name, frequency, group", levels: [["name", Qt.AscendingOrder], ["frequency", Qt.AscendingOrder],
                                                       ["group", Qt.DescendingOrder]],
              key: "name", first: ["Channel 999", "Channel 0"] }
        ]
    }

    function test_fullSort(data) {
        for (let i = 0; i < 3; ++i)
            setSorter(i, data.levels[i][0], data.levels[i][1])
        tryCompare(grid, "canSort", true)
        let order = data.levels[0][1]
        const start = Date.now()
        for (let run = 0; run < runs; ++run) {
            order = order === Qt.AscendingOrder ? Qt.DescendingOrder : Qt.AscendingOrder
            AppActions.SorterConfigSetRequest(sorterId(0), Channels.sortOrderKey, order)
            wait(0)
            compare(firstValue(data.key), data.first[order === Qt.DescendingOrder ? 0 : 1])
        }
        const ms = (Date.now() - start) / runs
        console.log("channel grid, " + channelCount + " channels, 3 sort levels (" + data.tag + "): full sort "
                    + ms.toFixed(2) + " ms")
        verify(ms < fullSortTargetMs, "full sort " + ms.toFixed(2) + " ms, target " + fullSortTargetMs + " ms")
    }

    function test_oneRowResort() {
        setSorter(0, Channels.nameKey, Qt.AscendingOrder)
        setSorter(1, Channels.freqKey, Qt.AscendingOrder)
        setSorter(2, Channels.groupKey, Qt.DescendingOrder)
        tryCompare(grid, "canSort", true)
        const uuid = ChannelStore.channelInventory.get(500)[Stores.modelIdKey]
        const start = Date.now()
        for (let run = 0; run < runs; ++run) {
            // A name that sorts first, then one that sorts last: the row moves from end to end.
            const name = run % 2 === 0 ? "AAA" : "ZZZ"
            AppActions.ChannelConfigSetRequest(uuid, Channels.nameKey, name)
            wait(0)
            compare(firstValue(Channels.nameKey) === "AAA", name === "AAA")
        }
        const ms = (Date.now() - start) / runs
        console.log("channel grid, " + channelCount + " channels: one-row re-sort " + ms.toFixed(2) + " ms")
    }
}
