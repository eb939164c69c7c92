import QtQml
import QtQuick
import QuickFlux 1.1
import K7vShared
import ".."

// Asks before channel data is lost or changed behind the user's back: a name longer than the store
// allows is offered shortened, and clearing the inventory, removing a channel (unless the user asked
// not to be asked again this run) and removing a scene wait for a "Yes". Each prompt passes on
// exactly the action it was shown for; "No", Escape or a close without a button drops it.
Middleware {
    id: middleware

    property var mainWindow: null
    readonly property string s_sUnrecognizedRememberFlagMsg: "Unrecognized Key: "
    readonly property string sNullType: ""
    // The action of the prompt shown last, while that prompt is open.
    property string type: sNullType
    property var message: null
    // The entry of rememberFlags that the held action's prompt controls; "" for none.
    property string rememberFlagKey: ""
    readonly property string removeChannelRememberKey: "removeChannelFromInventory"
    // In memory only: every run starts asking again. True skips that prompt.
    property var rememberFlags: ({ "removeChannelFromInventory": false })
    // The actions whose question asks to remove data: their safe answer, "No", is the default.
    readonly property var destroyingTypes: [ActionTypes.ClearChannelInventory, ActionTypes.RemoveChannelFromInventory,
        ActionTypes.RemoveSceneFromInventory]

    function dispatch(type, message) {
        if (type === ActionTypes.ChannelConfigSetRequest && message.szItem === Channels.nameKey) {
            const maxLength = Attributes.getValue(Stores.channel.attributes[Stores.channel.nameMaximumLengthKey])
            if (!Utils.isValueValid(maxLength)) {
                console.warn("undefined Channel Name maximum length")
                next(type, message)
                return
            }
            const requestedName = String(message.value)
            if (requestedName.length <= maxLength) {
                next(type, message)
                return
            }
            const shortName = shortenName(requestedName, maxLength)
            message.value = shortName
            holdAndAsk(type, message, "",
                       qsTr("The requested channel name '") + requestedName + qsTr("' is longer than the allowed ")
                       + maxLength + qsTr(" characters.\n\n") + qsTr("Would you like to use the truncated name '")
                       + shortName + "?", false, acceptEntry)
            return
        }
        if (type === ActionTypes.ClearChannelInventory) {
            holdAndAsk(type, message, "",
                       qsTr("All channels will be removed from the inventory. Are you sure you want to continue?"),
                       false, acceptEntry)
            return
        }
        if (type === ActionTypes.RemoveChannelFromInventory && !rememberFlags[removeChannelRememberKey]) {
            holdAndAsk(type, message, removeChannelRememberKey,
                       qsTr("This channel will be removed from the inventory. Are you sure you want to continue?"),
                       true, acceptEntry)
            return
        }
        if (type === ActionTypes.RemoveSceneFromInventory) {
            holdAndAsk(type, message, "",
                       qsTr("Deleting a scene is permanent. Are you sure you want to continue?"), false,
                       onRemoveSceneAccepted)
            return
        }
        next(type, message)
    }

    // The first `maxLength` UTF-16 units of `name`, one fewer when the cut would split a surrogate
    // pair.
    function shortenName(name, maxLength) {
        let end = maxLength
        if (end > 0 && end < name.length) {
            const last = name.charCodeAt(end - 1)
            if (last >= 0xD800 && last <= 0xDBFF)
                --end
        }
        return name.substring(0, end)
    }

    function acceptDispatch(remember) {
        if (type === sNullType)
            return
        acceptEntry(currentEntry(), remember)
    }

    function rejectDispatch() {
        clearDispatchCache()
    }

    function clearDispatchCache() {
        type = sNullType
        rememberFlagKey = ""
        message = null
    }

    // Completes a scene removal: its configuration window goes first, the scene after it, and the
    // grid falls back to all channels.
    function onRemoveSceneAccepted(entry) {
        const removal = entry === undefined ? currentEntry() : entry
        if (removal.type === sNullType)
            return
        mainWindow.closeWindow(mainWindow.windows.sceneConfig)
        acceptEntry(removal)
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, Scenes.allChannelsUuid)
    }

    function currentEntry() {
        return { "type": type, "message": middleware.message, "rememberFlagKey": rememberFlagKey }
    }

    function release(entry) {
        if (type === entry.type && middleware.message === entry.message)
            clearDispatchCache()
    }

    function acceptEntry(entry, remember) {
        release(entry)
        next(entry.type, entry.message)
        if (entry.rememberFlagKey === "")
            return
        if (rememberFlags.hasOwnProperty(entry.rememberFlagKey)) {
            const flags = rememberFlags
            flags[entry.rememberFlagKey] = Boolean(remember)
            rememberFlags = flags
        } else {
            console.warn(s_sUnrecognizedRememberFlagMsg + entry.rememberFlagKey)
        }
    }

    function holdAndAsk(type, message, flagKey, text, fShowAskAgain, onAccepted) {
        middleware.type = type
        middleware.message = message
        rememberFlagKey = flagKey
        const entry = currentEntry()
        const popup = mainWindow.createConfirmationPopup()
        popup.width = 450
        popup.showAskAgain = fShowAskAgain
        // The name in the question is the user's own text.
        popup.message.textFormat = Text.PlainText
        popup.message.text = text
        popup.acceptButtonText = qsTr("Yes")
        popup.rejectButtonText = qsTr("No")
        // "Yes" removes what cannot be had back: Enter keeps it.
        if (destroyingTypes.indexOf(type) >= 0)
            popup.defaultAnswer = "reject"
        popup.accepted.connect(remember => onAccepted(entry, remember))
        popup.rejected.connect(() => middleware.release(entry))
        popup.canceled.connect(() => middleware.release(entry))
        popup.show()
        popup.requestActivate()
    }
}
