import QtQuick
import QtQuick.Controls
import K7vStyle
import ".."

// The receiver channel picker: the active channels of every connected receiver as "RX ID:CH", each
// row with an identify button; while it has the focus a receiver channel may be typed instead. It
// changes nothing itself: the host hands the chosen or typed text to validateItem, which makes it
// the channel's "rxId" and "rxChannelNumber". The identify button beside the text follows
// `liveData`, the live object of the channel's receiver channel (null where the host has none).
// Receivers of one model differ at the end of their ids, so a text that must be shortened keeps its
// end; the list is as wide as its widest entry (within the window), and a shortened text gives the
// whole entry as its tool tip.
K7vComboBox {
    id: control

    property RxChannelLiveData liveData: null
    readonly property bool hasLiveData: liveData !== null && liveData !== undefined
    // The width a row needs to show the widest entry whole, measured when the list opens.
    property real widestEntryWidth: 0
    // The whole text while the box shows it shortened, else nothing.
    readonly property string toolTipText: textTruncated ? displayText : ""

    // The text of each list entry, measured in the box's font, and beside it what a row needs
    // besides: the identify button, the status column and their margins. Measured once per opening,
    // not bound: the button's and the indicator's sizes follow the box's.
    function measureEntries() {
        let widest = 0
        const rows = control.model
        for (let row = 0; rows && row < control.count; ++row) {
            const text = ReceiverChannels.getDisplayText(rows.get(row))
            widest = Math.max(widest, entryMetrics.advanceWidth(text))
        }
        const rowChrome = 3 * Style.smallMargin + commandButton.implicitWidth + control.indicator.width
        widestEntryWidth = Math.ceil(widest + rowChrome)
    }

    // A text that splits in two at ":" becomes the channel's receiver channel, and the box keeps
    // the keyboard with its ring, showing it; any other keeps the picker editing the typed text.
    function validateItem(channelId, inputText) {
        if (!ReceiverChannels.validateInputText(channelId, inputText))
            return
        control.keepKeysAfterChoice()
    }

    model: ReceiverChannels.model
    elide: Text.ElideLeft
    popupWidth: Math.max(width, Math.min(widestEntryWidth, control.Window.width))
    horizontalAlignment: Text.AlignHCenter
    editable: activeFocus
    border.width: activeFocus ? 1 : 0
    placeHolderText: qsTr("RX ID:CH")
    font.family: Style.headingFont
    font.pixelSize: 8
    font.bold: false

    // A hidden button takes no room, so the text starts at the box's left edge.
    commandButton.objectName: "identifySelectedButton"
    commandButton.visible: hasLiveData
    commandButton.width: commandButton.visible ? commandButton.implicitWidth : 0
    commandButton.enabled: hasLiveData && ReceiverChannels.isIdentifyMeEnabled(liveData)
    commandButton.text: Style.icons.lightbulbO
    commandButton.font.family: Style.iconFont
    commandButton.font.pixelSize: 8
    commandButton.color: Style.colors.offLEDColor
    commandButton.hoverColor: Style.colors.highlightColor
    commandButton.toolTip: qsTr("Identify me (flash front pannel LEDs)")

    ToolTip.text: control.toolTipText
    ToolTip.visible: control.hovered && control.toolTipText !== "" && !control.popupVisible
    ToolTip.delay: Style.tooltip.delay

    Component.onCompleted: popup.aboutToShow.connect(measureEntries)

    FontMetrics {
        id: entryMetrics

        font: control.font
    }

    Connections {
        target: control.commandButton

        function onClicked() {
            if (control.hasLiveData)
                ReceiverChannels.identifyMe(control.liveData)
        }
    }

    delegate: ItemDelegate {
        id: row

        required property var model
        required property int index
        readonly property string displayText: ReceiverChannels.getDisplayText(model)
        // The whole entry while the row shows it shortened, else nothing.
        readonly property string toolTipText: receiverChannelText.truncated ? displayText : ""

        width: control.popupWidth
        height: control.height
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.rowsFollowPointer
        clip: true
        padding: 0
        background: null
        contentItem: rowFrame
        ToolTip.text: row.toolTipText
        ToolTip.visible: row.hovered && row.toolTipText !== ""
        ToolTip.delay: Style.tooltip.delay

        onClicked: {
            control.popup.close()
            control.itemSelected(row.displayText)
        }

        Rectangle {
            id: rowFrame

            radius: 4
            color: row.highlighted ? Style.colors.pickerHighlightColor : "transparent"

            // Under the identify button: a click on it while it is disabled chooses no row either.
            MouseArea {
                anchors.fill: identifyMeButton
            }

            K7vIconButton {
                id: identifyMeButton

                objectName: "identifyMeButton"
                anchors.left: parent.left
                anchors.leftMargin: Style.smallMargin
                anchors.verticalCenter: parent.verticalCenter
                enabled: ReceiverChannels.isIdentifyMeEnabled(row.model)
                text: Style.icons.lightbulbO
                font.family: Style.iconFont
                font.pixelSize: 8
                color: Style.colors.offLEDColor
                hoverColor: Style.colors.highlightColor
                onClicked: ReceiverChannels.identifyMe(row.model)
            }

            Text {
                id: receiverChannelText

                objectName: "receiverChannelText"
                anchors.left: identifyMeButton.right
                anchors.right: statusIndicator.left
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: row.displayText
                textFormat: Text.PlainText
                font: control.font
                color: Style.colors.white
                elide: control.elide
            }

            // No receiver status is shown here: the column keeps the rows in line with the box.
            Item {
                id: statusIndicator

                objectName: "statusIndicator"
                anchors.right: parent.right
                anchors.rightMargin: Style.smallMargin
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: control.indicator.width
            }
        }
    }
}
