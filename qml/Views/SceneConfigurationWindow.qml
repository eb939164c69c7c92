import QtQuick
import QtQuick.Controls
import SortFilterProxyModel 0.2
import K7vStyle
import K7vViewHelpers
import K7vShared
import "../Components"
import ".."

// Edits one scene of the session: its name, its tab colour, its place among the tabs and which
// channels belong to it. Every channel of the session is a row with a membership box; the group list
// beside it adds the channels of a whole group at once. The scene tab bar hands the window its scene
// in `sceneId`, also while it is open, which retargets it and keeps search and sort. The window
// changes nothing itself: every change goes out as an action, and deleting the scene is confirmed by
// the channel middleware, which also closes this window.
K7vWindow {
    id: sceneConfigurationWindow

    readonly property string szUnknownId: ""
    // The uuid of the scene edited.
    property string sceneId: szUnknownId
    readonly property UiModelLiveData sceneLiveData: UiModelLiveData {
        vault: ChannelStore.sceneLiveDataVault
        uuid: sceneConfigurationWindow.sceneId
    }
    readonly property var sceneIndex: Attributes.getValue(sceneLiveData.deviceAttributes[Scenes.indexKey])
    readonly property var sceneName: Attributes.getValue(sceneLiveData.deviceAttributes[Scenes.nameKey])
    readonly property string sceneColor: Utils.colorOrDefault(
                                             Attributes.getValue(sceneLiveData.deviceAttributes[Scenes.colorKey]),
                                             Style.colors.tabColorDefault)
    readonly property int channelCount: {
        const channels = sceneLiveData.deviceAttributes[Scenes.channelsKey]
        return Utils.isValueValid(channels) && channels.length !== undefined ? channels.length : 0
    }
    property font headerFont: Qt.font({ "family": Style.headingFont, "pixelSize": 20, "bold": true })
    readonly property ChannelListGeometry channelListProperties: ChannelListGeometry {
        availableWidth: channelListView.availableDelegateWidth
        delegateHeight: channelListView.delegateHeight
    }
    readonly property GroupListGeometry groupListProperties: GroupListGeometry {
        rowWidth: groupListView.availableDelegateWidth
        delegateHeight: groupListView.delegateHeight
    }
    readonly property ButtonGroup selectGroup: ButtonGroup {
        exclusive: false
    }

    // Asks the channel store to move the scene's tab by `step` places. While the scene has no index
    // (no scene, or one that has gone) nothing is sent: the store would read a missing index as 0.
    function moveScene(step) {
        const index = sceneIndex
        if (typeof index !== "number" || !Number.isFinite(index))
            return
        AppActions.SceneConfigSetRequest(sceneId, {}, Scenes.indexKey, index + step)
    }

    // Whether the middle of the colour selector lies in the lower half of the window: the picker
    // then opens above it.
    function openOnTop() {
        const content = sceneConfigurationWindow.contentItem
        const middle = sceneColorSelector.mapToItem(content, 0, channelListProperties.delegateHeight / 2)
        return middle.y > content.height / 2
    }

    function openColorPicker() {
        const offset = openOnTop() ? -colorPicker.height : sceneColorSelector.height
        const corner = sceneColorSelector.mapToItem(colorPicker.parent, 0, offset)
        colorPicker.x = corner.x
        colorPicker.y = corner.y
        colorPicker.open()
    }

    // A value of a row or record as text; a missing value shows as nothing.
    function displayValue(value) {
        return Utils.isValueValid(value) ? String(value) : ""
    }

    // A raised minimum does not resize a window by itself.
    function growToMinimum() {
        if (width < minimumWidth)
            width = minimumWidth
        if (height < minimumHeight)
            height = minimumHeight
    }

    title: qsTr("Scene Configuration")
    settingsCategory: "SceneConfigu"
    // A new scene is named first; "Delete Scene", first in reading order, never has the keys at the
    // start.
    firstControl: sceneNameInput
    defaultHeight: 480
    minimumWidth: fitWidth(1200)
    minimumHeight: fitHeight(500)

    // Runs after the base has restored the stored or default size.
    Component.onCompleted: growToMinimum()

    SearchablePage {
        id: searchablePage

        objectName: "searchablePage"
        anchors.fill: parent
        title: sceneConfigurationWindow.title

        headerControls: [
            K7vButton {
                id: deleteSceneButton

                objectName: "deleteSceneButton"
                width: 140
                height: searchablePage.controlsHeight
                raised: true
                text: qsTr("Delete Scene")

                onClicked: AppActions.RemoveSceneFromInventory(sceneConfigurationWindow.sceneId)
            }
        ]

        footerControls: [
            Row {
                id: footerRow

                readonly property int fixedWidth: tabPositionGroup.width + closeButton.width + 3 * spacing
                readonly property int freeWidth: Math.max(0, width - fixedWidth)

                objectName: "footerRow"
                width: parent ? parent.width : 0
                height: searchablePage.controlsHeight
                spacing: Style.mediumMargin

                Row {
                    id: countGroup

                    objectName: "countGroup"
                    width: Math.floor(footerRow.freeWidth / 2)
                    height: parent.height
                    spacing: Style.mediumMargin
                    clip: true

                    Rectangle {
                        width: 40
                        height: parent.height
                        color: Style.colors.backgroudColor
                        border.color: Style.colors.foregroundColor
                        radius: Style.gridElementRadius

                        Text {
                            id: channelCountText

                            objectName: "channelCountText"
                            anchors.centerIn: parent
                            text: String(sceneConfigurationWindow.channelCount)
                            textFormat: Text.PlainText
                            font.family: Style.headingFont
                            font.pixelSize: 16
                            color: Style.colors.highlightColor
                        }
                    }

                    Text {
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: qsTr("Channels in Tab View")
                        font.family: Style.headingFont
                        font.pixelSize: 16
                        color: Style.colors.textColor
                    }
                }

                Row {
                    id: tabPositionGroup

                    objectName: "tabPositionGroup"
                    width: 200
                    height: parent.height
                    spacing: Style.smallMargin

                    K7vIconButton {
                        id: leftButton

                        objectName: "leftButton"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Style.icons.caretLeft
                        font.family: Style.iconFont
                        font.pixelSize: 26
                        color: Style.colors.brandColor
                        toolTip: qsTr("Left")

                        onClicked: sceneConfigurationWindow.moveScene(-1)
                    }

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: tabPositionGroup.width - leftButton.width - rightButton.width
                               - 2 * tabPositionGroup.spacing
                        height: 24
                        radius: 5
                        color: Style.colors.backgroudColor

                        Text {
                            anchors.centerIn: parent
                            text: qsTr("Tab Position")
                            font.family: Style.paragraphFont
                            font.pixelSize: 14
                            color: Style.colors.foregroundColor
                        }
                    }

                    K7vIconButton {
                        id: rightButton

                        objectName: "rightButton"
                        anchors.verticalCenter: parent.verticalCenter
                        text: Style.icons.caretRight
                        font.family: Style.iconFont
                        font.pixelSize: 26
                        color: Style.colors.brandColor
                        toolTip: qsTr("Right")

                        onClicked: sceneConfigurationWindow.moveScene(1)
                    }
                }

                Item {
                    width: footerRow.freeWidth - countGroup.width
                    height: parent.height
                }

                K7vButton {
                    id: closeButton

                    objectName: "closeButton"
                    width: 100
                    height: parent.height
                    raised: true
                    text: qsTr("Close")

                    onClicked: sceneConfigurationWindow.close()
                }
            }
        ]

        Rectangle {
            anchors.fill: parent
            color: Style.colors.secondaryBackgroundColor

            Column {
                id: contentColumn

                anchors.fill: parent
                // Room for the focus rings of the name and the colour selector under the page's header.
                anchors.topMargin: Style.smallMargin

                Item {
                    id: sceneRow

                    objectName: "sceneRow"
                    x: channelListView.borderMargins.left + channelListView.listMargins.left
                    width: sceneConfigurationWindow.channelListProperties.rowWidth
                    height: sceneConfigurationWindow.channelListProperties.delegateHeight

                    Rectangle {
                        id: nameBox

                        objectName: "nameBox"
                        anchors.left: parent.left
                        anchors.leftMargin: Style.mediumMargin
                        anchors.right: sceneColorSelector.left
                        // Room for the name's focus ring, which the selector would cover.
                        anchors.rightMargin: Style.mediumMargin
                        height: parent.height
                        color: Style.colors.backgroudColor
                        border.width: 2
                        border.color: Style.colors.brandColor
                        radius: 10

                        EditableText {
                            id: sceneNameInput

                            objectName: "sceneNameInput"
                            anchors.fill: parent
                            anchors.leftMargin: Style.mediumMargin
                            placeHolderText: qsTr("Scene Name")
                            bold: false
                            pixelSize: 16
                            displayText: Scenes.createDisplayText(sceneConfigurationWindow.sceneIndex,
                                                                  sceneConfigurationWindow.sceneName)

                            onAccepted: (acceptedText) => AppActions.SceneConfigSetRequest(
                                            sceneConfigurationWindow.sceneId, {}, Scenes.nameKey, acceptedText)
                        }
                    }

                    MouseArea {
                        id: sceneColorSelector

                        objectName: "sceneColorSelector"
                        anchors.right: parent.right
                        width: sceneConfigurationWindow.channelListProperties.delegateHeight
                        height: width
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        // A Tab stop: Space and Enter open the colour picker as a click does.
                        activeFocusOnTab: true

                        // A click gives it the keys, as to any control.
                        onPressed: sceneColorSelector.forceActiveFocus(Qt.MouseFocusReason) // qmllint disable type
                        onClicked: sceneConfigurationWindow.openColorPicker()
                        Keys.onPressed: (event) => {
                            if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                                return
                            event.accepted = true
                            sceneConfigurationWindow.openColorPicker()
                        }

                        FocusMark {
                            shown: sceneColorSelector.activeFocus
                        }

                        Rectangle {
                            id: sceneColorSquare

                            objectName: "sceneColorSquare"
                            anchors.centerIn: parent
                            width: sceneColorSelector.pressed ? parent.width - 4 : parent.width
                            height: sceneColorSelector.pressed ? parent.height - 4 : parent.height
                            radius: Style.gridElementRadius
                            color: sceneConfigurationWindow.sceneColor
                            border.width: sceneColorSelector.containsMouse ? 2 : 0
                            border.color: Style.colors.hoverColor
                        }
                    }
                }

                Row {
                    id: titleRow

                    width: parent.width
                    height: sceneConfigurationWindow.channelListProperties.delegateHeight

                    Text {
                        width: parent.width - addByGroupTitle.width
                        height: parent.height
                        leftPadding: Style.largeMargin
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: qsTr("Select Channels")
                        font: sceneConfigurationWindow.headerFont
                        color: Style.colors.foregroundColor
                    }

                    Text {
                        id: addByGroupTitle

                        width: Math.floor(parent.width * sceneConfigurationWindow.groupListProperties.listViewWidthFactor)
                        height: parent.height
                        leftPadding: Style.mediumMargin
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: qsTr("Add by Group")
                        font: sceneConfigurationWindow.headerFont
                        color: Style.colors.foregroundColor
                    }
                }

                Row {
                    id: listsRow

                    width: parent.width
                    height: parent.height - sceneRow.height - titleRow.height

                    StoreListView {
                        id: channelListView

                        objectName: "channelListView"
                        width: parent.width - groupListView.width
                        height: parent.height
                        model: ChannelStore.channelInventory
                        delayed: true
                        headerHeight: sceneConfigurationWindow.channelListProperties.headerHeight
                        filters: [
                            AnyOf {
                                SearchFilter {
                                    roleName: Channels.slotIndexKey
                                }
                                SearchFilter {
                                    roleName: Channels.nameKey
                                }
                                SearchFilter {
                                    roleName: Channels.txIdKey
                                }
                                SearchFilter {
                                    roleName: Channels.freqKey
                                }
                                SearchFilter {
                                    roleName: Channels.groupKey
                                }
                            }
                        ]

                        delegate: ChannelRow {}

                        Component.onCompleted: setDefaultSorters([defaultSorter])

                        RoleSorter {
                            id: defaultSorter

                            roleName: Channels.slotIndexKey
                            subKey: Attributes.valueSubKey
                            sortOrder: Qt.AscendingOrder
                            enabled: true
                        }

                        Row {
                            id: channelHeaderRow

                            objectName: "channelHeaderRow"
                            width: sceneConfigurationWindow.channelListProperties.rowWidth
                            height: sceneConfigurationWindow.channelListProperties.headerHeight

                            Item {
                                width: sceneConfigurationWindow.channelListProperties.selectColumnWidth
                                height: parent.height

                                MembershipBox {
                                    id: selectAllBox

                                    objectName: "selectAllBox"
                                    checkState: sceneConfigurationWindow.selectGroup.checkState

                                    onReleased: {
                                        const sceneId = sceneConfigurationWindow.sceneId
                                        if (sceneConfigurationWindow.selectGroup.checkState === Qt.Checked)
                                            AppActions.RemoveSceneChannels([], sceneId)
                                        else
                                            AppActions.AddSceneChannels([], sceneId)
                                    }
                                }
                            }

                            K7vRoleSortHeader {
                                objectName: "slotHeader"
                                width: sceneConfigurationWindow.channelListProperties.slotColumnWidth
                                height: parent.height
                                proxyModel: channelListView.proxyModel
                                sortOrderTracker: channelListView.sortOrderTracker
                                roleName: Channels.slotIndexKey
                                header.text: sceneConfigurationWindow.channelListProperties.slotColumnHeaderText
                            }

                            K7vStringSortHeader {
                                objectName: "nameHeader"
                                width: sceneConfigurationWindow.channelListProperties.nameColumnWidth
                                height: parent.height
                                proxyModel: channelListView.proxyModel
                                sortOrderTracker: channelListView.sortOrderTracker
                                roleName: Channels.nameKey
                                header.text: sceneConfigurationWindow.channelListProperties.nameColumnHeaderText
                            }

                            K7vStringSortHeader {
                                objectName: "serialNumberHeader"
                                width: sceneConfigurationWindow.channelListProperties.serialNumberColumnWidth
                                height: parent.height
                                proxyModel: channelListView.proxyModel
                                sortOrderTracker: channelListView.sortOrderTracker
                                roleName: Channels.txIdKey
                                header.text: sceneConfigurationWindow.channelListProperties.serialNumberColumnHeaderText
                            }

                            K7vRoleSortHeader {
                                objectName: "groupHeader"
                                width: sceneConfigurationWindow.channelListProperties.groupColumnWidth
                                height: parent.height
                                proxyModel: channelListView.proxyModel
                                sortOrderTracker: channelListView.sortOrderTracker
                                roleName: Channels.groupKey
                                header.text: sceneConfigurationWindow.channelListProperties.groupColumnHeaderText
                            }

                            Item {
                                width: sceneConfigurationWindow.channelListProperties.lastColumnWidth
                                height: parent.height

                                // Its right edge on the row's.
                                K7vButton {
                                    id: clearSortButton

                                    objectName: "clearSortButton"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: sceneConfigurationWindow.channelListProperties.clearSortWidth
                                    height: 30
                                    raised: true
                                    text: qsTr("Clear Sort")
                                    toolTip: qsTr("Clear channels list sort")

                                    onClicked: {
                                        channelListView.proxyModel.clearSorters()
                                        channelListView.sortOrderTracker.clearSorters()
                                    }
                                }
                            }
                        }
                    }

                    StoreListView {
                        id: groupListView

                        objectName: "groupListView"
                        width: Math.floor(parent.width * sceneConfigurationWindow.groupListProperties.listViewWidthFactor)
                        height: parent.height
                        model: Groups.model
                        filterable: false
                        headerHeight: sceneConfigurationWindow.groupListProperties.headerHeight

                        delegate: GroupRow {}

                        Row {
                            objectName: "groupHeaderRow"
                            width: sceneConfigurationWindow.groupListProperties.rowWidth
                            height: sceneConfigurationWindow.groupListProperties.headerHeight

                            Text {
                                width: sceneConfigurationWindow.groupListProperties.groupNumberWidth
                                height: parent.height
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: sceneConfigurationWindow.groupListProperties.groupNumberHeaderText
                                font: sceneConfigurationWindow.headerFont
                                color: sceneConfigurationWindow.groupListProperties.headerTextColor
                            }

                            Text {
                                width: parent.width - sceneConfigurationWindow.groupListProperties.groupNumberWidth
                                height: parent.height
                                leftPadding: Style.largeMargin
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                                text: sceneConfigurationWindow.groupListProperties.groupNameHeaderText
                                font: sceneConfigurationWindow.headerFont
                                color: sceneConfigurationWindow.groupListProperties.headerTextColor
                            }
                        }
                    }
                }
            }
        }
    }

    // Geometry and header texts of the channel table; the name column takes the rest of the row.
    component ChannelListGeometry: QtObject {
        property int availableWidth: 0
        property int delegateHeight: 40
        readonly property int rowWidth: availableWidth
        readonly property int headerHeight: delegateHeight
        readonly property int selectColumnWidth: delegateHeight + Style.largeMargin
        readonly property int groupColorColumnWidth: delegateHeight
        readonly property int clearSortWidth: 100
        // The last column: the rows' colour swatch at its right end, and above it in the header
        // "Clear Sort", clear of the "Group" header and of its focus ring.
        readonly property int lastColumnWidth: Math.max(groupColorColumnWidth, clearSortWidth + Style.mediumMargin)
        readonly property real variableWidth: rowWidth - (selectColumnWidth + lastColumnWidth)
        readonly property int slotColumnWidthMax: 200
        readonly property int serialNumberColumnWidthMax: 200
        readonly property int groupColumnWidthMax: 400
        readonly property int slotColumnWidth: Math.max(0, Math.min(Math.floor(variableWidth * 0.2),
                                                                    slotColumnWidthMax))
        readonly property int serialNumberColumnWidth: Math.max(0, Math.min(Math.floor(variableWidth * 0.2),
                                                                            serialNumberColumnWidthMax))
        readonly property int groupColumnWidth: Math.max(0, Math.min(Math.floor(variableWidth * 0.2),
                                                                     groupColumnWidthMax))
        readonly property int nameColumnWidth: Math.max(0, rowWidth - selectColumnWidth - slotColumnWidth
                                                        - serialNumberColumnWidth - groupColumnWidth
                                                        - lastColumnWidth)
        readonly property string slotColumnHeaderText: qsTr("Slot")
        readonly property string nameColumnHeaderText: qsTr("Name")
        readonly property string serialNumberColumnHeaderText: qsTr("TX S/N")
        readonly property string groupColumnHeaderText: qsTr("Group")
    }

    // Geometry, colours and header texts of the group list.
    component GroupListGeometry: QtObject {
        property int rowWidth: 0
        property int delegateHeight: 40
        readonly property real listViewWidthFactor: 0.3
        readonly property int headerHeight: delegateHeight
        readonly property int groupNumberWidth: delegateHeight
        readonly property int addIconWidth: delegateHeight
        readonly property string groupNumberHeaderText: qsTr("#")
        readonly property string groupNameHeaderText: qsTr("Group Name")
        readonly property string headerTextColor: Style.colors.textColor
        readonly property string delegateBackgroundColor: Style.colors.secondaryBackgroundColor
    }

    // One of the five search filters: the search text as a case-insensitive expression anywhere in
    // the stored value of its role.
    component SearchFilter: RegExpFilter {
        subKey: Attributes.valueSubKey
        pattern: searchablePage.searchString
        caseSensitivity: Qt.CaseInsensitive
    }

    // A membership box: its mark is set from outside only, a click never changes it.
    // A little in from the row's left edge, where the list's edge would cut its focus ring.
    component MembershipBox: K7vCheckBox {
        anchors.left: parent ? parent.left : undefined
        anchors.leftMargin: Style.smallMargin
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: sceneConfigurationWindow.channelListProperties.delegateHeight - 10
        height: width
        padding: 0
        text: ""
        checkable: false
    }

    // A text cell of the channel table.
    component CellText: Text {
        height: parent ? parent.height : 0
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        textFormat: Text.PlainText
        font.family: Style.buttonFont
        font.pixelSize: Style.listViewDelegateFontSize
        color: Style.colors.textColor
    }

    // A group's colour square with its number on it.
    component GroupSwatch: Rectangle {
        property var number
        property var swatchColor

        radius: Style.gridElementRadius
        color: Utils.colorOrDefault(swatchColor, Style.colors.groupColorDefault)

        Text {
            objectName: "numberText"
            anchors.centerIn: parent
            text: sceneConfigurationWindow.displayValue(parent.number)
            textFormat: Text.PlainText
            font.family: Style.buttonFont
            font.pixelSize: Style.listViewDelegateFontSize
            color: Style.colors.textColor
        }
    }

    // A row of the channel table; its group cells read the group through the group vault.
    component ChannelRow: Rectangle {
        id: channelRow

        required property int index
        required property var model
        readonly property string uuid: String(model[Channels.idKey])
        readonly property bool isInScene: {
            const scenes = model[Channels.scenesKey]
            if (!Utils.isValueValid(scenes) || scenes.length === undefined)
                return false
            return Array.from(scenes).indexOf(sceneConfigurationWindow.sceneId) >= 0
        }
        readonly property UiModelLiveData groupLiveData: UiModelLiveData {
            vault: GroupStore.groupLiveDataVault
            uuid: {
                const id = Groups.getIdFromGroupNumber(Attributes.getValue(channelRow.model[Channels.groupKey]))
                return Utils.isValueValid(id) ? id : ""
            }
        }
        readonly property var groupNumber: Attributes.getValue(groupLiveData.deviceAttributes[Groups.numberKey])

        objectName: "channelListDelegate"
        width: sceneConfigurationWindow.channelListProperties.rowWidth
        RowUse.names: uuid
        height: channelListView.delegateHeight
        radius: channelListView.delegateCornerRadius
        color: Style.colors.secondaryBackgroundColor

        Row {
            anchors.fill: parent

            Item {
                width: sceneConfigurationWindow.channelListProperties.selectColumnWidth
                height: parent.height

                MembershipBox {
                    objectName: "membershipBox"
                    checked: channelRow.isInScene
                    ButtonGroup.group: sceneConfigurationWindow.selectGroup

                    onReleased: {
                        const uuid = channelRow.RowUse.target
                        if (channelRow.isInScene)
                            AppActions.RemoveSceneChannels([uuid], sceneConfigurationWindow.sceneId)
                        else
                            AppActions.AddSceneChannels([uuid], sceneConfigurationWindow.sceneId)
                    }
                }
            }

            CellText {
                objectName: "slotCell"
                width: sceneConfigurationWindow.channelListProperties.slotColumnWidth
                text: sceneConfigurationWindow.displayValue(
                          Attributes.getValue(channelRow.model[Channels.slotIndexKey]))
            }

            CellText {
                objectName: "nameCell"
                width: sceneConfigurationWindow.channelListProperties.nameColumnWidth
                text: sceneConfigurationWindow.displayValue(Attributes.getValue(channelRow.model[Channels.nameKey]))
            }

            CellText {
                objectName: "serialNumberCell"
                width: sceneConfigurationWindow.channelListProperties.serialNumberColumnWidth
                text: sceneConfigurationWindow.displayValue(Attributes.getValue(channelRow.model[Channels.txIdKey]))
            }

            CellText {
                objectName: "groupCell"
                width: sceneConfigurationWindow.channelListProperties.groupColumnWidth
                text: Groups.createDisplayText(channelRow.groupNumber, Attributes.getValue(
                                                   channelRow.groupLiveData.deviceAttributes[Groups.nameKey]))
            }

            Item {
                width: sceneConfigurationWindow.channelListProperties.lastColumnWidth
                height: parent.height

                GroupSwatch {
                    objectName: "groupColorCell"
                    anchors.right: parent.right
                    width: sceneConfigurationWindow.channelListProperties.groupColorColumnWidth
                    height: parent.height
                    number: channelRow.groupNumber
                    swatchColor: Attributes.getValue(channelRow.groupLiveData.deviceAttributes[Groups.colorKey])
                }
            }
        }
    }

    // A row of the group list: the group's swatch, its name and the button that adds its channels.
    component GroupRow: Rectangle {
        id: groupRow

        required property int index
        required property var model
        readonly property var number: Attributes.getValue(model[Groups.numberKey])

        objectName: "groupRow_" + sceneConfigurationWindow.displayValue(number)
        width: sceneConfigurationWindow.groupListProperties.rowWidth
        height: groupListView.delegateHeight
        radius: groupListView.delegateCornerRadius
        color: sceneConfigurationWindow.groupListProperties.delegateBackgroundColor

        Row {
            anchors.fill: parent

            GroupSwatch {
                objectName: "groupNumberCell"
                width: sceneConfigurationWindow.groupListProperties.groupNumberWidth
                height: parent.height
                number: groupRow.number
                swatchColor: Attributes.getValue(groupRow.model[Groups.colorKey])
            }

            CellText {
                objectName: "groupNameCell"
                width: parent.width - sceneConfigurationWindow.groupListProperties.groupNumberWidth
                       - sceneConfigurationWindow.groupListProperties.addIconWidth
                leftPadding: Style.largeMargin
                text: Groups.createDisplayText(groupRow.number, Attributes.getValue(groupRow.model[Groups.nameKey]))
            }

            Item {
                width: sceneConfigurationWindow.groupListProperties.addIconWidth
                height: parent.height

                K7vIconButton {
                    objectName: "addButton"
                    anchors.centerIn: parent
                    width: 30
                    height: 30
                    text: Style.icons.plusSquare
                    font.family: Style.iconFont
                    font.pixelSize: 16
                    hoverColor: Style.colors.highlightColor
                    toolTip: qsTr("Add to Tab")

                    onClicked: {
                        if (!Utils.isValueValid(groupRow.number))
                            return
                        const channels = ChannelStore.FindChannels(Channels.groupKey, groupRow.number)
                        if (channels.length > 0)
                            AppActions.AddSceneChannels(channels, sceneConfigurationWindow.sceneId)
                    }
                }
            }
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
                readonly property int borderWidth: swatchArea.containsMouse ? 2 : 0

                objectName: "swatch"
                anchors.centerIn: parent
                width: swatchGrid.swatchWidth + 2 * borderWidth
                height: swatchGrid.swatchHeight + 2 * borderWidth
                radius: Style.gridElementRadius
                color: Utils.colorOrDefault(swatchCell.color, Style.colors.tabColorDefault)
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

    // The scene's colour picker: sixteen swatches in rows of four, the last one for no colour.
    Menu {
        id: colorPicker

        readonly property int columns: 4
        readonly property int colorSwabWidth: 40
        readonly property int colorSwabHeight: 40
        readonly property int cellWidth: colorSwabWidth + 2 * padding
        readonly property int cellHeight: colorSwabHeight + 2 * padding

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

            onSwatchClicked: (modelColor) => {
                AppActions.SceneConfigSetRequest(sceneConfigurationWindow.sceneId, {}, Scenes.colorKey,
                                                 modelColor)
                colorPicker.close()
            }
        }

        background: Rectangle {
            radius: 5
            color: Style.colors.backgroudColor
        }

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
