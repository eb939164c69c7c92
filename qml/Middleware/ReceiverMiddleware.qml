import QtQml
import QuickFlux 1.1

// The last link of the main window's chain: receiver actions need no question, so every action
// goes on to the stores as it came.
Middleware {
    property var mainWindow: null

    function dispatch(type, message) {
        next(type, message)
    }
}
