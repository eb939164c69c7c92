import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/Components"

// The search box and the widget panel: typing, clearing, focus and the clear glyph's fade; the
// panel's sizes, its header and the widgets it loads.
Item {
    id: scene

    width: 400
    height: 400

    Component {
        id: panelComponent

        WidgetPanel {
            width: 120
        }
    }

    Component {
        id: headerItemComponent

        Rectangle {
            objectName: "headerItem"
            width: 20
            height: 10
        }
    }

    SearchBox {
        id: searchBox

        x: 10
        y: 10
        width: 200
    }

    TextField {
        id: otherField

        x: 10
        y: 60
        width: 100
    }

    K7vTestCase {
        id: testCase

        readonly property string labelWidget: Qt.resolvedUrl("widgets/LabelWidget.qml")
        readonly property string plainWidget: Qt.resolvedUrl("widgets/PlainWidget.qml")

        name: "Panels"
        when: windowShown

        function searchField() {
            return findChild(searchBox, "searchField")
        }

        function clearGlyph() {
            return findChild(searchBox, "clearGlyph")
        }

        function init() {
            searchBox.searchString = ""
            tryCompare(clearGlyph(), "opacity", 0)
            otherField.forceActiveFocus()
        }

        function test_searchBoxLook() {
            const field = searchField()
            compare(field.placeholderText, "Search")
            compare(field.font.family, Style.buttonFont)
            verify(Qt.colorEqual(field.color, Style.colors.textColor))
            compare(field.selectByMouse, true)
            compare(field.background.radius, 10)
            compare(field.background.border.width, 2)
            verify(Qt.colorEqual(field.background.color, Style.colors.backgroudColor))
            verify(Qt.colorEqual(field.background.border.color, Style.colors.brandColor))
            compare(field.rightPadding, clearGlyph().width + 2 * Style.mediumMargin)
            compare(clearGlyph().text, Style.icons.timesCircle)
            compare(clearGlyph().font.family, Style.iconFont)
            compare(clearGlyph().x + clearGlyph().width, searchBox.width - Style.mediumMargin)
            compare(searchBox.implicitHeight, field.implicitHeight)
        }

        function test_typingShowsTheClearGlyph() {
            mouseClick(searchField())
            verify(searchBox.activeFocus)
            verify(Qt.colorEqual(searchField().background.border.color, Style.colors.highlightColor))
            keyClick(Qt.Key_A)
            compare(searchBox.searchActive, true)
            // The glyph fades in rather than jumping.
            verify(clearGlyph().opacity < 1)
            keyClick(Qt.Key_B)
            compare(searchBox.searchString, "ab")
            tryCompare(clearGlyph(), "opacity", 1)
            const fade = searchBox.transitions[0].animations[0]
            compare(fade.duration, 250)
            compare(fade.easing.type, Easing.Linear)
        }

        function test_clickingTheGlyphClears() {
            searchBox.searchString = "channel 4"
            tryCompare(clearGlyph(), "opacity", 1)
            verify(!searchBox.activeFocus)
            mouseClick(clearGlyph())
            compare(searchBox.searchString, "")
            compare(searchBox.searchActive, false)
            verify(searchBox.activeFocus)
            verify(clearGlyph().opacity > 0)
            tryCompare(clearGlyph(), "opacity", 0)
        }

        // Escape clears the search; the field keeps the keyboard.
        function test_escapeClearsAndKeepsFocus() {
            mouseClick(searchField())
            keyClick(Qt.Key_X)
            verify(Qt.colorEqual(searchField().background.border.color, Style.colors.highlightColor))
            keyClick(Qt.Key_Escape)
            compare(searchBox.searchString, "")
            verify(searchBox.activeFocus)
        }

        function test_searchStringFromOutside_data() {
            return [
                { tag: "text", text: "Rx 12", active: true },
                { tag: "empty", text: "", active: false }
            ]
        }

        function test_searchStringFromOutside(data) {
            searchBox.searchString = "before"
            searchBox.searchString = data.text
            compare(searchField().text, data.text)
            compare(searchBox.searchActive, data.active)
            tryCompare(clearGlyph(), "opacity", data.active ? 1 : 0)
        }

        function test_backgroundColour() {
            searchBox.backgroundColor = "#123456"
            verify(Qt.colorEqual(searchField().background.color, "#123456"))
            searchBox.backgroundColor = Style.colors.backgroudColor
        }

        function test_panelImplicitHeight_data() {
            return [
                { tag: "defaults with a 200-high widget", properties: {}, widgetHeight: undefined, expected: 224 },
                { tag: "18 / 111 / 3", properties: { headerHeight: 18, widgetMargin: 3 }, widgetHeight: 111,
                  expected: 135 },
                { tag: "30 / 50 / 5", properties: { headerHeight: 30, widgetMargin: 5 }, widgetHeight: 50,
                  expected: 90 }
            ]
        }

        function test_panelImplicitHeight(data) {
            const panel = createTemporaryObject(panelComponent, scene, data.properties)
            panel.setSource(labelWidget, { label: "Tx" })
            if (data.widgetHeight !== undefined)
                panel.widgetHeight = data.widgetHeight
            const widget = findChild(panel, "widgetLoader").item
            verify(widget)
            compare(panel.implicitHeight, data.expected)
            compare(panel.height, data.expected)
            compare(widget.height, panel.widgetHeight)
            compare(widget.width, panel.width)
        }

        function test_panelLook() {
            const panel = createTemporaryObject(panelComponent, scene)
            compare(panel.radius, 10)
            verify(Qt.colorEqual(panel.color, "#3D3D3D"))
            verify(Qt.colorEqual(panel.headerColor, "#242424"))
            compare(panel.headerHeight, 18)
            compare(panel.widgetMargin, 3)
        }

        function test_panelHeaderGeometry_data() {
            return [
                { tag: "no border", border: 0 },
                { tag: "1-pixel border", border: 1 },
                { tag: "3-pixel border", border: 3 }
            ]
        }

        function test_panelHeaderGeometry(data) {
            const panel = createTemporaryObject(panelComponent, scene, { "border.width": data.border })
            panel.setSource(plainWidget)
            const header = findChild(panel, "header")
            const loader = findChild(panel, "widgetLoader")
            compare(header.y, data.border)
            compare(header.x, data.border)
            compare(header.width, panel.width - 2 * data.border)
            compare(header.height, panel.headerHeight - data.border)
            compare(header.radius, panel.radius)
            compare(header.radiusAlignment, Qt.AlignTop)
            compare(header.secondaryRadius, 0)
            compare(loader.x, 0)
            compare(loader.width, panel.width)
            compare(loader.y, header.y + header.height + panel.widgetMargin)
        }

        function test_headerContentLiesInTheHeader() {
            const panel = createTemporaryObject(panelComponent, scene)
            const item = headerItemComponent.createObject(null)
            panel.headerContent = [item]
            const header = findChild(panel, "header")
            let ancestor = item.parent
            while (ancestor && ancestor !== header)
                ancestor = ancestor.parent
            compare(ancestor, header)
            compare(panel.headerContent.length, 1)
            // The header keeps its squared-off bottom corners.
            verify(header.children.length > 1)
        }

        function test_setSourceAlwaysRecreates() {
            const panel = createTemporaryObject(panelComponent, scene)
            const loader = findChild(panel, "widgetLoader")
            panel.setSource(labelWidget, { label: "first" })
            const first = loader.item
            compare(first.label, "first")
            first.clicks = 3
            panel.setSource(labelWidget, { label: "second" })
            const second = loader.item
            verify(second !== first)
            compare(second.label, "second")
            compare(second.clicks, 0)
            compare(String(panel.source), labelWidget)
            compare(panel.implicitHeight, 224)
        }

        function test_sourceAloneLoadsWithoutProperties() {
            const panel = createTemporaryObject(panelComponent, scene)
            panel.source = plainWidget
            const loader = findChild(panel, "widgetLoader")
            verify(loader.item)
            compare(panel.widgetHeight, 200)
        }

        function test_noWidgetLeavesTheHeader_data() {
            return [
                { tag: "empty", source: "", warning: null },
                { tag: "missing file", source: Qt.resolvedUrl("widgets/NoSuchWidget.qml"),
                  warning: /NoSuchWidget\.qml/ }
            ]
        }

        function test_noWidgetLeavesTheHeader(data) {
            const panel = createTemporaryObject(panelComponent, scene)
            panel.setSource(labelWidget, { label: "loaded" })
            compare(panel.widgetHeight, 200)
            if (data.warning)
                ignoreWarning(data.warning)
            panel.setSource(data.source, { label: "gone" })
            const loader = findChild(panel, "widgetLoader")
            verify(!loader.item || loader.item.label === undefined, "the widget is still there")
            compare(String(panel.source), "")
            compare(panel.widgetHeight, 0)
            compare(panel.implicitHeight, panel.headerHeight + 2 * panel.widgetMargin)
            verify(findChild(panel, "header").visible)
        }

        function test_shadowsFollowTheStyle_data() {
            return [
                { tag: "search box", owner: "searchBox", name: "fieldShadow", offset: 2, blur: 0 },
                { tag: "widget panel", owner: "panel", name: "headerShadow", offset: 1, blur: 0.1 }
            ]
        }

        function test_shadowsFollowTheStyle(data) {
            const owner = data.owner === "searchBox" ? searchBox : createTemporaryObject(panelComponent, scene)
            const shadow = findChild(owner, data.name)
            verify(shadow)
            compare(Style.dropShadowEnabled, true)
            compare(shadow.visible, true)
            compare(shadow.verticalOffset, data.offset)
            compare(shadow.blur, data.blur)
            verify(Qt.colorEqual(shadow.color, Style.colors.shadowColor))
            // The software renderer these tests draw with cannot run the effect: it is never made.
            compare(shadow.drawn, false)
            compare(shadow.children.length, 1)
            compare(shadow.children[0].item, null)
        }
    }
}
