import QtQuick
import QtQuick.Controls
import SortFilterProxyModel 0.2
import K7vStyle
import K7vShared
import "../Components"
import ".."

// The show configuration window: every channel of the session as one table row, whatever scene is
// active. Slot, name, transmitter, receiver channel, frequency and group are edited in place; name,
// frequency and group also go to the channel's devices, always before the channel itself, because
// the channel request may re-sort the table and hand the row another channel. The entry row at the
// foot creates channels, one per transmitter id of a typed range. The window changes nothing itself:
// everything leaves through AppActions and the rows' live device objects.
K7vWindow {
    id: channelListWindow

    readonly property int nameMaximumLength: {
        const attributes = Stores.channel.attributes
        const length = Utils.isValueValid(attributes)
                ? Attributes.getValue(attributes[Stores.channel.nameMaximumLengthKey]) : undefined
        return Utils.isValueValid(length) ? length : 32767
    }

    title: qsTr("Show Configuration")
    settingsCategory: "ChannelList"
    defaultWidth: 1250
    defaultHeight: 600
    minimumWidth: fitWidth(Math.max(1250, searchablePage.minimumWidth))
    minimumHeight: fitHeight(330)

    SearchablePage {
        id: searchablePage

        readonly property int rowWidth: storeListView.availableDelegateWidth
        readonly property int rowSpacing: 5
        readonly property int rowSideMargin: 10
        readonly property int nColumnCount: 7
        readonly property int txSnWidth: Math.trunc(Math.max(0.1 * rowWidth, 125))
        readonly property int rxIdChWidth: Math.trunc(Math.max(0.1 * rowWidth, 125))
        readonly property int frequencyWidth: 140
        readonly property int groupWidth: 140
        readonly property int notificationWidth: 90
        readonly property int headerButtonsWidth: 100 + 10 + 30
        // Slot and name take 15 % of the row each, less where the row is narrow: the header's
        // buttons, the widest of the last cells, always keep their room inside the row.
        readonly property int sharedWidth: Math.max(0, rowWidth - 2 * rowSideMargin - nColumnCount * rowSpacing
                                                    - (txSnWidth + rxIdChWidth + frequencyWidth + groupWidth)
                                                    - Math.max(headerButtonsWidth, notificationWidth + rowSpacing))
        readonly property int slotNoWidth: Math.min(Math.trunc(0.15 * rowWidth), Math.floor(sharedWidth / 2))
        readonly property int nameWidth: Math.min(Math.trunc(0.15 * rowWidth), Math.floor(sharedWidth / 2))
        readonly property int columnsWidth: slotNoWidth + nameWidth + txSnWidth + rxIdChWidth + frequencyWidth
                                            + groupWidth
        readonly property string unknownValueDefault: "-"
        // Header, rows and entry row share the column widths; each spacer takes what its row leaves
        // beside its last cell, so the three right edges line up.
        readonly property int blankSpaceWidth: spacerWidth(notificationWidth)
        readonly property int headerBlankSpaceWidth: spacerWidth(headerButtonsWidth)
        readonly property int footerBlankSpaceWidth: spacerWidth(notificationWidth + rowSpacing)

        function spacerWidth(lastCellWidth) {
            return Math.max(0, rowWidth - 2 * rowSideMargin - nColumnCount * rowSpacing - columnsWidth - lastCellWidth)
        }

        objectName: "searchablePage"
        anchors.fill: parent
        title: channelListWindow.title
        headerFont: Qt.font({ "family": Style.headingFont, "pixelSize": 20, "bold": true })

        headerControls: [
            Row {
                spacing: Style.mediumMargin

                K7vButton {
                    objectName: "importButton"
                    width: 100
                    height: searchablePage.controlsHeight
                    raised: true
                    text: qsTr("Import")

                    onClicked: AppActions.ImportInventory("", [Stores.channel.channelInventoryKey,
                                                               Stores.frequency.frequencyInventoryKey])
                }

                K7vButton {
                    objectName: "exportButton"
                    width: 100
                    height: searchablePage.controlsHeight
                    raised: true
                    text: qsTr("Export")

                    onClicked: AppActions.ExportInventory("", [Stores.channel.channelInventoryKey,
                                                               Stores.frequency.frequencyInventoryKey])
                }
            }
        ]

        footerControls: [
            Item {
                width: parent ? parent.width : 0
                height: searchablePage.controlsHeight

                K7vButton {
                    objectName: "closeButton"
                    anchors.right: parent.right
                    width: 100
                    height: parent.height
                    raised: true
                    text: qsTr("Close")

                    onClicked: channelListWindow.close()
                }
            }
        ]

        StoreListView {
            id: storeListView

            objectName: "listView"
            anchors.fill: parent
            model: ChannelStore.channelInventory
            delayed: true
            filters: [
                AnyOf {
                    RegExpFilter {
                        roleName: Channels.slotIndexKey
                        subKey: Attributes.valueSubKey
                        pattern: searchablePage.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }
                    RegExpFilter {
                        roleName: Channels.nameKey
                        subKey: Attributes.valueSubKey
                        pattern: searchablePage.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }
                    RegExpFilter {
                        roleName: Channels.txIdKey
                        subKey: Attributes.valueSubKey
                        pattern: searchablePage.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }
                    RegExpFilter {
                        roleName: Channels.rxIdKey
                        subKey: Attributes.valueSubKey
                        pattern: searchablePage.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }
                    RegExpFilter {
                        roleName: Channels.freqKey
                        subKey: Attributes.valueSubKey
                        pattern: searchablePage.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }
                    RegExpFilter {
                        roleName: Channels.groupKey
                        subKey: Attributes.valueSubKey
                        pattern: searchablePage.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }
                }
            ]

            Component.onCompleted: setDefaultSorters([defaultSorter])

            // The highest slot, normally the newest channel, first; it also breaks the ties the
            // header sorters leave.
            RoleSorter {
                id: defaultSorter

                roleName: Channels.slotIndexKey
                subKey: Attributes.valueSubKey
                sortOrder: Qt.DescendingOrder
            }

            Row {
                id: headerRow

                objectName: "headerRow"
                x: searchablePage.rowSideMargin
                width: searchablePage.rowWidth - 2 * searchablePage.rowSideMargin
                height: parent.height
                spacing: searchablePage.rowSpacing

                K7vRoleSortHeader {
                    objectName: "slotHead"
                    width: searchablePage.slotNoWidth
                    height: parent.height
                    proxyModel: storeListView.proxyModel
                    sortOrderTracker: storeListView.sortOrderTracker
                    roleName: Channels.slotIndexKey
                    header.text: qsTr("Slot")
                }

                K7vStringSortHeader {
                    objectName: "nameHead"
                    width: searchablePage.nameWidth
                    height: parent.height
                    proxyModel: storeListView.proxyModel
                    sortOrderTracker: storeListView.sortOrderTracker
                    roleName: Channels.nameKey
                    header.text: qsTr("Name")
                }

                K7vStringSortHeader {
                    objectName: "txSnHead"
                    width: searchablePage.txSnWidth
                    height: parent.height
                    proxyModel: storeListView.proxyModel
                    sortOrderTracker: storeListView.sortOrderTracker
                    roleName: Channels.txIdKey
                    header.text: qsTr("TX S/N")
                }

                K7vSortHeader {
                    id: rxIdChHead

                    objectName: "rxIdChHead"
                    width: searchablePage.rxIdChWidth
                    height: parent.height
                    proxyModel: storeListView.proxyModel
                    sortOrderTracker: storeListView.sortOrderTracker
                    sortEnabled: true
                    sorters: [primarySorter, secondarySorter]
                    header.text: qsTr("RX ID:CH")

                    StringSorter {
                        id: primarySorter

                        roleName: Channels.rxIdKey
                        subKey: Attributes.valueSubKey
                        numericMode: true
                        sortOrder: rxIdChHead.sortOrder
                    }

                    RoleSorter {
                        id: secondarySorter

                        roleName: Channels.rxChannelNumberKey
                        subKey: Attributes.valueSubKey
                        sortOrder: rxIdChHead.sortOrder
                    }
                }

                K7vRoleSortHeader {
                    objectName: "frequencyHead"
                    width: searchablePage.frequencyWidth
                    height: parent.height
                    proxyModel: storeListView.proxyModel
                    sortOrderTracker: storeListView.sortOrderTracker
                    roleName: Channels.freqKey
                    header.text: qsTr("Frequency")
                }

                K7vRoleSortHeader {
                    objectName: "groupHead"
                    width: searchablePage.groupWidth
                    height: parent.height
                    proxyModel: storeListView.proxyModel
                    sortOrderTracker: storeListView.sortOrderTracker
                    roleName: Channels.groupKey
                    header.text: qsTr("Group")
                }

                Item {
                    objectName: "headerBlankSpace"
                    width: searchablePage.headerBlankSpaceWidth
                    height: parent.height
                }

                Row {
                    objectName: "headerButtons"
                    width: searchablePage.headerButtonsWidth
                    height: parent.height
                    spacing: 10

                    K7vButton {
                        objectName: "clearSort"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        height: 30
                        raised: true
                        text: qsTr("Clear Sort")
                        toolTip: qsTr("Clear channels inventory sort")

                        onClicked: {
                            storeListView.proxyModel.clearSorters()
                            storeListView.sortOrderTracker.clearSorters()
                        }
                    }

                    K7vButton {
                        objectName: "delegateDeleteAllButton"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 30
                        height: 30
                        raised: true
                        buttonType: Style.buttonTypes.circularBg
                        font.family: Style.iconFont
                        font.pixelSize: 14
                        text: Style.icons.trashAlt
                        toolTip: qsTr("Remove all channels from inventory")

                        onClicked: AppActions.ClearChannelInventory()
                    }
                }
            }

            delegate: ChannelListRow {
                listView: storeListView.view
                page: searchablePage
                nameMaximumLength: channelListWindow.nameMaximumLength
            }

            footer: ChannelListEntryRow {
                listView: storeListView.view
                page: searchablePage
                nameMaximumLength: channelListWindow.nameMaximumLength
                z: 2
            }
        }
    }
}
