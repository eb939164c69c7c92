import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// The sort panel over the real channel store's sorter records, in a fresh session per test: its
// rows, the requests each choice sends and the external sort bracket around every group of them
// (recorded in one journal with the actions that reach the stores), the order arrows and their
// busy state, "Clear Sort", and the grid's order that follows. Runs in en_US.
K7vTestCase {
    id: testCase

    property var journal: []
    // The arrow colours as a colour property reads back.
    readonly property string light: String(Qt.color(Style.k7vLightBlue))
    readonly property string dark: String(Qt.color(Style.k7vDarkBlue))

    name: "ChannelStripsSortPanel"
    when: windowShown
    visible: true
    width: 600
    height: 500

    // The grid's kind of proxy, noting in the journal where the panel brackets its requests.
    Component {
        id: journalProxyComponent

        K7vSortFilterProxyModel {
            function externalSortStart() {
                testCase.journal.push("start")
                startSorterChange()
            }

            function externalSortEnd() {
                testCase.journal.push("end")
                endSorterChange()
            }
        }
    }

    Component {
        id: panelComponent

        ChannelStripsSortPanel {}
    }

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            if (type === "SorterConfigSetRequest")
                testCase.journal.push([type, message.szId, message.szItem, message.value])
            else if (type === "SorterConfigSetRequestAll")
                testCase.journal.push([type, message.szItem, message.value])
        }
    }

    function init() {
        AppActions.NewSession()
        compare(ChannelStore.SorterInventory.count, 3)
        journal = []
    }

    function createPanel(withJournal) {
        const properties = withJournal === false ? {} : { "proxyModel": createTemporaryObject(journalProxyComponent,
                                                                                               testCase) }
        const panel = createTemporaryObject(panelComponent, testCase, properties)
        verify(panel)
        panel.open()
        tryCompare(panel, "opened", true)
        tryVerify(() => findChild(panel.contentItem, "sortRow" + (ChannelStore.SorterInventory.count - 1)) !== null)
        waitForRendering(panel.contentItem)
        journal = []
        return panel
    }

    function sorterId(row) {
        return ChannelStore.SorterInventory.get(row).modelUuid
    }

    function sorterValue(row, key) {
        return Attributes.getValue(ChannelStore.SorterInventory.get(row)[key])
    }

    function setSorter(row, key, value) {
        AppActions.SorterConfigSetRequest(sorterId(row), key, value)
    }

    function sortRow(panel, row) {
        const found = findChild(panel.contentItem, "sortRow" + row)
        verify(found !== null, "row " + row)
        return found
    }

    function combo(panel, row) {
        return findChild(sortRow(panel, row), "roleCombo")
    }

    function arrowColours(panel, row) {
        const item = sortRow(panel, row)
        return [findChild(item, "upArrow").color, findChild(item, "downArrow").color].map(colour => String(colour))
    }

    // Opens the row's combo with a click and clicks the entry at `position`, or closes it without
    // a choice when `position` is -1; the choice goes out once the popup has closed.
    function chooseInPopup(panel, row, position) {
        const box = combo(panel, row)
        mouseClick(box)
        tryCompare(box.popup, "opened", true)
        if (position < 0) {
            box.popup.close()
        } else {
            const list = findChild(box.popup.contentItem, "rowList")
            tryVerify(() => list.itemAtIndex(position) !== null, 30000, "entry " + position)
            mouseClick(list.itemAtIndex(position))
        }
        tryCompare(box.popup, "visible", false)
        wait(0)
    }

    // The grid's channel names in order.
    function gridNames() {
        const grid = Channels.channelGridProxyModel
        const names = []
        for (let i = 0; i < grid.count; ++i)
            names.push(Attributes.getValue(grid.get(i)[Channels.nameKey]))
        return names
    }

    function test_newSessionRows() {
        const panel = createPanel()
        compare(panel.width, 430)
        compare(panel.padding, 3)
        compare(panel.height, 116 + 3 * 40 + 2 * 10 + findChild(panel.contentItem, "footerBar").height)
        const labels = ["First sort by:", "Then by:", "Then by:"]
        for (let row = 0; row < 3; ++row) {
            compare(findChild(sortRow(panel, row), "levelLabel").text, labels[row])
            compare(combo(panel, row).displayText, "No Role")
            compare(arrowColours(panel, row), [dark, dark])
        }
        compare(findChild(panel.contentItem, "clearSortButton").text, "Clear Sort")
        compare(findChild(panel.contentItem, "titleText").text, "Arrange Channels")
        compare(findChild(panel.contentItem, "searchBox").visible, false)
    }

    function test_roleChoices_data() {
        return [
            { tag: "a role on a disabled row", before: {}, position: 2,
              sent: [["roleName", "name"], ["enabled", true]], shown: "Channel Name", arrows: ["light", "dark"] },
            { tag: "another role keeps the order", before: { "roleName": "txId", "enabled": true, "sortOrder": 1 },
              position: 6, sent: [["roleName", "frequency"]], shown: "Frequency", arrows: ["dark", "light"] },
            { tag: "no role clears a descending row",
              before: { "roleName": "txId", "enabled": true, "sortOrder": 1 }, position: 0,
              sent: [["enabled", false], ["sortOrder", 0], ["roleName", "-"]], shown: "No Role",
              arrows: ["dark", "dark"] },
            { tag: "the same role sends nothing", before: { "roleName": "group", "enabled": true }, position: 7,
              sent: [], shown: "Group", arrows: ["light", "dark"] },
            { tag: "closing a disabled row without a choice", before: {}, position: -1,
              sent: [["enabled", false], ["sortOrder", 0], ["roleName", "-"]], shown: "No Role",
              arrows: ["dark", "dark"] },
            { tag: "closing an enabled row without a choice", before: { "roleName": "rxId", "enabled": true },
              position: -1, sent: [], shown: "Rx Id", arrows: ["light", "dark"] },
            { tag: "a role not in the list", before: { "roleName": "bogus", "enabled": true }, position: 1,
              sent: [["roleName", "slotIndex"]], shown: "Recently Added", arrows: ["light", "dark"] }
        ]
    }

    function test_roleChoices(data) {
        for (const key in data.before)
            setSorter(1, key, data.before[key])
        const panel = createPanel()
        journal = []
        chooseInPopup(panel, 1, data.position)
        const id = sorterId(1)
        const expected = data.sent.length === 0 ? []
                       : ["start"].concat(data.sent.map(item => ["SorterConfigSetRequest", id, item[0], item[1]]),
                                          ["end"])
        tryVerify(() => JSON.stringify(journal) === JSON.stringify(expected), 30000, JSON.stringify(journal))
        compare(combo(panel, 1).displayText, data.shown)
        const colour = { "light": light, "dark": dark }
        compare(arrowColours(panel, 1), data.arrows.map(name => colour[name]))
        // The other rows are untouched.
        compare(combo(panel, 0).displayText, "No Role")
    }

    function test_unknownRoleShowsDash() {
        setSorter(0, "roleName", "bogus")
        setSorter(0, "enabled", true)
        const panel = createPanel()
        compare(combo(panel, 0).displayText, "-")
    }

    function test_keyboardChoiceIsSentAtOnce() {
        const panel = createPanel()
        const box = combo(panel, 2)
        box.forceActiveFocus()
        keyClick(Qt.Key_Down)
        const id = sorterId(2)
        compare(journal, ["start", ["SorterConfigSetRequest", id, "roleName", "slotIndex"],
                          ["SorterConfigSetRequest", id, "enabled", true], "end"])
        compare(box.displayText, "Recently Added")
    }

    function test_arrows() {
        setSorter(0, "roleName", "name")
        setSorter(0, "enabled", true)
        const panel = createPanel()
        const proxy = panel.proxyModel
        const arrows = findChild(sortRow(panel, 0), "orderArrows")
        const id = sorterId(0)
        mouseClick(arrows)
        compare(journal, ["start", ["SorterConfigSetRequest", id, "sortOrder", Qt.DescendingOrder], "end"])
        compare(sorterValue(0, "sortOrder"), Qt.DescendingOrder)
        // Busy until the next pass: clicks change nothing, the cursor waits.
        compare(proxy.canSort, false)
        compare(arrows.enabled, false)
        compare(findChild(panel.contentItem, "busyCursorArea").cursorShape, Qt.WaitCursor)
        mouseClick(arrows)
        compare(journal.length, 3)
        tryCompare(proxy, "canSort", true)
        compare(findChild(panel.contentItem, "busyCursorArea").cursorShape, Qt.ArrowCursor)
        compare(arrowColours(panel, 0), [dark, light])
        mouseClick(arrows)
        compare(journal.slice(3), ["start", ["SorterConfigSetRequest", id, "sortOrder", Qt.AscendingOrder], "end"])
        tryCompare(proxy, "canSort", true)

        // A disabled row's arrows do nothing.
        journal = []
        mouseClick(findChild(sortRow(panel, 1), "orderArrows"))
        compare(journal, [])
        compare(sorterValue(1, "sortOrder"), Qt.AscendingOrder)
    }

    function test_clearSort() {
        setSorter(0, "roleName", "name")
        setSorter(0, "enabled", true)
        setSorter(2, "roleName", "group")
        setSorter(2, "enabled", true)
        setSorter(2, "sortOrder", Qt.DescendingOrder)
        setSorter(2, "priority", 4)
        const panel = createPanel()
        journal = []
        mouseClick(findChild(panel.contentItem, "clearSortButton"))
        compare(journal, ["start", ["SorterConfigSetRequestAll", "enabled", false],
                          ["SorterConfigSetRequestAll", "sortOrder", Qt.AscendingOrder],
                          ["SorterConfigSetRequestAll", "roleName", "-"], "end"])
        for (let row = 0; row < 3; ++row) {
            compare(combo(panel, row).displayText, "No Role")
            compare(arrowColours(panel, row), [dark, dark])
        }
        compare(sorterValue(2, "priority"), 4)
    }

    function test_fourRecordsFourRows() {
        AppActions.AddSorterToInventory({})
        compare(ChannelStore.SorterInventory.count, 4)
        const panel = createPanel()
        const labels = ["First sort by:", "Then by:", "Then by:", "Then by:"]
        for (let row = 0; row < 4; ++row)
            compare(findChild(sortRow(panel, row), "levelLabel").text, labels[row])
        compare(panel.height, 116 + 4 * 40 + 3 * 10 + findChild(panel.contentItem, "footerBar").height)
    }

    // The grid itself: by name, equal names by the channel added last first; the numeric roles by
    // value.
    function test_gridFollowsThePanel() {
        for (const channel of [["Bass", 470.5, 10], ["Amp", 470.25, 9], ["Bass", 470.125, 2], ["Cello", 512, 1]])
            AppActions.AddChannelToInventory({ "name": channel[0], "frequency": channel[1], "group": channel[2] }, [])
        const grid = Channels.channelGridProxyModel
        tryCompare(grid, "count", 4)
        tryVerify(() => gridNames().join() === "Cello,Bass,Amp,Bass")
        const panel = createPanel(false)
        chooseInPopup(panel, 0, 2)
        tryVerify(() => sorterValue(0, "enabled") === true)
        tryCompare(grid, "canSort", true)
        const slotsOf = () => {
            const slots = []
            for (let i = 0; i < grid.count; ++i)
                slots.push(Attributes.getValue(grid.get(i)[Channels.slotIndexKey]))
            return slots
        }
        tryVerify(() => gridNames().join() === "Amp,Bass,Bass,Cello", 30000, gridNames().join())
        const slots = slotsOf()
        verify(slots[1] > slots[2], "equal names: the channel added last first")

        tryCompare(grid, "canSort", true)
        chooseInPopup(panel, 0, 6)
        tryVerify(() => gridNames().join() === "Bass,Amp,Bass,Cello", 30000, gridNames().join())
        chooseInPopup(panel, 0, 7)
        tryVerify(() => gridNames().join() === "Cello,Bass,Amp,Bass", 30000, gridNames().join())
        tryCompare(grid, "canSort", true)
        mouseClick(findChild(panel.contentItem, "clearSortButton"))
        tryVerify(() => gridNames().join() === "Cello,Bass,Amp,Bass", 30000, gridNames().join())
        AppActions.ClearChannelInventory()
    }
}
