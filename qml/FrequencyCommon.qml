pragma Singleton
import QtQml
import SortFilterProxyModel 0.2
import K7vShared

// The frequency records as the views see them: their keys and the shared list of every frequency,
// ascending in MHz.
QtObject {
    id: frequencies

    readonly property string idKey: Stores.modelIdKey
    readonly property string freqKey: "frequency"

    readonly property SortFilterProxyModel model: SortFilterProxyModel {
        sourceModel: FrequencyStore.frequencyInventory
        sorters: [
            RoleSorter {
                roleName: frequencies.freqKey
                subKey: Attributes.valueSubKey
                sortOrder: Qt.AscendingOrder
            }
        ]
    }

    function getValue(attribute) {
        return attribute
    }
}
