import QtQml
import SortFilterProxyModel 0.2

// A sort/filter proxy with a managed sorter list: the default sorters always stand last, the
// sorters added by headers and panels come before them, earliest first. The list is changed in place
// and then announced, which hands it to the proxy again. `canSort` is false from the start of a
// change until the next pass of the event loop, the pass in which the delayed proxy applies it.
SortFilterProxyModel {
    id: proxyModel

    readonly property bool canSort: !internal.sortingInProgress
    property var internal: QtObject {
        property var sorters: []
        property var defaultSorters: []
        property bool sortingInProgress: false
    }

    function startSorterChange() {
        internal.sortingInProgress = true
    }

    function endSorterChange() {
        Qt.callLater(finishSorterChange) // qmllint disable
    }

    function finishSorterChange() {
        internal.sortingInProgress = false
    }

    function announceSorters() {
        internal.sortersChanged()
    }

    function setDefaultSorters(sorters) {
        startSorterChange()
        let modified = false
        const list = internal.sorters
        for (const sorter of internal.defaultSorters) {
            const index = list.indexOf(sorter)
            if (index >= 0)
                list.splice(index, 1)
            modified = true
        }
        for (const sorter of sorters) {
            if (list.indexOf(sorter) < 0) {
                list.push(sorter)
                modified = true
            }
        }
        internal.defaultSorters = Array.from(sorters)
        if (modified)
            announceSorters()
        endSorterChange()
    }

    function addSorters(sorters) {
        startSorterChange()
        let modified = false
        const list = internal.sorters
        const defaultCount = internal.defaultSorters.length
        if (list.length < defaultCount) {
            console.warn("Proxymodel sorter length < Proxymodel default sorter length!")
            endSorterChange()
            return
        }
        for (const sorter of sorters) {
            if (list.indexOf(sorter) >= 0)
                continue
            list.splice(list.length - defaultCount, 0, sorter)
            modified = true
        }
        if (modified)
            announceSorters()
        endSorterChange()
    }

    function removeSorters(sorters) {
        startSorterChange()
        let modified = false
        const list = internal.sorters
        for (const sorter of sorters) {
            const index = list.indexOf(sorter)
            if (index >= 0) {
                list.splice(index, 1)
                modified = true
            }
        }
        if (modified)
            announceSorters()
        endSorterChange()
    }

    function includesSorters(sorters) {
        const list = internal.sorters
        for (const sorter of sorters) {
            if (list.indexOf(sorter) < 0)
                return false
        }
        return true
    }

    function clearSorters() {
        startSorterChange()
        const userCount = internal.sorters.length - internal.defaultSorters.length
        if (userCount > 0)
            internal.sorters.splice(0, userCount)
        announceSorters()
        endSorterChange()
    }

    function externalSortStart() {
        startSorterChange()
    }

    function externalSortEnd() {
        endSorterChange()
    }

    delayed: true
    sorters: internal.sorters
}
