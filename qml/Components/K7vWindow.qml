import QtQuick
import QtQuick.Controls
import Qt.labs.settings
import K7vStyle

// The base of the main window and of every tool window. It reopens with the size and position it
// had when it was last destroyed, kept in its own settings group (`settingsCategory`); a position
// that lies on no present screen is replaced by 0, 0. A window that keeps the default group never
// writes anything.
ApplicationWindow {
    id: window

    property alias settingsCategory: windowSettings.category
    property int defaultWidth: 640
    property int defaultHeight: 270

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

    title: qsTr("K7V Window")
    color: Style.colors.backgroudColor

    Component.onCompleted: {
        const storedX = windowSettings.storedInt("x", 0)
        const storedY = windowSettings.storedInt("y", 0)
        if (contains(storedX, storedY)) {
            window.x = storedX
            window.y = storedY
        } else {
            window.x = 0
            window.y = 0
        }
        // A stored size below one pixel would open an invisible window.
        const storedWidth = windowSettings.storedInt("width", window.defaultWidth)
        const storedHeight = windowSettings.storedInt("height", window.defaultHeight)
        window.width = storedWidth >= 1 ? storedWidth : window.defaultWidth
        window.height = storedHeight >= 1 ? storedHeight : window.defaultHeight
    }

    Component.onDestruction: {
        if (windowSettings.category === settingsDefaults.defaultCategory)
            return
        windowSettings.setValue("width", window.width)
        windowSettings.setValue("height", window.height)
        windowSettings.setValue("x", window.x)
        windowSettings.setValue("y", window.y)
    }

    QtObject {
        id: settingsDefaults

        readonly property string defaultCategory: "defaultWindowSettings"
    }

    // The four keys "width", "height", "x" and "y" are read and written through value() and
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
