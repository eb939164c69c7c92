import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vShared
import K7vViewHelpers
import ".."

// One channel of the show configuration table: slot, name, transmitter, receiver channel, frequency
// and group edited in place, the channel's sync indicator and its remove button. Every request goes
// to the channel the row showed as its use began, and to that channel's transmitter and receiver
// channel then (`RowUse.target`). Device requests go out before the channel request. The arrow keys
// move between the seven focusable cells and between rows, whose cells are child `column` of the
// row's second child.
FocusScope {
    id: channelRow

    required property int index
    required property var model
    // The table's inner list view (current row, rows for Up and Down).
    property ListView listView: null
    // The page holding the column widths.
    property var page: null
    property int nameMaximumLength: 32767
    readonly property string channelId: Utils.isValueValid(model[Channels.idKey]) ? String(model[Channels.idKey]) : ""
    readonly property var txId: Attributes.getValue(model[Channels.txIdKey])
    readonly property var rxUuid: Attributes.getValue(model[Channels.rxUuidKey])
    readonly property var rxChannelNumber: Attributes.getValue(model[Channels.rxChannelNumberKey])
    readonly property var slotIndex: Attributes.getValue(model[Channels.slotIndexKey])
    readonly property var channelName: Attributes.getValue(model[Channels.nameKey])
    readonly property real frequency: {
        const value = Attributes.getValue(model[Channels.freqKey])
        return Utils.isValueValid(value) ? value : frequencyComboBox.defaultFrequency
    }
    readonly property int group: {
        const value = Attributes.getValue(model[Channels.groupKey])
        return Utils.isValueValid(value) ? value : 0
    }
    // The channel and its devices the row's controls act on (what it named as its use began).
    readonly property var target: RowUse.target
    // The live data of the target's transmitter and receiver channel: the device halves of a request.
    readonly property TxLiveData txLiveData: TxLiveData {
        noticeItem: channelRow
        uuid: Utils.isValueValid(channelRow.target.tx) ? String(channelRow.target.tx) : defaultUuid
    }
    readonly property bool txInRange: txLiveData.inRange
    readonly property RxChannelLiveData rxChannelLiveData: RxChannelLiveData {
        noticeItem: channelRow
        unitUuid: Utils.isValueValid(channelRow.target.rxUnit) ? String(channelRow.target.rxUnit) : defaultUnitUuid
        channel: Utils.isValueValid(channelRow.target.rxChannel) ? String(channelRow.target.rxChannel) : defaultChannel
    }
    // The focusable cells, left to right.
    readonly property var navIds: [slotDelegate, channelNameDelegate, transmitterComboBox, receiverChannelComboBox,
        frequencyComboBox, groupComboBox, delegateDeleteButton]
    // Column of the cell row that holds the remove button.
    readonly property int notificationColumn: 7

    function isPending(attribute) {
        return Attributes.isRequestPending(attribute)
    }

    // The editor hands out only a text the slot rule takes.
    function requestSlot(text) {
        const slot = slotRule.valueOf(text)
        if (!Utils.isValueValid(slot)) {
            console.warn("Invalid slot index requested: " + text)
            return
        }
        AppActions.ChannelConfigSetRequest(channelRow.target.channel, Channels.slotIndexKey, slot)
    }

    function requestName(name) {
        if (txInRange)
            txLiveData.setConfigRequest(Devices.tx.nameKey, name)
        AppActions.ChannelConfigSetRequest(channelRow.target.channel, Channels.nameKey, name)
    }

    // Frequencies compare in whole kHz; the devices get kHz, the channel MHz.
    function requestFrequency(requested) {
        const frequencyKHz = Devices.convertMHzToKHz(requested)
        if (frequencyKHz === Devices.convertMHzToKHz(frequency))
            return
        if (txInRange)
            txLiveData.setConfigRequest(Devices.tx.freqKey, frequencyKHz)
        if (rxChannelLiveData.isActive)
            rxChannelLiveData.setConfigRequest(Devices.rx.channel.frequencyKey, frequencyKHz)
        AppActions.ChannelConfigSetRequest(channelRow.target.channel, Channels.freqKey, requested)
    }

    function requestGroup(requested) {
        if (txInRange)
            txLiveData.setConfigRequest(Devices.tx.groupKey, Devices.tx.createMivoGroup(requested))
        AppActions.ChannelConfigSetRequest(channelRow.target.channel, Channels.groupKey, requested)
    }

    function navigateUp(column) {
        if (channelRow.listView)
            Utils.navigateUp(channelRow.listView, channelRow.index, 1, column)
    }

    function navigateDown(column) {
        if (channelRow.listView)
            Utils.navigateDown(channelRow.listView, channelRow.index, 1, column)
    }

    objectName: "delegate"
    width: page ? page.rowWidth : 0
    height: 40
    RowUse.names: ({
                       "channel": channelId,
                       "tx": Utils.isValueValid(txId) ? String(txId) : undefined,
                       "rxUnit": Utils.isValueValid(rxUuid) ? String(rxUuid) : undefined,
                       "rxChannel": Utils.isValueValid(rxChannelNumber) ? String(rxChannelNumber) : undefined
                   })

    // The row is a focus scope of its own: the cell that held the focus inside the row keeps it.
    Rectangle {
        objectName: "rowBackground"
        anchors.fill: parent
        radius: 5
        color: Style.colors.secondaryBackgroundColor
    }

    Row {
        id: delegateRow

        objectName: "delegateRow"
        anchors.fill: parent
        anchors.leftMargin: channelRow.page ? channelRow.page.rowSideMargin : 0
        anchors.rightMargin: channelRow.page ? channelRow.page.rowSideMargin : 0
        spacing: channelRow.page ? channelRow.page.rowSpacing : 0

        ChannelListTextCell {
            id: slotDelegate

            objectName: "slotDelegate"
            componentIndex: 0
            row: channelRow
            width: channelRow.page ? channelRow.page.slotNoWidth : 0
            height: parent.height
            displayText: Utils.isValueValid(channelRow.slotIndex) ? String(channelRow.slotIndex) : ""
            placeHolderText: channelRow.page ? channelRow.page.unknownValueDefault : ""
            validator: NumberEntry {
                id: slotRule

                wholeNumber: true
                bottom: 1
            }

            onAccepted: (acceptedText) => channelRow.requestSlot(acceptedText)
        }

        ChannelListTextCell {
            id: channelNameDelegate

            objectName: "channelNameDelegate"
            componentIndex: 1
            row: channelRow
            width: channelRow.page ? channelRow.page.nameWidth : 0
            height: parent.height
            displayText: Utils.isValueValid(channelRow.channelName) ? String(channelRow.channelName) : ""
            placeHolderText: channelRow.page ? channelRow.page.unknownValueDefault : ""
            maximumLength: channelRow.nameMaximumLength
            // A channel's name is its transmitter's: one the transmitter's wire would carry changed
            // is refused here, with the reason.
            validator: MivoValueEntry {
                applies: Utils.isValueValid(channelRow.txId) && String(channelRow.txId) !== ""
            }
            // The cell names the channel, whose name is taken at once: it stays open to a click, F2
            // and typing while the transmitter has not yet reported a name asked of it. A name given
            // meanwhile is the channel's, and the transmitter's refusal of it is told at the row.

            onAccepted: (acceptedText) => channelRow.requestName(acceptedText)
        }

        Item {
            id: transmitterDelegate

            objectName: "transmitterDelegate"
            width: channelRow.page ? channelRow.page.txSnWidth : 0
            height: parent.height

            TxComboBox {
                id: transmitterComboBox

                readonly property int componentIndex: 2

                objectName: "transmitterComboBox"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 10
                height: channelRow.height - 15
                liveData: channelRow.txLiveData
                displayText: Transmitters.getDisplayTextFromChannel(channelRow.model)
                border.width: 1
                font.pixelSize: 12
                elide: Text.ElideMiddle

                onAccepted: validateItem(channelRow.target.channel, inputText.text)
                onItemSelected: (selectedDisplayText) => validateItem(channelRow.target.channel, selectedDisplayText)
                Keys.onRightPressed: Utils.navigateRight(channelRow.navIds, componentIndex)
                Keys.onLeftPressed: Utils.navigateLeft(channelRow.navIds, componentIndex)
            }
        }

        Item {
            id: receiverChannelDelegate

            objectName: "receiverChannelDelegate"
            width: channelRow.page ? channelRow.page.rxIdChWidth : 0
            height: parent.height

            RxChannelComboBox {
                id: receiverChannelComboBox

                readonly property int componentIndex: 3

                objectName: "receiverChannelComboBox"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 10
                height: channelRow.height - 15
                liveData: channelRow.rxChannelLiveData
                displayText: ReceiverChannels.getDisplayTextFromChannel(channelRow.model)
                border.width: 1
                font.pixelSize: 12

                onAccepted: validateItem(channelRow.target.channel, inputText.text)
                onItemSelected: (selectedDisplayText) => validateItem(channelRow.target.channel, selectedDisplayText)
                Keys.onRightPressed: Utils.navigateRight(channelRow.navIds, componentIndex)
                Keys.onLeftPressed: Utils.navigateLeft(channelRow.navIds, componentIndex)
            }
        }

        Item {
            id: frequencyDelegate

            objectName: "frequencyDelegate"
            width: channelRow.page ? channelRow.page.frequencyWidth : 0
            height: parent.height

            FreqComboBox {
                id: frequencyComboBox

                readonly property int componentIndex: 4

                objectName: "frequencyComboBox"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 10
                height: channelRow.height - 15
                currentFrequency: channelRow.frequency
                canUpdateModel: true
                // One pending device request alone leaves the box usable.
                enabled: !(channelRow.isPending(channelRow.txLiveData.deviceAttributes[Devices.tx.freqKey])
                           && channelRow.isPending(
                               channelRow.rxChannelLiveData.deviceAttributes[Devices.rx.channel.frequencyKey]))

                onFrequencyRequested: (requestedFrequency) => channelRow.requestFrequency(requestedFrequency)
                Keys.onRightPressed: Utils.navigateRight(channelRow.navIds, componentIndex)
                Keys.onLeftPressed: Utils.navigateLeft(channelRow.navIds, componentIndex)
            }
        }

        Item {
            id: groupDelegate

            objectName: "groupDelegate"
            width: channelRow.page ? channelRow.page.groupWidth : 0
            height: parent.height

            GroupComboBox {
                id: groupComboBox

                readonly property int componentIndex: 5

                objectName: "groupComboBox"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 10
                height: channelRow.height - 15
                groupNumber: channelRow.group
                enabled: !channelRow.isPending(channelRow.txLiveData.deviceAttributes[Devices.tx.groupKey])

                onGroupRequested: (requestedGroup) => channelRow.requestGroup(requestedGroup)
                Keys.onRightPressed: Utils.navigateRight(channelRow.navIds, componentIndex)
                Keys.onLeftPressed: Utils.navigateLeft(channelRow.navIds, componentIndex)
            }
        }

        Item {
            id: blankSpace

            objectName: "blankSpace"
            width: channelRow.page ? channelRow.page.blankSpaceWidth : 0
            height: parent.height
        }

        Item {
            id: notificationCell

            objectName: "notificationCell"
            width: channelRow.page ? channelRow.page.notificationWidth : 0
            height: parent.height

            // Reached from the rows above and below: the remove button takes the focus.
            onFocusChanged: if (focus) delegateDeleteButton.forceActiveFocus()

            ChannelDeviceSyncMonitor {
                id: syncMonitor

                objectName: "syncMonitor"
                x: (parent.width / 2 - width) / 2
                anchors.verticalCenter: parent.verticalCenter
                txLiveData: channelRow.txLiveData
                rxChannelLiveData: channelRow.rxChannelLiveData
                uuid: channelRow.channelId
                frequencyAttribute: channelRow.model[Channels.freqKey]
                nameAttribute: channelRow.model[Channels.nameKey]
                groupAttribute: channelRow.model[Channels.groupKey]
            }

            K7vIconButton {
                id: delegateDeleteButton

                readonly property int componentIndex: 6

                function remove() {
                    AppActions.RemoveChannelFromInventory(channelRow.target.channel)
                }

                objectName: "delegateDeleteButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 50
                activeFocusOnTab: true
                font.family: Style.iconFont
                font.pixelSize: 16
                text: Style.icons.trashAlt
                hoverColor: Style.colors.errorColor
                color: activeFocus ? Style.colors.errorColor : Style.colors.iconColor
                toolTip: qsTr("Remove channel from inventory")

                onClicked: remove()
                Keys.onRightPressed: (event) => event.accepted = true
                Keys.onLeftPressed: Utils.navigateLeft(channelRow.navIds, componentIndex)
                Keys.onUpPressed: channelRow.navigateUp(channelRow.notificationColumn)
                Keys.onDownPressed: channelRow.navigateDown(channelRow.notificationColumn)
            }
        }
    }
}
