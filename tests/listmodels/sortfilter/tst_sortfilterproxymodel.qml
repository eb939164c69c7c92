import QtQuick
import QtTest
import QSyncable 1.0 as QS
import SortFilterProxyModel 0.2

TestCase {
    id: testCase

    property string wantedGroup: "a"

    name: "SortFilterProxyModel"

    function attr(value) {
        return {"value": value, "requestedValue": 4}
    }

    function fill(model, rows) {
        for (var i = 0; i < rows.length; ++i)
            model.append(rows[i])
    }

    function ids(proxy) {
        var result = []
        for (var i = 0; i < proxy.count; ++i)
            result.push(proxy.get(i, "modelUuid"))
        return result
    }

    function sourceRows(proxy) {
        var result = []
        for (var i = 0; i < proxy.count; ++i)
            result.push(proxy.mapToSource(i))
        return result
    }

    // Rows of attribute maps, as the stores publish them.
    function channelRows() {
        return [
            {"modelUuid": "a", "name": attr("Mic 10"), "active": attr(true), "group": attr("a"), "number": attr(3)},
            {"modelUuid": "b", "name": attr("Guitar"), "active": attr(false), "group": attr("b"), "number": attr(1)},
            {"modelUuid": "c", "name": attr("mic 2"), "active": attr(true), "group": attr("a"), "number": attr(2)},
            {"modelUuid": "d", "name": attr("Vocals"), "active": attr(true), "group": attr("b"), "number": attr(4)}
        ]
    }

    Component {
        id: sourceComponent

        QS.ListModel {
        }
    }

    Component {
        id: proxyComponent

        SortFilterProxyModel {
        }
    }

    function makeSource(rows) {
        var model = createTemporaryObject(sourceComponent, testCase)
        fill(model, rows || channelRows())
        return model
    }

    Component {
        id: beforeCompletionComponent

        Item {
            property alias proxy: proxyModel
            property var rowsAtCreation: snapshot()

            function snapshot() {
                sourceModel.append({"modelUuid": "b", "name": testCase.attr("B"), "active": testCase.attr(false)})
                sourceModel.append({"modelUuid": "a", "name": testCase.attr("A"), "active": testCase.attr(false)})
                proxyModel.sourceModel = sourceModel
                return [proxyModel.mapToSource(0), proxyModel.mapToSource(1)]
            }

            QS.ListModel {
                id: sourceModel
            }

            SortFilterProxyModel {
                id: proxyModel

                filters: ValueFilter {
                    roleName: "active"
                    subKey: "value"
                    value: true
                }
                sorters: RoleSorter {
                    roleName: "name"
                    subKey: "value"
                }
            }
        }
    }

    function test_beforeCompletionRowsKeepSourceOrder() {
        var item = createTemporaryObject(beforeCompletionComponent, testCase)
        compare(item.rowsAtCreation, [0, 1])
        // Completed, with delay or not, the filter applies at once.
        compare(item.proxy.count, 0)
    }

    Component {
        id: delayedComponent

        SortFilterProxyModel {
            property alias filter: valueFilter
            property alias sorter: roleSorter

            delayed: true
            filters: ValueFilter {
                id: valueFilter

                roleName: "group"
                subKey: "value"
            }
            sorters: RoleSorter {
                id: roleSorter

                roleName: "number"
                subKey: "value"
            }
        }
    }

    SignalSpy {
        id: layoutSpy

        signalName: "layoutChanged"
    }

    SignalSpy {
        id: removedSpy

        signalName: "rowsRemoved"
    }

    SignalSpy {
        id: movedSpy

        signalName: "rowsMoved"
    }

    // The changes of one pass apply in the next one, at once: the rows that leave the filter are
    // removed and the re-sort moves the rest; the views hear of no layout change.
    function test_delayedChangesSortOnce() {
        var proxy = createTemporaryObject(delayedComponent, testCase, {"sourceModel": makeSource()})
        compare(ids(proxy), ["b", "c", "a", "d"])
        for (const spy of [layoutSpy, removedSpy, movedSpy]) {
            spy.target = proxy
            spy.clear()
        }
        proxy.filter.value = "a"
        proxy.filter.value = "b"
        proxy.filter.value = "a"
        proxy.sorter.sortOrder = Qt.DescendingOrder
        compare(removedSpy.count + movedSpy.count, 0)
        compare(ids(proxy), ["b", "c", "a", "d"])
        wait(0)
        verify(removedSpy.count > 0)
        compare(movedSpy.count, 1)
        compare(ids(proxy), ["a", "c"])
        wait(20)
        compare(movedSpy.count, 1)
        compare(layoutSpy.count, 0)
    }

    Component {
        id: prioritiesComponent

        SortFilterProxyModel {
            property alias bySign: first
            property alias byNumber: second

            sorters: [
                RoleSorter {
                    id: first

                    roleName: "group"
                    subKey: "value"
                },
                RoleSorter {
                    id: second

                    roleName: "number"
                    subKey: "value"
                }
            ]
        }
    }

    function test_priorityTiesFollowListOrder() {
        var proxy = createTemporaryObject(prioritiesComponent, testCase, {"sourceModel": makeSource()})
        compare(ids(proxy), ["c", "a", "b", "d"])
        proxy.byNumber.priority = 1
        compare(ids(proxy), ["b", "c", "a", "d"])
        proxy.byNumber.enabled = false
        compare(ids(proxy), ["a", "c", "b", "d"])
    }

    Component {
        id: valueFilterComponent

        SortFilterProxyModel {
            property alias filter: filter

            filters: ValueFilter {
                id: filter
            }
        }
    }

    function test_valueFilter_data() {
        return [
            {"tag": "subKey value, 3", "roleName": "level", "subKey": "value", "value": 3, "rows": ["x"]},
            {"tag": "subKey value, 4", "roleName": "level", "subKey": "value", "value": 4, "rows": []},
            {"tag": "whole map against 3", "roleName": "level", "subKey": "", "value": 3, "rows": []},
            {"tag": "active", "roleName": "active", "subKey": "value", "value": true, "rows": ["x", "z"]},
            {"tag": "no value", "roleName": "active", "subKey": "value", "value": undefined, "rows": ["x", "y", "z"]}
        ]
    }

    function test_valueFilter(data) {
        var source = makeSource([
            {"modelUuid": "x", "level": {"value": 3, "requestedValue": 4}, "active": attr(true)},
            {"modelUuid": "y", "level": {"value": 5, "requestedValue": 3}, "active": attr(false)},
            {"modelUuid": "z", "level": "none", "active": attr(true)}
        ])
        var proxy = createTemporaryObject(valueFilterComponent, testCase, {"sourceModel": source})
        proxy.filter.roleName = data.roleName
        proxy.filter.subKey = data.subKey
        proxy.filter.value = data.value
        compare(ids(proxy), data.rows)
    }

    Component {
        id: searchComponent

        SortFilterProxyModel {
            property string searchText: ""

            filters: AnyOf {
                RegExpFilter {
                    roleName: "name"
                    subKey: "value"
                    pattern: searchText
                    caseSensitivity: Qt.CaseInsensitive
                }
                RegExpFilter {
                    roleName: "group"
                    subKey: "value"
                    pattern: searchText
                    caseSensitivity: Qt.CaseInsensitive
                }
            }
        }
    }

    function test_anyOfCaseInsensitiveSearch_data() {
        return [
            {"tag": "empty", "text": "", "rows": ["a", "b", "c", "d"]},
            {"tag": "mic", "text": "mic", "rows": ["a", "c"]},
            {"tag": "MIC", "text": "MIC", "rows": ["a", "c"]},
            {"tag": "other column", "text": "^b$", "rows": ["b", "d"]},
            {"tag": "nothing", "text": "zzz", "rows": []}
        ]
    }

    function test_anyOfCaseInsensitiveSearch(data) {
        var proxy = createTemporaryObject(searchComponent, testCase, {"sourceModel": makeSource()})
        proxy.searchText = data.text
        compare(ids(proxy), data.rows)
    }

    Component {
        id: stringSorterComponent

        SortFilterProxyModel {
            property alias sorter: sorter

            sorters: StringSorter {
                id: sorter

                roleName: "name"
                subKey: "value"
                numericMode: true
            }
        }
    }

    function test_stringSorterNumericMode() {
        var proxy = createTemporaryObject(stringSorterComponent, testCase, {"sourceModel": makeSource([
            {"modelUuid": "ten", "name": attr("10")},
            {"modelUuid": "two", "name": attr("2")},
            {"modelUuid": "one", "name": attr("1")}
        ])})
        compare(Qt.locale().name, "C")
        compare(ids(proxy), ["one", "two", "ten"])
        proxy.sorter.numericMode = false
        compare(ids(proxy), ["one", "ten", "two"])
    }

    Component {
        id: indexFilterComponent

        SortFilterProxyModel {
            property alias filter: filter

            filters: IndexFilter {
                id: filter
            }
            sorters: RoleSorter {
                roleName: "number"
                sortOrder: Qt.DescendingOrder
            }
        }
    }

    function test_indexFilter_data() {
        return [
            {"tag": "minimum -3", "minimum": -3, "maximum": undefined, "rows": [9, 8, 7]},
            {"tag": "maximum 1", "minimum": undefined, "maximum": 1, "rows": [1, 0]},
            {"tag": "both", "minimum": 2, "maximum": -7, "rows": [3, 2]}
        ]
    }

    function test_indexFilter(data) {
        var rows = []
        for (var i = 0; i < 10; ++i)
            rows.push({"modelUuid": "r" + i, "number": i})
        var proxy = createTemporaryObject(indexFilterComponent, testCase, {"sourceModel": makeSource(rows)})
        proxy.filter.minimumIndex = data.minimum
        proxy.filter.maximumIndex = data.maximum
        compare(sourceRows(proxy), data.rows)
    }

    Component {
        id: expressionFilterComponent

        SortFilterProxyModel {
            filters: ExpressionFilter {
                property string key: "group"

                // The outside property is read first: the watched expression, evaluated with
                // empty row values, stops at model[key].value.
                expression: testCase.wantedGroup === model[key].value
            }
        }
    }

    function test_expressionFilterFollowsAnOutsideProperty() {
        testCase.wantedGroup = "a"
        var proxy = createTemporaryObject(expressionFilterComponent, testCase, {"sourceModel": makeSource()})
        compare(ids(proxy), ["a", "c"])
        testCase.wantedGroup = "b"
        compare(ids(proxy), ["b", "d"])
        testCase.wantedGroup = "a"
    }

    Component {
        id: proxyRolesComponent

        SortFilterProxyModel {
            proxyRoles: [
                JoinRole {
                    name: "label"
                    roleNames: ["modelUuid", "modelUuid"]
                    separator: "-"
                },
                SwitchRole {
                    name: "kind"
                    defaultValue: "other"

                    ValueFilter {
                        roleName: "group"
                        subKey: "value"
                        value: "a"
                        SwitchRole.value: "first group"
                    }
                    ValueFilter {
                        roleName: "active"
                        subKey: "value"
                        value: false
                    }
                }
            ]
        }
    }

    function test_proxyRolesNumbersAndSwitchValue() {
        var proxy = createTemporaryObject(proxyRolesComponent, testCase, {"sourceModel": makeSource()})
        compare(proxy.roleForName("number"), 260)
        compare(proxy.roleForName("label"), 261)
        compare(proxy.roleForName("kind"), 262)
        compare(proxy.get(0).label, "a-a")
        compare(proxy.get(0, "kind"), "first group")
        compare(proxy.get(3, "kind"), "other")
        ignoreWarning(/^No SwitchRole.value provided for this filter qqsfpm::ValueFilter\(0x[0-9a-f]+\)$/)
        compare(proxy.get(1, "kind"), "other")
    }

    Component {
        id: attachedComponent

        Item {
            property alias proxy: proxyModel
            property alias activeFilter: activeFilter
            property alias numberSorter: numberSorter
            property alias plain: plain

            SortFilterProxyModel {
                id: proxyModel
            }

            ValueFilter {
                id: activeFilter

                roleName: "active"
                subKey: "value"
                value: true
                FilterContainer.container: proxyModel
            }

            RoleSorter {
                id: numberSorter

                roleName: "number"
                subKey: "value"
                sortOrder: Qt.DescendingOrder
                SorterContainer.container: proxyModel
            }

            QtObject {
                id: plain
            }
        }
    }

    function test_attachedContainers() {
        var item = createTemporaryObject(attachedComponent, testCase)
        item.proxy.sourceModel = makeSource()
        compare(ids(item.proxy), ["d", "a", "c"])
        compare(item.activeFilter.FilterContainer.container, item.proxy)

        ignoreWarning(/.*container must inherits from FilterContainer, +QObject +provided$/)
        item.activeFilter.FilterContainer.container = item.plain
        compare(item.activeFilter.FilterContainer.container, null)
        compare(ids(item.proxy), ["d", "a", "c", "b"])

        ignoreWarning(/.*container must inherits from SorterContainer, +QObject +provided$/)
        item.numberSorter.SorterContainer.container = item.plain
        compare(ids(item.proxy), ["a", "b", "c", "d"])
    }

    Component {
        id: misattachedComponent

        QtObject {
            property var fromFilter: FilterContainer.container
            property var fromSorter: SorterContainer.container
            property var fromSwitch: SwitchRole.value
        }
    }

    function test_attachedOnTheWrongObjectWarns() {
        ignoreWarning(/.*FilterContainer must be attached to a Filter$/)
        ignoreWarning(/.*SorterContainerAttached must be attached to a Sorter$/)
        // "SwitchRole must be attached to a Filter" is an informational message, not a warning.
        var object = createTemporaryObject(misattachedComponent, testCase)
        verify(object)
        compare(object.fromFilter, null)
    }

    function test_abstractTypesCannotBeCreated_data() {
        return [
            {"tag": "Filter", "type": "Filter", "reason": "Filter is an abstract class"},
            {"tag": "Sorter", "type": "Sorter", "reason": "Sorter is an abstract class"},
            {"tag": "ProxyRole", "type": "ProxyRole", "reason": "ProxyRole is an abstract class"},
            {"tag": "FilterContainer", "type": "FilterContainer",
             "reason": "FilterContainer can only be used as an attaching type"},
            {"tag": "SorterContainer", "type": "SorterContainer",
             "reason": "SorterContainer can only be used as an attaching type"}
        ]
    }

    function test_abstractTypesCannotBeCreated(data) {
        var message = ""
        try {
            Qt.createQmlObject("import SortFilterProxyModel 0.2; " + data.type + " {}", testCase, "abstract")
        } catch (error) {
            message = error.qmlErrors[0].message
        }
        compare(message, data.reason)
    }

    Component {
        id: unorderedComponent

        SortFilterProxyModel {
            sorters: RoleSorter {
                roleName: "v"
            }
        }
    }

    function test_unorderedValuesWarnExactly() {
        ignoreWarning("Don't know how to compare QString against int - returning 0")
        var proxy = createTemporaryObject(unorderedComponent, testCase, {"sourceModel": makeSource([
            {"modelUuid": "x", "v": 1},
            {"modelUuid": "y", "v": "a"}
        ])})
        compare(ids(proxy), ["x", "y"])
    }
}
