import QtQuick
import QtQuick.Controls
import QuickFlux 1.1
import K7vShared
import "qrc:/Components"
import "qrc:/Middleware"

// A stand-in for the main window as the middlewares see it: the confirmation popups, the session
// name, the scene configuration row of the window table, and the chain of the five middlewares with
// a recording middleware at its end. The recorder passes the actions on to the stores, except those
// that would end the run or touch devices and files the tests do not provide.
Window {
    id: host

    // A host of the test's pieces, no window of the application's: it owes no control the keys
    // (the runner's focus guard).
    readonly property bool testHost: true
    property var windows: ({ "sceneConfig": { "window": null, "saveOnClose": false, "source": "" } })
    // Every popup handed out, in order; a destroyed one reads null.
    property var popups: []
    // The actions that left the chain: objects with "type" and a shallow copy of "message".
    property var recorded: []
    // A test with devices of its own (TestDevices) lets device requests through.
    property var notPassedOn: [ActionTypes.CloseApplication, ActionTypes.ImportInventory,
        ActionTypes.ExportInventory, ActionTypes.StartTransmitterHeartbeatLogRequest,
        ActionTypes.SetDeviceConfigRequest]
    readonly property alias applicationMiddleware: applicationMiddleware
    readonly property alias transmitterMiddleware: transmitterMiddleware
    readonly property alias channelMiddleware: channelMiddleware
    readonly property alias frequencyMiddleware: frequencyMiddleware
    // Where the file dialogs of the chain show their controls.
    readonly property Item overlay: overlayProbe.Overlay.overlay

    function createConfirmationPopup() {
        toastsAtQuestions = toastsAtQuestions.concat([toastShown])
        const popup = confirmationComponent.createObject(host.contentItem)
        popup.closing.connect(popup.destroy)
        popups = popups.concat([popup])
        return popup
    }

    function createMessagePopup() {
        const popup = messageComponent.createObject(host.contentItem)
        popup.closing.connect(popup.destroy)
        popups = popups.concat([popup])
        return popup
    }

    // Where the chain tells how far a large file is read, and the message on show ("" when none).
    property var toasts: []
    property string toastShown: ""
    // The message on show when each question came.
    property var toastsAtQuestions: []

    function showToastMessage(message, period) {
        toasts = toasts.concat([message])
        toastShown = message
    }

    function hideToastMessage(message) {
        if (toastShown === message)
            toastShown = ""
    }

    function getSessionName() {
        const name = Attributes.getValue(AppStore.storeAttributeModel["sessionFileName"])
        if (!Utils.isValueValid(name) || name === "")
            return "Untitled"
        return name.substring(name.lastIndexOf("/") + 1)
    }

    function showWindow(windowData) {
        if (Utils.isValueValid(windowData.window)) {
            windowData.window.raise()
            return
        }
        const window = standInWindow.createObject(null)
        windowData.window = window
        window.closing.connect(() => {
            windowData.window = null
            window.destroy()
        })
        window.show()
    }

    function closeWindow(windowData) {
        const window = windowData.window
        windowData.window = null
        if (Utils.isValueValid(window))
            window.destroy()
    }

    function recordedTypes() {
        return recorded.map(entry => entry.type)
    }

    width: 300
    height: 200
    visible: true

    Item {
        id: overlayProbe
    }

    Component {
        id: confirmationComponent

        ConfirmationPopup {}
    }

    Component {
        id: messageComponent

        MessagePopup {}
    }

    Component {
        id: standInWindow

        Window {
            width: 100
            height: 100
        }
    }

    MiddlewareList {
        applyTarget: AppActions

        ApplicationMiddleware {
            id: applicationMiddleware

            mainWindow: host
        }

        TransmitterMiddleware {
            id: transmitterMiddleware

            mainWindow: host
        }

        ChannelMiddleware {
            id: channelMiddleware

            mainWindow: host
        }

        FrequencyMiddleware {
            id: frequencyMiddleware

            mainWindow: host
        }

        ReceiverMiddleware {
            mainWindow: host
        }

        Middleware {
            function dispatch(type, message) {
                host.recorded.push({ "type": type, "message": Object.assign({}, message) })
                if (host.notPassedOn.indexOf(type) < 0)
                    next(type, message)
            }
        }
    }
}
