import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// The global tab bar: its three buttons, the action each raises, its layout on either rounded side,
// and the tab it sets on every channel of the real channel store.
K7vTestCase {
    id: testCase

    name: "ChannelStripGlobalTabBar"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: barComponent

        ChannelStripGlobalTabBar {
        }
    }

    SignalSpy {
        id: tabSpy

        target: AppActions
        signalName: "ChannelConfigSetRequestAll"
    }

    function init() {
        tabSpy.clear()
    }

    function button(bar, index) {
        const found = findChild(bar, "tabButton" + index)
        verify(found !== null, "button " + index)
        return found
    }

    function sameColour(pixel, expected) {
        const wanted = Qt.color(expected)
        return Math.abs(pixel.r - wanted.r) <= 0.02 && Math.abs(pixel.g - wanted.g) <= 0.02
                && Math.abs(pixel.b - wanted.b) <= 0.02
    }

    function test_defaults() {
        const bar = createTemporaryObject(barComponent, testCase)
        compare(bar.tabButtonWidth, 86)
        compare(bar.tabButtonHeight, 55)
        compare(bar.tabButtonRadius, 15)
        compare(bar.tabButtonIconSize, 28)
        compare(bar.tabButtonColor, Qt.color("#404040"))
        compare(bar.borderWidth, 13)
        compare(bar.border.width, 13)
        compare(bar.border.color, Qt.color("#000000"))
        compare(bar.color, Qt.color("#000000"))
        compare(bar.radius, 28)
        compare(bar.radiusAlignment, Qt.AlignTop)
        compare(bar.model.length, 3)
        // Three 86-wide buttons 5 apart, with the border at both ends and on one side.
        compare(bar.implicitWidth, 3 * 86 + 2 * 5 + 2 * 13)
        compare(bar.implicitHeight, 55 + 13)
        bar.borderWidth = 4
        compare(bar.border.width, 4)
        compare(bar.radius, 19)
        compare(bar.implicitWidth, 3 * 86 + 2 * 5 + 2 * 4)
        compare(bar.implicitHeight, 55 + 4)
    }

    function test_buttons_data() {
        return [
            { tag: "home", index: 0, glyph: "\uf015", toolTip: "Set all Channel Views to Home Tab", tab: 0 },
            { tag: "settings", index: 1, glyph: "\uf013", toolTip: "Set all Channel Views to Settings Tab", tab: 1 },
            { tag: "info", index: 2, glyph: "\uf05a", toolTip: "Set all Channel Views to Info Tab", tab: 2 }
        ]
    }

    function test_buttons(data) {
        const bar = createTemporaryObject(barComponent, testCase, { tabButtonIconSize: 20, tabButtonColor: "#606060" })
        const tab = button(bar, data.index)
        compare(bar.model[data.index].icon, data.glyph)
        compare(bar.model[data.index].toolTip, data.toolTip)
        compare(tab.text, data.glyph)
        compare(tab.toolTip, data.toolTip)
        compare(tab.font.family, Style.iconFont)
        compare(tab.font.pixelSize, 20)
        compare(tab.width, 86)
        compare(tab.height, 55)
        compare(tab.tabBackground.color, Qt.color("#606060"))
        compare(tab.tabBackground.radius, 15)
        compare(tab.tabBackground.radiusAlignment, Qt.AlignTop)
        compare(tab.checkable, false)
        compare(tab.checked, false)
    }

    // Each click raises the action, also when the channels already show that tab.
    function test_clickRaisesTheTab_data() {
        return test_buttons_data()
    }

    function test_clickRaisesTheTab(data) {
        const bar = createTemporaryObject(barComponent, testCase)
        const tab = button(bar, data.index)
        mouseClick(tab)
        compare(tabSpy.count, 1)
        compare(tabSpy.signalArguments[0][0], "uiTabIndex")
        compare(tabSpy.signalArguments[0][1], data.tab)
        mouseClick(tab)
        compare(tabSpy.count, 2)
        compare(tabSpy.signalArguments[1][1], data.tab)
    }

    function test_modelActionsRaiseTheTab() {
        const bar = createTemporaryObject(barComponent, testCase)
        for (let i = 0; i < 3; ++i)
            bar.model[i].action()
        compare(tabSpy.count, 3)
        for (let i = 0; i < 3; ++i)
            compare([tabSpy.signalArguments[i][0], tabSpy.signalArguments[i][1]], ["uiTabIndex", i])
    }

    // The border lies on the rounded side only: the buttons touch the opposite edge, also when the
    // bar is made taller than it needs.
    function test_layout_data() {
        return [
            { tag: "rounded top", alignment: Qt.AlignTop, height: 68, buttonTop: 13 },
            { tag: "rounded bottom", alignment: Qt.AlignBottom, height: 68, buttonTop: 0 },
            { tag: "rounded top, taller", alignment: Qt.AlignTop, height: 90, buttonTop: 35 },
            { tag: "rounded bottom, taller", alignment: Qt.AlignBottom, height: 90, buttonTop: 0 }
        ]
    }

    function test_layout(data) {
        const bar = createTemporaryObject(barComponent, testCase, { radiusAlignment: data.alignment,
                                                                    height: data.height })
        waitForRendering(bar)
        for (let i = 0; i < 3; ++i) {
            const tab = button(bar, i)
            const position = tab.mapToItem(bar, 0, 0)
            compare(position.x, 13 + i * (86 + 5), "x of button " + i)
            compare(position.y, data.buttonTop, "y of button " + i)
            compare(tab.tabBackground.radiusAlignment, data.alignment)
        }
        // Pixels: the middle of the first button reaches the open edge; the rounded side keeps the
        // border, in the bar's own black.
        const image = grabImage(bar)
        const column = 13 + 43
        const openEdge = data.alignment === Qt.AlignBottom ? 0 : data.height - 1
        const borderEdge = data.alignment === Qt.AlignBottom ? data.height - 1 : 0
        verify(sameColour(image.pixel(column, openEdge), "#404040"), "button at the open edge")
        verify(sameColour(image.pixel(column, borderEdge), "#000000"), "border on the rounded side")
        verify(sameColour(image.pixel(6, 34), "#000000"), "border at the left end")
        verify(sameColour(image.pixel(bar.width - 7, 34), "#000000"), "border at the right end")
        verify(sameColour(image.pixel(13 + 86 + 2, 34), "#000000"), "gap between buttons")
    }

    // The real store: every channel takes the tab, those outside the selected scene too, and a
    // channel added afterwards starts on the home tab.
    function test_storeSetsEveryChannel() {
        AppActions.AddSceneToInventory({ name: "Tab Stage" })
        const stage = ChannelStore.FindScene(Scenes.nameKey, "Tab Stage")
        verify(stage !== "")
        const first = ChannelStore.channelInventory.count
        AppActions.AddChannelToInventory({ name: "On stage" }, [stage])
        AppActions.AddChannelToInventory({ name: "Off stage" }, [])
        compare(ChannelStore.channelInventory.count, first + 2)
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, stage)
        tryCompare(Stores.channel, "activeScene", stage)

        const bar = createTemporaryObject(barComponent, testCase)
        mouseClick(button(bar, 2))
        const tabs = () => {
            const values = []
            for (let row = 0; row < ChannelStore.channelInventory.count; ++row)
                values.push(Attributes.getValue(ChannelStore.channelInventory.get(row)[Channels.uiTabIndexKey]))
            return values
        }
        compare(tabs(), Array(first + 2).fill(2))
        AppActions.AddChannelToInventory({ name: "Late" }, [])
        const late = tabs()
        compare(late.length, first + 3)
        compare(late.filter(tab => tab === 0).length, 1)
        mouseClick(button(bar, 0))
        compare(tabs(), Array(first + 3).fill(0))
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, Scenes.allChannelsUuid)
        tryCompare(Stores.channel, "activeScene", Scenes.allChannelsUuid)
    }
}
