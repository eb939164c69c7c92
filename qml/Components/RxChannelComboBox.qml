import QtQuick
import QtQuick.Controls
import K7vStyle
import ".."

// The receiver-channel picker: the active receiver channels, each as "<receiver id>:<channel>" with
// an identify button; while it has the focus "<receiver id>:<channel>" may be typed instead. It
// changes nothing itself: the host hands the chosen or typed text to validateItem, which makes it the
// channel's receiver channel. The identify button beside the text follows `liveData`, the live object
// of the channel's current receiver channel (null where the host has none).
K7vComboBox {
    id: control

    property RxChannelLiveData liveData: null
    readonly property bool hasLiveData: liveData !== null && liveData !== undefined

    // Text that splits into a receiver id and a channel becomes the channel's receiver channel and
    // the editing ends; other text keeps the box editing.
    function validateItem(channelId, inputText) {
        if (!ReceiverChannels.validateInputText(channelId, inputText))
            return
        if (control.parent)
            control.parent.forceActiveFocus()
    }

    model: ReceiverChannels.model
    horizontalAlignment: Text.AlignHCenter
    editable: activeFocus
    border.width: activeFocus ? 1 : 0
    placeHolderText: qsTr("RX ID:CH")
    font.family: Style.headingFont
    font.pixelSize: 8
    font.bold: false

    // A hidden button takes no room, so the text starts at the box's left edge.
    commandButton.visible: hasLiveData
    commandButton.width: commandButton.visible ? commandButton.implicitWidth : 0
    commandButton.enabled: hasLiveData && ReceiverChannels.isIdentifyMeEnabled(liveData)
    commandButton.text: Style.icons.lightbulbO
    commandButton.font.family: Style.iconFont
    commandButton.font.pixelSize: 8
    commandButton.color: Style.colors.offLEDColor
    commandButton.hoverColor: Style.colors.highlightColor
    commandButton.toolTip: qsTr("Identify me (flash front panel)")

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
        readonly property string channelText: ReceiverChannels.getDisplayText(model)

        width: control.width
        height: control.height
        highlighted: control.highlightedIndex === index
        clip: true
        padding: 0
        background: null
        contentItem: rowFrame

        onClicked: {
            control.popup.close()
            control.itemSelected(row.channelText)
        }

        Rectangle {
            id: rowFrame

            radius: 4
            color: row.highlighted ? Style.colors.secondaryBackgroundColor : "transparent"

            // Under the identify button: a click on it while it is disabled chooses no row either.
            MouseArea {
                anchors.fill: identifyButton
            }

            K7vIconButton {
                id: identifyButton

                objectName: "identifyButton"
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
                objectName: "rowText"
                anchors.left: identifyButton.right
                anchors.right: parent.right
                anchors.rightMargin: Style.smallMargin
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: row.channelText
                textFormat: Text.PlainText
                font: control.font
                color: Style.colors.white
                elide: control.elide
            }
        }
    }
}
