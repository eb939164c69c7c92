import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle
import K7vShared
import K7vViewHelpers
import ".."

// Edits the session link ID that the transmitter store keeps: shows it, takes a typed or randomly
// drawn number from 1 to the store's maximum and sends it to the store. The field follows the
// store's value until Random fills it; Revert makes it follow again.
NotificationPanel {
    id: linkIdPanel

    readonly property var sessionLinkIdAttribute: Stores.transmitter.attributes[Stores.transmitter.linkIdKey]
    readonly property int sessionLinkId: {
        const value = Attributes.getValue(sessionLinkIdAttribute)
        return Utils.isValueValid(value) ? value : Devices.tx.linkIdUnsecured
    }

    // Emitted right after a new link ID has been sent, without waiting for the store.
    signal accepted()
    // Emitted by Revert while a session link ID is set.
    signal rejected()

    // Sends the typed link ID as its decimal digits; the store converts and clamps it. A text the
    // rule does not take (the unsecured link ID 0, below the rule's bottom; a group separator or a
    // sign, "1.234", "+12", which the store would read as 0 and so wipe the session link ID) is told
    // at the field and kept there.
    function accept(text) {
        const linkId = linkIdValidator.valueOf(text)
        if (!Utils.isValueValid(linkId)) {
            linkIdField.refusal = linkIdValidator.refusalOf(text)
            linkIdField.forceActiveFocus()
            return
        }
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, String(linkId))
        accepted()
    }

    function reject() {
        linkIdField.text = Qt.binding(() => linkIdField.getLinkIdText())
        if (sessionLinkId !== Devices.tx.linkIdUnsecured)
            rejected()
    }

    // Gives the keyboard to the link ID field.
    function focusField() {
        linkIdField.forceActiveFocus(Qt.PopupFocusReason)
    }

    // A whole number from the validator's range; the field then keeps it until Revert.
    function fillRandomLinkId() {
        const min = linkIdValidator.bottom
        const max = linkIdValidator.top
        linkIdField.text = String(Math.floor(Math.random() * (max - min + 1) + min))
    }

    radius: Style.smallMargin
    message.text: ""
    controlsLayout.columns: 3

    ColumnLayout {
        Layout.preferredWidth: 150
        Layout.preferredHeight: 50

        RowLayout {
            Layout.fillWidth: true

            Text {
                objectName: "linkGlyph"
                font.family: Style.iconFont
                font.pixelSize: 28
                color: linkIdPanel.sessionLinkId === Devices.tx.linkIdUnsecured ? Style.colors.yellowLEDColor
                                                                                : Style.colors.greenLEDColor
                text: Style.icons.link
            }

            Text {
                font.family: Style.headingFont
                font.pixelSize: 20
                color: Style.colors.textColor
                text: qsTr(" Link ID: ")
            }

            TextField {
                id: linkIdField

                // Why the text was not taken, shown at the field until the text changes.
                property string refusal: ""

                // The store's value, empty while there is none.
                function getLinkIdText() {
                    const value = Attributes.getValue(linkIdPanel.sessionLinkIdAttribute)
                    return !Utils.isValueValid(value) || value === Devices.tx.linkIdUnsecured ? "" : String(value)
                }

                objectName: "linkIdField"
                Layout.fillWidth: true
                text: getLinkIdText()
                placeholderText: "-"
                selectByMouse: true
                hoverEnabled: true
                color: Style.colors.textColor
                font.family: Style.headingFont
                font.pixelSize: 14
                validator: NumberEntry {
                    id: linkIdValidator

                    readonly property var valueMax: Attributes.getValueMax(linkIdPanel.sessionLinkIdAttribute)

                    wholeNumber: true
                    bottom: 1
                    top: Utils.isValueValid(valueMax) ? valueMax : bottom + 1
                }
                maximumLength: String(linkIdValidator.top).length

                background: Rectangle {
                    color: Style.colors.backgroudColor
                    radius: Style.smallMargin
                    border.width: 2
                    border.color: linkIdField.hovered || linkIdField.activeFocus ? Style.colors.highlightColor
                                                                                 : Style.colors.brandColor
                }

                onTextChanged: refusal = ""
                // Enter on a text the rule does not take tells why.
                Keys.onReturnPressed: (event) => {
                    event.accepted = !linkIdField.acceptableInput
                    if (event.accepted)
                        linkIdPanel.accept(linkIdField.text)
                }
                Keys.onEnterPressed: (event) => {
                    event.accepted = !linkIdField.acceptableInput
                    if (event.accepted)
                        linkIdPanel.accept(linkIdField.text)
                }
                onAccepted: linkIdPanel.accept(text)

                // Typing goes to the field while it has the keys, however they came: the ring says so.
                FocusMark {
                    radius: Style.smallMargin + 3
                    shown: linkIdField.activeFocus
                }

                EntryRefusal {
                    text: linkIdField.refusal
                }
            }
        }

        Text {
            objectName: "rangeHint"
            Layout.fillWidth: true
            color: "#CCCCCC"
            font.family: Style.headingFont
            font.pixelSize: 12
            // The validator's top: the store's maximum, or the stand-in range while it has none.
            text: qsTr("Number between 1 and ") + linkIdValidator.top
        }
    }

    K7vButton {
        objectName: "randomButton"
        Layout.preferredWidth: 75
        Layout.fillHeight: true
        radius: Style.smallMargin
        font.family: Style.headingFont
        font.pixelSize: 16
        text: qsTr("Random\nLink ID")
        onClicked: linkIdPanel.fillRandomLinkId()
    }

    ColumnLayout {
        Layout.preferredWidth: 55
        Layout.fillHeight: true
        spacing: 2

        K7vButton {
            objectName: "acceptButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Style.smallMargin
            font.family: Style.headingFont
            font.pixelSize: 12
            text: qsTr("Accept")
            enabled: linkIdField.text.trim() !== ""
            onClicked: linkIdPanel.accept(linkIdField.text)
        }

        K7vButton {
            objectName: "revertButton"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Style.smallMargin
            font.family: Style.headingFont
            font.pixelSize: 12
            text: qsTr("Revert")
            onClicked: linkIdPanel.reject()
        }
    }

    Rectangle {
        Layout.columnSpan: 3
        Layout.fillWidth: true
        Layout.preferredHeight: 2
        Layout.topMargin: 5
        Layout.bottomMargin: 5
        color: Style.colors.componentBaseColor
    }

    Text {
        objectName: "helpText"
        Layout.columnSpan: 3
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
        color: Style.colors.foregroundColor
        font.family: Style.headingFont
        font.pixelSize: 12
        text: qsTr("Tessaphon, Gateway, and Transmitter Link ID need to match in order to secure and control a Transmitter")
    }
}
