import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/"
import "qrc:/Components"

// The group picker over the group store: the shown name follows the live record, and only another
// group is requested.
K7vTestCase {
    id: testCase

    name: "GroupComboBox"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: boxComponent

        GroupComboBox {
            width: 150
            height: 26
        }
    }

    SignalSpy {
        id: requestSpy

        signalName: "groupRequested"
    }

    function setGroup(number, item, value) {
        AppActions.GroupConfigSetRequest(String(number), {}, item, value)
    }

    function createBox(properties) {
        const box = createTemporaryObject(boxComponent, testCase, properties || {})
        requestSpy.clear()
        requestSpy.target = box
        return box
    }

    function initTestCase() {
        tryVerify(() => Groups.model.count === 17, 30000, "the group store holds its seventeen groups")
    }

    function init() {
        setGroup(3, Groups.nameKey, "")
        setGroup(5, Groups.nameKey, "")
    }

    function test_displayText_data() {
        return [
            { tag: "none", number: 0, name: "", text: "None" },
            { tag: "named", number: 3, name: "Drums", text: "Drums" },
            { tag: "unnamed", number: 3, name: "", text: "Group 3" },
            { tag: "beyond the list", number: 17, name: "", text: "None" }
        ]
    }

    function test_displayText(data) {
        setGroup(3, Groups.nameKey, data.name)
        const box = createBox({ groupNumber: data.number })
        tryCompare(box, "displayText", data.text)
        compare(box.editable, false)
        compare(box.valueRole, "number")
        compare(box.textRole, "modelUuid")
    }

    function test_renameShowsAtOnce() {
        const box = createBox({ groupNumber: 5 })
        tryCompare(box, "displayText", "Group 5")
        setGroup(5, Groups.nameKey, "Brass")
        tryCompare(box, "displayText", "Brass")
        compare(box.groupNumber, 5)
    }

    function test_activated_data() {
        return [
            { tag: "the shown group", shown: 5, index: 5, requested: [] },
            { tag: "no group while 5", shown: 5, index: 0, requested: [0] },
            { tag: "another group", shown: 0, index: 7, requested: [7] },
            { tag: "no row", shown: 5, index: -1, requested: [] }
        ]
    }

    function test_activated(data) {
        const box = createBox({ groupNumber: data.shown })
        box.activated(data.index)
        compare(requestSpy.count, data.requested.length)
        if (data.requested.length > 0)
            compare(requestSpy.signalArguments[0][0], data.requested[0])
    }

    function test_pickingARow() {
        const box = createBox({ groupNumber: 5 })
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        compare(box.currentIndex, 5)
        const list = findChild(box.popup.contentItem, "rowList")
        list.positionViewAtIndex(0, ListView.Beginning)
        mouseClick(list.itemAtIndex(0))
        compare(requestSpy.count, 1)
        compare(requestSpy.signalArguments[0][0], 0)
        tryCompare(box.popup, "visible", false)
    }

    function test_getGroupAtIndex_data() {
        return [
            { tag: "zero", index: 0, group: 0 },
            { tag: "group", index: 12, group: 12 },
            { tag: "no row", index: -1, group: 0 }
        ]
    }

    function test_getGroupAtIndex(data) {
        compare(createBox().getGroupAtIndex(data.index), data.group)
    }

    function test_rows_data() {
        return [
            { tag: "coloured", number: 3, name: "Drums", color: "#BB0000", fill: "#BB0000", text: "Drums" },
            { tag: "no colour", number: 3, name: "", color: null, fill: Style.colors.groupColorDefault, text: "Group 3" },
            { tag: "empty colour", number: 3, name: "", color: "", fill: "transparent", text: "Group 3" },
            { tag: "text that is no colour", number: 3, name: "", color: "notacolour",
              fill: Style.colors.groupColorDefault, text: "Group 3" },
            { tag: "none", number: 0, name: "", color: null, fill: Style.colors.groupColorDefault, text: "None" }
        ]
    }

    function test_rows(data) {
        setGroup(data.number, Groups.nameKey, data.name)
        setGroup(data.number, Groups.colorKey, data.color)
        const box = createBox()
        box.popup.open()
        tryCompare(box.popup, "opened", true)
        const list = findChild(box.popup.contentItem, "rowList")
        list.positionViewAtIndex(data.number, ListView.Beginning)
        const row = list.itemAtIndex(data.number)
        verify(row)
        tryCompare(findChild(row, "rowText"), "text", data.text)
        const swatch = findChild(row, "swatch")
        verify(Qt.colorEqual(swatch.color, data.fill), String(swatch.color))
        compare(swatch.width, row.height - 4)
        compare(swatch.height, row.height - 4)
        compare(findChild(row, "swatchNumber").text, String(data.number))
        box.popup.close()
        setGroup(data.number, Groups.colorKey, null)
    }
}
