import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import K7vStyle
import "qrc:/Components"

// The notice pattern: the panel's layout, the popup that holds panels, the red notification button,
// and the monitor that shows the button while its object is out of step and opens a popup towards
// the larger part of the window.
K7vTestCase {
    id: testCase

    // What the monitor's owner saw when it was asked to fill a popup.
    property var filled: []
    // Reads null once the popup it holds is destroyed.
    property QtObject guardedPopup: null

    name: "Notifications"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: panelComponent

        NotificationPanel {
            Rectangle {
                objectName: "cell"
                Layout.preferredWidth: 40
                Layout.preferredHeight: 20
            }
        }
    }

    Component {
        id: filledPanelComponent

        NotificationPanel {
            Layout.fillWidth: true
            message.text: "Channel name mismatch detected."
        }
    }

    Component {
        id: syncableComponent

        QtObject {
            property bool inSync: false
        }
    }

    Component {
        id: monitorComponent

        SyncNotificationMonitor {
            notificationWidth: 150
            onAddSyncPannels: popup => {
                testCase.filled.push({ "popup": popup, "opened": popup.opened })
                filledPanelComponent.createObject(popup.layout)
            }
        }
    }

    function init() {
        filled = []
        guardedPopup = null
    }

    function createMonitor(x, y) {
        const syncable = createTemporaryObject(syncableComponent, testCase)
        return createTemporaryObject(monitorComponent, testCase, { "x": x, "y": y, "syncable": syncable })
    }

    function openFrom(monitor) {
        mouseClick(findChild(monitor, "indicator"))
        const popup = monitor.notificationMenu
        verify(popup)
        tryCompare(popup, "opened", true)
        return popup
    }

    function test_panelLayout_data() {
        return [
            { tag: "with a message", text: "Channel frequency mismatch detected." },
            { tag: "empty message", text: "" }
        ]
    }

    // The grid starts below the message and its paddings; an empty message takes no room.
    function test_panelLayout(data) {
        const panel = createTemporaryObject(panelComponent, testCase, { "width": 200, "message.text": data.text })
        const grid = panel.controlsLayout
        const messageHeight = data.text === "" ? 0 : panel.message.contentHeight
        verify(data.text === "" || messageHeight > 0)
        compare([panel.topPadding, panel.bottomPadding, panel.leftPadding, panel.rightPadding], [5, 5, 10, 10])
        compare(grid.x, 10)
        compare(grid.y, messageHeight + 10)
        compare(grid.width, 180)
        compare(panel.implicitHeight, messageHeight + 5 + 5 + 20 + 5)
        compare(findChild(panel, "cell").parent, grid)
        compare(panel.radius, Style.mediumMargin)
        compare(panel.message.font.family, Style.paragraphFont)
        compare(panel.message.font.pixelSize, 11)
        compare(panel.message.wrapMode, Text.Wrap)
        compare(panel.message.width, 200)
    }

    function test_notificationButton() {
        const monitor = createMonitor(10, 10)
        const indicator = findChild(monitor, "indicator")
        compare(indicator.font.family, Style.k7vIconFont)
        compare(indicator.font.pixelSize, 16)
        compare(indicator.text, Style.icons.notification)
        verify(Qt.colorEqual(indicator.color, Style.colors.redLEDColor))
        verify(Qt.colorEqual(indicator.hoverColor, Style.colors.redLEDColor))
        const disc = findChild(indicator, "disc")
        verify(Qt.colorEqual(disc.color, Style.colors.white))
        compare(disc.z, indicator.z - 1)
        compare(disc.width, indicator.implicitWidth - 2)
        compare(disc.radius, disc.height / 2)
        compare([monitor.implicitWidth, monitor.implicitHeight], [indicator.implicitWidth, indicator.implicitHeight])
    }

    function test_visibility_data() {
        return [
            { tag: "no object", syncable: undefined, visible: false },
            { tag: "null object", syncable: null, visible: false },
            { tag: "no inSync", syncable: {}, visible: false },
            { tag: "null inSync", syncable: { "inSync": null }, visible: false },
            { tag: "in step", syncable: { "inSync": true }, visible: false },
            { tag: "out of step", syncable: { "inSync": false }, visible: true }
        ]
    }

    function test_visibility(data) {
        const monitor = createTemporaryObject(monitorComponent, testCase, { "syncable": data.syncable })
        compare(monitor.visible, data.visible)
    }

    function test_placement_data() {
        return [
            { tag: "upper left", x: 20, y: 20, left: false, up: false },
            { tag: "upper right", x: 350, y: 20, left: true, up: false },
            { tag: "lower left", x: 20, y: 250, left: false, up: true },
            { tag: "lower right", x: 350, y: 250, left: true, up: true }
        ]
    }

    // A corner of the popup sits at the indicator's centre; the popup lies towards the window's
    // larger part and follows its own height.
    function test_placement(data) {
        const monitor = createMonitor(data.x, data.y)
        compare([monitor.openToLeft(), monitor.openUpward()], [data.left, data.up])
        const popup = openFrom(monitor)
        compare(filled.length, 1)
        verify(filled[0].popup === popup)
        compare(filled[0].opened, false)
        compare(popup.parent, monitor.Overlay.overlay)
        compare(popup.width, 150)
        compare(popup.modal, false)
        compare(popup.closePolicy, Popup.CloseOnEscape | Popup.CloseOnPressOutside)
        compare(popup.padding, Style.smallMargin)
        compare(popup.layout.width, 150 - 2 * Style.smallMargin)
        const indicator = findChild(monitor, "indicator")
        const centre = indicator.mapToItem(popup.parent, indicator.width / 2, indicator.height / 2)
        compare(popup.x, data.left ? centre.x - popup.width : centre.x)
        compare(popup.y, data.up ? centre.y - popup.height : centre.y)
        const panel = popup.layout.children[0]
        tryCompare(panel, "width", popup.layout.width)
        const height = popup.height
        panel.visible = false
        tryVerify(() => popup.height < height)
        compare(popup.y, data.up ? centre.y - popup.height : centre.y)
    }

    function test_inStepHidesAndCloses() {
        const monitor = createMonitor(20, 20)
        compare(monitor.visible, true)
        guardedPopup = openFrom(monitor)
        monitor.syncable.inSync = true
        compare(monitor.visible, false)
        tryCompare(testCase, "guardedPopup", null)
        compare(monitor.notificationMenu, null)
    }

    // The popup sits in the overlay, not under the monitor: it goes when the monitor goes.
    function test_popupGoesWithItsMonitor() {
        const monitor = createMonitor(20, 20)
        guardedPopup = openFrom(monitor)
        monitor.destroy()
        tryCompare(testCase, "guardedPopup", null)
    }

    function test_eachClickGetsAFreshPopup_data() {
        return [
            { tag: "escape", how: "escape" },
            { tag: "press outside", how: "press" }
        ]
    }

    function test_eachClickGetsAFreshPopup(data) {
        const monitor = createMonitor(20, 20)
        guardedPopup = openFrom(monitor)
        if (data.how === "escape")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(testCase, 390, 290)
        tryCompare(testCase, "guardedPopup", null)
        compare(monitor.notificationMenu, null)
        const second = openFrom(monitor)
        compare(filled.length, 2)
        verify(filled[1].popup === second)
        second.close()
    }
}
