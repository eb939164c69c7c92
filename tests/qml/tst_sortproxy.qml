import QtQuick
import QtTest
import SortFilterProxyModel 0.2
import K7vShared
import K7vStyle
import "qrc:/Components"

// The managed sorter list of the proxy component and the headers that drive it: the defaults stay
// last, added sorters come before them in the order they were added, `canSort` is false until the
// next pass of the event loop, and the headers cycle, number and clear as one list.
Item {
    id: scene

    width: 600
    height: 200

    Component {
        id: proxyComponent

        K7vSortFilterProxyModel {
            sourceModel: ChannelStore.channelInventory
        }
    }

    Component {
        id: sorterComponent

        RoleSorter {
            roleName: "slotIndex"
            subKey: Attributes.valueSubKey
        }
    }

    Component {
        id: headersComponent

        Row {
            id: headerRow

            property alias proxy: headerProxy
            property alias tracker: headerTracker
            readonly property var headers: [nameHeader, txHeader, slotHeader]

            width: 600
            height: 50

            K7vSortFilterProxyModel {
                id: headerProxy

                property RoleSorter defaultSorter: RoleSorter {
                    roleName: "slotIndex"
                    subKey: Attributes.valueSubKey
                    sortOrder: Qt.DescendingOrder
                }

                sourceModel: ChannelStore.channelInventory
                Component.onCompleted: setDefaultSorters([defaultSorter])
            }

            K7vSortOrderTracker {
                id: headerTracker
            }

            K7vStringSortHeader {
                id: nameHeader

                objectName: "nameHeader"
                width: 200
                height: 50
                proxyModel: headerProxy
                sortOrderTracker: headerTracker
                roleName: "name"
                header.text: "Name"
            }

            K7vStringSortHeader {
                id: txHeader

                objectName: "txHeader"
                width: 200
                height: 50
                proxyModel: headerProxy
                sortOrderTracker: headerTracker
                roleName: "txId"
                header.text: "Tx Id"
            }

            K7vRoleSortHeader {
                id: slotHeader

                objectName: "slotHeader"
                width: 200
                height: 50
                proxyModel: headerProxy
                sortOrderTracker: headerTracker
                roleName: "slotIndex"
                header.text: "Slot"
            }
        }
    }

    K7vTestCase {
        id: testCase

        name: "SortProxy"
        when: windowShown

        property var proxy
        property var sorterObjects: ({})

        function init() {
            proxy = createTemporaryObject(proxyComponent, scene)
            verify(proxy)
            sorterObjects = {}
            for (const name of ["a", "b", "d", "e"])
                sorterObjects[name] = createTemporaryObject(sorterComponent, scene)
            tryCompare(proxy, "canSort", true)
        }

        function sorters(names) {
            return names.map(name => sorterObjects[name])
        }

        function namesOf(list) {
            const names = []
            for (const sorter of list) {
                for (const name in sorterObjects) {
                    if (sorterObjects[name] === sorter)
                        names.push(name)
                }
            }
            return names
        }

        function proxyListNames() {
            const list = []
            for (let i = 0; i < proxy.sorters.length; ++i)
                list.push(proxy.sorters[i])
            return namesOf(list)
        }

        function test_sorterList_data() {
            return [
                { tag: "added before the defaults", steps: [["default", "d"], ["add", "a"], ["add", "b"]],
                  expected: ["a", "b", "d"] },
                { tag: "removed", steps: [["default", "d"], ["add", "a"], ["add", "b"], ["remove", "a"]],
                  expected: ["b", "d"] },
                { tag: "cleared to the defaults",
                  steps: [["default", "d"], ["add", "a"], ["add", "b"], ["remove", "a"], ["clear"]],
                  expected: ["d"] },
                { tag: "new defaults replace the old at the end",
                  steps: [["default", "d"], ["add", "a"], ["add", "b"], ["default", "e"]], expected: ["a", "b", "e"] },
                { tag: "several at once keep their order", steps: [["default", "d"], ["add", "b", "a"]],
                  expected: ["b", "a", "d"] },
                { tag: "without defaults appended", steps: [["add", "a"], ["add", "b"]], expected: ["a", "b"] },
                { tag: "present sorter skipped", steps: [["default", "d"], ["add", "a"], ["add", "a"]],
                  expected: ["a", "d"] },
                { tag: "defaults removable", steps: [["default", "d"], ["add", "a"], ["remove", "d"]],
                  expected: ["a"] },
                { tag: "default already added stays", steps: [["add", "a"], ["add", "d"], ["default", "d"]],
                  expected: ["a", "d"] }
            ]
        }

        function test_sorterList(data) {
            for (const step of data.steps) {
                const given = sorters(step.slice(1))
                if (step[0] === "default")
                    proxy.setDefaultSorters(given)
                else if (step[0] === "add")
                    proxy.addSorters(given)
                else if (step[0] === "remove")
                    proxy.removeSorters(given)
                else
                    proxy.clearSorters()
            }
            compare(namesOf(proxy.internal.sorters), data.expected)
            // The proxy's own list is the managed one, in the same order.
            compare(proxyListNames(), data.expected)
            verify(proxy.includesSorters(sorters(data.expected)))
            verify(proxy.includesSorters([]))
        }

        function test_canSortComesBackOnTheNextPass_data() {
            return [
                { tag: "add", call: p => p.addSorters(sorters(["a"])) },
                { tag: "add present", call: p => p.addSorters(sorters(["d"])) },
                { tag: "remove", call: p => p.removeSorters(sorters(["d"])) },
                { tag: "clear", call: p => p.clearSorters() },
                { tag: "defaults", call: p => p.setDefaultSorters(sorters(["e"])) },
                { tag: "external start", call: p => p.externalSortStart() }
            ]
        }

        function test_canSortComesBackOnTheNextPass(data) {
            proxy.setDefaultSorters(sorters(["d"]))
            tryCompare(proxy, "canSort", true)
            data.call(proxy)
            compare(proxy.canSort, false)
            if (data.tag === "external start") {
                wait(20)
                compare(proxy.canSort, false)
                proxy.externalSortEnd()
                compare(proxy.canSort, false)
            }
            // One pass of the event loop.
            wait(0)
            compare(proxy.canSort, true)
        }

        function test_presentSorterAnnouncesNothing() {
            proxy.setDefaultSorters(sorters(["d"]))
            const spy = createTemporaryObject(spyComponent, scene, { target: proxy.internal })
            proxy.addSorters(sorters(["d"]))
            compare(spy.count, 0)
            proxy.addSorters(sorters(["a"]))
            compare(spy.count, 1)
        }

        function test_refusedAddLogsAndChangesNothing() {
            proxy.setDefaultSorters(sorters(["d", "e"]))
            proxy.removeSorters(sorters(["d"]))
            wait(0)
            ignoreWarning("Proxymodel sorter length < Proxymodel default sorter length!")
            proxy.addSorters(sorters(["a"]))
            compare(proxy.canSort, false)
            compare(namesOf(proxy.internal.sorters), ["e"])
            wait(0)
            compare(proxy.canSort, true)
        }

        Component {
            id: spyComponent

            SignalSpy {
                signalName: "sortersChanged"
            }
        }

        // Headers over a real list.
        function header(row, name) {
            return findChild(row, name)
        }

        function clickHeader(item) {
            mouseClick(item)
            wait(0)
        }

        function levelOf(item) {
            return findChild(item, "levelText").text
        }

        // By the mouse, or by keys: a header is a Tab stop (the ring marks it, Tab goes on to the
        // next header) and Space or Enter takes a click's step.
        function test_headerCycle_data() {
            return [
                { tag: "click", key: 0, modifiers: Qt.NoModifier },
                { tag: "Space", key: Qt.Key_Space, modifiers: Qt.NoModifier },
                { tag: "Return", key: Qt.Key_Return, modifiers: Qt.NoModifier },
                { tag: "keypad Enter", key: Qt.Key_Enter, modifiers: Qt.KeypadModifier }
            ]
        }

        function test_headerCycle(data) {
            const row = createTemporaryObject(headersComponent, scene)
            const nameHeader = header(row, "nameHeader")
            tryCompare(row.proxy, "canSort", true)
            compare(nameHeader.activeFocusOnTab, true)
            compare(nameHeader.nextItemInFocusChain(true), header(row, "txHeader"))
            if (data.key !== 0) {
                nameHeader.forceActiveFocus(Qt.TabFocusReason)
                verify(findChild(nameHeader, "focusMark").visible)
            }
            const up = findChild(nameHeader, "upArrow")
            const down = findChild(nameHeader, "downArrow")
            const expected = [
                { active: true, order: Qt.AscendingOrder, level: "1", upLit: true, downLit: false },
                { active: true, order: Qt.DescendingOrder, level: "1", upLit: false, downLit: true },
                { active: false, order: Qt.DescendingOrder, level: "", upLit: false, downLit: false },
                { active: true, order: Qt.AscendingOrder, level: "1", upLit: true, downLit: false }
            ]
            compare(nameHeader.isActive, false)
            compare(nameHeader.indexOfSorters, -1)
            for (const step of expected) {
                if (data.key === 0)
                    clickHeader(nameHeader)
                else
                    keyClick(data.key, data.modifiers)
                compare(nameHeader.isActive, step.active)
                compare(nameHeader.sortOrder, step.order)
                compare(nameHeader.sorters[0].sortOrder, step.order)
                compare(levelOf(nameHeader), step.level)
                verify(Qt.colorEqual(up.color, step.upLit ? Style.k7vLightBlue : Style.k7vDarkBlue))
                verify(Qt.colorEqual(down.color, step.downLit ? Style.k7vLightBlue : Style.k7vDarkBlue))
                compare(row.proxy.includesSorters(nameHeader.sorters), step.active)
            }
        }

        function test_headersNumberInActivationOrder() {
            const row = createTemporaryObject(headersComponent, scene)
            const headers = row.headers
            tryCompare(row.proxy, "canSort", true)
            for (const item of headers)
                clickHeader(item)
            compare(headers.map(item => item.indexOfSorters), [1, 2, 3])
            compare(headers.map(levelOf), ["1", "2", "3"])
            // The header's sorters stand in the proxy in activation order, before the default.
            const list = row.proxy.internal.sorters
            compare(list.length, 4)
            compare(list[0], headers[0].sorters[0])
            compare(list[2], headers[2].sorters[0])
            compare(list[3], row.proxy.defaultSorter)
            // The second header off: the third becomes 2.
            clickHeader(headers[1])
            clickHeader(headers[1])
            compare(headers.map(item => item.indexOfSorters), [1, -1, 2])
            compare(levelOf(headers[2]), "2")
            // On again, it comes last.
            clickHeader(headers[1])
            compare(headers.map(item => item.indexOfSorters), [1, 3, 2])
        }

        function test_headerStateFollowsAnnouncedChanges() {
            const row = createTemporaryObject(headersComponent, scene)
            const headers = row.headers
            tryCompare(row.proxy, "canSort", true)
            clickHeader(headers[0])
            clickHeader(headers[1])
            // The proxy's list changed by someone else.
            row.proxy.removeSorters(headers[0].sorters)
            compare(headers[0].isActive, false)
            compare(headers[0].indexOfSorters, -1)
            row.proxy.addSorters(headers[0].sorters)
            compare(headers[0].isActive, true)
            compare(headers[0].indexOfSorters, 1)
            // The tracker's list changed by someone else.
            row.tracker.removeSorters(headers[0].sorters)
            compare(headers[1].indexOfSorters, 1)
            compare(headers[0].indexOfSorters, 0)
            row.tracker.addSorters(headers[0].sorters)
            compare(headers[0].indexOfSorters, 2)
            // A list already tracked is not added twice; an unknown one is not removed.
            row.tracker.addSorters(headers[1].sorters)
            compare(row.tracker.sorters.length, 2)
            row.tracker.removeSorters(headers[2].sorters)
            compare(row.tracker.sorters.length, 2)
            compare(row.tracker.indexOfSorters(headers[2].sorters), -1)
        }

        function test_clearSortLeavesEveryHeaderInactive() {
            const row = createTemporaryObject(headersComponent, scene)
            const headers = row.headers
            tryCompare(row.proxy, "canSort", true)
            for (const item of headers)
                clickHeader(item)
            clickHeader(headers[0])
            row.proxy.clearSorters()
            row.tracker.clearSorters()
            wait(0)
            for (const item of headers) {
                compare(item.isActive, false)
                compare(item.indexOfSorters, -1)
                compare(levelOf(item), "")
                verify(Qt.colorEqual(findChild(item, "upArrow").color, Style.k7vDarkBlue))
                verify(Qt.colorEqual(findChild(item, "downArrow").color, Style.k7vDarkBlue))
            }
            compare(row.proxy.internal.sorters.length, 1)
            clickHeader(headers[2])
            compare(headers[2].indexOfSorters, 1)
            compare(headers[2].sortOrder, Qt.AscendingOrder)
        }

        function test_headerLook() {
            const row = createTemporaryObject(headersComponent, scene)
            const nameHeader = header(row, "nameHeader")
            const title = findChild(nameHeader, "headerText")
            const up = findChild(nameHeader, "upArrow")
            compare(title.text, "Name")
            compare(title.font.pixelSize, 20)
            compare(title.font.family, Style.headingFont)
            compare(up.font.family, Style.k7vIconFont)
            compare(up.font.pixelSize, 8)
            compare(up.text, Style.icons.triangleUp)
            compare(findChild(nameHeader, "downArrow").text, Style.icons.triangleDown)
            compare(findChild(nameHeader, "levelText").font.pixelSize, 12)
            compare(nameHeader.implicitWidth, title.implicitWidth + up.implicitWidth)
            // The arrows meet at the middle of the header.
            compare(up.y + up.height, nameHeader.height / 2)
            compare(findChild(nameHeader, "downArrow").y, nameHeader.height / 2)
            compare(nameHeader.sorters[0].subKey, "value")
            compare(nameHeader.sorters[0].numericMode, true)
        }

        function test_disabledSortIgnoresClicks() {
            const row = createTemporaryObject(headersComponent, scene)
            const nameHeader = header(row, "nameHeader")
            tryCompare(row.proxy, "canSort", true)
            nameHeader.sortEnabled = false
            compare(findChild(nameHeader, "markerColumn").visible, false)
            clickHeader(nameHeader)
            nameHeader.clicked(null)
            compare(nameHeader.isActive, false)
            compare(row.proxy.internal.sorters.length, 1)
        }

        function test_busyProxyShowsTheWaitCursorEverywhere() {
            const row = createTemporaryObject(headersComponent, scene)
            tryCompare(row.proxy, "canSort", true)
            row.proxy.externalSortStart()
            for (const item of row.headers) {
                compare(item.enabled, false)
                compare(item.cursorShape, Qt.WaitCursor)
                item.clicked(null)
                compare(item.isActive, false)
            }
            row.proxy.externalSortEnd()
            wait(0)
            for (const item of row.headers) {
                compare(item.enabled, true)
                compare(item.cursorShape, Qt.ArrowCursor)
            }
        }
    }
}
