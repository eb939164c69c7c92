import QtQuick
import QtTest
import ".."
import Qt.labs.platform as Platform
import K7vShared
import "qrc:/"

// The step of check_export_order.py: the channel grid sorted by each sort level the sort panel
// offers, each way (and by two levels at once), and an export of the channels and frequencies under
// each. Each line "ORDER <file> <JSON>" names the workbook and the names of the channels and the
// frequencies in the order the views show them; the driver reads the workbooks with openpyxl.
K7vTestCase {
    id: testCase

    readonly property var grid: Channels.channelGridProxyModel
    readonly property var inventories: [Stores.channel.channelInventoryKey, Stores.frequency.frequencyInventoryKey]

    name: "ExportOrder"

    function fileUrl(name) {
        const home = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation))
        return "file://" + home.replace(/^file:\/\//, "").replace(/\/+$/, "") + "/" + name
    }

    function sorterId(index) {
        return ChannelStore.SorterInventory.get(index)[Stores.modelIdKey]
    }

    // The levels as the sort panel sets them: [[role, order], ...] from the first level on; the
    // others off.
    function setLevels(levels) {
        grid.externalSortStart()
        for (let i = 0; i < ChannelStore.SorterInventory.count; ++i) {
            const level = levels[i]
            AppActions.SorterConfigSetRequest(sorterId(i), Channels.sortRoleKey,
                                              level ? level[0] : Channels.noRoleValue)
            AppActions.SorterConfigSetRequest(sorterId(i), Channels.sortOrderKey,
                                              level ? level[1] : Qt.AscendingOrder)
            AppActions.SorterConfigSetRequest(sorterId(i), Channels.sortEnabledKey, level !== undefined)
        }
        grid.externalSortEnd()
        tryCompare(grid, "canSort", true)
    }

    function column(model, key) {
        const values = []
        for (let i = 0; i < model.count; ++i)
            values.push(Attributes.getValue(model.get(i)[key], false))
        return values
    }

    // Texts that a collation orders otherwise than their characters' codes (case, accents, runs of
    // digits), empty and missing values, and ties the next level breaks.
    function test_exportsInTheViewsOrder() {
        tryVerify(() => ChannelStore.SorterInventory.count >= 2)
        for (const frequency of [606.5, 470.25, 470.025, 512])
            AppActions.AddFreqToInventory({ [Frequencies.freqKey]: frequency })
        const channels = [
            { "name": "Vox 10", "txId": "12", "frequency": 470.5, "group": 2, "rxId": "EM373-0A", "rxChannelNumber": "10" },
            { "name": "Vox 9", "txId": "9", "frequency": 470.25, "group": 1, "rxId": "em373-0b", "rxChannelNumber": "2" },
            { "name": "vox 2", "txId": "T1", "frequency": 470.025, "group": 2, "rxId": "", "rxChannelNumber": "" },
            { "name": "Bass", "txId": "t1", "frequency": 471, "group": 1, "rxId": "EM373-10", "rxChannelNumber": "1" },
            { "name": "amp", "txId": "", "frequency": 470.25, "rxId": "EM373-9" },
            { "name": "Äther", "txId": "100", "frequency": 606.5, "group": 0, "rxChannelNumber": "1" },
            { "name": "_Drums", "txId": "T10", "frequency": 470.5, "group": 1, "rxId": "EM373-0A", "rxChannelNumber": "3" }
        ]
        for (const channel of channels)
            AppActions.AddChannelToInventory(channel, [])
        tryCompare(ChannelStore.channelInventory, "count", channels.length)
        tryCompare(Frequencies.model, "count", 4)

        const sorts = []
        for (const role of Channels.sortRoles) {
            for (const order of [Qt.AscendingOrder, Qt.DescendingOrder])
                sorts.push([[role.value, order]])
        }
        sorts.push([[Channels.groupKey, Qt.AscendingOrder], [Channels.nameKey, Qt.DescendingOrder]])
        sorts.push([[Channels.rxIdKey, Qt.DescendingOrder], [Channels.rxChannelNumberKey, Qt.AscendingOrder]])
        for (let i = 0; i < sorts.length; ++i) {
            setLevels(sorts[i])
            const file = "order-" + i + ".xlsx"
            AppActions.ExportInventory(fileUrl(file), inventories)
            console.log("ORDER " + file + " " + JSON.stringify({
                "levels": sorts[i],
                "channels": column(grid, Channels.nameKey),
                "frequencies": column(Frequencies.model, Frequencies.freqKey)
            }))
        }
    }
}
