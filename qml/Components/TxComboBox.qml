import QtQuick
import QtQuick.Controls
import K7vStyle
import ".."

// The transmitter picker: the transmitters the gateways have heard, by id, each row with an identify
// button and a status dot; while it has the focus a transmitter id may be typed instead. It changes
// nothing itself: the host hands the chosen or typed text to validateItem, which makes it the
// channel's transmitter id. The identify button beside the text follows `liveData`, the live object
// of the channel's current transmitter (null where the host has none).
K7vComboBox {
    id: control

    property TxLiveData liveData: null
    readonly property bool hasLiveData: liveData !== null && liveData !== undefined

    // Any defined text becomes the channel's transmitter id; the box keeps the keyboard with its
    // ring, showing the new id.
    function validateItem(channelId, inputText) {
        if (!Transmitters.validateInputText(channelId, inputText))
            return
        control.keepKeysAfterChoice()
    }

    // The list is attached only while it can be used (the pop-up shown, or the box focused for
    // typing or keys): an attached box re-reads its current row at every heartbeat of any
    // transmitter, and a channel grid holds hundreds of boxes. The shown text is the host's.
    model: popupVisible || activeFocus ? Transmitters.model : null
    horizontalAlignment: Text.AlignHCenter
    editable: activeFocus
    border.width: activeFocus ? 1 : 0
    placeHolderText: qsTr("TX S/N")
    font.family: Style.headingFont
    font.pixelSize: 8
    font.bold: false

    // A hidden button takes no room, so the text starts at the box's left edge.
    commandButton.visible: hasLiveData
    commandButton.width: commandButton.visible ? commandButton.implicitWidth : 0
    commandButton.enabled: hasLiveData && Transmitters.isIdentifyMeEnabled(liveData)
    commandButton.text: Style.icons.lightbulbO
    commandButton.font.family: Style.iconFont
    commandButton.font.pixelSize: 8
    commandButton.color: Style.colors.offLEDColor
    commandButton.hoverColor: Style.colors.highlightColor
    commandButton.toolTip: qsTr("Identify me (flash Status LED)")

    Connections {
        target: control.commandButton

        function onClicked() {
            if (control.hasLiveData)
                Transmitters.identifyMe(control.liveData)
        }
    }

    delegate: ItemDelegate {
        id: row

        required property var model
        required property int index
        readonly property var transmitterId: Transmitters.getDisplayText(model)

        width: control.width
        height: control.height
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.rowsFollowPointer
        clip: true
        padding: 0
        background: null
        contentItem: rowFrame

        onClicked: {
            control.popup.close()
            control.itemSelected(row.transmitterId)
        }

        Rectangle {
            id: rowFrame

            radius: 4
            color: row.highlighted ? Style.colors.pickerHighlightColor : "transparent"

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
                enabled: Transmitters.isIdentifyMeEnabled(row.model)
                text: Style.icons.lightbulbO
                font.family: Style.iconFont
                font.pixelSize: 8
                color: Style.colors.offLEDColor
                hoverColor: Style.colors.highlightColor
                onClicked: Transmitters.identifyMe(row.model)
            }

            Text {
                objectName: "rowText"
                anchors.left: identifyButton.right
                anchors.right: statusDot.left
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignHCenter
                text: Utils.isValueValid(row.transmitterId) ? String(row.transmitterId) : ""
                textFormat: Text.PlainText
                font: control.font
                color: Style.colors.white
                elide: control.elide
            }

            Text {
                id: statusDot

                objectName: "statusDot"
                anchors.right: parent.right
                anchors.rightMargin: Style.smallMargin
                anchors.verticalCenter: parent.verticalCenter
                width: control.indicator.width
                horizontalAlignment: Text.AlignHCenter
                text: Style.icons.circle
                font.family: Style.iconFont
                font.pixelSize: 6
                color: Transmitters.getStatusColor(row.model)

                ToolTip.visible: statusHover.containsMouse
                ToolTip.text: Transmitters.getStatusText(row.model)
                ToolTip.delay: Style.tooltip.delay
                ToolTip.timeout: Style.tooltip.timeout

                MouseArea {
                    id: statusHover

                    anchors.fill: parent
                    hoverEnabled: true
                    acceptedButtons: Qt.NoButton
                }
            }
        }
    }
}
