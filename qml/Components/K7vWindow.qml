import QtQuick
import QtQuick.Controls
import Qt.labs.settings
import K7vStyle
import K7vViewHelpers

// The base of the main window and of every tool window. It reopens with the size and position it
// had when it was last destroyed or the application last quit (`keepPlace`), kept in its own
// settings group (`settingsCategory`), and tells
// whether it was left maximised (`storedMaximised`; a maximised window keeps the size and position
// it had before, to come back to). A window without a stored position on a present screen opens
// with its whole frame on the screen: centred over `placementAnchor` (the main window for tool
// windows, else its screen), below and to the right of the windows in `cascadeAfter`. A stored
// size larger than the screen's available area allows is made to fit it, frame included, and a
// stored position whose frame would leave the screen is moved back onto the screen nearest to it.
// `roomWidth` and `roomHeight` are the largest client area whose frame fits the screen: windows
// hold their minimum sizes within them (`fitWidth`, `fitHeight`), so that they fit a small screen.
// A window that keeps the default group never writes anything.
// A window gives the keyboard to its first control once it has been drawn (the controls' places
// decide which is first), and again when it becomes active with no control holding it; keys typed
// into it before then are held for that control. A tool window (`toolWindow`) closes on an Escape
// that no control in it took, as a desktop dialog's Cancel does (its `closing` handlers may still
// keep it open). Where the keys go from there is the application's one rule (`FocusKeeper`).
ApplicationWindow {
    id: window

    property alias settingsCategory: windowSettings.category
    property int defaultWidth: 640
    property int defaultHeight: 270
    // The window a new window opens over; null opens it in the middle of its screen.
    property var placementAnchor: null
    // Open windows that a new window must leave the title bars of in sight.
    property var cascadeAfter: []
    // Room kept for the frame the window manager adds around the client area (title bar at the
    // top). On X11 the real frame is known only once the window is mapped, after it was placed;
    // these cover the usual themes. Platforms that draw no frames need none.
    property var frameReserve: Qt.platform.pluginName === "offscreen"
                                        || Qt.platform.pluginName === "minimal"
                                        ? ({ "left": 0, "right": 0, "top": 0, "bottom": 0 })
                                        : ({ "left": 6, "right": 6, "top": 32, "bottom": 6 })
    // The largest client area whose frame fits the available area of the window's screen.
    readonly property int roomWidth: Math.max(1, screenAvailableArea.width - frameReserve.left - frameReserve.right)
    readonly property int roomHeight: Math.max(1, screenAvailableArea.height - frameReserve.top - frameReserve.bottom)
    // The available area of the window's screen; it follows the screen and the desktop's panels.
    readonly property var screenAvailableArea: {
        screenArea.revision // read so that a change of the desktop's panels is followed
        return availableArea(window.screen)
    }
    // How the window was last shown on the screen (Window.Windowed, Window.Maximized, ...), kept
    // while it is minimised or hidden, so that a window closed in either state is stored as it was
    // shown before: a window closed before it is destroyed reads Window.Hidden by then.
    property int shownVisibility: Window.Windowed
    // Short notices to the person at this window (a change a device did not take); a window whose
    // views raise messages while they load holds them back until it has loaded.
    property bool noticesEnabled: true
    // A window the person opens beside the main window, not the main window itself.
    property bool toolWindow: false
    // The control that gets the keyboard when the window opens, where the first one in reading
    // order would be a poor start (a destructive button); null: the first one.
    property Item firstControl: null
    // Whether the keys go to this window now (not to a dialog over it).
    readonly property bool hasKeys: FocusKeeper.keysWindow === window

    // Shows `message` over the window for `period` ms (optional).
    function showToastMessage(message, period) {
        windowToast.show(message, period)
    }

    // Takes the toast down at once if it shows `message`.
    function hideToastMessage(message) {
        windowToast.hide(message)
    }

    // Shows the window as it was last left (maximised or not).
    function showAsLeft() {
        if (storedMaximised())
            showMaximized()
        else
            show()
    }

    // Shows the window as it was last left and asks for the keyboard for it (`activateWithKeys`).
    function showActivated() {
        showAsLeft()
        activateWithKeys()
    }

    // Raises the window and asks for the keyboard for it: the platform hands it over once the window
    // manager has mapped and activated the window. The person types on meanwhile: every key typed
    // from now on, into whichever window still has the keys, reaches the window's first control.
    function activateWithKeys() {
        if (!window.hasKeys)
            FocusKeeper.holdKeys(window)
        raise()
        requestActivate()
    }

    // After the first frame, once: the controls have their places.
    function firstFrameDrawn() {
        window.frameSwapped.disconnect(window.firstFrameDrawn)
        focusRequest.drawn = true
        window.focusFirstControl()
    }

    // Gives the keyboard to `firstControl`, else to the first control in reading order, when no
    // control has it yet.
    function focusFirstControl() {
        FocusKeeper.focusFirstControl(window, window.firstControl)
    }

    // Writes the window's place and size (and whether it is maximised) into its settings group, as
    // its end does; also at the quit, before anything waits (the run may then end at once).
    function keepPlace() {
        if (windowSettings.category === settingsDefaults.defaultCategory)
            return
        // A maximised window keeps the geometry it had before, to come back to when restored.
        const maximised = window.shownVisibility === Window.Maximized
        windowSettings.setValue("maximized", maximised)
        if (maximised)
            return
        windowSettings.setValue("width", window.width)
        windowSettings.setValue("height", window.height)
        windowSettings.setValue("x", window.x)
        windowSettings.setValue("y", window.y)
    }

    // Whether the window was maximised when it was last destroyed.
    function storedMaximised() {
        return String(windowSettings.value("maximized", false)) === "true"
    }

    // A minimum width or height held within the room the screen gives.
    function fitWidth(minimum) {
        return Math.min(minimum, roomWidth)
    }

    function fitHeight(minimum) {
        return Math.min(minimum, roomHeight)
    }

    // Whether the point (logical coordinates) lies on one of the screens present now, edges
    // included.
    function contains(X, Y) {
        const screens = Qt.application.screens // qmllint disable type
        for (let i = 0; i < screens.length; ++i) {
            const screen = screens[i]
            if (screen.virtualX <= X && X <= screen.virtualX + screen.width
                    && screen.virtualY <= Y && Y <= screen.virtualY + screen.height)
                return true
        }
        return false
    }

    // The available area of a screen, {x, y, width, height} in desktop coordinates: the screen less
    // the panels the desktop keeps at any of its edges.
    function availableArea(screen) {
        const area = screenArea.availableGeometry(screen.name)
        if (area.width > 0 && area.height > 0)
            return { "x": area.x, "y": area.y, "width": area.width, "height": area.height }
        return { "x": screen.virtualX, "y": screen.virtualY,
                 "width": Math.min(screen.width, screen.desktopAvailableWidth),
                 "height": Math.min(screen.height, screen.desktopAvailableHeight) }
    }

    // The available area of the present screen nearest to the box {x, y, width, height}: of the
    // screen it overlaps most, or the one closest to its centre when it overlaps none. Null when
    // there is no screen.
    function nearestScreen(box) {
        const screens = Qt.application.screens // qmllint disable type
        let best = null
        let bestOverlap = 0
        let bestDistance = Infinity
        for (let i = 0; i < screens.length; ++i) {
            const area = availableArea(screens[i])
            const overlapX = Math.min(box.x + box.width, area.x + area.width) - Math.max(box.x, area.x)
            const overlapY = Math.min(box.y + box.height, area.y + area.height) - Math.max(box.y, area.y)
            const overlap = overlapX > 0 && overlapY > 0 ? overlapX * overlapY : 0
            const centreX = box.x + box.width / 2
            const centreY = box.y + box.height / 2
            const dx = Math.max(area.x - centreX, 0, centreX - (area.x + area.width))
            const dy = Math.max(area.y - centreY, 0, centreY - (area.y + area.height))
            const distance = Math.hypot(dx, dy)
            if (overlap > bestOverlap || (bestOverlap === 0 && overlap === 0 && distance < bestDistance)) {
                best = area
                bestOverlap = overlap
                bestDistance = distance
            }
        }
        return best
    }

    // The start of a frame of `size` moved along one axis into [low, high]. A frame larger than the
    // screen keeps its start edge (where the title and the window's controls are) on the screen.
    function fitAxis(start, size, low, high) {
        if (start >= low && start + size <= high)
            return start
        if (size > high - low)
            return start >= low && start < high ? start : low
        return Math.min(Math.max(start, low), high - size)
    }

    // The frame around a client area of the window's size at client position (x, y).
    function frameAt(x, y) {
        const reserve = window.frameReserve
        return { "x": x - reserve.left, "y": y - reserve.top,
                 "width": window.width + reserve.left + reserve.right,
                 "height": window.height + reserve.top + reserve.bottom }
    }

    // The client position whose frame lies on the screen nearest to it, as close to (x, y) as it can.
    function placeOnScreen(x, y) {
        const frame = frameAt(x, y)
        const screen = nearestScreen(frame)
        if (screen === null)
            return { "x": x, "y": y }
        return { "x": fitAxis(frame.x, frame.width, screen.x, screen.x + screen.width) + frameReserve.left,
                 "y": fitAxis(frame.y, frame.height, screen.y, screen.y + screen.height) + frameReserve.top }
    }

    // The area a new window is centred over: the anchor window's client area, or the window's screen.
    function placementArea() {
        const anchor = window.placementAnchor
        if (anchor !== null && anchor !== undefined && anchor.visible)
            return { "x": anchor.x, "y": anchor.y, "width": anchor.width, "height": anchor.height }
        const screen = window.screen
        return { "x": screen.virtualX, "y": screen.virtualY, "width": screen.width, "height": screen.height }
    }

    // Where a window without a stored position opens: centred over the placement area, then below
    // and right of every window in `cascadeAfter` by one title bar, so that their title bars stay in
    // sight; finally moved onto the screen.
    function defaultPosition() {
        const area = placementArea()
        const reserve = window.frameReserve
        const step = Math.max(reserve.top, 24)
        let x = area.x + (area.width - window.width) / 2
        let y = area.y + (area.height - window.height + reserve.top - reserve.bottom) / 2
        for (const other of window.cascadeAfter) {
            if (other === null || other === undefined || other === window || !other.visible)
                continue
            x = Math.max(x, other.x + step)
            y = Math.max(y, other.y + step)
        }
        return placeOnScreen(Math.round(x), Math.round(y))
    }

    // A default size no larger than the screen it opens on allows; never below the minimum.
    function defaultSize() {
        const reserve = window.frameReserve
        const screen = nearestScreen(placementArea())
        let width = window.defaultWidth
        let height = window.defaultHeight
        if (screen !== null) {
            width = Math.min(width, screen.width - reserve.left - reserve.right)
            height = Math.min(height, screen.height - reserve.top - reserve.bottom)
        }
        return { "width": Math.max(width, window.minimumWidth), "height": Math.max(height, window.minimumHeight) }
    }

    // The caret of the field that has the focus shows only while the keys go to this window. Qt
    // gives a field the focus within its window while the keys go elsewhere (the link ID's popup
    // opens at the start under the message that the last session is gone) and shows its caret, and
    // it calls a window under a dialog of its own active.
    function showCaretWithKeys() {
        const field = window.activeFocusItem as TextInput
        if (field !== null && !field.readOnly && field.cursorVisible !== window.hasKeys)
            field.cursorVisible = window.hasKeys
    }

    title: qsTr("K7V Window")
    color: Style.colors.backgroudColor

    onActiveFocusItemChanged: showCaretWithKeys()
    onHasKeysChanged: showCaretWithKeys()
    onActiveChanged: {
        if (!window.active)
            return
        // Once the window has been laid out and drawn; until then its keys are held. The main
        // window made active again gives its controls the keys only where none had them to get back
        // (its scopes name none as it becomes active, before the toolkit hands them back).
        if (!focusRequest.drawn)
            FocusKeeper.holdKeys(window)
        else if (window.toolWindow || FocusKeeper.keysHolder(window) === null)
            window.focusFirstControl()
    }

    onVisibilityChanged: {
        if (window.visibility !== Window.Hidden && window.visibility !== Window.Minimized)
            window.shownVisibility = window.visibility
    }

    Component.onCompleted: {
        window.frameSwapped.connect(window.firstFrameDrawn)
        // An Escape that reaches the window's content unhandled: every control that uses Escape
        // (an edit, an open list) takes it first.
        window.contentItem.Keys.escapePressed.connect(event => { // qmllint disable
            event.accepted = window.toolWindow
            if (window.toolWindow)
                window.close()
        })
        // A stored size below one pixel would open an invisible window.
        const storedWidth = windowSettings.storedInt("width", 0)
        const storedHeight = windowSettings.storedInt("height", 0)
        const size = defaultSize()
        window.width = Math.max(storedWidth >= 1 ? storedWidth : size.width, window.minimumWidth)
        window.height = Math.max(storedHeight >= 1 ? storedHeight : size.height, window.minimumHeight)

        const storedX = windowSettings.storedInt("x", NaN)
        const storedY = windowSettings.storedInt("y", NaN)
        const stored = !Number.isNaN(storedX) && !Number.isNaN(storedY) && contains(storedX, storedY)
        // A stored size larger than the screen it comes back on is made to fit, frame included.
        const area = nearestScreen(stored ? frameAt(storedX, storedY) : placementArea())
        if (area !== null) {
            const reserve = window.frameReserve
            window.width = Math.max(Math.min(window.width, area.width - reserve.left - reserve.right),
                                    window.minimumWidth)
            window.height = Math.max(Math.min(window.height, area.height - reserve.top - reserve.bottom),
                                     window.minimumHeight)
        }
        const position = stored ? placeOnScreen(storedX, storedY) : defaultPosition()
        window.x = position.x
        window.y = position.y
    }

    Component.onDestruction: keepPlace()

    ScreenArea {
        id: screenArea
    }

    K7vToast {
        id: windowToast

        objectName: "toastMessage"
        isEnabled: window.noticesEnabled
    }

    QtObject {
        id: focusRequest

        // Whether the window has been drawn once.
        property bool drawn: false
    }

    QtObject {
        id: settingsDefaults

        readonly property string defaultCategory: "defaultWindowSettings"
    }

    // The keys "width", "height", "x", "y" and "maximized" are read and written through value() and
    // setValue(): a settings object writes every property it declares as soon as it loads, which
    // would store the defaults of windows that keep no geometry.
    Settings {
        id: windowSettings

        // The stored integer under `key`, or `fallback` when there is none or it is no number.
        function storedInt(key, fallback) {
            const stored = parseInt(windowSettings.value(key, fallback))
            return Number.isNaN(stored) ? fallback : stored
        }

        category: settingsDefaults.defaultCategory
    }
}
