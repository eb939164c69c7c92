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
        if (contains(windowSettings.x, windowSettings.y)) {
            window.x = windowSettings.x
            window.y = windowSettings.y
        } else {
            window.x = 0
            window.y = 0
        }
        // A stored size below one pixel would open an invisible window.
        window.width = windowSettings.width >= 1 ? windowSettings.width : window.defaultWidth
        window.height = windowSettings.height >= 1 ? windowSettings.height : window.defaultHeight
    }

    Component.onDestruction: {
        if (windowSettings.category === windowSettings.defaultCategory)
            return
        windowSettings.width = window.width
        windowSettings.height = window.height
        windowSettings.x = window.x
        windowSettings.y = window.y
    }

    Settings {
        id: windowSettings

        readonly property string defaultCategory: "defaultWindowSettings"
        property int width: window.defaultWidth
        property int height: window.defaultHeight
        property int x: 0
        property int y: 0

        category: defaultCategory
    }
}
