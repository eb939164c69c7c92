import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vShared
import ".."

// Picks a frequency (MHz) from the frequency store's list; while it has the focus a frequency or a
// range "start:count,step" may be typed. With `canUpdateModel` typed frequencies missing from the
// list are added to the store and each row offers to delete its frequency. It reports the choice
// through `frequencyRequested` and writes no channel or device itself. It is a device box: a
// frequency is reported only for a click on a row or Enter in the field, whose keys are its own;
// the box keeps the keyboard after either.
DeviceComboBox {
    id: control

    readonly property string szUnit: "MHz"
    readonly property real defaultFrequency: 0
    // The frequency to show, in MHz; a negative one is not known and shows a dash.
    property real currentFrequency: defaultFrequency
    property bool canUpdateModel: false
    // Why the typed text was not taken, shown at the box until the text changes or editing ends.
    property string refusal: ""

    signal frequencyRequested(real requestedFrequency)

    function formatFrequency(frequency) {
        return Number(frequency).toFixed(3) + " " + szUnit
    }

    function frequencyAt(row) {
        const record = control.model.get(row)
        return Utils.isValueValid(record) ? Attributes.getValue(record[Frequencies.freqKey]) : undefined
    }

    // The row of a frequency (MHz, a number or its text), or -1. Frequencies are compared in whole
    // kHz, so a value carrying the rounding error of an older calculation is still found.
    function getIndexFromFrequency(frequency) {
        if (!Utils.isValueValid(frequency))
            return -1
        let number = frequency
        if (typeof frequency === "string") {
            number = frequency.trim() === "" ? NaN : Number(frequency)
            if (Number.isNaN(number)) {
                console.warn("Unable to convert the requested search frequency '" + frequency
                             + "' to a valid number")
                return -1
            }
        } else if (typeof frequency !== "number" || Number.isNaN(frequency)) {
            console.warn("The requested frequency '" + frequency + "' is not a number")
            return -1
        }
        if (number < 0)
            return -1
        const wantedKHz = Math.round(number * 1000)
        const rows = Utils.isValueValid(control.model) ? control.model.count : 0
        for (let row = 0; row < rows; ++row) {
            const value = frequencyAt(row)
            if (typeof value === "number" && Math.round(value * 1000) === wantedKHz)
                return row
        }
        return -1
    }

    // Opening the list highlights the current frequency's row, after the base's own preparation. An
    // empty list is not left open: the field takes the focus instead, so that the same click readies
    // it for typing a frequency.
    function highlightCurrentFrequency() {
        control.currentIndex = control.getIndexFromFrequency(control.currentFrequency)
        if (control.count === 0)
            Qt.callLater(control.leaveEmptyList) // qmllint disable
    }

    function leaveEmptyList() {
        control.popup.close()
        if (control.activeFocus)
            control.inputText.forceActiveFocus()
    }

    // Takes the typed frequency or range and returns its frequencies (none when nothing is typed);
    // null, telling why at the box and keeping the text, when it is not taken.
    function commitTyped() {
        if (!control.editable || control.editText.trim() === "")
            return []
        const reading = Utils.readFrequencies(control.editText)
        control.refusal = reading.refusal
        if (reading.refusal !== "")
            return null
        const frequencies = reading.frequencies
        if (canUpdateModel) {
            for (const frequency of frequencies) {
                if (getIndexFromFrequency(frequency) === -1)
                    AppActions.AddFreqToInventory({ [Frequencies.freqKey]: frequency })
            }
        }
        // After the additions have been handled.
        const requested = frequencies[0]
        Qt.callLater(() => control.frequencyRequested(requested))
        control.keepKeysAfterChoice()
        return frequencies
    }

    model: Frequencies.model
    textRole: Frequencies.freqKey
    editable: activeFocus
    displayText: currentFrequency >= 0 ? formatFrequency(currentFrequency) : "-"
    fieldText: displayText.replace(" " + szUnit, "")

    // Connected once the box is complete: reaching the pop-up while the box is still being created
    // would leave its creation unfinished.
    Component.onCompleted: popup.aboutToShow.connect(highlightCurrentFrequency)

    // Enter in the field: one frequency or a range. Text that is not taken keeps the box editing,
    // with the reason shown at it.
    onAccepted: commitTyped()
    onTypingDropped: refusal = ""

    EntryRefusal {
        text: control.refusal
    }

    Connections {
        target: control.inputText

        // The number without its unit, ready to edit; emptied when editing ends.
        function onActiveFocusChanged() {
            control.refusal = ""
            control.inputText.text = control.inputText.activeFocus ? control.fieldText : ""
        }

        function onTextEdited() {
            control.refusal = ""
        }
    }


    delegate: ItemDelegate {
        id: row

        required property var model
        required property int index
        readonly property var frequency: Attributes.getValue(model[Frequencies.freqKey])

        width: control.width
        height: control.height
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.rowsFollowPointer
        clip: true
        padding: 0
        background: null

        onClicked: {
            control.frequencyRequested(row.frequency)
            control.popup.close()
            control.keepKeysAfterChoice()
        }

        contentItem: rowFrame

        Rectangle {
            id: rowFrame

            radius: 4
            color: row.highlighted ? Style.colors.pickerHighlightColor : "transparent"

            Text {
                id: rowText

                objectName: "rowText"
                anchors.left: parent.left
                anchors.leftMargin: Style.mediumMargin
                anchors.right: deleteButton.visible ? deleteButton.left : parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: typeof row.frequency === "number" ? control.formatFrequency(row.frequency) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: control.font
                color: Style.colors.white
            }

            K7vIconButton {
                id: deleteButton

                objectName: "deleteButton"
                anchors.right: parent.right
                anchors.rightMargin: Style.smallMargin
                anchors.verticalCenter: parent.verticalCenter
                visible: control.canUpdateModel
                text: Style.icons.trash
                font.family: Style.iconFont
                font.pixelSize: 8
                color: Style.colors.white
                hoverColor: Style.colors.errorColor
                onClicked: AppActions.RemoveFreqFromInventory(row.model[Frequencies.idKey])
            }
        }
    }
}
