import QtQml

// The sorter lists of a list's active headers, in the order the headers were switched on; a
// header's number is its list's position here plus one. Lists are compared by identity.
QtObject {
    id: tracker

    property var sorters: []

    function addSorters(headerSorters) {
        if (headerSorters === undefined || headerSorters === null || sorters.indexOf(headerSorters) >= 0)
            return
        sorters.push(headerSorters)
        sortersChanged()
    }

    function removeSorters(headerSorters) {
        if (headerSorters === undefined || headerSorters === null || sorters === undefined || sorters === null)
            return
        const index = sorters.indexOf(headerSorters)
        if (index < 0)
            return
        sorters.splice(index, 1)
        sortersChanged()
    }

    function indexOfSorters(headerSorters) {
        return sorters.indexOf(headerSorters)
    }

    // Empties the list without announcing it: the proxy's own clearing announces the change that
    // makes every header inactive.
    function clearSorters() {
        sorters.splice(0, sorters.length)
    }
}
