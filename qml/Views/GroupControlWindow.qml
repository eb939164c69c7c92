import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vViewHelpers
import K7vShared
import "../Components"
import ".."

// Commands whole transmitter groups at once and names and colours the sixteen groups. A row per
// group 1 to 16: its colour square (a click opens the colour picker), its name and its command
// buttons, which send one setting through the group's address. In basic mode a row offers ON and
// STBY; in advanced mode also LIVE, MUTE and STG, the last kept disabled by the lock in its header
// until the operator opens it. The mode lives in the root store and is toggled from the footer. The
// window changes nothing itself: names and colours go out as group requests, commands through the
// broadcast buttons, which the transmitter middleware holds for a confirmation.
K7vWindow {
    id: groupControlWindow

    readonly property bool fAdvancedGroupControl: {
        const attributes = Stores.application.attributes
        const mode = Utils.isValueValid(attributes)
                ? Attributes.getValue(attributes[Stores.application.advancedGroupControl]) : undefined
        return Utils.isValueValid(mode) ? Boolean(mode) : false
    }
    // While true the STG button of every row is disabled; each new window starts locked.
    property bool storageLock: true
    readonly property int rowWidth: listView.availableDelegateWidth
    property font headerFont: Qt.font({ "family": Style.headingFont, "pixelSize": 20, "bold": false })
    readonly property ColumnGeometry properties: ColumnGeometry {
        advanced: groupControlWindow.fAdvancedGroupControl
        rowWidth: groupControlWindow.rowWidth
    }
    readonly property int basicMinimumWidth: 450
    // The advanced mode's columns leave the name column room for its header whole, also beside the
    // list's scroll bar (a short window, a large scale).
    readonly property int advancedMinimumWidth: {
        const fixedColumns = properties.groupColorColumnWidth + 3 * properties.dividerColumnWidth
                             + 5 * properties.commandButtonColumnWidth
        const nameRoom = Math.ceil(nameHeaderMetrics.advanceWidth) + Style.mediumMargin + 1
        return Math.max(830, listView.sideRoom + listView.scrollBarRoom + fixedColumns + nameRoom)
    }
    readonly property int basicMinimumHeight: 260
    readonly property int advancedMinimumHeight: 300

    // A raised minimum does not resize a window by itself: a window smaller than its minimum grows
    // to it. A lowered minimum keeps the size.
    function growToMinimum() {
        if (width < minimumWidth)
            width = minimumWidth
        if (height < minimumHeight)
            height = minimumHeight
    }

    title: qsTr("Group Commands")
    settingsCategory: "GroupCommand"
    defaultHeight: 480
    minimumWidth: fitWidth(Math.max(fAdvancedGroupControl ? advancedMinimumWidth : basicMinimumWidth,
                                    searchablePage.minimumWidth))
    minimumHeight: fitHeight(fAdvancedGroupControl ? advancedMinimumHeight : basicMinimumHeight)

    // Runs after the base has restored the stored or default size.
    Component.onCompleted: growToMinimum()
    onMinimumWidthChanged: growToMinimum()
    onMinimumHeightChanged: growToMinimum()

    TextMetrics {
        id: nameHeaderMetrics

        font: groupControlWindow.headerFont
        text: qsTr("Group Name")
    }

    SearchablePage {
        id: searchablePage

        objectName: "searchablePage"
        anchors.fill: parent
        title: groupControlWindow.title
        searchBoxVisible: false

        footerControls: [
            Item {
                width: parent ? parent.width : 0
                height: searchablePage.controlsHeight

                K7vButton {
                    id: modeButton

                    objectName: "modeButton"
                    anchors.left: parent.left
                    width: 100
                    height: parent.height
                    raised: true
                    text: groupControlWindow.fAdvancedGroupControl ? qsTr("Basic") : qsTr("Advanced")
                    toolTip: groupControlWindow.fAdvancedGroupControl ? qsTr("Click to Toggle to Basic")
                                                                      : qsTr("Click to Toggle to Advanced")

                    onClicked: AppActions.ToggleAdvancedGroupControl()
                }

                K7vButton {
                    id: closeButton

                    objectName: "closeButton"
                    anchors.right: parent.right
                    width: 100
                    height: parent.height
                    raised: true
                    text: qsTr("Close")

                    onClicked: groupControlWindow.close()
                }
            }
        ]

        StoreListView {
            id: listView

            objectName: "listView"
            anchors.fill: parent
            model: Groups.model
            filterable: false

            Row {
                id: headerRow

                objectName: "headerRow"
                width: groupControlWindow.rowWidth
                height: parent.height

                Text {
                    objectName: "numberHeader"
                    width: groupControlWindow.properties.groupColorColumnWidth
                    height: parent.height
                    text: qsTr("#")
                    font: groupControlWindow.headerFont
                    color: groupControlWindow.properties.headerTextColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }

                Text {
                    objectName: "nameHeader"
                    width: groupControlWindow.properties.groupNameColumnWidth
                    height: parent.height
                    leftPadding: Style.mediumMargin
                    text: nameHeaderMetrics.text
                    font: groupControlWindow.headerFont
                    color: groupControlWindow.properties.headerTextColor
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }

                Item {
                    width: groupControlWindow.properties.dividerColumnWidth
                    height: parent.height
                }

                Text {
                    objectName: "rfHeader"
                    width: 2 * groupControlWindow.properties.commandButtonColumnWidth
                    height: parent.height
                    text: qsTr("Transmitter RF")
                    font: groupControlWindow.headerFont
                    color: groupControlWindow.properties.headerTextColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }

                Item {
                    width: groupControlWindow.properties.dividerColumnWidth
                    height: parent.height
                    visible: groupControlWindow.fAdvancedGroupControl
                }

                Text {
                    objectName: "audioHeader"
                    width: 2 * groupControlWindow.properties.commandButtonColumnWidth
                    height: parent.height
                    visible: groupControlWindow.fAdvancedGroupControl
                    text: qsTr("Audio")
                    font: groupControlWindow.headerFont
                    color: groupControlWindow.properties.headerTextColor
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }

                Item {
                    width: groupControlWindow.properties.dividerColumnWidth
                    height: parent.height
                    visible: groupControlWindow.fAdvancedGroupControl
                }

                Item {
                    width: groupControlWindow.properties.commandButtonColumnWidth
                    height: parent.height
                    visible: groupControlWindow.fAdvancedGroupControl

                    K7vButton {
                        id: storageLockButton

                        objectName: "storageLockButton"
                        anchors.centerIn: parent
                        buttonType: Style.buttonTypes.circularBg
                        raised: true
                        font.family: Style.iconFont
                        font.pixelSize: 16
                        text: groupControlWindow.storageLock ? Style.icons.lock : Style.icons.unlock
                        toolTip: groupControlWindow.storageLock ? qsTr("Click to Enable Storage Group Commands")
                                                                : qsTr("Click to Lock Storage Group Commands")

                        onClicked: groupControlWindow.storageLock = !groupControlWindow.storageLock
                    }
                }
            }

            delegate: Rectangle {
                id: groupRow

                required property int index
                required property var model
                readonly property string groupId: String(model[Groups.idKey])
                readonly property var number: Attributes.getValue(model[Groups.numberKey])
                readonly property var groupName: Attributes.getValue(model[Groups.nameKey])
                readonly property var groupColor: Attributes.getValue(model[Groups.colorKey])
                readonly property bool isGroup: groupId !== String(Groups.s_nNoGroup)

                // Whether the row's middle lies in the lower half of the window: the picker then
                // opens above the row.
                function openOnTop() {
                    const content = groupControlWindow.contentItem
                    const middle = groupRow.mapToItem(content, 0, groupRow.height / 2)
                    return middle.y > content.height / 2
                }

                function openColorPicker() {
                    const offset = openOnTop() ? -colorPicker.height : groupRow.height
                    const corner = groupRow.mapToItem(colorPicker.parent, 0, offset)
                    colorPicker.x = corner.x
                    colorPicker.y = corner.y
                    colorPicker.groupId = groupRow.groupId
                    colorPicker.open()
                }

                objectName: "groupRow" + groupId
                width: groupControlWindow.rowWidth
                height: isGroup ? listView.delegateHeight : 0
                visible: isGroup
                radius: listView.delegateCornerRadius
                color: Style.colors.secondaryBackgroundColor

                Row {
                    anchors.fill: parent

                    MouseArea {
                        id: groupColorSelector

                        objectName: "groupColorSelector"
                        width: groupControlWindow.properties.groupColorColumnWidth
                        height: parent.height
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        // A Tab stop: Space and Enter open the colour picker as a click does.
                        activeFocusOnTab: true

                        // A click gives it the keys, as to any control.
                        onPressed: groupColorSelector.forceActiveFocus(Qt.MouseFocusReason) // qmllint disable type
                        onClicked: groupRow.openColorPicker()
                        Keys.onPressed: (event) => {
                            if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                                return
                            event.accepted = true
                            groupRow.openColorPicker()
                        }

                        // Inside the swatch, in the label's colour: the swatch starts the row, where
                        // the list's edge would cut a ring around it, and may have the ring's colour.
                        FocusMark {
                            anchors.margins: 2
                            border.color: Style.colors.textColor
                            shown: groupColorSelector.activeFocus
                        }

                        K7vDropShadow {
                            anchors.fill: colorSquare
                            source: colorSquare
                            horizontalOffset: 3
                            verticalOffset: 0
                            radius: 6
                            samples: 13
                            cached: true
                        }

                        Rectangle {
                            id: colorSquare

                            objectName: "colorSquare"
                            readonly property int side: groupColorSelector.pressed ? groupRow.height - 4
                                                                                   : groupControlWindow.properties.groupColorColumnWidth

                            anchors.centerIn: parent
                            width: side
                            height: side
                            radius: Style.gridElementRadius
                            color: Utils.colorOrDefault(groupRow.groupColor, Style.colors.groupColorDefault)
                            border.width: groupColorSelector.containsMouse ? 2 : 0
                            border.color: Style.colors.hoverColor

                            Text {
                                objectName: "numberText"
                                anchors.centerIn: parent
                                text: Utils.isValueValid(groupRow.number) ? String(groupRow.number) : ""
                                textFormat: Text.PlainText
                                font.family: Style.buttonFont
                                font.pixelSize: Style.listViewDelegateFontSize
                                color: Style.colors.textColor
                            }
                        }
                    }

                    Item {
                        width: groupControlWindow.properties.groupNameColumnWidth
                        height: parent.height

                        EditableText {
                            id: nameDelegate

                            objectName: "nameDelegate"
                            ringInsideHeight: true
                            anchors.fill: parent
                            anchors.leftMargin: Style.mediumMargin
                            isListComponent: false
                            bold: false
                            displayTextColor: groupControlWindow.properties.delegateTextColor
                            editTextColor: groupControlWindow.properties.delegateTextColor
                            displayText: Groups.createDisplayText(groupRow.number, groupRow.groupName)
                            editText: Utils.isValueValid(groupRow.groupName) ? String(groupRow.groupName) : ""
                            placeHolderText: qsTr("Group Name")

                            onAccepted: (acceptedText) => AppActions.GroupConfigSetRequest(groupRow.groupId, {},
                                                                                           Groups.nameKey, acceptedText)

                            onFocusChanged: {
                                if (!focus)
                                    return
                                listView.currentIndex = groupRow.index
                                nameDelegate.forceActiveFocus()
                            }
                        }
                    }

                    VerticalDivider {
                        dividerWidth: groupControlWindow.properties.dividerColumnWidth
                    }

                    GroupCommandCell {
                        objectName: "onCell"
                        number: groupRow.number
                        successor: nameDelegate
                        itemKey: Devices.tx.powerModeKey
                        value: Devices.tx.powerModes.on.mode
                        commandButtonText: Devices.tx.getPowerModeDisplay(value)
                    }

                    GroupCommandCell {
                        objectName: "standbyCell"
                        number: groupRow.number
                        successor: nameDelegate
                        itemKey: Devices.tx.powerModeKey
                        value: Devices.tx.powerModes.standby.mode
                        commandButtonText: Devices.tx.getPowerModeDisplay(value)
                        buttonBorderColor: Style.colors.foregroundColor
                        buttonHoverColor: Style.colors.hoverColor
                    }

                    VerticalDivider {
                        visible: groupControlWindow.fAdvancedGroupControl
                        dividerWidth: groupControlWindow.properties.dividerColumnWidth
                    }

                    GroupCommandCell {
                        objectName: "liveCell"
                        visible: groupControlWindow.fAdvancedGroupControl
                        number: groupRow.number
                        successor: nameDelegate
                        itemKey: Devices.tx.muteModeKey
                        value: Devices.tx.muteModes.live.mode
                        commandButtonText: Devices.tx.getMuteModeDisplay(value)
                        buttonBorderColor: Style.colors.greenLEDColor
                        buttonHoverColor: Style.colors.hoverColor
                    }

                    GroupCommandCell {
                        objectName: "muteCell"
                        visible: groupControlWindow.fAdvancedGroupControl
                        number: groupRow.number
                        successor: nameDelegate
                        itemKey: Devices.tx.muteModeKey
                        value: Devices.tx.muteModes.mute.mode
                        commandButtonText: Devices.tx.getMuteModeDisplay(value)
                        buttonBorderColor: Style.colors.redLEDColor
                        buttonHoverColor: Style.colors.hoverColor
                    }

                    VerticalDivider {
                        visible: groupControlWindow.fAdvancedGroupControl
                        dividerWidth: groupControlWindow.properties.dividerColumnWidth
                    }

                    GroupCommandCell {
                        objectName: "storageCell"
                        visible: groupControlWindow.fAdvancedGroupControl
                        number: groupRow.number
                        successor: nameDelegate
                        itemKey: Devices.tx.powerModeKey
                        value: Devices.tx.powerModes.storage.mode
                        commandButtonText: Devices.tx.getPowerModeDisplay(value)
                        buttonBorderColor: Style.colors.componentDisabledColor
                        buttonHoverColor: Style.colors.hoverColor
                        commandEnabled: !groupControlWindow.storageLock
                    }
                }
            }
        }
    }

    // Column widths and text colours; the name column takes what the fixed columns of the mode
    // leave.
    component ColumnGeometry: QtObject {
        property bool advanced: false
        property int rowWidth: 0
        readonly property int groupColorColumnWidth: 40
        readonly property int dividerColumnWidth: 40
        readonly property int commandButtonColumnWidth: 100
        readonly property int groupNameColumnWidth: advanced
                                                    ? rowWidth - groupColorColumnWidth - 3 * dividerColumnWidth
                                                      - 5 * commandButtonColumnWidth
                                                    : rowWidth - groupColorColumnWidth - dividerColumnWidth
                                                      - 2 * commandButtonColumnWidth
        readonly property string headerTextColor: Style.colors.textColor
        readonly property string delegateTextColor: Style.colors.textColor
    }

    // One command column of a row: the broadcast button for the group's address, inset by the small
    // margin on every side. Disabling it disables the whole button, its countdown included. Its
    // successor (the row's name) takes the keys where neither the button nor its countdown can.
    component GroupCommandCell: Item {
        id: commandCell

        property var number
        property alias successor: commandButton.successor
        property alias itemKey: commandButton.itemKey
        property alias value: commandButton.value
        property alias commandButtonText: commandButton.commandButtonText
        property alias buttonBorderColor: commandButton.buttonBorderColor
        property alias buttonHoverColor: commandButton.buttonHoverColor
        property alias commandEnabled: commandButton.enabled

        width: groupControlWindow.properties.commandButtonColumnWidth
        height: parent ? parent.height : 0

        MivoBroadcastButton {
            id: commandButton

            objectName: "broadcastButton"
            anchors.fill: parent
            anchors.margins: Style.smallMargin
            groupAddress: Devices.tx.getMivoGroupAddress(commandCell.number)
        }
    }

    // The colour picker's swatches, one cell per entry of the style's group colours in rows of
    // `columns`. A swatch hands out its entry's colour, or undefined for the empty entry.
    component SwatchGrid: GridView {
        id: swatchGrid

        property int columns: 4
        property int swatchWidth: 40
        property int swatchHeight: 40
        property int swatchPadding: 0
        property bool pointerTracked: true

        signal swatchClicked(var modelColor)

        implicitWidth: columns * cellWidth
        implicitHeight: Math.ceil(count / columns) * cellHeight
        cellWidth: swatchWidth + 2 * swatchPadding
        cellHeight: swatchHeight + 2 * swatchPadding
        interactive: false
        model: Style.colors.groupColors

        delegate: Item {
            id: swatchCell

            required property int index
            required property string color
            // The empty entry stands for no colour.
            readonly property var modelColor: color !== "" ? color : undefined

            objectName: "swatch" + (index + 1)
            width: swatchGrid.cellWidth
            height: swatchGrid.cellHeight

            Rectangle {
                objectName: "swatch"
                readonly property int borderWidth: swatchArea.containsMouse ? 2 : 0

                anchors.centerIn: parent
                width: swatchGrid.swatchWidth + 2 * borderWidth
                height: swatchGrid.swatchHeight + 2 * borderWidth
                radius: Style.gridElementRadius
                color: Utils.colorOrDefault(swatchCell.color, Style.colors.groupColorDefault)
                border.width: borderWidth
                border.color: Style.colors.brandColor
            }

            MouseArea {
                id: swatchArea

                anchors.fill: parent
                hoverEnabled: swatchGrid.pointerTracked
                cursorShape: Qt.PointingHandCursor
                // A Tab stop: Space and Enter pick the swatch as a click does.
                activeFocusOnTab: true

                // A click gives it the keys, as to any control.
                onPressed: swatchArea.forceActiveFocus(Qt.MouseFocusReason) // qmllint disable type
                onClicked: swatchGrid.swatchClicked(swatchCell.modelColor)
                Keys.onPressed: (event) => {
                    if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                        return
                    event.accepted = true
                    swatchGrid.swatchClicked(swatchCell.modelColor)
                }

                FocusMark {
                    shown: swatchArea.activeFocus
                }
            }
        }
    }

    // The colour picker's panel with its shadow.
    component PickerBackground: Item {
        K7vDropShadow {
            anchors.fill: pickerPanel
            source: pickerPanel
            verticalOffset: 3
            radius: 6
            samples: 13
        }

        Rectangle {
            id: pickerPanel

            anchors.fill: parent
            radius: 5
            color: Style.colors.backgroudColor
        }
    }

    // The colour picker of the rows: sixteen swatches in rows of four, the last one for no colour.
    Menu {
        id: colorPicker

        // The group whose colour is being chosen; empty while none is.
        property string groupId: ""
        readonly property int columns: 4
        readonly property int colorSwabWidth: 40
        readonly property int colorSwabHeight: 40
        readonly property int cellWidth: colorSwabWidth + 2 * padding
        readonly property int cellHeight: colorSwabHeight + 2 * padding

        // Sends the colour to the group the picker was opened for, if any, and closes.
        function choose(modelColor) {
            if (colorPicker.groupId !== "")
                AppActions.GroupConfigSetRequest(colorPicker.groupId, {}, Groups.colorKey, modelColor)
            colorPicker.close()
            colorPicker.groupId = ""
        }

        objectName: "colorPicker"
        padding: Style.smallMargin
        modal: true
        dim: false
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        // Opened, it has the keyboard, on its first swatch.
        onOpened: {
            FocusKeeper.focusFirstStop(colorPicker.contentItem)
        }
        implicitWidth: columns * cellWidth + 2 * padding
        implicitHeight: Math.ceil(Style.colors.groupColors.count / columns) * cellHeight + 2 * padding

        contentItem: SwatchGrid {
            objectName: "gridView"
            columns: colorPicker.columns
            swatchWidth: colorPicker.colorSwabWidth
            swatchHeight: colorPicker.colorSwabHeight
            swatchPadding: colorPicker.padding
            pointerTracked: colorPicker.visible

            onSwatchClicked: (modelColor) => colorPicker.choose(modelColor)
        }

        background: PickerBackground {}

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 200 }
        }

        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 200 }
        }

        // Closed, chosen or not, it gives the keys back to the control that opened it.
        KeysBack {
            popup: colorPicker
        }
    }
}
