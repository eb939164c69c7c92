import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle
import K7vShared
import ".."

// Picks a transmitter group (0 = none, 1 to 16) from the group store's list, each row with its
// colour and number. The shown group's name follows renames at once through its live record. It
// reports another choice, once the person commits it, through `groupRequested` and writes no
// channel or device itself. Typed text finds a group by its number or by the text its row shows.
DeviceComboBox {
    id: control

    // The group shown, 0 for none; a negative one is not known and shows a dash.
    property int groupNumber: 0
    property UiModelLiveData liveData: UiModelLiveData {
        vault: GroupStore.groupLiveDataVault
        uuid: {
            const id = Groups.getIdFromGroupNumber(control.groupNumber)
            return Utils.isValueValid(id) ? id : ""
        }
    }

    signal groupRequested(int requestedGroup)

    function getGroupAtIndex(index) {
        return index >= 0 ? index : 0
    }

    // Row i is group i.
    function entryTexts(index) {
        const record = Utils.isValueValid(control.model) ? control.model.get(index) : undefined
        const name = Utils.isValueValid(record) ? Attributes.getValue(record[Groups.nameKey]) : undefined
        return [String(index), Groups.createDisplayText(index, name)]
    }

    // Opening the list highlights the shown group's row, after the base's own preparation.
    function highlightShownGroup() {
        const rows = Utils.isValueValid(control.model) ? control.model.count : 0
        control.currentIndex = control.groupNumber >= 0 && control.groupNumber < rows ? control.groupNumber : -1
    }

    editable: false
    model: Groups.model
    valueRole: Groups.numberKey
    textRole: Groups.idKey
    displayText: groupNumber < 0 ? "-"
                                 : Groups.createDisplayText(groupNumber,
                                                            Attributes.getValue(liveData.deviceAttributes[Groups.nameKey]))

    // Connected once the box is complete: reaching the pop-up while the box is still being created
    // would leave its creation unfinished.
    Component.onCompleted: popup.aboutToShow.connect(highlightShownGroup)

    onActivated: (index) => {
        const group = getGroupAtIndex(index)
        if (index === -1 || group === groupNumber)
            return
        groupRequested(group)
    }


    delegate: ItemDelegate {
        id: row

        required property var model
        required property int index
        readonly property var number: Attributes.getValue(model[Groups.numberKey])
        readonly property var groupColor: Attributes.getValue(model[Groups.colorKey])

        width: control.width
        height: control.height
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.rowsFollowPointer
        clip: true
        padding: 0
        background: null
        contentItem: rowFrame

        Rectangle {
            id: rowFrame

            radius: 4
            color: row.highlighted ? Style.colors.pickerHighlightColor : "transparent"

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Style.smallMargin
                anchors.rightMargin: Style.smallMargin
                spacing: Style.smallMargin

                // An empty colour text draws no fill; an absent or unreadable colour draws the default one.
                Rectangle {
                    objectName: "swatch"
                    Layout.preferredHeight: row.height - 4
                    Layout.preferredWidth: row.height - 4
                    Layout.alignment: Qt.AlignVCenter
                    radius: 1
                    color: row.groupColor === "" ? "transparent"
                                                 : Utils.colorOrDefault(row.groupColor, Style.colors.groupColorDefault)

                    Text {
                        objectName: "swatchNumber"
                        anchors.centerIn: parent
                        text: Utils.isValueValid(row.number) ? String(row.number) : ""
                        textFormat: Text.PlainText
                        font: control.font
                        color: Style.colors.white
                    }
                }

                Text {
                    objectName: "rowText"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: Groups.createDisplayText(row.number, Attributes.getValue(row.model[Groups.nameKey]))
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: control.font
                    color: Style.colors.white
                }
            }
        }
    }
}
