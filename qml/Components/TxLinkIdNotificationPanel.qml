import QtQuick
import QtQuick.Layouts
import K7vStyle
import K7vShared
import ".."

// Explains the link state of one transmitter: firmware that cannot link, an unlinked transmitter
// (with a button that links it to the session), or a transmitter linked to another link ID.
NotificationPanel {
    id: txLinkIdPanel

    required property TxLiveData txLiveData

    // The session's link ID; nothing is sent while the store has none.
    function linkToSession() {
        const sessionLinkId = Attributes.getValue(Stores.transmitter.attributes[Stores.transmitter.linkIdKey])
        if (Utils.isValueValid(sessionLinkId))
            txLiveData.setConfigRequest(Devices.tx.linkIdKey, sessionLinkId)
    }

    // The application's own texts; message 3 is rich text with its key words highlighted. Nothing
    // while the live data is gone (its holder may go first when both are destroyed).
    function linkStatusMessage() {
        if (!Utils.isValueValid(txLiveData))
            return ""
        if (!txLiveData.isSecured)
            return qsTr("Transmitter firmware does not support linking and can not be secured. Please update to the latest firmware to enable linking.")
        if (!txLiveData.isLinked)
            return qsTr("Unsecured transmitter detected. Linking is strongly recommended to help protect against unauthorized control.")
        if (!txLiveData.sessionLinkIdMatch) {
            const highlight = text => "<font color=\"" + Style.colors.highlightColor + "\">" + text + "</font>"
            return qsTr("Unauthorized transmitter detected.") + "<br><br>" + qsTr("If known, use the ")
                 + highlight(qsTr("Transmitter's Link ID")) + qsTr(" as the ") + highlight(qsTr("Session Link ID"))
                 + "." + qsTr(" Otherwise, the transmitter can be temporarily unsecured by inserting and removing the charger ")
                 + qsTr("repeatedly until the Status light starts flashing Green/Red/Green.")
        }
        return qsTr("All Good!")
    }

    radius: Style.smallMargin
    message.text: linkStatusMessage()
    message.textFormat: Text.RichText
    controlsLayout.columns: 1

    K7vButton {
        objectName: "linkButton"
        Layout.preferredWidth: 60
        Layout.alignment: Qt.AlignHCenter
        font.pixelSize: 11
        text: qsTr("Link")
        visible: Utils.isValueValid(txLinkIdPanel.txLiveData) && txLinkIdPanel.txLiveData.isSecured
                 && !txLinkIdPanel.txLiveData.isLinked
        onClicked: txLinkIdPanel.linkToSession()
    }
}
