import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/Components"

// The styled combo box: the pop-up's scale and height while open, the field rules and the
// placeholder.
K7vTestCase {
    id: testCase

    name: "ComboBox"
    when: windowShown
    visible: true
    width: 400
    height: 300

    function manyRows() {
        const rows = []
        for (let i = 0; i < 100; ++i)
            rows.push("Row " + i)
        return rows
    }

    Item {
        id: zoomedStrip

        readonly property bool k7vComboBoxPopupFollowScale: true

        width: 200
        height: 40
        scale: 1.4
        transformOrigin: Item.TopLeft

        K7vComboBox {
            id: zoomedBox

            width: 150
            height: 24
            model: testCase.manyRows()
        }
    }

    Item {
        id: plainStrip

        // Declared but false: passed over.
        readonly property bool k7vComboBoxPopupFollowScale: false

        y: 100
        width: 200
        height: 40
        scale: 1.2

        K7vComboBox {
            id: plainBox

            width: 150
            height: 24
            model: ["One", "Two", "Three"]
        }
    }

    Component {
        id: boxComponent

        K7vComboBox {
            width: 150
            height: 24
        }
    }

    SignalSpy {
        id: activatedSpy

        signalName: "activated"
    }

    function openPopup(box) {
        box.popup.open()
        tryCompare(box.popup, "opened", true)
    }

    function closePopup(box) {
        box.popup.close()
        tryCompare(box.popup, "visible", false)
    }

    function cleanup() {
        zoomedStrip.scale = 1.4
    }

    // The list's top and bottom in the window, as drawn.
    function listSpan(box) {
        const top = box.popup.contentItem.mapToItem(null, 0, 0).y
        return { "top": top, "bottom": top + box.popup.height * box.popup.scale }
    }

    function test_popupFollowsZoomWhileOpen() {
        openPopup(zoomedBox)
        compare(zoomedBox.popup.scale, 1.4)
        const list = findChild(zoomedBox.popup.contentItem, "rowList")
        // Taller than the room below the box, where there is more room: shortened to it, as drawn.
        const boxBottom = () => zoomedBox.mapToItem(null, 0, zoomedBox.height).y
        let span = listSpan(zoomedBox)
        fuzzyCompare(span.top, boxBottom() - 1.4, 0.01)
        fuzzyCompare(span.bottom, zoomedBox.Window.height - 5, 1)
        compare(zoomedBox.popup.height, list.implicitHeight)
        verify(list.contentHeight > list.implicitHeight)
        // Rows taller than the list: the scroll bar shows.
        const scrollBar = findChild(zoomedBox.popup.contentItem, "rowScrollBar")
        compare(scrollBar.policy, ScrollBar.AlwaysOn)
        compare(scrollBar.scrollbarWidth, 2)
        // An open pop-up follows a change of zoom: its scale and its place at the box.
        zoomedStrip.scale = 1.5
        compare(zoomedBox.popup.scale, 1.5)
        span = listSpan(zoomedBox)
        fuzzyCompare(span.top, boxBottom() - 1.5, 0.01)
        fuzzyCompare(span.bottom, zoomedBox.Window.height - 5, 1)
        const height = list.implicitHeight
        closePopup(zoomedBox)
        // A closed one does not.
        zoomedStrip.scale = 1.1
        compare(zoomedBox.popup.scale, 1.5)
        compare(list.implicitHeight, height)
    }

    function test_popupWithoutMarkedAncestorKeepsItsScale() {
        openPopup(plainBox)
        compare(plainBox.popup.scale, 1)
        const list = findChild(plainBox.popup.contentItem, "rowList")
        // Three short rows fit: the list is as high as its rows, and shows no scroll bar.
        compare(list.implicitHeight, list.contentHeight)
        compare(findChild(plainBox.popup.contentItem, "rowScrollBar").policy, ScrollBar.AlwaysOff)
        compare(plainBox.popup.y, plainBox.height - 1)
        compare(plainBox.popup.width, plainBox.width)
        closePopup(plainBox)
    }

    ListModel {
        id: roleModel

        ListElement { label: "Alpha"; amount: 1 }
        ListElement { label: "Beta"; amount: 2 }
    }

    // The list opens at its box and never over it: below it where the whole list fits there, else
    // above it where it fits there, else on the side with more room, shortened to that room (it
    // scrolls). Either way it stays inside the window, 5 px from its edges.
    function test_popupOpensAtItsBox_data() {
        return [
            { tag: "near the bottom", y: 250, rows: ["None", "Group 1", "Group 2", "Group 3", "Group 4", "Group 5"],
              above: true, whole: true },
            { tag: "near the top", y: 10, rows: ["One", "Two", "Three"], above: false, whole: true },
            { tag: "taller than either side, more room above", y: 150, rows: manyRows(), above: true, whole: false },
            { tag: "taller than either side, more room below", y: 100, rows: manyRows(), above: false, whole: false },
            { tag: "too tall for below, fits above", y: 200, rows: manyRows().slice(0, 7), above: true, whole: true }
        ]
    }

    function test_popupOpensAtItsBox(data) {
        const box = createTemporaryObject(boxComponent, testCase, { "x": 200, "y": data.y, "model": data.rows })
        openPopup(box)
        const list = findChild(box.popup.contentItem, "rowList")
        const span = listSpan(box)
        verify(span.top >= 5 && span.bottom <= testCase.height - 5, `list from ${span.top} to ${span.bottom}`)
        if (data.above)
            compare(span.bottom, box.y + 1, `the list ends at the box's top edge: ${span.top} to ${span.bottom}`)
        else
            compare(span.top, box.y + box.height - 1, `the list starts at the box's bottom edge: ${span.top} to ${span.bottom}`)
        compare(list.implicitHeight === list.contentHeight, data.whole, "the whole list shows")
        if (!data.whole)
            compare(data.above ? span.top : span.bottom, data.above ? 5 : testCase.height - 5, "shortened to the room")
        closePopup(box)
    }

    // An open list follows its box as the box moves in its window (a row of a list that moves while
    // its list is open): it stays at the box, on the side that has the room now.
    function test_popupFollowsItsBox() {
        const box = createTemporaryObject(boxComponent, testCase, { "x": 200, "y": 10, "model": manyRows().slice(0, 7) })
        openPopup(box)
        compare(listSpan(box).top, box.y + box.height - 1, "below the box near the top")
        box.y = 40
        compare(listSpan(box).top, box.y + box.height - 1, "still at the box's bottom edge")
        box.y = 240
        compare(listSpan(box).bottom, box.y + 1, "above the box near the bottom")
        closePopup(box)
    }

    // A list that opens under a pointer at rest keeps the shown entry highlighted: Qt Quick tells the
    // row that comes to lie under the pointer that the pointer is over it, which no one did, and a
    // key would take that row. Once the person moves the pointer, the rows follow it; a key makes them
    // let go again.
    function test_listOpenedUnderAPointerAtRest_data() {
        return [
            { tag: "opened by Alt+Down", key: Qt.Key_Down, modifiers: Qt.AltModifier },
            { tag: "opened by Space", key: Qt.Key_Space, modifiers: Qt.NoModifier }
        ]
    }

    function test_listOpenedUnderAPointerAtRest(data) {
        const box = createTemporaryObject(boxComponent, testCase, { "x": 200, "y": 10, "currentIndex": 1,
                                                                     "model": ["One", "Two", "Three", "Four", "Five"] })
        activatedSpy.target = box
        activatedSpy.clear()
        // The pointer comes to rest where the list's fourth row will be.
        const rest = { "x": box.width / 2, "y": box.height - 1 + 3.5 * box.height }
        mouseMove(box, rest.x, rest.y)
        box.forceActiveFocus(Qt.TabFocusReason)
        keyClick(data.key, data.modifiers)
        tryCompare(box.popup, "opened", true)
        const list = findChild(box.popup.contentItem, "rowList")
        const under = list.itemAtIndex(3)
        verify(under !== null && under.contains(under.mapFromItem(box, rest.x, rest.y)), "the fourth row lies under the pointer")
        // Drawn, with whatever the pointer at rest was shown as.
        waitForRendering(box.popup.contentItem)
        compare(box.highlightedIndex, 1, "the shown entry stays highlighted")
        verify(!box.rowsFollowPointer && !under.hovered)
        keyClick(Qt.Key_Return)
        tryCompare(box.popup, "visible", false)
        compare(box.currentIndex, 1)
        compare(activatedSpy.signalArguments.map(args => args[0]), [1], "Enter takes the shown entry")
        // A move of the pointer over the open list: the row under it is highlighted; a key lets go.
        keyClick(data.key, data.modifiers)
        tryCompare(box.popup, "opened", true)
        mouseMove(box, rest.x, rest.y + 1)
        tryCompare(box, "highlightedIndex", 3)
        verify(box.rowsFollowPointer)
        keyClick(Qt.Key_Up)
        compare(box.highlightedIndex, 2)
        verify(!box.rowsFollowPointer, "after a key the rows follow the pointer no more")
        keyClick(Qt.Key_Escape)
        tryCompare(box.popup, "visible", false)
    }

    function test_rowText_data() {
        return [
            { tag: "array", model: ["One", "Two", "Three"], textRole: "", texts: ["One", "Two", "Three"] },
            { tag: "list model with text role", model: roleModel, textRole: "label", texts: ["Alpha", "Beta"] },
            { tag: "array of objects with text role", model: [{ "name": "Drums" }, { "name": "Bass" }],
              textRole: "name", texts: ["Drums", "Bass"] }
        ]
    }

    function test_rowText(data) {
        const box = createTemporaryObject(boxComponent, testCase, { model: data.model, textRole: data.textRole })
        openPopup(box)
        const list = findChild(box.popup.contentItem, "rowList")
        compare(list.count, data.texts.length)
        verify(list.visible)
        compare(list.width, box.popup.width)
        for (let i = 0; i < data.texts.length; ++i) {
            const row = list.itemAtIndex(i)
            verify(row, "row " + i)
            compare(row.width, box.width)
            compare(row.height, box.height)
            compare(findChild(row, "rowText").text, data.texts[i])
        }
        closePopup(box)
    }

    // The field takes typing while the list is open, and none while the box is pressed.
    function test_fieldReadOnlyWhilePressed() {
        plainBox.editable = true
        verify(!plainBox.inputText.readOnly)
        openPopup(plainBox)
        verify(!plainBox.inputText.readOnly)
        closePopup(plainBox)
        const indicator = plainBox.indicator
        mousePress(indicator, indicator.width / 2, indicator.height / 2)
        verify(plainBox.pressed)
        verify(plainBox.inputText.readOnly)
        mouseRelease(indicator, indicator.width / 2, indicator.height / 2)
        verify(!plainBox.inputText.readOnly)
        closePopup(plainBox)
        plainBox.editable = false
    }

    function test_placeholder_data() {
        return [
            { tag: "empty display text", model: [], editable: false, shown: "Pick one", visible: true },
            { tag: "display text", model: ["One"], editable: false, shown: "One", visible: true },
            { tag: "editable", model: [], editable: true, shown: "Pick one", visible: false }
        ]
    }

    function test_placeholder(data) {
        const box = createTemporaryObject(boxComponent, testCase,
                                          { model: data.model, editable: data.editable, placeHolderText: "Pick one" })
        const shown = findChild(box, "shownText")
        compare(shown.text, data.shown)
        compare(shown.visible, data.visible)
    }

    function test_fieldRules_data() {
        return [
            { tag: "dropped", keep: false, whileEditing: "Two", afterEditing: "" },
            { tag: "kept", keep: true, whileEditing: "Two", afterEditing: "Two" }
        ]
    }

    function test_fieldRules(data) {
        const box = createTemporaryObject(boxComponent, testCase,
                                          { model: ["One", "Two"], currentIndex: 1, keepNotValidatedInputText: data.keep })
        compare(box.inputText.enabled, false)
        box.editable = true
        compare(box.inputText.enabled, true)
        compare(box.inputText.text, data.whileEditing)
        box.editable = false
        compare(box.inputText.text, data.afterEditing)
    }

    Component {
        id: unsizedBoxComponent

        K7vComboBox {
            model: ["One", "Two"]
        }
    }

    // Without a width of its own the box takes its implicit width, with no binding loop.
    function test_unsizedBox() {
        failOnWarning(/Binding loop/)
        const box = createTemporaryObject(unsizedBoxComponent, testCase)
        verify(box.implicitWidth > 0)
        compare(box.width, box.implicitWidth)
        compare(box.contentItem.x + box.contentItem.width, box.indicator.x - 2)
    }

    // A box with the keyboard opens its list by Space, Enter or Alt+Down, as pickers do on the
    // desktop, whether it can be typed into or not, its row unchanged; with the list open, the
    // arrows move the highlight and Enter takes the highlighted row.
    function test_keysOpenTheList_data() {
        const keys = [
            { name: "Space", key: Qt.Key_Space, modifiers: Qt.NoModifier },
            { name: "Return", key: Qt.Key_Return, modifiers: Qt.NoModifier },
            { name: "keypad Enter", key: Qt.Key_Enter, modifiers: Qt.KeypadModifier },
            { name: "Alt+Down", key: Qt.Key_Down, modifiers: Qt.AltModifier }
        ]
        const rows = []
        for (const editable of [false, true]) {
            for (const key of keys)
                rows.push(Object.assign({ tag: key.name + (editable ? ", editable" : ""), editable: editable }, key))
        }
        return rows
    }

    function test_keysOpenTheList(data) {
        const box = createTemporaryObject(boxComponent, testCase, { model: ["One", "Two", "Three"],
                                                                    editable: data.editable })
        activatedSpy.target = box
        activatedSpy.clear()
        box.forceActiveFocus(Qt.TabFocusReason)
        verify(box.activeFocus)
        keyClick(data.key, data.modifiers)
        tryCompare(box.popup, "opened", true, 5000)
        compare(box.currentIndex, 0)
        keyClick(Qt.Key_Down)
        compare(box.currentIndex, 0)
        compare(box.highlightedIndex, 1)
        keyClick(Qt.Key_Return)
        tryCompare(box.popup, "visible", false)
        compare(box.currentIndex, 1)
        compare(activatedSpy.count, 1)
        compare(Array.from(activatedSpy.signalArguments[0]), [1])
    }

    function test_escape_data() {
        return [
            { tag: "after typing", typed: "T", open: false },
            { tag: "after typing, list open", typed: "T", open: true },
            { tag: "nothing typed", typed: "", open: false }
        ]
    }

    // Escape drops what the person typed and closes an open list, the box keeping the keys; with
    // nothing typed it is left to the window, which closes a tool window.
    function test_escape(data) {
        const box = createTemporaryObject(boxComponent, testCase, { model: ["One", "Two"], editable: true,
                                                                     displayText: "Two" })
        box.inputText.forceActiveFocus()
        verify(box.activeFocus)
        if (data.open) {
            keyClick(Qt.Key_Down, Qt.AltModifier)
            tryCompare(box.popup, "opened", true)
        }
        if (data.typed !== "")
            keyClick(data.typed)
        keyClick(Qt.Key_Escape)
        tryCompare(box.popup, "visible", false)
        verify(box.activeFocus && box.inputText.activeFocus, "the box keeps the keys")
        if (data.typed !== "")
            compare(box.inputText.text, "Two", "what was typed is dropped")
    }

    function test_look() {
        const box = createTemporaryObject(boxComponent, testCase, { model: ["One"] })
        compare(box.font.family, Style.headingFont)
        compare(box.font.pixelSize, 12)
        compare(box.font.bold, false)
        const metrics = Qt.createQmlObject("import QtQuick; FontMetrics {}", box)
        metrics.font = box.font
        compare(box.implicitHeight, metrics.lineSpacing + 2 * Style.smallMargin)
        metrics.destroy()
        compare(box.background.radius, 3)
        compare(box.border.width, 1)
        verify(Qt.colorEqual(box.border.color, Style.colors.brandColor))
        box.enabled = false
        verify(Qt.colorEqual(box.border.color, Style.colors.componentDisabledColor))
        verify(Qt.colorEqual(box.indicator.color, Style.colors.componentDisabledColor))
        compare(box.indicator.text, Style.icons.caretDown)
        fuzzyCompare(box.indicator.font.pixelSize, Math.round(0.9 * box.height), 1)
        // The hidden command button without a glyph takes no width.
        compare(box.commandButton.visible, false)
        compare(box.contentItem.x, Style.smallMargin)
        compare(box.contentItem.x + box.contentItem.width, box.indicator.x - 2)
        box.commandButton.text = Style.icons.cog
        box.commandButton.font.family = Style.iconFont
        box.commandButton.visible = true
        compare(box.contentItem.x, box.commandButton.x + box.commandButton.width + 2)
    }
}
