import QtQml
import QtQuick
import QuickFlux 1.1

// Asks before the frequency inventory is emptied. Each prompt passes on exactly the action it was
// shown for, whatever was raised while it stood open.
Middleware {
    id: middleware

    property var mainWindow: null
    readonly property string sNullType: ""
    // The action of the prompt shown last, while that prompt is open.
    property string type: sNullType
    property var message: null

    function dispatch(type, message) {
        if (type === ActionTypes.ClearFreqInventory) {
            holdAndAsk(type, message, qsTr("All frequencies will be removed from the inventory. "
                                           + "Are you sure you want to continue?"))
            return
        }
        next(type, message)
    }

    function acceptDispatch() {
        if (type !== sNullType)
            next(type, message)
        clearDispatchCache()
    }

    function rejectDispatch() {
        clearDispatchCache()
    }

    function clearDispatchCache() {
        type = sNullType
        message = null
    }

    // Ends the question about `entry`; the held action is cleared only when it is still this one.
    function settle(entry, fPassOn) {
        if (type === entry.type && middleware.message === entry.message)
            clearDispatchCache()
        if (fPassOn)
            next(entry.type, entry.message)
    }

    function holdAndAsk(type, message, text) {
        const entry = { "type": type, "message": message }
        middleware.type = type
        middleware.message = message
        const popup = mainWindow.createConfirmationPopup()
        popup.width = 450
        popup.showAskAgain = false
        popup.message.textFormat = Text.PlainText
        popup.message.text = text
        popup.acceptButtonText = qsTr("Yes")
        popup.rejectButtonText = qsTr("No")
        // The one question here removes every frequency: Enter keeps them.
        popup.defaultAnswer = "reject"
        popup.accepted.connect(() => middleware.settle(entry, true))
        popup.rejected.connect(() => middleware.settle(entry, false))
        popup.canceled.connect(() => middleware.settle(entry, false))
        popup.show()
        popup.requestActivate()
    }
}
