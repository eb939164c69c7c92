import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/Components"

// The library's menu and its items: panel, fades, item highlight and label colours.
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
        verify(Qt.colorEqual(firstItem.background.color, Style.colors.secondaryBackgroundColor))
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
            { tag: "highlighted", highlighted: true, colour: Style.colors.secondaryBackgroundColor }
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
}
