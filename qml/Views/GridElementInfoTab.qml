import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vShared
import "../Components"
import ".."

// The info tab of the grid element: what the transmitter and the receiver channel report, with a few
// direct actions: the transmitter's 2.4 GHz control channel, its RSSI monitor, linking it to the
// session's link ID or unlinking it, storage mode; the receiver channel's name and flash. Every
// action is a live-data request or a call on the host; the settings lock does not apply here.
Item {
    id: infoTab

    required property UiModelLiveData channelLiveData
    required property TxLiveData txLiveData
    required property RxChannelLiveData rxChannelLiveData
    property string szUnknownDefault: "-"
    property int transmitterpanelHeight: 132
    property int receiverpanelHeight: 131
    property int infoLineHeight: 16
    property int infoControlHeight: infoLineHeight - 2
    readonly property bool txInRange: txLiveData.inRange
    readonly property bool txAuthorized: !txLiveData.isLinked || txLiveData.sessionLinkIdMatch
    readonly property bool rxIsActive: {
        const active = rxValue(Devices.rx.channel.activeKey)
        return Utils.isValueValid(active) ? Boolean(active) : false
    }
    // The channel names a receiver that is not heard: what is shown of it is covered as offline.
    readonly property bool rxOffline: {
        const rxId = Attributes.getValue(channelLiveData.deviceAttributes[Channels.rxIdKey])
        return Utils.isValueValid(rxId) && rxId !== ""
                && !(Utils.isValueValid(rxChannelLiveData) && rxChannelLiveData.isHeard)
    }
    property font bodyFont: Qt.font({ "family": Style.headingFont, "pixelSize": 9, "bold": false })
    property font headerFont: Qt.font({ "family": Style.headingFont, "pixelSize": 12, "bold": false })
    // The link state of the transmitter: "unlinked", "linked" (to the session's link ID) or "mismatch".
    readonly property string linkState: !txLiveData.isLinked ? "unlinked"
                                      : txLiveData.sessionLinkIdMatch ? "linked" : "mismatch"

    function txAttribute(key) {
        return txLiveData.deviceAttributes[key]
    }

    function txValue(key) {
        return Attributes.getValue(txAttribute(key))
    }

    function rxAttribute(key) {
        return Utils.isValueValid(rxChannelLiveData) ? rxChannelLiveData.deviceAttributes[key] : undefined
    }

    function rxValue(key) {
        return Attributes.getValue(rxAttribute(key))
    }

    function channelText(key) {
        const value = Attributes.getValue(channelLiveData.deviceAttributes[key])
        return Utils.isValueValid(value) && value !== "" ? String(value) : szUnknownDefault
    }

    function seriesText() {
        const productId = txValue(Devices.tx.productIdKey)
        const lookup = Devices.tx.productIdLookup
        return Number.isInteger(productId) && productId >= 0 && productId < lookup.length ? lookup[productId].display
                                                                                         : szUnknownDefault
    }

    // The host adds the function to its own live object; one without it opens nothing.
    function requestRssiMonitor() {
        const loadKey = "loadRssiMonitorWindow"
        if (typeof txLiveData[loadKey] === "function")
            txLiveData[loadKey]()
    }

    function requestLink() {
        if (linkState === "unlinked") {
            const sessionLinkId = Attributes.getValue(Stores.transmitter.attributes[Stores.transmitter.linkIdKey])
            if (Utils.isValueValid(sessionLinkId))
                txLiveData.setConfigRequest(Devices.tx.linkIdKey, sessionLinkId)
        } else if (linkState === "linked") {
            txLiveData.setConfigRequest(Devices.tx.linkIdKey, Devices.tx.linkIdUnsecured)
        }
    }

    component InfoText: Text {
        textFormat: Text.PlainText
        font: infoTab.bodyFont
        color: Style.colors.textColor
        verticalAlignment: Text.AlignVCenter
    }

    component Title: Text {
        width: parent ? parent.width : 0
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        font: infoTab.headerFont
        color: Style.colors.textColor
    }

    // One row: its label at the left; the value or control goes in as a child, placed at the right.
    component InfoRow: Item {
        property alias label: rowLabel.text
        property alias labelWidth: rowLabel.width

        width: parent ? parent.width : 0
        height: infoTab.infoLineHeight

        InfoText {
            id: rowLabel

            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    component InfoValue: InfoText {
        anchors.right: parent ? parent.right : undefined
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    }

    component CircleButton: K7vButton {
        anchors.right: parent ? parent.right : undefined
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        buttonType: Style.buttonTypes.circularBg
        height: infoTab.infoControlHeight
        radius: width
        padding: 0
        borderWidth: 1
        font.family: Style.iconFont
        font.pixelSize: infoTab.bodyFont.pixelSize - 1
        font.bold: false
    }

    component PanelButton: K7vButton {
        width: parent ? parent.width : 0
        height: infoTab.infoLineHeight
        raised: false
        font: infoTab.bodyFont
    }

    component Panel: Rectangle {
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        width: infoTab.width - 6
        radius: 5
        color: Style.colors.textPrimaryBackgroundColor
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: 5
        color: Style.colors.secondaryBackgroundColor
    }

    Column {
        anchors.fill: parent
        anchors.topMargin: 3
        spacing: 3

        Panel {
            objectName: "transmitterPanel"
            height: infoTab.transmitterpanelHeight

            Column {
                id: txColumn

                anchors.fill: parent
                anchors.margins: Style.smallMargin
                spacing: 0

                Title {
                    id: txTitle

                    text: qsTr("Transmitter")
                }

                InfoRow {
                    id: seriesRow

                    label: qsTr("Series")

                    InfoValue {
                        objectName: "seriesValue"
                        text: infoTab.seriesText()
                    }
                }

                InfoRow {
                    id: firmwareRow

                    label: qsTr("Firmware")

                    InfoValue {
                        objectName: "firmwareValue"
                        text: {
                            const firmware = infoTab.txValue(Devices.tx.firmwareKey)
                            return Utils.isValueValid(firmware) ? String(firmware) : infoTab.szUnknownDefault
                        }
                    }
                }

                InfoRow {
                    id: controlChannelRow

                    label: qsTr("2.4GHz Ch")

                    DeviceComboBox {
                        id: controlChannelBox

                        readonly property var rfModelChannel: infoTab.txValue(Devices.tx.cntrlChnlKey)

                        // Opening the list highlights the transmitter's channel (the value is the row).
                        function highlightCurrentChannel() {
                            currentIndex = Utils.isValueValid(rfModelChannel) ? rfModelChannel : -1
                        }

                        objectName: "controlChannelBox"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - controlChannelRow.labelWidth - Style.smallMargin - 3
                        height: parent.height - 2
                        editable: false
                        font: infoTab.bodyFont
                        model: Devices.mivoChannelLookup
                        textRole: "display"
                        displayText: {
                            const display = Devices.getMivoChannelDisplay(rfModelChannel)
                            return Utils.isValueValid(display) ? display : infoTab.szUnknownDefault
                        }
                        enabled: infoTab.txInRange
                                 && !Attributes.isRequestPending(infoTab.txAttribute(Devices.tx.cntrlChnlKey))
                                 && infoTab.txAuthorized
                                 && Utils.isValueValid(Devices.getMivoChannelDisplay(rfModelChannel))

                        // Connected once the box is complete, as the pop-up is reached.
                        Component.onCompleted: popup.aboutToShow.connect(highlightCurrentChannel)
                        onActivated: (index) => {
                            if (index === -1 || index === rfModelChannel)
                                return
                            infoTab.txLiveData.setConfigRequest(Devices.tx.cntrlChnlKey, index)
                        }
                    }
                }

                InfoRow {
                    label: qsTr("Control Rssi")

                    CircleButton {
                        objectName: "rssiButton"
                        text: Style.icons.signal
                        raised: false
                        toolTip: qsTr("Open RSSI Monitor Window")
                        onClicked: infoTab.requestRssiMonitor()
                    }
                }

                InfoRow {
                    label: qsTr("Linked Status")

                    CircleButton {
                        objectName: "linkButton"
                        text: Style.icons.link
                        raised: true
                        enabled: infoTab.txInRange
                        textColor: infoTab.linkState === "unlinked" ? Style.colors.yellowLEDColor
                                 : infoTab.linkState === "linked" ? Style.colors.greenLEDColor
                                 : Style.colors.errorColor
                        borderColor: infoTab.linkState === "mismatch" ? Style.colors.componentDisabledColor
                                                                      : Style.colors.brandColor
                        borderColorHover: infoTab.linkState === "mismatch" ? Style.colors.componentDisabledColor
                                                                           : Style.colors.highlightColor
                        toolTip: infoTab.linkState === "unlinked" ? qsTr("Click to link")
                               : infoTab.linkState === "linked" ? qsTr("Click to unlink")
                               : qsTr("Link ID mismatch")
                        onClicked: infoTab.requestLink()
                    }
                }

                Item {
                    width: parent.width
                    height: Math.max(0, txColumn.height - txTitle.height - 5 * infoTab.infoLineHeight
                                        - storageButton.height)
                }

                PanelButton {
                    id: storageButton

                    objectName: "storageButton"
                    text: qsTr("Storage")
                    enabled: infoTab.txInRange
                             && !Attributes.isRequestPending(infoTab.txAttribute(Devices.tx.powerModeKey))
                             && infoTab.txAuthorized
                    onClicked: infoTab.txLiveData.setConfigRequest(Devices.tx.powerModeKey,
                                                                   Devices.tx.powerModes.storage.mode)
                }
            }
        }

        Panel {
            objectName: "receiverPanel"
            height: infoTab.receiverpanelHeight

            Column {
                id: rxColumn

                anchors.fill: parent
                anchors.margins: Style.smallMargin
                spacing: 0

                Title {
                    id: rxTitle

                    text: qsTr("Receiver")
                }

                InfoRow {
                    label: qsTr("Device ID: ")

                    InfoValue {
                        objectName: "deviceIdValue"
                        text: infoTab.channelText(Channels.rxIdKey)
                    }
                }

                InfoRow {
                    label: qsTr("Ch Number: ")

                    InfoValue {
                        objectName: "channelNumberValue"
                        text: infoTab.channelText(Channels.rxChannelNumberKey)
                    }
                }

                InfoRow {
                    label: qsTr("Ch Name: ")

                    EditableText {
                        objectName: "channelNameField"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: implicitWidth
                        height: parent.height
                        displayText: {
                            const name = infoTab.rxValue(Devices.rx.channel.nameKey)
                            return Utils.isValueValid(name) ? String(name) : infoTab.szUnknownDefault
                        }
                        maximumLength: 8
                        displayTextColor: Style.colors.textColor
                        fontFamily: infoTab.bodyFont.family
                        pixelSize: infoTab.bodyFont.pixelSize
                        bold: infoTab.bodyFont.bold
                        horizontalAlignment: Text.AlignRight
                        enabled: !Attributes.isRequestPending(infoTab.rxAttribute(Devices.rx.channel.nameKey))
                                 && Utils.isValueValid(infoTab.rxValue(Devices.rx.channel.nameKey))
                        // A name the receiver would not be sent is refused here, with the reason.
                        validator: RxChannelValueEntry {
                            liveData: Utils.isValueValid(infoTab.rxChannelLiveData) ? infoTab.rxChannelLiveData : null
                            key: Devices.rx.channel.nameKey
                        }
                        onAccepted: (acceptedText) => {
                            if (Utils.isValueValid(infoTab.rxChannelLiveData))
                                infoTab.rxChannelLiveData.setConfigRequest(Devices.rx.channel.nameKey, acceptedText)
                        }

                        OfflineCover {
                            objectName: "channelNameOfflineCover"
                            anchors.fill: parent
                            radius: 3
                            pixelSize: 8
                            offline: infoTab.rxOffline
                        }
                    }
                }

                Item {
                    width: parent.width
                    height: Math.max(0, rxColumn.height - rxTitle.height - 3 * infoTab.infoLineHeight
                                        - flashButton.height)
                }

                PanelButton {
                    id: flashButton

                    objectName: "flashButton"
                    text: qsTr("Flash RX Chnl") + "&nbsp; &nbsp;<font face=\"" + Style.iconFont + "\" color=\""
                          + Style.colors.highlightColor + "\">" + Style.icons.lightbulbO + "</font>"
                    enabled: infoTab.rxIsActive
                    onClicked: infoTab.rxChannelLiveData.setConfigRequest(Devices.rx.channel.flashKey,
                                                                          Devices.rx.axientFlashStates.on)
                }
            }
        }
    }
}
