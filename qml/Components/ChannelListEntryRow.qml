import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vShared
import K7vViewHelpers
import ".."

// The entry row at the foot of the show configuration table: slot, name, a transmitter id or a range
// of ids ("1-5,8"), a receiver channel, a frequency and a group. One press creates one channel for
// every transmitter id, or one without a transmitter when no id is given. Frequency and group stay
// for the next entry; the other fields are emptied, and the keyboard goes to the slot field for the
// next channel.
Item {
    id: listFooter

    // The table's inner list view, scrolled to its end after a creation.
    property ListView listView: null
    // The page holding the column widths.
    property var page: null
    property int nameMaximumLength: 32767
    // A transmitter id is a Mivo address below the group addresses; one entry makes at most
    // Utils.maxRangeValues channels.
    readonly property int minTransmitterId: 1
    readonly property int maxTransmitterId: 65279
    // Why the transmitter text was not taken, shown at its field until the text changes.
    property string transmitterRefusal: ""
    readonly property NumberEntry transmitterIdRule: NumberEntry {
        wholeNumber: true
    }

    // The ids the transmitter text names, in order; null, told at the field and warned, when a part
    // of it is no whole number ("1.234" names no id, not id 1), names an id out of range, or more ids
    // than one entry may create. Empty parts are skipped.
    function transmitterIds(text) {
        let count = 0
        let outOfRange = false
        for (const segment of String(text).split(Utils.rangeSegmentSeparator)) {
            if (segment.trim() === "")
                continue
            const parts = segment.split(Utils.rangeSeparator)
            if (parts.length > 2 || parts.some(part => !Utils.isValueValid(transmitterIdRule.wholeOf(part)))) {
                console.warn("Transmitter ids must be whole numbers or ranges of them: " + text)
                transmitterRefusal = qsTr("Digits, ranges such as 1-5 and commas only")
                return null
            }
            const bounds = Utils.rangeBounds(segment)
            count += bounds.high - bounds.low + 1
            if (bounds.low < minTransmitterId || bounds.high > maxTransmitterId)
                outOfRange = true
        }
        if (outOfRange || count > Utils.maxRangeValues) {
            console.warn("Transmitter ids must lie between " + minTransmitterId + " and " + maxTransmitterId
                         + ", at most " + Utils.maxRangeValues + " per entry: " + text)
            transmitterRefusal = qsTr("From ") + minTransmitterId + qsTr(" to ") + maxTransmitterId + qsTr(", at most ")
                    + Utils.maxRangeValues
            return null
        }
        return Utils.parseRangeInt(text)
    }

    function onInputAccepted() {
        const ids = transmitterIds(transmitterEntry.inputText.text)
        if (ids === null)
            return
        const channelData = {}
        channelData[Channels.nameKey] = nameEntry.text
        channelData[Channels.groupKey] = groupEntry.group
        channelData[Channels.freqKey] = frequencyEntry.currentFrequency
        // An empty slot field gives the next free slot.
        const slot = slotRule.valueOf(slotEntry.text)
        if (Utils.isValueValid(slot))
            channelData[Channels.slotIndexKey] = slot
        const receiver = ReceiverChannels.parseDisplayText(receiverChannelEntry.inputText.text)
        channelData[Channels.rxIdKey] = receiver !== null ? receiver[0] : ""
        channelData[Channels.rxChannelNumberKey] = receiver !== null ? receiver[1] : ""
        if (ids.length === 0) {
            AppActions.AddChannelToInventory(channelData, [])
        } else {
            for (const id of ids) {
                channelData[Channels.txIdKey] = id
                AppActions.AddChannelToInventory(Object.assign({}, channelData), [])
            }
        }
        slotEntry.text = ""
        nameEntry.text = ""
        transmitterEntry.inputText.text = ""
        receiverChannelEntry.inputText.text = ""
        if (listFooter.listView)
            Qt.callLater(listFooter.listView.positionViewAtEnd)
    }

    // A slot or a frequency typed but not taken creates nothing: the field tells why.
    function create() {
        if (!slotEntry.checkEntry())
            return
        const typedFrequencies = frequencyEntry.commitTyped()
        if (typedFrequencies === null)
            return
        if (typedFrequencies.length > 0)
            frequencyEntry.currentFrequency = typedFrequencies[0]
        onInputAccepted()
        FocusKeeper.handTo(slotEntry)
    }

    objectName: "listFooter"
    width: page ? page.rowWidth : 0
    height: 44
    z: 2

    K7vDropShadow {
        anchors.fill: entryBackground
        source: entryBackground
        radius: 8
        samples: 17
        horizontalOffset: 0
        verticalOffset: -4
        transparentBorder: true
    }

    Rectangle {
        id: entryBackground

        objectName: "entryBackground"
        anchors.fill: parent
        anchors.topMargin: 4
        radius: 5
        color: Style.colors.textPrimaryBackgroundColor
    }

    Row {
        id: entryRow

        objectName: "entryRow"
        anchors.fill: entryBackground
        anchors.leftMargin: listFooter.page ? listFooter.page.rowSideMargin : 0
        anchors.rightMargin: listFooter.page ? listFooter.page.rowSideMargin : 0
        spacing: listFooter.page ? listFooter.page.rowSpacing : 0

        EntryTextField {
            id: slotEntry

            objectName: "slotEntry"
            width: listFooter.page ? listFooter.page.slotNoWidth : 0
            height: parent.height
            leftInset: 0
            leftPadding: 0
            placeholderText: qsTr("Slot")
            validator: NumberEntry {
                id: slotRule

                wholeNumber: true
                optional: true
                bottom: 1
            }

            onAccepted: listFooter.create()
        }

        EntryTextField {
            id: nameEntry

            objectName: "nameEntry"
            width: listFooter.page ? listFooter.page.nameWidth : 0
            height: parent.height
            leftInset: 0
            leftPadding: 0
            placeholderText: qsTr("Name")
            maximumLength: listFooter.nameMaximumLength

            onAccepted: listFooter.create()
        }

        Item {
            width: listFooter.page ? listFooter.page.txSnWidth : 0
            height: parent.height

            TxComboBox {
                id: transmitterEntry

                objectName: "transmitterEntry"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 10
                height: 40 - 15
                keepNotValidatedInputText: true
                displayText: inputText.text
                border.width: 1
                font.pixelSize: 12

                onItemSelected: (selectedDisplayText) => transmitterEntry.inputText.text = selectedDisplayText

                EntryRefusal {
                    text: listFooter.transmitterRefusal
                }

                Connections {
                    target: transmitterEntry.inputText

                    function onTextChanged() {
                        listFooter.transmitterRefusal = ""
                    }
                }
            }
        }

        Item {
            width: listFooter.page ? listFooter.page.rxIdChWidth : 0
            height: parent.height

            RxChannelComboBox {
                id: receiverChannelEntry

                objectName: "receiverChannelEntry"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 10
                height: 40 - 15
                keepNotValidatedInputText: true
                displayText: inputText.text
                border.width: 1
                font.pixelSize: 12

                onItemSelected: (selectedDisplayText) => receiverChannelEntry.inputText.text = selectedDisplayText
            }
        }

        Item {
            width: listFooter.page ? listFooter.page.frequencyWidth : 0
            height: parent.height

            FreqComboBox {
                id: frequencyEntry

                objectName: "frequencyEntry"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 10
                height: 40 - 15
                canUpdateModel: true

                onFrequencyRequested: (requestedFrequency) => frequencyEntry.currentFrequency = requestedFrequency
            }
        }

        Item {
            id: groupEntry

            readonly property int group: groupEntryComboBox.groupNumber

            objectName: "groupEntry"
            width: listFooter.page ? listFooter.page.groupWidth : 0
            height: parent.height

            GroupComboBox {
                id: groupEntryComboBox

                objectName: "groupEntryComboBox"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 10
                height: 40 - 15
                currentIndex: 0
                groupNumber: getGroupAtIndex(currentIndex)
            }
        }

        Item {
            objectName: "footerBlankSpace"
            width: listFooter.page ? listFooter.page.footerBlankSpaceWidth : 0
            height: parent.height
        }

        Item {
            width: listFooter.page ? listFooter.page.notificationWidth + listFooter.page.rowSpacing : 0
            height: parent.height

            K7vIconButton {
                id: addChannelButton

                objectName: "addChannelButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 50
                activeFocusOnTab: true
                // A click leaves the keyboard where it is: a slot or frequency typed and not yet
                // entered is read by the creation, and told at its field when it is not taken.
                focusPolicy: Qt.TabFocus
                font.family: Style.iconFont
                font.pixelSize: 18
                text: Style.icons.plusSquare
                toolTip: qsTr("Create Channel")
                color: Style.colors.textColor

                onActiveFocusChanged: addChannelButton.color = activeFocus ? Style.colors.hoverColor
                                                                           : Style.colors.textColor
                onClicked: listFooter.create()
            }
        }
    }
}
