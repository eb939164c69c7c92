import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// The quick start guide: four numbered panels whose illustrations follow the panel's width at their
// own aspect ratio, the version line, and a window that opens centred on the available area and
// never off it.
K7vTestCase {
    id: testCase

    readonly property Component windowComponent: Qt.createComponent("qrc:/Views/QuickStartWindow.qml")
    readonly property var naturalHeights: [314, 541, 1695, 536]

    name: "QuickStartWindow"
    when: windowShown
    visible: true
    width: 200
    height: 100

    SignalSpy {
        id: closingSpy

        signalName: "closing"
    }

    Component {
        id: imageComponent

        ImageWidget {}
    }

    function createWindow(hidden) {
        const window = createTemporaryObject(windowComponent, null)
        verify(window, windowComponent.errorString())
        if (hidden)
            return window
        window.show()
        tryCompare(window, "visible", true)
        return window
    }

    function panelOf(window, number) {
        const view = findChild(window.contentItem, "listView").view
        view.positionViewAtIndex(number - 1, ListView.Contain)
        tryVerify(() => view.itemAtIndex(number - 1) !== null, 30000, "panel " + number)
        return view.itemAtIndex(number - 1)
    }

    function imageOf(panel) {
        return findChild(panel, "widgetLoader").item
    }

    function initTestCase() {
        compare(windowComponent.status, Component.Ready, windowComponent.errorString())
    }

    function test_imageFollowsItsWidth_data() {
        const files = ["QsgLinkId", "QsgGatewayConnection", "QsgChannelCreation", "QsgNotificationAlerts"]
        const heights = [157, 270.5, 847.5, 268]
        return files.map((file, index) => ({ tag: file, source: "qrc:///Images/QuickStart/" + file + ".png",
                                             natural: naturalHeights[index], half: heights[index] }))
    }

    function test_imageFollowsItsWidth(data) {
        const image = createTemporaryObject(imageComponent, testCase, { "source": data.source, "width": 960 })
        tryCompare(image, "status", Image.Ready)
        compare([image.sourceSize.width, image.sourceSize.height], [1920, data.natural])
        compare(image.height, data.half)
        image.width = 1920
        compare(image.height, data.natural)
    }

    // The guide takes the keyboard when the window opens and scrolls by keys: the arrows a step,
    // the Page keys a page, Home and End to either end; it never runs past either end.
    function test_keysScrollTheGuide() {
        const window = createWindow(true)
        window.toolWindow = true
        window.show()
        window.requestActivate()
        tryCompare(window, "active", true)
        const list = findChild(window.contentItem, "listView")
        tryVerify(() => list.activeFocus, 30000, "the guide has the keyboard")
        verify(findChild(list, "focusMark").visible)
        const view = list.view
        const top = view.originY
        compare(view.contentY, top)
        keyClick(Qt.Key_Up)
        compare(view.contentY, top)
        keyClick(Qt.Key_Down)
        compare(view.contentY, top + list.keyStep)
        keyClick(Qt.Key_Up)
        compare(view.contentY, top)
        keyClick(Qt.Key_PageDown)
        compare(view.contentY, top + view.height)
        keyClick(Qt.Key_PageUp)
        compare(view.contentY, top)
        keyClick(Qt.Key_End)
        tryVerify(() => view.atYEnd, 30000, "End shows the guide's end")
        verify(view.contentY > top + view.height)
        const end = view.contentY
        keyClick(Qt.Key_Down)
        tryVerify(() => view.atYEnd)
        keyClick(Qt.Key_Home)
        tryVerify(() => view.atYBeginning, 30000, "Home shows the guide's beginning")
        verify(end > view.contentY)
    }

    function test_missingImageHasNoHeight() {
        ignoreWarning(/Cannot open/)
        const image = createTemporaryObject(imageComponent, testCase,
                                            { "source": "qrc:///Images/QuickStart/Missing.png", "width": 960 })
        tryCompare(image, "status", Image.Error)
        compare(image.height, 0)
    }

    function test_panels() {
        const window = createWindow()
        compare(window.title, "Quick Start")
        compare(findChild(window.contentItem, "titleText").text, "Quick Start")
        compare(findChild(window.contentItem, "searchBox").visible, false)
        const messages = ["1. Set Link ID for Tessaphon Session", "2. Connect a K7V Gateway",
                          "3. Create a Tessaphon Channel", "4. Address Notification Alerts"]
        const list = findChild(window.contentItem, "listView")
        compare(list.count, 4)
        compare(list.headerHeight, 0)
        compare(list.spacing, 11)
        for (let number = 1; number <= 4; ++number) {
            const panel = panelOf(window, number)
            compare(findChild(panel, "panelTitle").text, messages[number - 1])
            compare([panel.headerHeight, panel.radius, panel.widgetMargin], [43, 5, 10])
            compare(panel.width, list.availableDelegateWidth)
            const image = imageOf(panel)
            tryCompare(image, "status", Image.Ready)
            compare(image.width, panel.width)
            compare(image.height, naturalHeights[number - 1] * panel.width / 1920)
            compare(panel.height, 43 + image.height + 20)
        }
    }

    // A wider window widens the panels and lengthens the images in proportion.
    function test_widerWindow() {
        const window = createWindow()
        const image = imageOf(panelOf(window, 3))
        tryCompare(image, "status", Image.Ready)
        const before = image.width
        window.width = window.width + 400
        tryVerify(() => image.width > before)
        compare(image.width, panelOf(window, 3).width)
        compare(image.height, 1695 * image.width / 1920)
    }

    function test_footer() {
        const window = createWindow()
        const version = findChild(window.contentItem, "versionText")
        compare(version.text, "v" + AppStore.VersionFull + ". " + AppStore.CopyrightString)
        verify(AppStore.VersionFull !== "")
        verify(AppStore.CopyrightString !== "")
        compare(version.font.family, Style.paragraphFont)
        compare(version.font.pixelSize, 15)
        const close = findChild(window.contentItem, "closeButton")
        compare(close.width, 100)
        closingSpy.clear()
        closingSpy.target = window
        mouseClick(close)
        compare(closingSpy.count, 1)
        tryCompare(window, "visible", false)
    }

    // Centred on the available area, but never above or left of it: the offscreen screen is
    // smaller than the window. Checked before the window shows, when the platform may still add
    // its frame.
    function test_placement() {
        const window = createWindow(true)
        // 1024 × 768, or what the screen has room for.
        const size = [Math.min(1024, window.roomWidth), Math.min(768, window.roomHeight)]
        compare([window.width, window.height], size)
        compare([window.minimumWidth, window.minimumHeight], size)
        compare(window.settingsCategory, "defaultWindowSettings")
        const areaWidth = window.Screen.desktopAvailableWidth
        const areaHeight = window.Screen.desktopAvailableHeight
        compare(window.x, Math.max(0, Math.trunc((areaWidth - size[0]) / 2)))
        compare(window.y, Math.max(0, Math.trunc((areaHeight - size[1]) / 2)))
        if (areaWidth === 800 && areaHeight === 600)
            compare([window.x, window.y], [0, 0])
        window.show()
        tryCompare(window, "visible", true)
        verify(window.x >= 0 && window.y >= 0, "shown at " + window.x + ", " + window.y)
    }
}
