import QtQuick
import QtQuick.Templates as T
import K7vViewHelpers

// Gives the keys back as a popup (a menu, a picker, a panel) closes, however it closes: to the
// control that had them as it opened, else to `successor`, with the ring when a key closed it (Escape
// is a key) and without when a click did (`FocusKeeper.handTo`). The toolkit hands the keys to the
// window's content as a popup closes, which names no control where the opener lies in a list, and
// leaves the opener's ring as it was before the popup opened. A press outside the popup that gave
// another control the keys leaves them there, as on the desktop. Declared inside the popup.
QtObject {
    id: keysBack

    required property T.Popup popup
    // Gets the keys where the control that had them as the popup opened can take them no more.
    property Item successor: null
    // The control that had the keys as the popup opened.
    property Item opener: null

    readonly property Connections popupConnections: Connections {
        target: keysBack.popup

        function onAboutToShow() {
            keysBack.opener = FocusKeeper.keysHolder(keysBack.window())
        }

        function onClosed() {
            keysBack.giveBack()
        }
    }

    function window() {
        const parent = keysBack.popup.parent
        return parent !== null ? parent.Window.window : null
    }

    function isInside(item, ancestor) {
        for (let level = item; level !== null; level = level.parent) {
            if (level === ancestor)
                return true
        }
        return false
    }

    function giveBack() {
        const window = keysBack.window()
        const focused = window !== null ? window.activeFocusItem : null
        const holder = focused !== null && focused !== window.contentItem ? FocusKeeper.keysHolder(window) : null
        if (holder !== null && holder !== keysBack.opener && holder.visible
                && !keysBack.isInside(holder, keysBack.popup.contentItem))
            return
        if (!FocusKeeper.handTo(keysBack.opener))
            FocusKeeper.handTo(keysBack.successor)
    }
}
