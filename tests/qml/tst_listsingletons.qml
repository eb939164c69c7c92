import QtQuick
import QtTest
import K7vShared
import "qrc:/"

// The list singletons over the real stores: their keys and fixed values, the display texts, the
// shared frequency and group lists, and the channel grid's scene filter and sort levels driven by
// the sorter records.
K7vTestCase {
    id: testCase

    name: "ListSingletons"

    readonly property var grid: Channels.channelGridProxyModel
    property var channelIds: []

    function sorterId(index) {
        return ChannelStore.SorterInventory.get(index)[Stores.modelIdKey]
    }

    function setSorter(index, roleName, sortOrder, enabled) {
        grid.externalSortStart()
        AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortRoleKey, roleName)
        AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortOrderKey, sortOrder)
        AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortEnabledKey, enabled)
        grid.externalSortEnd()
    }

    function gridValues(key) {
        const values = []
        for (let i = 0; i < grid.count; ++i)
            values.push(Attributes.getValue(grid.get(i)[key], false))
        return values
    }

    function addChannel(data, scenes) {
        AppActions.AddChannelToInventory(data, scenes === undefined ? [] : scenes)
    }

    // Channels added in this order take slots 1 to 6; names, groups and frequencies are chosen so that
    // every sort level has ties for the next one to break.
    function initTestCase() {
        tryVerify(() => ChannelStore.SorterInventory.count === 3)
        AppActions.AddSceneToInventory({ name: "Stage" })
        const stage = ChannelStore.FindScene(Scenes.nameKey, "Stage")
        verify(stage !== "")
        addChannel({ name: "Vox 10", group: 2, frequency: 470.5, txId: "T2" }, [stage])
        addChannel({ name: "Vox 9", group: 1, frequency: 470.25, txId: "T1" }, [stage])
        addChannel({ name: "Bass", group: 2, frequency: 470.025, txId: "T3" })
        addChannel({ name: "Drums", group: 1, frequency: 471, txId: "T1" })
        addChannel({ name: "Keys", group: 2, frequency: 470.25, txId: "T2" }, [stage])
        addChannel({ name: "Amp", group: 1, frequency: 470.5, txId: "T3" })
        compare(ChannelStore.channelInventory.count, 6)
    }

    function init() {
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, Scenes.allChannelsUuid)
        tryCompare(Stores.channel, "activeScene", Scenes.allChannelsUuid)
        for (let i = 0; i < 3; ++i)
            setSorter(i, Channels.noRoleValue, Qt.AscendingOrder, false)
        tryCompare(grid, "canSort", true)
    }

    function test_keys_data() {
        return [
            { tag: "Channels.idKey", value: Channels.idKey, expected: "modelUuid" },
            { tag: "Channels.nameKey", value: Channels.nameKey, expected: "name" },
            { tag: "Channels.txIdKey", value: Channels.txIdKey, expected: "txId" },
            { tag: "Channels.freqKey", value: Channels.freqKey, expected: "frequency" },
            { tag: "Channels.groupKey", value: Channels.groupKey, expected: "group" },
            { tag: "Channels.slotIndexKey", value: Channels.slotIndexKey, expected: "slotIndex" },
            { tag: "Channels.rxIdKey", value: Channels.rxIdKey, expected: "rxId" },
            { tag: "Channels.rxChannelNumberKey", value: Channels.rxChannelNumberKey, expected: "rxChannelNumber" },
            { tag: "Channels.settingsLockKey", value: Channels.settingsLockKey, expected: "settingsLock" },
            { tag: "Channels.uiTabIndexKey", value: Channels.uiTabIndexKey, expected: "uiTabIndex" },
            { tag: "Channels.rxPanelVisibleKey", value: Channels.rxPanelVisibleKey, expected: "rxPanelVisible" },
            { tag: "Channels.scenesKey", value: Channels.scenesKey, expected: "scenes" },
            { tag: "Channels.rxUuidKey", value: Channels.rxUuidKey, expected: "rxUuid" },
            { tag: "Channels.rxFamilyKey", value: Channels.rxFamilyKey, expected: "rxFamily" },
            { tag: "Channels.homeTabIndex", value: Channels.homeTabIndex, expected: 0 },
            { tag: "Channels.settingsTabIndex", value: Channels.settingsTabIndex, expected: 1 },
            { tag: "Channels.infoTabIndex", value: Channels.infoTabIndex, expected: 2 },
            { tag: "Channels.notesTabIndex", value: Channels.notesTabIndex, expected: 3 },
            { tag: "Channels.settingsTabLocked", value: Channels.settingsTabLocked, expected: true },
            { tag: "Channels.settingsTabUnlocked", value: Channels.settingsTabUnlocked, expected: false },
            { tag: "Channels.sortOrderKey", value: Channels.sortOrderKey, expected: "sortOrder" },
            { tag: "Channels.sortEnabledKey", value: Channels.sortEnabledKey, expected: "enabled" },
            { tag: "Channels.sortRoleKey", value: Channels.sortRoleKey, expected: "roleName" },
            { tag: "Channels.noRoleValue", value: Channels.noRoleValue, expected: "-" },
            { tag: "Channels.noRoleIndex", value: Channels.noRoleIndex, expected: 0 },
            { tag: "Scenes.idKey", value: Scenes.idKey, expected: "modelUuid" },
            { tag: "Scenes.nameKey", value: Scenes.nameKey, expected: "name" },
            { tag: "Scenes.colorKey", value: Scenes.colorKey, expected: "color" },
            { tag: "Scenes.indexKey", value: Scenes.indexKey, expected: "sceneIndex" },
            { tag: "Scenes.channelsKey", value: Scenes.channelsKey, expected: "channels" },
            { tag: "Scenes.allChannelsUuid", value: Scenes.allChannelsUuid, expected: "allChannels" },
            { tag: "Notes.idKey", value: Notes.idKey, expected: "modelUuid" },
            { tag: "Notes.textKey", value: Notes.textKey, expected: "text" },
            { tag: "Notes.pinnedKey", value: Notes.pinnedKey, expected: "pinned" },
            { tag: "Notes.lastUpdateKey", value: Notes.lastUpdateKey, expected: "lastUpdate" },
            { tag: "Notes.txInventoryIdKey", value: Notes.txInventoryIdKey, expected: "transmiterNoteInventory" },
            { tag: "Frequencies.idKey", value: Frequencies.idKey, expected: "modelUuid" },
            { tag: "Frequencies.freqKey", value: Frequencies.freqKey, expected: "frequency" },
            { tag: "Groups.s_nNoGroup", value: Groups.s_nNoGroup, expected: 0 },
            { tag: "Groups.s_sNoGroupDisplay", value: Groups.s_sNoGroupDisplay, expected: "None" },
            { tag: "Groups.idKey", value: Groups.idKey, expected: "modelUuid" },
            { tag: "Groups.nameKey", value: Groups.nameKey, expected: "name" },
            { tag: "Groups.colorKey", value: Groups.colorKey, expected: "color" },
            { tag: "Groups.numberKey", value: Groups.numberKey, expected: "number" }
        ]
    }

    function test_keys(data) {
        compare(data.value, data.expected)
    }

    function test_sortRoles() {
        const expected = [["No Role", "-"], ["Recently Added", "slotIndex"], ["Channel Name", "name"],
                          ["Tx Id", "txId"], ["Rx Id", "rxId"], ["Rx Channel No", "rxChannelNumber"],
                          ["Frequency", "frequency"], ["Group", "group"]]
        compare(Channels.sortRoles.length, expected.length)
        for (let i = 0; i < expected.length; ++i) {
            compare(Channels.sortRoles[i].text, expected[i][0])
            compare(Channels.sortRoles[i].value, expected[i][1])
        }
    }

    function test_identityGetters() {
        const attribute = { value: 3 }
        verify(Frequencies.getValue(attribute) === attribute)
        verify(Groups.getValue(attribute) === attribute)
        compare(Groups.getValue(undefined), undefined)
    }

    function test_groupDisplayText_data() {
        return [
            { tag: "no group", number: 0, name: "Lead", expected: "None" },
            { tag: "undefined", number: undefined, name: "Lead", expected: "None" },
            { tag: "null", number: null, name: "Lead", expected: "None" },
            { tag: "named", number: 3, name: "Lead", expected: "Lead" },
            { tag: "empty name", number: 3, name: "", expected: "Group 3" },
            { tag: "absent name", number: 16, name: undefined, expected: "Group 16" },
            { tag: "null name", number: 1, name: null, expected: "Group 1" },
            { tag: "equal to the count", number: 17, name: "Lead", expected: "None" },
            { tag: "above the count", number: 40, name: "Lead", expected: "None" }
        ]
    }

    function test_groupDisplayText(data) {
        tryCompare(Groups.model, "count", 17, 30000)
        compare(Groups.createDisplayText(data.number, data.name), data.expected)
    }

    function test_groupIds_data() {
        return [
            { tag: "16", number: 16, expected: "16" },
            { tag: "0", number: 0, expected: "0" },
            { tag: "null", number: null, expected: undefined },
            { tag: "undefined", number: undefined, expected: undefined }
        ]
    }

    function test_groupIds(data) {
        compare(Groups.getIdFromGroupNumber(data.number), data.expected)
    }

    function test_groupModelOrdersIdsAsNumbers() {
        tryCompare(Groups.model, "count", 17, 30000)
        for (let i = 0; i < 17; ++i)
            compare(Groups.model.get(i)[Groups.idKey], String(i))
    }

    function test_sceneDisplayText_data() {
        return [
            { tag: "named", index: 2, name: "Stage", expected: "Stage" },
            { tag: "empty name", index: 2, name: "", expected: "Scene 2" },
            { tag: "absent name", index: 0, name: undefined, expected: "Scene 0" },
            { tag: "undefined index", index: undefined, name: "Stage", expected: "" },
            { tag: "null index", index: null, name: "Stage", expected: "" }
        ]
    }

    function test_sceneDisplayText(data) {
        compare(Scenes.createDisplayText(data.index, data.name), data.expected)
    }

    function test_frequencyModelAscending() {
        for (const frequency of [470.5, 470.025, 512.1, 470.25])
            AppActions.AddFreqToInventory({ frequency: frequency })
        tryCompare(Frequencies.model, "count", 4)
        const values = []
        for (let i = 0; i < Frequencies.model.count; ++i)
            values.push(Attributes.getValue(Frequencies.model.get(i)[Frequencies.freqKey]))
        compare(values, [470.025, 470.25, 470.5, 512.1])
    }

    function test_isChannelInScene_data() {
        return [
            { tag: "holds it", scenes: ["a", "scene-x", "b"], expected: true },
            { tag: "lacks it", scenes: ["a", "b"], expected: false },
            { tag: "empty", scenes: [], expected: false },
            { tag: "undefined", scenes: undefined, expected: false },
            { tag: "null", scenes: null, expected: false },
            { tag: "prefix only", scenes: ["scene-x2"], expected: false }
        ]
    }

    function test_isChannelInScene(data) {
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, "scene-x")
        tryCompare(Stores.channel, "activeScene", "scene-x")
        compare(Channels.isChannelInScene(data.scenes), data.expected)
    }

    function test_gridShowsTheActiveScene() {
        tryCompare(grid, "count", 6)
        const stage = ChannelStore.FindScene(Scenes.nameKey, "Stage")
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, stage)
        tryCompare(grid, "count", 3)
        compare(gridValues(Channels.nameKey), ["Keys", "Vox 9", "Vox 10"])
        // A scene nobody belongs to hides every channel.
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, "no-such-scene")
        tryCompare(grid, "count", 0)
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, Scenes.allChannelsUuid)
        tryCompare(grid, "count", 6)
    }

    function test_gridDefaultOrderIsLatestFirst() {
        tryCompare(grid, "count", 6)
        tryVerify(() => gridValues(Channels.slotIndexKey).join() === "6,5,4,3,2,1")
        compare(gridValues(Channels.nameKey), ["Amp", "Keys", "Drums", "Bass", "Vox 9", "Vox 10"])
    }

    function test_gridSortLevels_data() {
        return [
            { tag: "frequency by value", sorters: [["frequency", Qt.AscendingOrder]],
              key: "frequency", expected: [470.025, 470.25, 470.25, 470.5, 470.5, 471] },
            { tag: "frequency ties by latest", sorters: [["frequency", Qt.AscendingOrder]],
              key: "name", expected: ["Bass", "Keys", "Vox 9", "Amp", "Vox 10", "Drums"] },
            { tag: "names with numbers", sorters: [["name", Qt.AscendingOrder]],
              key: "name", expected: ["Amp", "Bass", "Drums", "Keys", "Vox 9", "Vox 10"] },
            { tag: "names descending", sorters: [["name", Qt.DescendingOrder]],
              key: "name", expected: ["Vox 10", "Vox 9", "Keys", "Drums", "Bass", "Amp"] },
            { tag: "three levels in record order",
              sorters: [["group", Qt.AscendingOrder], ["txId", Qt.DescendingOrder], ["frequency", Qt.AscendingOrder]],
              key: "name", expected: ["Amp", "Vox 9", "Drums", "Bass", "Keys", "Vox 10"] },
            { tag: "no role passes to the next level",
              sorters: [["-", Qt.AscendingOrder], ["group", Qt.DescendingOrder]],
              key: "name", expected: ["Keys", "Bass", "Vox 10", "Amp", "Drums", "Vox 9"] }
        ]
    }

    function test_gridSortLevels(data) {
        for (let i = 0; i < data.sorters.length; ++i)
            setSorter(i, data.sorters[i][0], data.sorters[i][1], true)
        tryCompare(grid, "canSort", true)
        tryVerify(() => JSON.stringify(gridValues(data.key)) === JSON.stringify(data.expected), 30000,
                  JSON.stringify(gridValues(data.key)))
    }

    function test_disabledRecordTakesNoPart() {
        setSorter(0, Channels.nameKey, Qt.AscendingOrder, true)
        tryVerify(() => gridValues(Channels.nameKey)[0] === "Amp")
        setSorter(0, Channels.nameKey, Qt.AscendingOrder, false)
        tryVerify(() => gridValues(Channels.slotIndexKey).join() === "6,5,4,3,2,1")
    }

    function test_sorterRecordsAddAndRemoveTheirLevel() {
        AppActions.AddSorterToInventory({ roleName: Channels.nameKey, sortOrder: Qt.DescendingOrder, enabled: true })
        compare(ChannelStore.SorterInventory.count, 4)
        const list = grid.internal.sorters
        compare(list.length, 5)
        compare(list[4], grid.channelGridDefaultSorter)
        // The new level comes after the three others: with those off it alone decides.
        tryVerify(() => gridValues(Channels.nameKey)[0] === "Vox 10")
        AppActions.RemoveSorterFromInventory(sorterId(3))
        compare(ChannelStore.SorterInventory.count, 3)
        compare(grid.internal.sorters.length, 4)
        tryVerify(() => gridValues(Channels.slotIndexKey).join() === "6,5,4,3,2,1")
    }

    function test_gridSortersStandBeforeTheDefault() {
        const list = grid.internal.sorters
        // Three records, one sorter each, then the default sorter.
        compare(list.length, 4)
        compare(list[3], grid.channelGridDefaultSorter)
        compare(grid.channelGridDefaultSorter.sortOrder, Qt.DescendingOrder)
        compare(grid.channelGridDefaultSorter.roleName, "slotIndex")
    }
}
