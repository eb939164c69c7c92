import QtQuick
import SortFilterProxyModel 0.2
import K7vShared

// A sort header over one role, comparing the "value" entries as text with runs of digits taken as
// numbers (a name ending in 2 before the same name ending in 10).
K7vSortHeader {
    id: stringSortHeader

    property alias roleName: stringSorter.roleName

    sorters: [stringSorter]

    StringSorter {
        id: stringSorter

        subKey: Attributes.valueSubKey
        enabled: true
        numericMode: true
        sortOrder: stringSortHeader.sortOrder
    }
}
