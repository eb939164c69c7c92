pragma Singleton
import QtQml
import QtQuick
import SortFilterProxyModel 0.2
import K7vShared
import "Components"

// The channel records as the views see them: their keys, the fixed values of their items, the roles
// the grid can be sorted by, and the shared model of the channel grid (the channels of the active
// scene, ordered by the user's sort levels and then by the channel added last first).
QtObject {
    id: channels

    readonly property string idKey: Stores.modelIdKey
    readonly property string nameKey: "name"
    readonly property string txIdKey: "txId"
    readonly property string freqKey: "frequency"
    readonly property string groupKey: "group"
    readonly property string slotIndexKey: "slotIndex"
    readonly property string rxIdKey: "rxId"
    readonly property string rxChannelNumberKey: "rxChannelNumber"
    readonly property string settingsLockKey: "settingsLock"
    readonly property string uiTabIndexKey: "uiTabIndex"
    readonly property string rxPanelVisibleKey: "rxPanelVisible"
    readonly property string scenesKey: "scenes"
    readonly property string rxUuidKey: "rxUuid"
    readonly property string rxFamilyKey: "rxFamily"

    readonly property int homeTabIndex: 0
    readonly property int settingsTabIndex: 1
    readonly property int infoTabIndex: 2
    readonly property int notesTabIndex: 3
    readonly property bool settingsTabLocked: true
    readonly property bool settingsTabUnlocked: false

    // Keys of a sorter record.
    readonly property string sortOrderKey: "sortOrder"
    readonly property string sortEnabledKey: "enabled"
    readonly property string sortRoleKey: "roleName"
    readonly property string noRoleValue: "-"
    readonly property int noRoleIndex: 0

    readonly property var sortRoles: [
        { text: qsTr("No Role"), value: noRoleValue },
        { text: qsTr("Recently Added"), value: slotIndexKey },
        { text: qsTr("Channel Name"), value: nameKey },
        { text: qsTr("Tx Id"), value: txIdKey },
        { text: qsTr("Rx Id"), value: rxIdKey },
        { text: qsTr("Rx Channel No"), value: rxChannelNumberKey },
        { text: qsTr("Frequency"), value: freqKey },
        { text: qsTr("Group"), value: groupKey }
    ]

    // Roles whose values are numbers: a text collation would compare "470.5" and "470.25" by their
    // runs of digits, so these sort by value. The channel store's export orders its rows by them too.
    readonly property var numericSortRoles: ChannelStore.numericSortRoles

    readonly property K7vSortFilterProxyModel channelGridProxyModel: K7vSortFilterProxyModel {
        id: gridProxyModel

        // After the person's levels, the channel added last first: the same last level as the
        // channel store's export.
        property RoleSorter channelGridDefaultSorter: LevelSorter {
            roleName: ChannelStore.gridTieBreakRole
            subKey: Attributes.valueSubKey
            enabled: true
            sortOrder: ChannelStore.gridTieBreakOrder
            numeric: channels.numericSortRoles.indexOf(ChannelStore.gridTieBreakRole) >= 0
        }

        sourceModel: ChannelStore.channelInventory
        dynamicSortFilter: true
        delayed: true
        filters: [
            ExpressionFilter {
                readonly property string key: channels.scenesKey

                enabled: Stores.channel.activeScene !== Scenes.allChannelsUuid
                expression: channels.isChannelInScene(model[key])
            }
        ]

        Component.onCompleted: setDefaultSorters([channelGridDefaultSorter])
    }

    // One sort level per sorter record, in record order, all ahead of the default sorter: numeric
    // roles by value, text roles by their text with runs of digits as numbers. The channel store's
    // export compares its rows by the same levels, through the same comparison.
    readonly property Item channelGridSorters: Item {
        Repeater {
            model: ChannelStore.SorterInventory

            delegate: Item {
                id: sortLevel

                required property var model
                readonly property var sorterRoleName: Attributes.getValue(model[channels.sortRoleKey])
                readonly property var sorterSortOrder: Attributes.getValue(model[channels.sortOrderKey])
                readonly property bool sorterEnabled: Attributes.getValue(model[channels.sortEnabledKey]) === true
                readonly property var sorters: [levelSorter]

                LevelSorter {
                    id: levelSorter

                    roleName: Utils.isValueValid(sortLevel.sorterRoleName) ? sortLevel.sorterRoleName : ""
                    sortOrder: Utils.isValueValid(sortLevel.sorterSortOrder) ? sortLevel.sorterSortOrder
                                                                              : Qt.AscendingOrder
                    enabled: sortLevel.sorterEnabled
                    subKey: Attributes.valueSubKey
                    numeric: channels.numericSortRoles.indexOf(sortLevel.sorterRoleName) >= 0
                }

                Component.onCompleted: channels.channelGridProxyModel.addSorters(sorters)
            }

            // A removed record's level leaves the proxy at once, while it is still whole; a sorter
            // destroyed with the whole list leaves by itself.
            onItemRemoved: (index, item) => channels.channelGridProxyModel.removeSorters(item.sorters)
        }
    }

    // True when the list of scene ids holds the active scene.
    function isChannelInScene(scenes) {
        // Read first, so that a watched evaluation always depends on the active scene.
        const activeScene = Stores.channel.activeScene
        if (!Utils.isValueValid(scenes))
            return false
        for (let i = 0; i < scenes.length; ++i) {
            if (scenes[i] === activeScene)
                return true
        }
        return false
    }
}
