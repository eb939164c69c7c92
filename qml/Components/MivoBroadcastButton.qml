import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vShared
import K7vViewHelpers
import ".."

// Sends one configuration value to a group of transmitters, or to all of them, and shows the running
// command while the gateways repeat it: the button whose command runs counts the seconds down and,
// where every gateway can stop a broadcast, stops it when clicked; every other command button stays
// disabled until the command ends. Keeps no state of its own: all it shows comes from the
// transmitter store's broadcast status. Commands go out on release only, so Return and Enter, which
// make a button click without pressing it, send nothing. The keys stay with the command as its
// button turns into the countdown and back: whichever of the two shows takes them from the other
// (with the ring after a key), and where it cannot, the named `successor` does.
Item {
    id: broadcastButton

    // The group address (65280 to 65295) or 65535 for every transmitter, as the host computed it.
    property var groupAddress
    property var itemKey
    property var value
    property alias commandButtonText: commandButton.text
    property color buttonBorderColor: Style.colors.brandColor
    property color buttonHoverColor: Style.colors.highlightColor
    // The font of the countdown.
    property font font: Qt.font({ "family": Style.headingFont, "pixelSize": 16, "bold": false })
    // The control that takes the keys from the button when neither of its two can.
    property Item successor: null

    readonly property var storeAttributes: Stores.transmitter.attributes
    readonly property var broadcastCountdown: storeValue(Stores.transmitter.mivoBroadcastCountdownKey)
    readonly property bool broadcastCanStop: storeFlag(Stores.transmitter.mivoBroadcastCanStopKey)
    readonly property bool broadcastAvailable: storeFlag(Stores.transmitter.mivoBroadcastAvailableKey)
    // Only a counting command is a running one.
    readonly property bool isActiveCommand: broadcastAvailable && Utils.isValueValid(broadcastCountdown)
            && sameValue(groupAddress, storeValue(Stores.transmitter.mivoActiveBroadcastAddressKey))
            && sameValue(itemKey, storeValue(Stores.transmitter.mivoActiveBroadcastItemKey))
            && sameValue(value, storeValue(Stores.transmitter.mivoActiveBroadcastValueKey))

    function storeValue(key) {
        return Utils.isValueValid(storeAttributes) ? Attributes.getValue(storeAttributes[key]) : undefined
    }

    function storeFlag(key) {
        const flag = storeValue(key)
        return Utils.isValueValid(flag) ? Boolean(flag) : false
    }

    // By value with type conversion: an address or value given as a number matches its decimal text.
    function sameValue(mine, active) {
        return Utils.isValueValid(mine) && Utils.isValueValid(active) && mine == active
    }

    // Sent whether or not the gateways can stop; the store refuses what it cannot do.
    function sendStop() {
        Devices.setConfigRequest(Devices.tx.mivoTransmitterFamily, groupAddress, Devices.tx.stopBroadcastKey,
                                 undefined)
    }

    // Once the command has started or ended: the button now shown takes the keys where the one now
    // hidden had them (also while a question over the window has them, which gives them back to
    // it), else the successor does.
    function keepKeys() {
        const window = broadcastButton.Window.window
        const hidden = activeCommandButton.visible ? commandButton : activeCommandButton
        const shown = activeCommandButton.visible ? activeCommandButton : commandButton
        if (window === null || FocusKeeper.keysHolder(window) !== hidden)
            return
        if (!FocusKeeper.handTo(shown) && broadcastButton.successor !== null)
            FocusKeeper.handTo(broadcastButton.successor)
    }

    // The transmitter middleware centres its confirmation on the screen the button is shown on.
    function sendCommand() {
        const nestedItems = { "screen": broadcastButton.Screen }
        Devices.setNestedConfigRequest(Devices.tx.mivoTransmitterFamily, groupAddress, nestedItems, itemKey, value)
    }

    implicitWidth: commandButton.implicitWidth
    implicitHeight: commandButton.implicitHeight
    // Once the buttons show what the command is.
    onIsActiveCommandChanged: Qt.callLater(keepKeys) // qmllint disable

    K7vButton {
        id: activeCommandButton

        objectName: "activeCommandButton"
        anchors.fill: parent
        visible: broadcastButton.isActiveCommand
        borderColor: broadcastButton.broadcastCanStop ? broadcastButton.buttonBorderColor
                                                      : Style.colors.componentDisabledColor
        borderColorHover: broadcastButton.broadcastCanStop ? Style.colors.errorColor
                                                           : Style.colors.componentDisabledColor
        toolTip: broadcastButton.broadcastCanStop
                 ? qsTr("Sending command '") + broadcastButton.commandButtonText + qsTr("'. Click to Stop")
                 : qsTr("Sending command '") + broadcastButton.commandButtonText + "'"

        onReleased: broadcastButton.sendStop()

        contentItem: countdownRow

        Row {
            id: countdownRow

            spacing: 0

            Text {
                objectName: "countdownText"
                width: parent.width - (stopIcon.visible ? stopIcon.width + Style.mediumMargin : 0)
                height: parent.height
                text: Utils.isValueValid(broadcastButton.broadcastCountdown)
                      ? String(broadcastButton.broadcastCountdown) : ""
                textFormat: Text.PlainText
                font: broadcastButton.font
                color: Style.colors.foregroundColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }

            Text {
                id: stopIcon

                objectName: "stopIcon"
                height: parent.height
                visible: broadcastButton.broadcastCanStop
                text: Style.icons.timesCircle
                font.family: Style.iconFont
                font.pixelSize: 14
                color: Style.colors.errorColor
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    K7vButton {
        id: commandButton

        objectName: "commandButton"
        anchors.fill: parent
        visible: !activeCommandButton.visible
        enabled: broadcastButton.broadcastAvailable && !Utils.isValueValid(broadcastButton.broadcastCountdown)
        borderColor: broadcastButton.buttonBorderColor
        borderColorHover: broadcastButton.buttonHoverColor

        onReleased: broadcastButton.sendCommand()
    }
}
