import QtQuick
import SortFilterProxyModel 0.2
import K7vShared

// A sort header over one role, comparing the "value" entries of its attribute maps as values.
K7vSortHeader {
    id: roleSortHeader

    property alias roleName: roleSorter.roleName

    sorters: [roleSorter]

    RoleSorter {
        id: roleSorter

        subKey: Attributes.valueSubKey
        enabled: true
        sortOrder: roleSortHeader.sortOrder
    }
}
