import QtQuick
import QtQuick.Controls
import QtTest
import SortFilterProxyModel 0.2
import K7vShared
import K7vStyle
import "qrc:/Components"

// A list window as the hosts build it, over the real channel store: a searchable page whose list
// view filters by the search text through an any-of of case-insensitive expression filters, with a
// sort header and a default sorter; the scroll bar, the widths, the title rules and the filter box.
Item {
    id: scene

    width: 800
    height: 600

    Component {
        id: pageComponent

        SearchablePage {
            id: page

            property alias listView: storeListView
            property alias defaultSorter: defaultSorter

            width: 800
            height: 600
            title: "Channels"

            StoreListView {
                id: storeListView

                anchors.fill: parent
                model: ChannelStore.channelInventory
                filters: [
                    AnyOf {
                        RegExpFilter {
                            roleName: "name"
                            subKey: Attributes.valueSubKey
                            pattern: page.searchString
                            caseSensitivity: Qt.CaseInsensitive
                        }
                        RegExpFilter {
                            roleName: "txId"
                            subKey: Attributes.valueSubKey
                            pattern: page.searchString
                            caseSensitivity: Qt.CaseInsensitive
                        }
                    }
                ]
                delegate: Rectangle {
                    width: ListView.view.width
                    height: 40
                }

                RoleSorter {
                    id: defaultSorter

                    roleName: "slotIndex"
                    subKey: Attributes.valueSubKey
                    sortOrder: Qt.DescendingOrder
                }

                K7vStringSortHeader {
                    objectName: "nameHeader"
                    width: 200
                    height: parent.height
                    proxyModel: storeListView.proxyModel
                    sortOrderTracker: storeListView.sortOrderTracker
                    roleName: "name"
                    header.text: "Name"
                }

                Component.onCompleted: setDefaultSorters([defaultSorter])
            }
        }
    }

    // Forty rows sorted by a live value, then by id: a list whose rows a re-sort moves.
    Component {
        id: liveListComponent

        StoreListView {
            property alias rows: liveRows

            width: 400
            height: 300
            delegate: Rectangle {
                required property int rowId

                objectName: "row" + rowId
                width: ListView.view.width
                height: 40

                K7vComboBox {
                    objectName: "box"
                    width: parent.width / 2
                    height: parent.height
                    editable: true
                    model: ["one", "two"]
                }

                EditableText {
                    objectName: "name"
                    x: parent.width / 2
                    width: parent.width / 2
                    height: parent.height
                    displayText: "Row " + parent.rowId
                }
            }

            ListModel {
                id: liveRows

                Component.onCompleted: {
                    for (let i = 0; i < 40; ++i)
                        append({ rowId: i, level: i })
                }
            }

            RoleSorter {
                id: byLevel

                roleName: "level"
            }

            RoleSorter {
                id: byId

                roleName: "rowId"
            }

            model: liveRows
            Component.onCompleted: setDefaultSorters([byLevel, byId])
        }
    }

    // A list whose model is an array of records, as the quick start window's.
    Component {
        id: arrayListComponent

        StoreListView {
            width: 400
            height: 300
            filterable: false
            model: [{ "label": "one" }, { "label": "two" }]
            delegate: Rectangle {
                width: ListView.view.width
                height: 40
            }
        }
    }

    Component {
        id: plainPageComponent

        SearchablePage {
            width: 800
            height: 300
            title: "Receivers"
        }
    }

    Component {
        id: controlComponent

        Rectangle {
            width: 120
            height: 30
        }
    }

    Component {
        id: filterParameterComponent

        FilterParameter {
            width: 200
            height: 300
        }
    }

    Component {
        id: listModelComponent

        ListModel {}
    }

    K7vTestCase {
        id: testCase

        name: "StoreList"
        when: windowShown

        function initTestCase() {
            for (let i = 1; i <= 19; ++i)
                AppActions.AddChannelToInventory({ name: "Chan " + i, txId: "T" + i }, [])
            AppActions.AddChannelToInventory({ name: "Global", txId: "X" }, [])
            compare(ChannelStore.channelInventory.count, 20)
        }

        function createPage() {
            const page = createTemporaryObject(pageComponent, scene)
            verify(page)
            tryCompare(page.listView, "count", 20)
            return page
        }

        function rowNames(model) {
            const names = []
            for (let i = 0; i < model.count; ++i)
                names.push(Attributes.getValue(model.get(i).name))
            return names
        }

        function test_search_data() {
            return [
                { tag: "inside a name, any case", search: "lob", expected: ["Global"] },
                { tag: "capitals", search: "GLO", expected: ["Global"] },
                { tag: "second role", search: "^x$", expected: ["Global"] },
                { tag: "expression", search: "Chan 1[0-2]", expected: ["Chan 12", "Chan 11", "Chan 10"] },
                { tag: "invalid expression", search: "(", expected: [] },
                { tag: "nothing typed", search: "", count: 20 }
            ]
        }

        function test_search(data) {
            const page = createPage()
            page.searchString = data.search
            const view = page.listView
            if (data.count !== undefined) {
                tryCompare(view, "count", data.count)
                return
            }
            tryCompare(view, "count", data.expected.length)
            compare(rowNames(view.proxyModel), data.expected)
        }

        function test_defaultOrderAndHeader() {
            const page = createPage()
            const view = page.listView
            // The header lands in the header area.
            const header = findChild(view, "nameHeader")
            compare(header.parent, findChild(view, "headerArea"))
            tryVerify(() => rowNames(view.proxyModel)[0] === "Global")
            compare(rowNames(view.proxyModel)[19], "Chan 1")
            mouseClick(header)
            tryVerify(() => rowNames(view.proxyModel)[0] === "Chan 1")
            compare(rowNames(view.proxyModel)[19], "Global")
            compare(rowNames(view.proxyModel)[8], "Chan 9")
            compare(rowNames(view.proxyModel)[9], "Chan 10")
        }

        function test_notFilterableShowsTheModelItself() {
            const page = createPage()
            const view = page.listView
            view.filterable = false
            page.searchString = "lob"
            compare(findChild(view, "listView").model, ChannelStore.channelInventory)
            wait(0)
            compare(view.count, 20)
            compare(view.proxyModel.count, 0)
            const header = findChild(view, "nameHeader")
            mouseClick(header)
            wait(0)
            compare(view.count, 20)
            compare(Attributes.getValue(ChannelStore.channelInventory.get(0).name), "Chan 1")
        }

        function test_scrollBarOnExactlyWhileRowsOverflow_data() {
            return [
                { tag: "overflow", search: "", shown: true },
                { tag: "fits", search: "lob", shown: false },
                { tag: "empty", search: "(", shown: false }
            ]
        }

        function test_scrollBarOnExactlyWhileRowsOverflow(data) {
            const page = createPage()
            const view = page.listView
            page.searchString = data.search
            const list = findChild(view, "listView")
            const bar = findChild(view, "scrollBar")
            tryVerify(() => (list.contentHeight > list.height) === data.shown)
            compare(bar.policy, data.shown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff)
            compare(bar.width, 12)
            compare(view.availableDelegateWidth, data.shown ? list.width - bar.width - 10 : list.width)
        }

        function test_scrollBarLook() {
            const page = createPage()
            const bar = findChild(page.listView, "scrollBar")
            const handle = findChild(bar, "scrollBarHandle")
            compare(bar.scrollbarWidth, 12)
            compare(handle.radius, 6)
            compare(handle.implicitWidth, 12)
            verify(Qt.colorEqual(handle.color, Style.colors.brandColor))
            // Twenty rows overflow: the bar is on, and lights up while hovered or pressed. (The
            // offscreen platform asks for no hover effects, so hovering is switched on here.)
            tryCompare(bar, "policy", ScrollBar.AlwaysOn)
            bar.hoverEnabled = true
            mouseMove(bar, bar.width / 2, handle.y + 5)
            tryCompare(bar, "hovered", true)
            verify(Qt.colorEqual(handle.color, Style.colors.highlightColor))
            mouseMove(page, 10, 10)
            tryCompare(bar, "hovered", false)
            verify(Qt.colorEqual(handle.color, Style.colors.brandColor))
            mousePress(bar, bar.width / 2, handle.y + 5)
            tryCompare(bar, "pressed", true)
            verify(Qt.colorEqual(handle.color, Style.colors.highlightColor))
            mouseRelease(bar, bar.width / 2, handle.y + 5)
            tryCompare(bar, "pressed", false)
        }

        function test_layout() {
            const page = createPage()
            const view = page.listView
            const headerArea = findChild(view, "headerArea")
            const listArea = findChild(view, "listArea")
            // The view's own parts stay its own; only what a host declares lands in the header area.
            compare(listArea.parent, view)
            compare(headerArea.parent, findChild(view, "headerClip"))
            compare(headerArea.parent.parent, view)
            compare(headerArea.children.length, 1)
            compare(headerArea.height, 50)
            compare(headerArea.x, 0)
            compare(headerArea.parent.x, 2 * Style.mediumMargin)
            compare(listArea.y, 50)
            compare(listArea.x, Style.mediumMargin)
            compare(listArea.radius, 15)
            compare(listArea.height, view.height - 50 - Style.mediumMargin)
            const header = findChild(page, "headerBar")
            compare(header.height, 80)
            const footer = findChild(page, "footerBar")
            compare(footer.height, 2 * Style.mediumMargin)
        }

        function test_minimumWidth_data() {
            return [
                { tag: "search box", searchBox: true, controls: false },
                { tag: "no search box", searchBox: false, controls: false },
                { tag: "controls wider than the box", searchBox: true, controls: true, controlWidth: 300 },
                { tag: "controls narrower", searchBox: true, controls: true, controlWidth: 50 }
            ]
        }

        function test_minimumWidth(data) {
            const page = createTemporaryObject(plainPageComponent, scene)
            page.searchBoxVisible = data.searchBox
            if (data.controls)
                page.headerControls = [createTemporaryObject(controlComponent, scene, { width: data.controlWidth })]
            const title = findChild(page, "titleText")
            const box = data.searchBox ? 200 : 0
            const controls = data.controls ? data.controlWidth : 0
            compare(findChild(page, "searchBox").width, box)
            compare(findChild(page, "searchBox").visible, data.searchBox)
            // The property is an int; the title's width need not be.
            const expected = title.implicitWidth + 2 * (30 + Math.max(box, controls) + Style.mediumMargin)
            tryVerify(() => Math.abs(page.minimumWidth - expected) < 1, 30000, page.minimumWidth + " " + expected)
        }

        function test_titleAlignment_data() {
            return [
                { tag: "centred", alignment: Text.AlignHCenter, controls: false, expected: Text.AlignHCenter },
                { tag: "left", alignment: Text.AlignLeft, controls: false, expected: Text.AlignLeft },
                { tag: "left with controls", alignment: Text.AlignLeft, controls: true, expected: Text.AlignHCenter,
                  warning: "Header Button is visible - Title must be centered." },
                { tag: "right", alignment: Text.AlignRight, controls: false, expected: Text.AlignHCenter,
                  warning: "Invalid title alignment. Must be AlignHCenter or AlignLeft" }
            ]
        }

        function test_titleAlignment(data) {
            const page = createTemporaryObject(plainPageComponent, scene)
            if (data.controls)
                page.headerControls = [createTemporaryObject(controlComponent, scene)]
            if (data.warning)
                ignoreWarning(data.warning)
            page.titleAlignment = data.alignment
            compare(findChild(page, "titleText").horizontalAlignment, data.expected)
        }

        function test_footerFollowsItsContent() {
            const page = createTemporaryObject(plainPageComponent, scene)
            page.footerControls = [createTemporaryObject(controlComponent, scene, { height: 30 })]
            const footer = findChild(page, "footerBar")
            tryCompare(footer, "height", 30 + 2 * Style.mediumMargin)
            compare(page.footerHeight, footer.height)
            compare(findChild(page, "footerContent").y, 0)
        }

        function rowIds(model) {
            const ids = []
            for (let i = 0; i < model.count; ++i)
                ids.push(model.get(i).rowId)
            return ids
        }

        // Gives every row the opposite level: sorted by level, the list turns over.
        function turnOver(rows) {
            for (let i = 0; i < rows.count; ++i)
                rows.setProperty(i, "level", -rows.get(i).level)
        }

        function test_scrollingHoldsTheOrder_data() {
            return [
                { tag: "wheel", by: "wheel" },
                { tag: "drag", by: "drag" },
                { tag: "scroll bar held", by: "bar" }
            ]
        }

        // While a person scrolls, the rows keep their order, whatever their values do; once the
        // person lets go, they take the order of their values, and the view stays where the person
        // left it in the list.
        function test_scrollingHoldsTheOrder(data) {
            const list = createTemporaryObject(liveListComponent, scene)
            const view = findChild(list, "listView")
            const proxy = list.proxyModel
            tryCompare(view, "count", 40)
            const order = rowIds(proxy)
            compare(order[0], 0)
            waitForRendering(list)
            view.contentY = view.originY + 200
            wait(0)
            const bar = findChild(list, "scrollBar")
            const handle = findChild(bar, "scrollBarHandle")
            if (data.by === "wheel") {
                mouseWheel(view, view.width / 2, view.height / 2, 0, -120)
                verify(view.moving, "a notch of the wheel moves the view")
            } else if (data.by === "drag") {
                mousePress(view, view.width / 2, view.height - 20)
                for (let step = 1; step <= 5; ++step)
                    mouseMove(view, view.width / 2, view.height - 20 - step * 20)
                tryCompare(view, "moving", true)
            } else {
                mousePress(bar, bar.width / 2, handle.y + 5)
                tryCompare(bar, "pressed", true)
            }
            verify(list.scrolling)
            // Where the person leaves the view: read as the scrolling ends, before the rows move.
            let place = NaN
            list.scrollingChanged.connect(() => {
                if (!list.scrolling)
                    place = view.contentY - view.originY
            })
            turnOver(list.rows)
            let checks = 0
            for (let pass = 0; pass < 20 && list.scrolling; ++pass, ++checks) {
                compare(rowIds(proxy), order, "the rows keep their order while the person scrolls")
                wait(10)
            }
            verify(checks > 0)
            if (data.by === "drag")
                mouseRelease(view, view.width / 2, view.height - 120)
            else if (data.by === "bar")
                mouseRelease(bar, bar.width / 2, handle.y + 5)
            tryCompare(list, "scrolling", false)
            verify(!isNaN(place))
            tryVerify(() => rowIds(proxy)[0] === 39, 60000, "the rows follow their values once the person lets go")
            tryVerify(() => view.contentY - view.originY === place, 60000, "the view stays where the person left it, at "
                      + place + ", not at " + (view.contentY - view.originY))
            wait(50)
            compare(view.contentY - view.originY, place, "the view stays where the person left it")
            // Sorted afresh and at rest, a change of values moves rows at once again.
            turnOver(list.rows)
            tryVerify(() => rowIds(proxy)[0] === 0)
        }

        // While something is under way in a row (its editor open, text typed into its box, a pointer
        // or a key pressed on it), the rows keep their order, whatever their values do: the typing
        // stays with its row. Once it ends, the rows take their order. Keys that merely rest on a
        // row's control (a name that took its text by Enter, a name clicked, a box Tab reached) hold
        // nothing.
        function test_useUnderWayHoldsTheOrder_data() {
            return [
                { tag: "editor open", control: "name", use: "type", held: true },
                { tag: "text typed into a box", control: "box", use: "type", held: true },
                { tag: "pointer pressed", control: "name", use: "press", held: true },
                { tag: "key pressed", control: "box", use: "key", held: true },
                { tag: "name after Enter", control: "name", use: "enter", held: false },
                { tag: "name clicked", control: "name", use: "click", held: false },
                { tag: "box reached by Tab", control: "box", use: "tab", held: false }
            ]
        }

        function test_useUnderWayHoldsTheOrder(data) {
            const list = createTemporaryObject(liveListComponent, scene)
            const view = findChild(list, "listView")
            const proxy = list.proxyModel
            tryCompare(view, "count", 40)
            const order = rowIds(proxy)
            waitForRendering(list)
            const row = findChild(view, "row3")
            const control = findChild(row, data.control)
            if (data.use === "press") {
                mousePress(control)
            } else if (data.use === "click") {
                mouseClick(control)
                tryVerify(() => control.activeFocus, undefined, "the name has the keys")
            } else if (data.use === "tab") {
                control.forceActiveFocus(Qt.TabFocusReason)
            } else if (data.use === "key") {
                control.forceActiveFocus(Qt.TabFocusReason)
                keyPress(Qt.Key_Down)
            } else {
                control.forceActiveFocus(Qt.TabFocusReason)
                keyClick(Qt.Key_A)
                if (data.control === "name")
                    tryVerify(() => control.editor !== null && control.editor.activeFocus, undefined, "the editor opened")
                if (data.use === "enter") {
                    keyClick(Qt.Key_Return)
                    tryVerify(() => control.activeFocus && !control.editor.activeFocus, undefined,
                              "the name keeps the keys after Enter")
                }
            }
            if (!data.held) {
                tryCompare(list, "rowInUse", null, undefined, "keys that rest on a control hold nothing")
                turnOver(list.rows)
                tryVerify(() => rowIds(proxy)[0] === 39, undefined, "the rows follow their values at once")
                return
            }
            tryVerify(() => list.rowInUse === row, undefined, "the row is in use")
            turnOver(list.rows)
            for (let pass = 0; pass < 5; ++pass) {
                wait(10)
                compare(rowIds(proxy), order, "the rows keep their order while a use is under way")
            }
            compare(row.rowId, 3)
            // The use ends as it ends: the pointer or the key let go, the typing given up.
            if (data.use === "press")
                mouseRelease(view, view.width - 5, view.height - 5)
            else if (data.use === "key")
                keyRelease(Qt.Key_Down)
            else
                keyClick(Qt.Key_Escape)
            tryCompare(list, "rowInUse", null)
            tryVerify(() => rowIds(proxy)[0] === 39, undefined, "the rows follow their values once the use ends")
        }

        // An editor open in a row keeps its text and the keys while rows go and come elsewhere, the
        // first row included (a list view with a current row would give the next row the keys as
        // its current one goes).
        function test_editSurvivesOtherRowsGoing_data() {
            return [
                { tag: "the first row goes", remove: 0, insert: false },
                { tag: "a row below goes", remove: 10, insert: false },
                { tag: "a row comes at the top", remove: -1, insert: true }
            ]
        }

        function test_editSurvivesOtherRowsGoing(data) {
            const list = createTemporaryObject(liveListComponent, scene)
            const view = findChild(list, "listView")
            tryCompare(view, "count", 40)
            waitForRendering(list)
            const row = findChild(view, "row3")
            const name = findChild(row, "name")
            name.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Z)
            tryVerify(() => name.editor !== null && name.editor.activeFocus, undefined, "the editor opened")
            if (data.remove >= 0)
                list.rows.remove(data.remove, 1)
            if (data.insert)
                list.rows.insert(0, { rowId: 100, level: -1 })
            tryCompare(view, "count", data.insert ? 41 : 39)
            wait(0)
            verify(name.editor.activeFocus, "the editor keeps the keys")
            compare(name.state, "editable")
            compare(name.editor.text, "z")
        }

        function test_arrayModelListsWithoutWarnings() {
            failOnWarning(/.*/)
            const list = createTemporaryObject(arrayListComponent, scene)
            tryCompare(list, "count", 2)
            waitForRendering(list)
        }

        function test_filterParameterBars_data() {
            return [
                { tag: "none", rows: 0 },
                { tag: "one", rows: 1 },
                { tag: "four", rows: 4 }
            ]
        }

        function test_filterParameterBars(data) {
            const model = createTemporaryObject(listModelComponent, scene)
            for (let i = 0; i < data.rows; ++i)
                model.append({ label: "row " + i })
            const box = createTemporaryObject(filterParameterComponent, scene, { filterListModel: model })
            compare(findChild(box, "titleText").text, "Title")
            compare(findChild(box, "titleText").font.bold, true)
            const list = findChild(box, "filterList")
            compare(list.count, data.rows)
            compare(list.spacing, 3)
            waitForRendering(box)
            for (let i = 0; i < data.rows; ++i) {
                tryVerify(() => list.itemAtIndex(i) !== null)
                const bar = list.itemAtIndex(i)
                compare(bar.height, 26)
                compare(bar.radius, 5)
                compare(bar.width, list.width)
                compare(bar.y, i * 29)
            }
            compare(findChild(box, "listArea").radius, 15)
        }
    }
}
