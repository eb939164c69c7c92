import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/Components"

// The framed text button and the glyph button: shape, colours by state, keys, tool tip, shadow.
K7vTestCase {
    id: testCase

    name: "Buttons"
    when: windowShown
    // A test case hides itself by default; the controls under test must be drawn and reach the mouse.
    visible: true
    width: 400
    height: 300

    Component {
        id: buttonComponent

        K7vButton {}
    }

    Component {
        id: iconButtonComponent

        K7vIconButton {
            text: Style.icons.gear
            font.family: Style.iconFont
            font.pixelSize: 20
        }
    }

    Component {
        id: tabButtonComponent

        K7vTabButton {
            width: 60
            height: 30
            text: Style.icons.home
            font.family: Style.iconFont
            tabBackground.radiusAlignment: Qt.AlignBottom
            tabBackground.radius: 15
            tabBackground.color: Style.colors.tabButtonColor
        }
    }

    // Holds the focus away from the button under test.
    Item {
        id: focusSink
    }

    // Moved at each step: a frame with a changed item, as live values give every frame.
    Rectangle {
        id: ticker

        x: 300
        width: 10
        height: 10
    }

    SignalSpy {
        id: clickSpy

        signalName: "clicked"
    }

    function createButton(kind, properties) {
        const component = kind === "icon" ? iconButtonComponent : buttonComponent
        const button = createTemporaryObject(component, testCase, properties || {})
        verify(button)
        clickSpy.clear()
        clickSpy.target = button
        return button
    }

    function frameOf(button) {
        const frame = findChild(button, "buttonFrame")
        verify(frame)
        return frame
    }

    function test_shape_data() {
        return [
            { tag: "circular", type: Style.buttonTypes.circularBg, height: 40, width: 40, radius: 40 },
            { tag: "circular with own radius", type: Style.buttonTypes.circularBg, height: 40, width: 40, radius: 5,
              ownRadius: 5 },
            { tag: "square", type: Style.buttonTypes.squareBg, height: 40, radius: 10 },
            { tag: "basicIcon", type: Style.buttonTypes.basicIcon, height: 40, radius: 10 }
        ]
    }

    function test_shape(data) {
        const properties = { buttonType: data.type, height: data.height }
        if (data.ownRadius !== undefined)
            properties.radius = data.ownRadius
        const button = createButton("text", properties)
        compare(button.radius, data.radius)
        compare(frameOf(button).radius, data.radius)
        compare(button.width, data.width !== undefined ? data.width : button.implicitWidth)
        compare(button.implicitWidth, button.contentItem.implicitWidth + 20)
    }

    function test_implicitHeight_data() {
        return [
            { tag: "square", type: Style.buttonTypes.squareBg, added: 7.5 },
            { tag: "circular", type: Style.buttonTypes.circularBg, added: 15 }
        ]
    }

    function test_implicitHeight(data) {
        const button = createButton("text", { buttonType: data.type })
        compare(button.implicitHeight, button.contentItem.implicitHeight + data.added)
    }

    function test_defaults() {
        const button = createButton("text")
        compare(button.text, "Button")
        compare(button.font.family, Style.headingFont)
        compare(button.font.pixelSize, 15)
        compare(button.font.bold, false)
        compare(button.borderWidth, 2)
        compare(button.buttonType, Style.buttonTypes.squareBg)
        compare(button.raised, false)
        compare(button.ToolTip.delay, Style.tooltip.delay)
        compare(button.ToolTip.timeout, Style.tooltip.timeout)
        verify(Qt.colorEqual(button.contentItem.color, Style.colors.textColor))
        verify(Qt.colorEqual(frameOf(button).color, Style.colors.backgroudColor))
        verify(Qt.colorEqual(frameOf(button).border.color, Style.colors.brandColor))
    }

    function test_keyClicksOnlyWithFocus_data() {
        let rows = []
        for (const kind of ["text", "icon"]) {
            for (const focused of [true, false]) {
                rows.push({ tag: kind + " return " + (focused ? "focused" : "unfocused"), kind: kind,
                            key: Qt.Key_Return, modifiers: Qt.NoModifier, focused: focused })
                rows.push({ tag: kind + " keypad enter " + (focused ? "focused" : "unfocused"), kind: kind,
                            key: Qt.Key_Enter, modifiers: Qt.KeypadModifier, focused: focused })
            }
        }
        return rows
    }

    function test_keyClicksOnlyWithFocus(data) {
        const button = createButton(data.kind)
        if (data.focused)
            button.forceActiveFocus(Qt.TabFocusReason)
        else
            focusSink.forceActiveFocus()
        compare(button.activeFocus, data.focused)
        keyPress(data.key, data.modifiers)
        compare(clickSpy.count, data.focused ? 1 : 0)
        compare(button.down, false)
        keyRelease(data.key, data.modifiers)
        compare(clickSpy.count, data.focused ? 1 : 0)
        keyClick(data.key, data.modifiers)
        compare(clickSpy.count, data.focused ? 2 : 0)
    }

    // The tab is the icon button on a shape that its user rounds on one side.
    function test_tabButtonOnItsShape() {
        const tab = createTemporaryObject(tabButtonComponent, testCase, { x: 20, y: 20 })
        verify(tab)
        compare(tab.background, tab.tabBackground)
        waitForRendering(tab)
        const image = grabImage(tab)
        verify(Qt.colorEqual(image.pixel(1, 1), Style.colors.tabButtonColor), "top corners stay square")
        verify(!Qt.colorEqual(image.pixel(1, 28), Style.colors.tabButtonColor), "bottom corners are rounded")
        clickSpy.clear()
        clickSpy.target = tab
        tab.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        compare(clickSpy.count, 1)
        tab.enabled = false
        verify(Qt.colorEqual(tab.contentItem.color, tab.disabledColor))
    }

    function test_pressedFill() {
        const button = createButton("text", { x: 10, y: 10 })
        const frame = frameOf(button)
        mousePress(button)
        verify(button.down)
        verify(Qt.colorEqual(frame.color, Style.colors.secondaryBackgroundColor))
        waitForRendering(button)
        const pressedImage = grabImage(button)
        verify(Qt.colorEqual(pressedImage.pixel(button.width / 2, 4), Style.colors.secondaryBackgroundColor))
        mouseRelease(button)
        verify(Qt.colorEqual(frame.color, Style.colors.backgroudColor))
        compare(clickSpy.count, 1)
    }

    function test_hoverBorder() {
        const button = createButton("text", { borderColorHover: "#123456" })
        mouseMove(button)
        tryCompare(button, "hovered", true)
        verify(Qt.colorEqual(frameOf(button).border.color, "#123456"))
    }

    function test_keyboardFocusBorder() {
        const button = createButton("text", { borderColorHover: "#123456" })
        button.forceActiveFocus(Qt.TabFocusReason)
        verify(button.visualFocus)
        verify(Qt.colorEqual(frameOf(button).border.color, "#123456"))
    }

    function test_disabledButtonColours_data() {
        return [
            { tag: "resting", hover: false },
            { tag: "hovered", hover: true }
        ]
    }

    function test_disabledButtonColours(data) {
        const button = createButton("text", { enabled: false })
        if (data.hover)
            mouseMove(button)
        verify(Qt.colorEqual(button.contentItem.color, Style.colors.componentDisabledColor))
        verify(Qt.colorEqual(frameOf(button).border.color, Style.colors.componentDisabledColor))
    }

    function test_buttonTextColourReplacesTheRule() {
        const button = createButton("text", { buttonTextColor: "#ff0000", enabled: false })
        verify(Qt.colorEqual(button.contentItem.color, "#ff0000"))
    }

    function test_iconGlyphColour_data() {
        return [
            { tag: "resting", enabled: true, hover: false, focus: false, expected: "color" },
            { tag: "hovered", enabled: true, hover: true, focus: false, expected: "hoverColor" },
            { tag: "tab focus", enabled: true, hover: false, focus: true, expected: "hoverColor" },
            { tag: "disabled", enabled: false, hover: false, focus: false, expected: "disabledColor" },
            { tag: "disabled hovered", enabled: false, hover: true, focus: false, expected: "disabledColor" }
        ]
    }

    function test_iconGlyphColour(data) {
        const button = createButton("icon", { enabled: data.enabled, color: "#111111", hoverColor: "#222222",
                                              disabledColor: "#333333" })
        if (data.hover) {
            mouseMove(button)
            if (data.enabled)
                tryCompare(button, "hovered", true)
        }
        if (data.focus) {
            button.forceActiveFocus(Qt.TabFocusReason)
            verify(button.visualFocus)
        }
        verify(Qt.colorEqual(button.contentTextItem.color, button[data.expected]),
               button.contentTextItem.color + " is not " + data.expected)
    }

    function test_iconButtonIsItsGlyph() {
        const button = createButton("icon")
        compare(button.implicitWidth, button.contentTextItem.implicitWidth)
        compare(button.implicitHeight, button.contentTextItem.implicitHeight)
        compare(button.contentTextItem.width, button.width)
        compare(button.contentTextItem.height, button.height)
        verify(Qt.colorEqual(button.background.color, "transparent"))
        verify(Qt.colorEqual(button.contentTextItem.color, Style.colors.iconColor))
    }

    function test_iconButtonShowsThePointingHandWhileEnabled() {
        const button = createButton("icon")
        compare(pointerProbe.cursorShape(button), Qt.PointingHandCursor)
        button.enabled = false
        compare(pointerProbe.cursorShape(button), Qt.ArrowCursor)
        button.enabled = true
        compare(pointerProbe.cursorShape(button), Qt.PointingHandCursor)
    }

    // Qt Quick hovers the items under a resting pointer again at each frame that changes the scene;
    // what it keeps of that must not grow frame by frame while nobody moves the mouse.
    function test_restingPointerOverAnIconButtonKeepsNothingPerFrame() {
        const button = createButton("icon", { x: 20, y: 20 })
        mouseMove(button)
        tryCompare(button, "hovered", true)
        const before = pointerProbe.deliveryTargets()
        for (let frame = 0; frame < 20; ++frame) {
            ticker.y = frame % 2
            waitForRendering(testCase)
        }
        verify(button.hovered)
        compare(pointerProbe.deliveryTargets(), before)
    }

    function test_toolTip_data() {
        return [
            { tag: "text button without tip", kind: "text", tip: "" },
            { tag: "text button with tip", kind: "text", tip: "Apply" },
            { tag: "icon button without tip", kind: "icon", tip: "" },
            { tag: "icon button with tip", kind: "icon", tip: "Settings" }
        ]
    }

    function test_toolTip(data) {
        const button = createButton(data.kind, { toolTip: data.tip, x: 50, y: 50 })
        mouseMove(button)
        tryCompare(button, "hovered", true)
        if (data.tip === "") {
            wait(Style.tooltip.delay * 2)
            compare(button.ToolTip.visible, false)
            verify(!button.ToolTip.toolTip.visible)
        } else {
            compare(button.ToolTip.text, data.tip)
            compare(button.ToolTip.delay, Style.tooltip.delay)
            compare(button.ToolTip.timeout, Style.tooltip.timeout)
            tryCompare(button.ToolTip.toolTip, "visible", true)
        }
        mouseMove(testCase, 1, 1)
        tryCompare(button, "hovered", false)
    }

    // The tip goes by itself, no sooner than its timeout after the hover began (less the 5 % a
    // coarse timer may fire early), however long a loaded machine takes.
    function test_toolTipHidesAfterTimeout() {
        const button = createButton("icon", { toolTip: "Settings", x: 50, y: 50 })
        const hovered = Date.now()
        mouseMove(button)
        const tip = button.ToolTip.toolTip
        tryCompare(tip, "visible", true)
        tryCompare(tip, "visible", false, 60000)
        const elapsed = Date.now() - hovered
        verify(elapsed >= 0.95 * Style.tooltip.timeout, "hidden after " + elapsed + " ms")
        verify(button.hovered)
    }

    function test_shadowFollowsRaised_data() {
        return [
            { tag: "flat", raised: false },
            { tag: "raised", raised: true }
        ]
    }

    function test_shadowFollowsRaised(data) {
        const button = createButton("text", { raised: data.raised })
        const shadow = findChild(button, "buttonShadow")
        verify(shadow)
        compare(shadow.visible, data.raised)
        compare(shadow.verticalOffset, 2)
        compare(shadow.horizontalOffset, 0)
        compare(shadow.radius, 5)
        compare(shadow.samples, 11)
    }
}
