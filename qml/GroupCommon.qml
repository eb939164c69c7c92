pragma Singleton
import QtQml
import SortFilterProxyModel 0.2
import K7vShared

// The group records as the views see them. The group store keeps the ids "0" to "16", so the shared
// list, ordered by id as numbers, holds group i in row i; group 0 means no group.
QtObject {
    id: groups

    readonly property int s_nNoGroup: 0
    readonly property string s_sNoGroupDisplay: qsTr("None")

    readonly property string idKey: Stores.modelIdKey
    readonly property string nameKey: "name"
    readonly property string colorKey: "color"
    readonly property string numberKey: "number"

    readonly property SortFilterProxyModel model: SortFilterProxyModel {
        sourceModel: GroupStore.groupInventory
        sorters: [
            StringSorter {
                roleName: groups.idKey
                numericMode: true
                sortOrder: Qt.AscendingOrder
            }
        ]
    }

    function getValue(attribute) {
        return attribute
    }

    // The row id of a group; undefined for an absent number.
    function getIdFromGroupNumber(nGroupNumber) {
        if (!Utils.isValueValid(nGroupNumber))
            return undefined
        return String(nGroupNumber)
    }

    function createDisplayText(nGroupNumber, sGroupName) {
        if (!Utils.isValueValid(nGroupNumber) || nGroupNumber === s_nNoGroup || !(nGroupNumber < model.count))
            return s_sNoGroupDisplay
        if (!Utils.isValueValid(sGroupName) || sGroupName === "")
            return qsTr("Group ") + nGroupNumber
        return sGroupName
    }
}
