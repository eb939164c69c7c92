import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// The group commands window over the group store and the root store's mode, with the middleware
// chain in front of the stores (device requests are recorded, not sent) and a test gateway so that
// the broadcast buttons are enabled.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "61"
    readonly property Component windowComponent: Qt.createComponent("qrc:/Views/GroupControlWindow.qml")
    property var host: null
    property var window: null
    // The store's status entries a test replaced, by key.
    property var savedStatus: null

    name: "GroupControlWindow"
    when: windowShown
    visible: true
    width: 200
    height: 100

    SignalSpy {
        id: closingSpy

        signalName: "closing"
    }

    Component {
        id: hostComponent

        MiddlewareHost {}
    }

    function isAdvanced() {
        return Boolean(Attributes.getValue(Stores.application.attributes[Stores.application.advancedGroupControl]))
    }

    function setMode(advanced) {
        if (isAdvanced() !== advanced)
            AppActions.ToggleAdvancedGroupControl()
        tryVerify(() => isAdvanced() === advanced)
    }

    // A window of the given size; tall enough by default to show every row without a scroll bar.
    function createWindow(width, height) {
        const created = createTemporaryObject(windowComponent, null)
        verify(created, windowComponent.errorString())
        created.width = width || 830
        created.height = height || 1000
        created.show()
        tryCompare(created, "visible", true)
        return created
    }

    function listOf(win) {
        return findChild(win.contentItem, "listView")
    }

    function rowOf(win, group) {
        const view = listOf(win).view
        tryVerify(() => view.itemAtIndex(group) !== null, 30000, "row of group " + group)
        return view.itemAtIndex(group)
    }

    function cellOf(win, group, cellName) {
        return findChild(rowOf(win, group), cellName)
    }

    function commandButtonOf(win, group, cellName) {
        return findChild(findChild(cellOf(win, group, cellName), "broadcastButton"), "commandButton")
    }

    function recordedOf(type) {
        return host.recorded.filter(entry => entry.type === type).map(entry => entry.message)
    }

    function activate(win) {
        win.requestActivate()
        tryCompare(win, "active", true)
    }

    function typeText(text) {
        for (const character of text)
            keyClick(character)
    }

    function initTestCase() {
        compare(windowComponent.status, Component.Ready, windowComponent.errorString())
        tryVerify(() => Groups.model.count === 17, 30000, "the group store holds its seventeen groups")
        verify(TestDevices.addGateway(gatewayId, "Stage", true))
        tryVerify(() => Attributes.getValue(
                      Stores.transmitter.attributes[Stores.transmitter.mivoBroadcastAvailableKey]) === true, 60000)
    }

    function cleanupTestCase() {
        TestDevices.removeGateway(gatewayId)
    }

    function init() {
        VolatileSettings.showConfirmationBoxGroupCommand = false
        host = createTemporaryObject(hostComponent, testCase)
        setMode(false)
        for (let group = 1; group <= 16; ++group) {
            AppActions.GroupConfigSetRequest(String(group), {}, Groups.nameKey, undefined)
            AppActions.GroupConfigSetRequest(String(group), {}, Groups.colorKey, undefined)
        }
        host.recorded = []
    }

    function cleanup() {
        if (savedStatus !== null) {
            for (const key in savedStatus)
                Stores.transmitter.attributes[key] = savedStatus[key]
            savedStatus = null
        }
        VolatileSettings.showConfirmationBoxGroupCommand = true
        setMode(false)
        // Lets the window handle what the last step posted to it before it is destroyed, and drops
        // the last window's wrapper.
        wait(0)
        window = null
    }

    function test_sixteenRowsInNumericOrder() {
        window = createWindow()
        compare(window.title, "Group Commands")
        compare(findChild(window.contentItem, "titleText").text, "Group Commands")
        compare(findChild(window.contentItem, "searchBox").visible, false)
        const view = listOf(window).view
        compare(view.count, 17)
        const none = rowOf(window, 0)
        compare(none.visible, false)
        compare(none.height, 0)
        let lastY = -1
        for (let group = 1; group <= 16; ++group) {
            const row = rowOf(window, group)
            compare(row.visible, true)
            compare(row.height, 40)
            compare(findChild(row, "numberText").text, String(group))
            compare(findChild(row, "nameDelegate").displayText, "Group " + group)
            verify(row.y > lastY, "group " + group + " below the one before")
            lastY = row.y
        }
    }

    function test_commandButtons_data() {
        return [
            { tag: "ON", cell: "onCell", label: "ON", key: "powerMode", value: 1, advanced: false },
            { tag: "STBY", cell: "standbyCell", label: "STBY", key: "powerMode", value: 0, advanced: false },
            { tag: "LIVE", cell: "liveCell", label: "LIVE", key: "muteMode", value: 0, advanced: true },
            { tag: "MUTE", cell: "muteCell", label: "MUTE", key: "muteMode", value: 1, advanced: true },
            { tag: "STG", cell: "storageCell", label: "STG", key: "powerMode", value: 2, advanced: true }
        ]
    }

    // Group 5's button, passed by the transmitter middleware after its confirmations.
    function test_commandButtons(data) {
        setMode(data.advanced)
        window = createWindow()
        if (data.cell === "storageCell")
            window.storageLock = false
        const button = commandButtonOf(window, 5, data.cell)
        compare(button.text, data.label)
        compare(cellOf(window, 5, data.cell).width, 100)
        compare([button.width, button.height], [90, 30])
        tryCompare(button, "enabled", true)
        mouseClick(button)
        // The storage command asks twice, whatever the setting.
        for (let popups = 0; popups < 2 && recordedOf(ActionTypes.SetDeviceConfigRequest).length === 0; ++popups) {
            if (host.popups.length <= popups)
                break
            tryCompare(host.popups[popups], "visible", true)
            host.popups[popups].accept()
        }
        const requests = recordedOf(ActionTypes.SetDeviceConfigRequest)
        compare(requests.length, 1)
        compare([requests[0].szFamily, requests[0].szDeviceId, requests[0].szItemKey, requests[0].value],
                ["mivoTransmitter", "65284", data.key, data.value])
        compare(Object.keys(requests[0].nestedItems), ["screen"])
        verify(Utils.isValueValid(requests[0].nestedItems.screen))
    }

    function test_storageLock() {
        setMode(true)
        host.recorded = []
        window = createWindow()
        const lock = findChild(window.contentItem, "storageLockButton")
        const storage = findChild(cellOf(window, 3, "storageCell"), "broadcastButton")
        compare(window.storageLock, true)
        compare(lock.text, "\uf023")
        compare(lock.font.family, "Font Awesome 5 Free")
        compare(lock.toolTip, "Click to Enable Storage Group Commands")
        compare(storage.enabled, false)
        compare(commandButtonOf(window, 3, "storageCell").enabled, false)
        compare(commandButtonOf(window, 3, "onCell").enabled, true)

        mouseClick(lock)
        compare(window.storageLock, false)
        compare(lock.text, "\uf09c")
        compare(lock.toolTip, "Click to Lock Storage Group Commands")
        compare(storage.enabled, true)
        compare(commandButtonOf(window, 3, "storageCell").enabled, true)
        compare(host.recorded.length, 0)

        // Hidden by the basic mode and shown again: as it was.
        setMode(false)
        compare(lock.visible, false)
        setMode(true)
        compare(window.storageLock, false)
        // A new window starts locked.
        compare(createWindow().storageLock, true)
    }

    // A storage command of group 3 that counts down: its button shows the seconds but stays
    // disabled, and so cannot stop it, until the lock is opened; the other buttons wait.
    function test_runningStorageCommandStaysLocked() {
        setMode(true)
        window = createWindow()
        const status = {}
        status[Stores.transmitter.mivoBroadcastCountdownKey] = 7
        status[Stores.transmitter.mivoActiveBroadcastAddressKey] = 65282
        status[Stores.transmitter.mivoActiveBroadcastItemKey] = "powerMode"
        status[Stores.transmitter.mivoActiveBroadcastValueKey] = 2
        const attributes = Stores.transmitter.attributes
        savedStatus = {}
        for (const key in status) {
            savedStatus[key] = attributes[key]
            attributes[key] = { "attributeType": "status", "value": status[key] }
        }
        const storage = findChild(cellOf(window, 3, "storageCell"), "broadcastButton")
        const active = findChild(storage, "activeCommandButton")
        compare(active.visible, true)
        compare(findChild(active, "countdownText").text, "7")
        compare(storage.enabled, false)
        compare(active.enabled, false)
        for (const group of [3, 4, 16]) {
            for (const cell of ["onCell", "standbyCell", "liveCell", "muteCell"])
                compare(commandButtonOf(window, group, cell).enabled, false, "group " + group + " " + cell)
        }
        compare(findChild(findChild(cellOf(window, 4, "storageCell"), "broadcastButton"),
                          "activeCommandButton").visible, false)
        mouseClick(findChild(window.contentItem, "storageLockButton"))
        compare(active.enabled, true)
    }

    // In advanced mode at the smallest width, with the scroll bar beside the rows (a short window),
    // the name column still shows its header whole.
    function test_nameHeaderWholeBesideTheScrollBar() {
        setMode(true)
        window = createWindow(830, 300)
        // The offscreen screen is narrower than the mode's minimum: the window is made as wide.
        window.width = window.advancedMinimumWidth
        window.height = window.minimumHeight
        tryCompare(window, "width", window.advancedMinimumWidth)
        compare(window.minimumWidth, window.fitWidth(window.advancedMinimumWidth))
        const list = listOf(window)
        tryCompare(list, "scrollBarShown", true)
        const header = findChild(window.contentItem, "nameHeader")
        verify(!header.truncated, "the header is whole at " + header.width)
        compare(header.text, "Group Name")
        verify(window.advancedMinimumWidth >= 830)
    }

    function test_columns_data() {
        return [
            { tag: "basic", advanced: false, width: 450, shown: ["onCell", "standbyCell"],
              hidden: ["liveCell", "muteCell", "storageCell"], headers: ["nameHeader", "rfHeader"],
              hiddenHeaders: ["audioHeader", "storageLockButton"] },
            { tag: "advanced", advanced: true, width: 830,
              shown: ["onCell", "standbyCell", "liveCell", "muteCell", "storageCell"], hidden: [],
              headers: ["nameHeader", "rfHeader", "audioHeader", "storageLockButton"], hiddenHeaders: [] }
        ]
    }

    // At the minimum width of each mode (the screen's width where it is narrower: the offscreen
    // screen is 800 px wide), with no scroll bar, the name column takes 130 pixels.
    function test_columns(data) {
        setMode(data.advanced)
        window = createWindow(data.width, 1000)
        const width = Math.min(data.width, window.roomWidth)
        compare(window.minimumWidth, width)
        window.width = width
        tryCompare(window, "width", width)
        const list = listOf(window)
        tryCompare(list, "scrollBarShown", false)
        compare(window.rowWidth, width - 40)
        // On a screen narrower than the mode's minimum, the columns narrow with the window.
        const nameWidth = width === data.width ? 130 : window.properties.groupNameColumnWidth
        verify(nameWidth > 0 && nameWidth <= 130, nameWidth)
        compare(window.properties.groupNameColumnWidth, nameWidth)
        const row = rowOf(window, 2)
        compare(row.width, width - 40)
        compare(findChild(row, "nameDelegate").width, nameWidth - 10)
        compare(findChild(window.contentItem, "nameHeader").width, nameWidth)
        for (const name of data.shown)
            compare(cellOf(window, 2, name).visible, true, name)
        for (const name of data.hidden)
            compare(cellOf(window, 2, name).visible, false, name)
        for (const name of data.headers)
            compare(findChild(window.contentItem, name).visible, true, name)
        for (const name of data.hiddenHeaders)
            compare(findChild(window.contentItem, name).visible, false, name)
        // The row's columns end where the row ends.
        const last = cellOf(window, 2, data.advanced ? "storageCell" : "standbyCell")
        compare(last.x + last.width, row.width)
    }

    function test_modeChangesTheMinimumSize_data() {
        return [
            { tag: "640 x 480", width: 640, height: 480, advancedSize: [830, 480] },
            { tag: "640 x 270", width: 640, height: 270, advancedSize: [830, 300] },
            { tag: "900 x 700", width: 900, height: 700, advancedSize: [900, 700] }
        ]
    }

    function test_modeChangesTheMinimumSize(data) {
        window = createWindow(data.width, data.height)
        compare([window.minimumWidth, window.minimumHeight], [450, 260])
        setMode(true)
        // The offscreen screen is 800 px wide: no minimum is wider than the screen allows.
        compare([window.minimumWidth, window.minimumHeight], [window.fitWidth(830), 300])
        verify(window.minimumWidth <= window.roomWidth)
        const advancedSize = [Math.max(data.advancedSize[0] === 830 ? window.fitWidth(830) : data.advancedSize[0],
                                       window.minimumWidth), data.advancedSize[1]]
        tryCompare(window, "width", advancedSize[0])
        tryCompare(window, "height", data.advancedSize[1])
        // Back to basic: the minimum drops and the size stays.
        setMode(false)
        compare([window.minimumWidth, window.minimumHeight], [450, 260])
        wait(20)
        compare([window.width, window.height], advancedSize)
    }

    function test_modeButton() {
        window = createWindow()
        const modeButton = findChild(window.contentItem, "modeButton")
        compare(modeButton.text, "Advanced")
        compare(modeButton.toolTip, "Click to Toggle to Advanced")
        mouseClick(modeButton)
        compare(recordedOf(ActionTypes.ToggleAdvancedGroupControl).length, 1)
        tryCompare(window, "fAdvancedGroupControl", true)
        compare(modeButton.text, "Basic")
        compare(modeButton.toolTip, "Click to Toggle to Basic")
        compare(host.recorded.length, 1)
    }

    function test_closeButtonClosesTheWindow() {
        window = createWindow()
        closingSpy.clear()
        closingSpy.target = window
        mouseClick(findChild(window.contentItem, "closeButton"))
        compare(closingSpy.count, 1)
        tryCompare(window, "visible", false)
    }

    function test_colorPicker_data() {
        return [
            { tag: "upper row, swatch 1", group: 1, swatch: 1, sent: "#00AFEF", onTop: false },
            { tag: "lower row, teal", group: 14, swatch: 15, sent: "teal", onTop: true },
            { tag: "lower row, no colour", group: 15, swatch: 16, sent: undefined, onTop: true }
        ]
    }

    function test_colorPicker(data) {
        window = createWindow(830, 1000)
        AppActions.GroupConfigSetRequest(String(data.group), {}, Groups.colorKey, "#936812")
        host.recorded = []
        const row = rowOf(window, data.group)
        const square = findChild(row, "colorSquare")
        tryVerify(() => Qt.colorEqual(square.color, "#936812"))
        compare(row.openOnTop(), data.onTop)

        mouseClick(findChild(row, "groupColorSelector"))
        const picker = findChild(window.contentItem, "colorPicker")
        tryCompare(picker, "opened", true)
        compare(picker.groupId, String(data.group))
        compare([picker.width, picker.height], [210, 210])
        const corner = row.mapToItem(picker.parent, 0, 0)
        compare(picker.x, corner.x)
        compare(picker.y, data.onTop ? corner.y - 210 : corner.y + 40)
        const swatch = findChild(picker.contentItem, "swatch" + data.swatch)
        compare([swatch.width, swatch.height], [50, 50])

        mouseClick(swatch)
        const requests = recordedOf(ActionTypes.GroupConfigSetRequest)
        compare(requests.length, 1)
        compare([requests[0].szId, requests[0].szItem, requests[0].value], [String(data.group), "color", data.sent])
        tryCompare(picker, "visible", false)
        compare(picker.groupId, "")
        const shown = data.sent === undefined ? Style.colors.groupColorDefault : data.sent
        tryVerify(() => Qt.colorEqual(square.color, shown), 30000, "the square shows " + shown)
    }

    // A stored colour is any text: one that names no colour shows the default, as no colour does.
    function test_colorSquareShowsAReadableColourOnly_data() {
        return [
            { tag: "colour", stored: "#087829", shown: "#087829" },
            { tag: "named colour", stored: "teal", shown: "teal" },
            { tag: "not a colour", stored: "notacolour", shown: "#989798" },
            { tag: "empty", stored: "", shown: "#989798" },
            { tag: "none", stored: undefined, shown: "#989798" }
        ]
    }

    function test_colorSquareShowsAReadableColourOnly(data) {
        AppActions.GroupConfigSetRequest("9", {}, Groups.colorKey, data.stored)
        window = createWindow()
        const square = findChild(rowOf(window, 9), "colorSquare")
        tryVerify(() => Qt.colorEqual(square.color, data.shown), 5000, "the square shows " + data.shown)
    }

    function test_colorPickerEscapeChangesNothing() {
        window = createWindow()
        activate(window)
        const selector = findChild(rowOf(window, 2), "groupColorSelector")
        mouseClick(selector)
        const picker = findChild(window.contentItem, "colorPicker")
        tryCompare(picker, "opened", true)
        keyClick(Qt.Key_Escape)
        tryCompare(picker, "visible", false)
        // The selector that opened it has the keys back, with the ring: Escape is a key.
        verify(selector.activeFocus, "the selector has the keys back")
        verify(findChild(selector, "focusMark").visible, "the selector shows its ring")
        // A press outside closes it as well.
        mouseClick(findChild(rowOf(window, 2), "groupColorSelector"))
        tryCompare(picker, "opened", true)
        mousePress(window.contentItem, window.width - 5, window.height - 5)
        mouseRelease(window.contentItem, window.width - 5, window.height - 5)
        tryCompare(picker, "visible", false)
        compare(recordedOf(ActionTypes.GroupConfigSetRequest).length, 0)
    }

    function test_nameEditing() {
        window = createWindow()
        activate(window)
        const name = findChild(rowOf(window, 7), "nameDelegate")
        compare(name.displayText, "Group 7")
        compare(name.editText, "")
        compare(name.placeHolderText, "Group Name")

        mouseDoubleClickSequence(name, 20, 20)
        compare(name.state, "editable")
        compare(findChild(name, "editor").text, "")
        compare(listOf(window).currentIndex, 7)
        typeText("Drums")
        keyClick(Qt.Key_Return)
        let requests = recordedOf(ActionTypes.GroupConfigSetRequest)
        compare([requests[0].szId, requests[0].szItem, requests[0].value], ["7", "name", "Drums"])
        compare(name.state, "selected")
        tryCompare(name, "displayText", "Drums")
        compare(name.editText, "Drums")

        // An empty name clears it.
        mouseDoubleClickSequence(name, 20, 20)
        compare(findChild(name, "editor").text, "Drums")
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_Return)
        requests = recordedOf(ActionTypes.GroupConfigSetRequest)
        compare([requests[1].szId, requests[1].szItem, requests[1].value], ["7", "name", ""])
        tryCompare(name, "displayText", "Group 7")
        compare(name.state, "selected")
    }
}
