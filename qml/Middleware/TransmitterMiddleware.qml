import QtQml
import QtQuick
import Qt.labs.settings
import Qt.labs.platform as Platform
import QuickFlux 1.1
import K7vStyle
import K7vShared
import ".."

// Holds transmitter requests that cannot be undone or that reach many transmitters until the user
// confirms them: storage mode (twice for a group), and any command to a group or to every
// transmitter. Asks for the file of a heartbeat log before logging starts. One question at a time:
// such a request raised while another is held is dropped.
Middleware {
    id: middleware

    property var mainWindow: null
    readonly property string sMivoFamilyString: Devices.tx.mivoTransmitterFamily
    readonly property string sNullType: ""
    property string type: sNullType
    property var message: null
    property var heartbeatLogFileDialog: null
    property string sStorageWarning: qsTr("NOTE: Transmitters in STORAGE mode cannot be turned back on\n")
                                     + qsTr("without direct physical access to the device - by connecting to a\n")
                                     + qsTr("charge source or pressing the power button, if applicable.")
    property string sRangeWarning: qsTr("NOTE: This command will not work on transmitters that are not in\n")
                                   + qsTr("range of a K7V Gateway. Be sure to double check that all desired\n")
                                   + qsTr("transmitters have changed state.")
    // The folder the heartbeat log dialog opens in, a file URL as text; kept across runs.
    readonly property TransmitterSettingsGroup transmitterSettings: TransmitterSettingsGroup {}
    readonly property Component heartbeatLogDialogComponent: Component {
        SaveFileDialog {
            suffix: "csv"
            onFileChosen: file => middleware.openHeartbeatLogFileDialogAccepted(file)
            onDropped: {
                middleware.rejectDispatch()
                middleware.closeHeartbeatLogFileDialog()
            }
        }
    }

    component TransmitterSettingsGroup: Settings {
        property string heartbeatLogFolder: String(Platform.StandardPaths.writableLocation(
                                                       Platform.StandardPaths.HomeLocation))

        category: "TransmitterSettings"
    }

    function dispatch(type, message) {
        const rule = ruleOf(type, message)
        if (rule === "") {
            next(type, message)
            return
        }
        if (middleware.type !== sNullType)
            return
        middleware.type = type
        middleware.message = message
        switch (rule) {
        case "groupStorage":
            askGroupStorage()
            break
        case "storage":
            ask("", qsTr("Once in STORAGE mode you will no longer have remote control of this transmitter.\n\n")
                + qsTr("To exit storage mode, connect the charger, or if available press and hold the On/Off button\n\n")
                + qsTr("Would you like to continue?"), qsTr("Yes"), qsTr("No"), true, acceptDispatch)
            break
        case "broadcast":
            ask(qsTr("Group Command Confirmation<br><br>") + highlighted(qsTr("ALL")) + qsTr(" transmitters ")
                + highlighted(commandLabel(message)) + "?", sRangeWarning, qsTr("Confirm"), qsTr("Cancel"), true,
                acceptDispatch)
            break
        case "group":
            ask(qsTr("Group Command Confirmation<br><br>") + qsTr("Group ") + highlighted(groupNumber(message))
                + qsTr(" transmitters ") + highlighted(commandLabel(message)) + "?", sRangeWarning, qsTr("Confirm"),
                qsTr("Cancel"), true, acceptDispatch)
            break
        case "heartbeatLog":
            openHeartbeatLogFileDialog()
            break
        }
    }

    // Which question an action needs: "" passes it on unasked.
    function ruleOf(type, message) {
        if (type === ActionTypes.StartTransmitterHeartbeatLogRequest)
            return "heartbeatLog"
        if (type !== ActionTypes.SetDeviceConfigRequest || message.szFamily !== sMivoFamilyString)
            return ""
        const address = Number(message.szDeviceId)
        const isGroup = address >= Devices.tx.groupAddressMin && address <= Devices.tx.groupAddressMax
        const isBroadcast = address === Devices.tx.broadcastAddress
        const isStorage = message.szItemKey === Devices.tx.powerModeKey
                && message.value === Devices.tx.powerModes.storage.mode
        const isStop = message.szItemKey === Devices.tx.stopBroadcastKey
        if (isGroup && isStorage)
            return "groupStorage"
        if (!isBroadcast && isStorage)
            return "storage"
        if (isBroadcast && !isStop && VolatileSettings.showConfirmationBoxGroupCommand)
            return "broadcast"
        if (isGroup && !isStop && VolatileSettings.showConfirmationBoxGroupCommand)
            return "group"
        return ""
    }

    function acceptDispatch() {
        const heldType = type
        const heldMessage = message
        clearDispatchCache()
        if (heldType !== sNullType)
            next(heldType, heldMessage)
    }

    function rejectDispatch() {
        clearDispatchCache()
    }

    function clearDispatchCache() {
        type = sNullType
        message = null
    }

    function askGroupStorage() {
        ask(qsTr("Group Command Confirmation<br><br>") + qsTr("Group ") + highlighted(groupNumber(message))
            + qsTr(" transmitters ") + highlighted(qsTr("STRG")) + "?", sStorageWarning + "\n\n" + sRangeWarning,
            qsTr("Confirm"), qsTr("Cancel"), true, onGroupStorageAccepted)
    }

    // The second question of a group storage request; the request stays held.
    function onGroupStorageAccepted() {
        if (type === sNullType)
            return
        ask(qsTr("Are you sure?<br><br>") + qsTr("Group ") + highlighted(groupNumber(message))
            + qsTr(" transmitters ") + highlighted(qsTr("STRG")) + qsTr("?<br><br>") + qsTr("Cannot be undone!"),
            sStorageWarning, qsTr("Confirm"), qsTr("Cancel"), false, acceptDispatch)
    }

    function openHeartbeatLogFileDialog() {
        if (!Utils.isValueValid(heartbeatLogFileDialog))
            heartbeatLogFileDialog = heartbeatLogDialogComponent.createObject(middleware)
        const dialog = heartbeatLogFileDialog
        dialog.mainWindow = mainWindow
        dialog.title = message.szDeviceId + qsTr(" Heartbeat Log: Select File Name")
        dialog.nameFilters = [qsTr("CSV (*.csv)")]
        dialog.currentFolder = transmitterSettings.heartbeatLogFolder
        const folder = transmitterSettings.heartbeatLogFolder.replace(/\/+$/, "")
        dialog.selectedFile = folder + "/" + message.szDeviceId + " - "
                + Qt.formatDateTime(new Date(), "yyyy.MM.dd-hhmm")
        dialog.open()
    }

    function openHeartbeatLogFileDialogAccepted(file) {
        const dialog = heartbeatLogFileDialog
        transmitterSettings.heartbeatLogFolder = String(dialog.currentFolder)
        if (type !== sNullType) {
            message.szfileUrlString = file
            acceptDispatch()
        }
        closeHeartbeatLogFileDialog()
    }

    function closeHeartbeatLogFileDialog() {
        const dialog = heartbeatLogFileDialog
        heartbeatLogFileDialog = null
        if (Utils.isValueValid(dialog))
            dialog.destroy()
    }

    // Group g of the addresses 65280 + g - 1.
    function groupNumber(message) {
        return Number(message.szDeviceId) - Devices.tx.groupAddressMin + 1
    }

    function commandLabel(message) {
        if (message.szItemKey === Devices.tx.powerModeKey)
            return Devices.tx.getPowerModeDisplay(message.value)
        if (message.szItemKey === Devices.tx.muteModeKey)
            return Devices.tx.getMuteModeDisplay(message.value)
        return ""
    }

    function highlighted(text) {
        return "<font color=\"" + Style.colors.highlightColor + "\">" + text + "</font>"
    }

    // One prompt of the common form, centred on the screen the request came from when it names one.
    function ask(title, text, acceptText, rejectText, fShowSpacer, onAccepted) {
        const popup = mainWindow.createConfirmationPopup()
        popup.width = 450
        popup.showAskAgain = false
        popup.showSpacer = fShowSpacer
        popup.title.textFormat = Text.RichText
        popup.title.text = title
        popup.message.text = text
        popup.acceptButtonText = acceptText
        popup.rejectButtonText = rejectText
        popup.accepted.connect(() => onAccepted())
        popup.rejected.connect(() => middleware.rejectDispatch())
        popup.canceled.connect(() => middleware.rejectDispatch())
        popup.show()
        const nestedItems = message.nestedItems
        const screen = Utils.isValueValid(nestedItems) ? nestedItems.screen : undefined
        popup.center(Utils.isValueValid(screen) ? screen : undefined)
        popup.requestActivate()
    }
}
