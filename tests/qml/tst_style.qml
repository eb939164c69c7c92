import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle

// The style singleton as the views read it, its tool tip and text field, and the fonts start-up
// registers for it.
K7vTestCase {
    id: testCase

    name: "Style"
    when: windowShown
    width: 400
    height: 300

    Button {
        id: hintedButton

        text: "Hint"
        ToolTip.text: "A hint"
    }

    TextField {
        id: textField

        placeholderText: "Search"
    }

    TextMetrics {
        id: metrics

        text: "Tessaphon 470.150"
    }

    function test_member_data() {
        return [
            { tag: "k7vLightBlue", value: Style.k7vLightBlue, expected: "#00AFEF" },
            { tag: "k7vDarkBlue", value: Style.k7vDarkBlue, expected: "#0069B1" },
            { tag: "chargeStateChargingColor", value: Style.chargeStateChargingColor, expected: "#E4D020" },
            { tag: "unitsFontSizeDelta", value: Style.unitsFontSizeDelta, expected: 3 },
            { tag: "unitsSeparation", value: Style.unitsSeparation, expected: 5 },
            { tag: "titleFont", value: Style.titleFont, expected: "BankGothic" },
            { tag: "paragraphFont", value: Style.paragraphFont, expected: "Open Sans" },
            { tag: "headingFont", value: Style.headingFont, expected: "Play" },
            { tag: "buttonFont", value: Style.buttonFont, expected: "Play" },
            { tag: "iconFont", value: Style.iconFont, expected: "Font Awesome 5 Free" },
            { tag: "brandFont", value: Style.brandFont, expected: "Font Awesome 5 Brands" },
            { tag: "k7vIconFont", value: Style.k7vIconFont, expected: "K7vIconFont" },
            { tag: "listViewHeaderHeight", value: Style.listViewHeaderHeight, expected: 50 },
            { tag: "listViewFooterHeight", value: Style.listViewFooterHeight, expected: 40 },
            { tag: "listViewDelegateHeight", value: Style.listViewDelegateHeight, expected: 40 },
            { tag: "listViewDelegateFontSize", value: Style.listViewDelegateFontSize, expected: 20 },
            { tag: "smallMargin", value: Style.smallMargin, expected: 5 },
            { tag: "mediumMargin", value: Style.mediumMargin, expected: 10 },
            { tag: "largeMargin", value: Style.largeMargin, expected: 15 },
            { tag: "dropDownListItems", value: Style.dropDownListItems, expected: 4 },
            { tag: "dropDownListItemsHighDensity", value: Style.dropDownListItemsHighDensity, expected: 8 },
            { tag: "delegateHeightHighDensity", value: Style.delegateHeightHighDensity, expected: 28 },
            { tag: "gridElementRadius", value: Style.gridElementRadius, expected: 5 },
            { tag: "tooltip.delay", value: Style.tooltip.delay, expected: 250 },
            { tag: "tooltip.timeout", value: Style.tooltip.timeout, expected: 5000 },
            { tag: "buttonTypes.basicIcon", value: Style.buttonTypes.basicIcon, expected: 0 },
            { tag: "buttonTypes.circularBg", value: Style.buttonTypes.circularBg, expected: 1 },
            { tag: "buttonTypes.squareBg", value: Style.buttonTypes.squareBg, expected: 2 },
            { tag: "refRectangleVisible", value: Style.refRectangleVisible, expected: false },
            { tag: "refRectangleBorderColor", value: Style.refRectangleBorderColor, expected: "blue" },
            { tag: "refRectangleBorderWidth", value: Style.refRectangleBorderWidth, expected: 1 },
            { tag: "refRectangleColor", value: Style.refRectangleColor, expected: "transparent" },
            { tag: "groupListColorKey", value: Style.groupListColorKey, expected: "color" },
            { tag: "noShadowOptionId", value: Style.noShadowOptionId, expected: "--no-shadow" },
            { tag: "highlightColor", value: Style.colors.highlightColor, expected: "#00AFEF" },
            { tag: "brandColor", value: Style.colors.brandColor, expected: "#0069B1" },
            { tag: "foregroundColor", value: Style.colors.foregroundColor, expected: "#ffffff" },
            { tag: "backgroudColor", value: Style.colors.backgroudColor, expected: "#000000" },
            { tag: "offLEDColor", value: Style.colors.offLEDColor, expected: "#808080" },
            { tag: "greenLEDColor", value: Style.colors.greenLEDColor, expected: "#36D936" },
            { tag: "yellowLEDColor", value: Style.colors.yellowLEDColor, expected: "#FFE500" },
            { tag: "orangeLEDColor", value: Style.colors.orangeLEDColor, expected: "#E98F09" },
            { tag: "redLEDColor", value: Style.colors.redLEDColor, expected: "#FF0000" },
            { tag: "componentBaseColor", value: Style.colors.componentBaseColor, expected: "#515151" },
            { tag: "applicationBackground", value: Style.colors.applicationBackground, expected: "#2B2B2B" },
            { tag: "textPrimaryBackgroundColor", value: Style.colors.textPrimaryBackgroundColor, expected: "#404040" },
            { tag: "secondaryBackgroundColor", value: Style.colors.secondaryBackgroundColor, expected: "#262626" },
            { tag: "tertiaryBackgroundColor", value: Style.colors.tertiaryBackgroundColor, expected: "#202020" },
            { tag: "textColor", value: Style.colors.textColor, expected: "#ffffff" },
            { tag: "iconColor", value: Style.colors.iconColor, expected: "#ffffff" },
            { tag: "hoverColor", value: Style.colors.hoverColor, expected: "#00AFEF" },
            { tag: "shadowColor", value: Style.colors.shadowColor, expected: "#000000" },
            { tag: "errorColor", value: Style.colors.errorColor, expected: "#DD3131" },
            { tag: "componentDisabledColor", value: Style.colors.componentDisabledColor, expected: "#5D5D5D" },
            { tag: "componentBorderColor", value: Style.colors.componentBorderColor, expected: "#262626" },
            { tag: "white", value: Style.colors.white, expected: "#FFFFFF" },
            { tag: "groupColorDefault", value: Style.colors.groupColorDefault, expected: "#989798" },
            { tag: "tabColorDefault", value: Style.colors.tabColorDefault, expected: "#989798" },
            { tag: "chartAxisColor", value: Style.colors.chartAxisColor, expected: "#707070" },
            { tag: "tabButtonColor", value: Style.colors.tabButtonColor, expected: "#606060" },
            { tag: "placeHolderTextColor", value: Style.colors.placeHolderTextColor, expected: "#888888" }
        ]
    }

    function test_member(data) {
        compare(data.value, data.expected)
    }

    function test_warningColorIsAColour() {
        verify(Qt.colorEqual(Style.warningColor, "#FFC107"))
    }

    function test_glyph_data() {
        const own = { triangleDown: 0xE000, notification: 0xE001, quickAddPanel: 0xE002, groupControl: 0xE003,
                      showConfig: 0xE004, hideRx: 0xE005, showRx: 0xE006, triangleUp: 0xE007,
                      triangleLeft: 0xE008, triangleRight: 0xE009, panelSort: 0xE010 }
        const solid = { angleDown: 0xF107, arrowLeft: 0xF060, bell: 0xF0F3, bolt: 0xF0E7, caretDown: 0xF0D7,
                        caretLeft: 0xF0D9, caretRight: 0xF0DA, check: 0xF00C, circle: 0xF111, close: 0xF00D,
                        cog: 0xF013, copy: 0xF0C5, ellipsisV: 0xF142, eye: 0xF06E, eyeSlash: 0xF070, feed: 0xF09E,
                        gear: 0xF013, home: 0xF015, infoCircle: 0xF05A, lightbulbO: 0xF0EB, link: 0xF0C1,
                        lock: 0xF023, navicon: 0xF0C9, plusSquare: 0xF0FE, question: 0xF128, remove: 0xF00D,
                        road: 0xF018, save: 0xF0C7, search: 0xF002, signal: 0xF012, thumbTack: 0xF08D,
                        timesCircle: 0xF057, toggleOff: 0xF204, toggleOn: 0xF205, trash: 0xF1F8, trashAlt: 0xF2ED,
                        unlock: 0xF09C, unlockAlt: 0xF13E, editPencil: 0xF304, lockOpen: 0xF3C1, tools: 0xF7D9,
                        expand: 0xF424, gripLines: 0xF7A4, searchLocate: 0xF689, compress: 0xF422, ethernet: 0xF6FF }
        let rows = []
        for (const key in own)
            rows.push({ tag: key, code: own[key], family: Style.k7vIconFont })
        for (const key in solid)
            rows.push({ tag: key, code: solid[key], family: Style.iconFont })
        rows.push({ tag: "usb", code: 0xF287, family: Style.brandFont })
        return rows
    }

    // Each glyph is the one character of its code and draws with some width in its own face.
    function test_glyph(data) {
        const glyph = Style.icons[data.tag]
        compare(glyph.length, 1)
        compare(glyph.charCodeAt(0), data.code)
        metrics.font.family = data.family
        metrics.font.pixelSize = 20
        metrics.text = glyph
        verify(metrics.advanceWidth > 0, data.tag + " has no width in " + data.family)
    }

    function test_sharedGlyphs() {
        compare(Style.icons.close, Style.icons.remove)
        compare(Style.icons.cog, Style.icons.gear)
    }

    function test_groupColours() {
        const expected = ["#00AFEF", "#0069B1", "#ffbf00", "#EE9D16", "#0000FE", "#010080", "#C29200", "#936812",
                          "#934379", "#451E5D", "#88CC7E", "#087829", "#BB0000", "#6B0000", "teal", ""]
        compare(Style.colors.groupColors.count, expected.length)
        for (let row = 0; row < expected.length; ++row)
            compare(Style.colors.groupColors.get(row)[Style.groupListColorKey], expected[row], "row " + row)
    }

    function test_boundColoursFollowTheirSources() {
        // The three bound colours read their sources; the sources keep their values.
        compare(Style.colors.textColor, Style.colors.foregroundColor)
        compare(Style.colors.iconColor, Style.colors.foregroundColor)
        compare(Style.colors.hoverColor, Style.colors.highlightColor)
    }

    function test_shadowsAreOnWithoutTheOption() {
        compare(Style.dropShadowEnabled, true)
    }

    function test_loadedFamilies() {
        const families = Qt.fontFamilies()
        for (const family of ["Open Sans", "Play", "Font Awesome 5 Free", "Font Awesome 5 Brands", "K7vIconFont"])
            verify(families.indexOf(family) >= 0, family + " is not loaded")
    }

    // "BankGothic" has no font file of its own: start-up maps it to the Jura face.
    function test_titleFaceIsJura() {
        const jura = Qt.fontFamilies().filter(family => family.startsWith("Jura"))
        verify(jura.length > 0, "no Jura face is loaded")
        metrics.text = "Tessaphon 470.150"
        metrics.font.pixelSize = 30
        metrics.font.family = jura[0]
        const juraWidth = metrics.advanceWidth
        metrics.font.family = Style.titleFont
        compare(metrics.advanceWidth, juraWidth)
        metrics.font.family = Style.paragraphFont
        verify(metrics.advanceWidth !== juraWidth)
    }

    function test_toolTipLook() {
        hintedButton.ToolTip.visible = true
        const tip = hintedButton.ToolTip.toolTip
        tryCompare(tip, "visible", true)
        verify(Qt.colorEqual(tip.background.color, Style.colors.backgroudColor))
        compare(tip.background.border.width, 1)
        verify(Qt.colorEqual(tip.background.border.color, Style.colors.brandColor))
        compare(tip.background.radius, 5)
        compare(tip.contentItem.text, "A hint")
        compare(tip.contentItem.textFormat, Text.PlainText)
        compare(tip.contentItem.font.family, Style.paragraphFont)
        compare(tip.contentItem.font.pixelSize, 15)
        verify(Qt.colorEqual(tip.contentItem.color, Style.colors.textColor))
        compare(tip.contentItem.leftPadding, Style.smallMargin)
        compare(tip.contentItem.rightPadding, Style.smallMargin)
        hintedButton.ToolTip.visible = false
    }

    function test_textFieldPlaceholderColour() {
        verify(Qt.colorEqual(textField.placeholderTextColor, Style.colors.placeHolderTextColor))
    }
}
