import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/Components"

// The library's menu and its items: panel, fades, item highlight and label colours, and the menu by
// keys as on the desktop: opened by a key on its first entry, arrows round the ends, Home and End.
K7vTestCase {
    id: testCase

    name: "Menu"
    when: windowShown
    // A test case hides itself by default; the controls under test must be drawn and reach the mouse.
    visible: true
    width: 400
    height: 300

    K7vMenu {
        id: menu

        K7vMenuItem {
            id: firstItem

            text: "Rename"
        }

        K7vMenuItem {
            text: "Delete"
        }
    }

    // A menu as the views open one: from a button, on the first entry when a key pressed it. Its
    // entries: two, a separator, a disabled one, two more.
    K7vIconButton {
        id: opener

        x: 300
        y: 10
        width: 30
        height: 30
        text: "="

        onClicked: keyMenu.openAsAsked()
    }

    K7vMenu {
        id: keyMenu

        x: 10
        y: 40

        K7vMenuItem {
            text: "New"
        }

        K7vMenuItem {
            text: "Open"
        }

        Rectangle {
            width: 100
            height: 1
        }

        K7vMenuItem {
            text: "Import"
            enabled: false
        }

        K7vMenuItem {
            text: "Export"
        }

        K7vMenuItem {
            text: "Quit"
        }
    }

    Component {
        id: itemComponent

        K7vMenuItem {
            text: "Rename"
            width: 200
        }
    }

    function test_menuLook() {
        compare(menu.radius, 5)
        compare(menu.background.radius, 5)
        verify(Qt.colorEqual(menu.background.color, Style.colors.backgroudColor))
        compare(menu.background.border.width, 2)
        verify(Qt.colorEqual(menu.background.border.color, Style.colors.highlightColor))
    }

    function test_itemHighlightsUnderThePointer() {
        menu.popup(testCase, 10, 10)
        tryCompare(menu, "opened", true)
        verify(Qt.colorEqual(firstItem.background.color, "transparent"))
        mouseMove(firstItem)
        tryCompare(firstItem, "highlighted", true)
        verify(Qt.colorEqual(firstItem.background.color, Style.colors.brandColor))
        menu.close()
        tryCompare(menu, "visible", false)
    }

    function test_fades() {
        menu.popup(testCase, 10, 10)
        verify(menu.enter.running)
        verify(menu.opacity < 1.0)
        tryCompare(menu, "opacity", 1.0)
        tryCompare(menu, "opened", true)
        menu.close()
        verify(menu.exit.running)
        verify(menu.visible)
        tryCompare(menu, "visible", false)
    }

    function test_itemLabelColour_data() {
        return [
            { tag: "enabled", enabled: true, colour: Style.colors.textColor },
            { tag: "disabled", enabled: false, colour: Style.colors.componentDisabledColor }
        ]
    }

    function test_itemLabelColour(data) {
        const item = createTemporaryObject(itemComponent, testCase, { enabled: data.enabled })
        verify(Qt.colorEqual(item.contentItem.color, data.colour))
        compare(item.contentItem.elide, Text.ElideRight)
    }

    function test_itemSettings() {
        const item = createTemporaryObject(itemComponent, testCase)
        compare(item.implicitHeight, 41)
        compare(item.hoverEnabled, true)
        compare(item.font.family, Style.paragraphFont)
        compare(item.font.pixelSize, 14)
        compare(item.radius, 3)
        compare(item.background.radius, 3)
        compare(item.horizontalAlignment, Text.AlignLeft)
        item.horizontalAlignment = Text.AlignHCenter
        compare(item.contentItem.horizontalAlignment, Text.AlignHCenter)
    }

    function test_itemHighlight_data() {
        return [
            { tag: "resting", highlighted: false, colour: "transparent" },
            { tag: "highlighted", highlighted: true, colour: Style.colors.brandColor }
        ]
    }

    function test_itemHighlight(data) {
        const item = createTemporaryObject(itemComponent, testCase, { highlighted: data.highlighted })
        const background = item.background
        verify(Qt.colorEqual(background.color, data.colour))
        // Inset on every side.
        compare(background.x, Style.smallMargin)
        compare(background.y, Style.smallMargin)
        compare(background.width, item.width - 2 * Style.smallMargin)
        compare(background.height, item.height - 2 * Style.smallMargin)
    }

    function cleanup() {
        menu.close()
        keyMenu.close()
        tryCompare(keyMenu, "visible", false)
        tryCompare(menu, "visible", false)
    }

    // The text of the highlighted entry, "" when none is.
    function highlighted() {
        for (let i = 0; i < keyMenu.count; ++i) {
            const item = keyMenu.itemAt(i)
            if (item.highlighted === true)
                return item.text
        }
        return ""
    }

    function openByKey(key) {
        opener.forceActiveFocus(Qt.TabFocusReason)
        keyClick(key)
        tryCompare(keyMenu, "opened", true)
    }

    function test_keyOpensOnTheFirstEntry_data() {
        return [
            { tag: "Space", key: Qt.Key_Space },
            { tag: "Return", key: Qt.Key_Return },
            { tag: "Enter", key: Qt.Key_Enter }
        ]
    }

    function test_keyOpensOnTheFirstEntry(data) {
        openByKey(data.key)
        compare(highlighted(), "New")
        verify(keyMenu.itemAt(0).activeFocus, "the first entry has the keys")
        // A later click is no key's: the menu opens with nothing highlighted.
        keyMenu.close()
        tryCompare(keyMenu, "visible", false)
        mouseClick(opener)
        tryCompare(keyMenu, "opened", true)
        compare(highlighted(), "", "a later click is no key's")
    }

    function test_pointerOpensWithNothingHighlighted() {
        opener.forceActiveFocus(Qt.TabFocusReason)
        mouseClick(opener)
        tryCompare(keyMenu, "opened", true)
        compare(highlighted(), "")
    }

    function test_keysMove_data() {
        return [
            { tag: "Down", keys: [Qt.Key_Down], entry: "Open" },
            { tag: "Down past the separator and the disabled entry", keys: [Qt.Key_Down, Qt.Key_Down], entry: "Export" },
            { tag: "Up from the first goes round to the last", keys: [Qt.Key_Up], entry: "Quit" },
            { tag: "Down from the last goes round to the first", keys: [Qt.Key_End, Qt.Key_Down], entry: "New" },
            { tag: "Up past the disabled entry and the separator", keys: [Qt.Key_End, Qt.Key_Up, Qt.Key_Up],
              entry: "Open" },
            { tag: "End", keys: [Qt.Key_End], entry: "Quit" },
            { tag: "Home", keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Home], entry: "New" },
            { tag: "opened by the pointer, Down", pointer: true, keys: [Qt.Key_Down], entry: "New" },
            { tag: "opened by the pointer, Up", pointer: true, keys: [Qt.Key_Up], entry: "Quit" },
            { tag: "opened by the pointer, End", pointer: true, keys: [Qt.Key_End], entry: "Quit" },
            { tag: "opened by the pointer, Home", pointer: true, keys: [Qt.Key_Home], entry: "New" }
        ]
    }

    function test_keysMove(data) {
        if (data.pointer) {
            mouseClick(opener)
            tryCompare(keyMenu, "opened", true)
        } else {
            openByKey(Qt.Key_Space)
        }
        for (const key of data.keys)
            keyClick(key)
        compare(highlighted(), data.entry)
        compare(keyMenu.opened, true)
        // The entry highlighted is the one that takes Enter.
        const chosen = []
        const entry = keyMenu.itemAt(keyMenu.currentIndex)
        entry.triggered.connect(() => chosen.push(entry.text))
        keyClick(Qt.Key_Return)
        compare(chosen, [data.entry])
        tryCompare(keyMenu, "visible", false)
    }

    // The WCAG contrast ratio of two colours.
    function contrast(first, second) {
        const luminance = colour => {
            const linear = value => value <= 0.03928 ? value / 12.92 : Math.pow((value + 0.055) / 1.055, 2.4)
            const c = Qt.color(colour)
            return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b)
        }
        const a = luminance(first)
        const b = luminance(second)
        return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
    }

    // The highlight stands out from the panel, and its text from the highlight.
    function test_highlightHasContrast() {
        const item = createTemporaryObject(itemComponent, testCase, { highlighted: true })
        const fill = item.background.color
        const panel = keyMenu.background.color
        verify(contrast(fill, panel) >= 3, `highlight against the panel: ${contrast(fill, panel).toFixed(2)}`)
        verify(contrast(item.contentItem.color, fill) >= 4.5,
               `text against the highlight: ${contrast(item.contentItem.color, fill).toFixed(2)}`)
    }
}
