import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vShared
import "../Components"
import ".."

// One channel as a tile: a slot-number strip in the colour of the channel's group, a header with the
// transmitter id and its heartbeat, the channel name, four tabs (home, settings, info, notes) and the
// view of the current tab. The current tab is the channel's stored "uiTabIndex", shared with every
// other view of the channel: a tab click only asks for it, and the view follows the record. While
// the note of the channel's transmitter is pinned, the tile returns to the notes tab by itself a
// while after the last change of tab. Every change is an action or a live-data request.
Item {
    id: gridElement

    property string channelId: channelLiveData.defaultUuid
    readonly property UiModelLiveData channelLiveData: UiModelLiveData {
        vault: ChannelStore.channelLiveDataVault
        uuid: gridElement.channelId
    }
    readonly property TxLiveData txLiveData: TxLiveData {
        noticeItem: gridElement
        // The home and info views ask for the RSSI monitor through this.
        function loadRssiMonitorWindow() {
            gridElement.mivoRssiMonitorRequested(uuid)
        }

        uuid: gridElement.textOrEmpty(gridElement.channelValue(Channels.txIdKey))
    }
    readonly property RxChannelLiveData rxChannelLiveData: RxChannelLiveData {
        noticeItem: gridElement
        unitUuid: gridElement.textOrEmpty(gridElement.channelValue(Channels.rxUuidKey))
        channel: gridElement.textOrEmpty(gridElement.channelValue(Channels.rxChannelNumberKey))
    }
    readonly property RxUnitLiveData rxUnitLiveData: RxUnitLiveData {
        noticeItem: gridElement
        uuid: gridElement.textOrEmpty(gridElement.channelValue(Channels.rxUuidKey))
    }
    readonly property UiModelLiveData groupLiveData: UiModelLiveData {
        vault: GroupStore.groupLiveDataVault
        uuid: {
            const group = gridElement.channelValue(Channels.groupKey)
            const id = Utils.isValueValid(group) ? Groups.getIdFromGroupNumber(group) : undefined
            return Utils.isValueValid(id) ? id : defaultUuid
        }
    }
    readonly property UiModelLiveData txNoteLiveData: UiModelLiveData {
        vault: NoteStore.txNoteLiveDataVault
        uuid: gridElement.textOrEmpty(gridElement.channelValue(Channels.txIdKey))
    }
    readonly property int currentTab: {
        const tab = channelValue(Channels.uiTabIndexKey)
        return Utils.isValueValid(tab) ? tab : Channels.homeTabIndex
    }
    readonly property bool notesTabPinned: {
        const pinned = Attributes.getValue(txNoteLiveData.deviceAttributes[Notes.pinnedKey])
        return Utils.isValueValid(pinned) ? Boolean(pinned) : false
    }
    property font tabButtonFont: Qt.font({ "family": Style.iconFont, "pixelSize": 10, "bold": false })
    // One entry per tab, the index being the tab's: its glyph, its view and the live objects the view
    // takes, by name.
    readonly property var tabs: [
        { "icon": Style.icons.home, "view": "GridElementHomeTab.qml",
          "properties": ["txLiveData", "rxChannelLiveData", "rxUnitLiveData", "channelLiveData"] },
        { "icon": Style.icons.gear, "view": "GridElementSettingsTab.qml",
          "properties": ["txLiveData", "rxChannelLiveData", "channelLiveData"] },
        { "icon": Style.icons.infoCircle, "view": "GridElementInfoTab.qml",
          "properties": ["txLiveData", "rxChannelLiveData", "channelLiveData"] },
        { "icon": Style.icons.editPencil, "view": "GridElementEditTab.qml",
          "properties": ["txNoteLiveData", "channelLiveData"] }
    ]
    // Changes of the current tab and of the pin act once the element is complete; what comes while
    // it is built is handled then.
    property bool completed: false

    signal mivoRssiMonitorRequested(string txId)

    // The shown value of one of the channel's items (the requested one while a request is pending).
    function channelValue(key) {
        return Attributes.getValue(channelLiveData.deviceAttributes[key])
    }

    function textOrEmpty(value) {
        return Utils.isValueValid(value) ? String(value) : ""
    }

    function requestTab(tabIndex) {
        AppActions.ChannelConfigSetRequest(channelId, Channels.uiTabIndexKey, tabIndex)
    }

    // The name goes to the transmitter first (dropped while it cannot be reached): the channel's
    // change may re-sort a grid and re-bind the element.
    function requestName(name) {
        txLiveData.setConfigRequest(Devices.tx.nameKey, name)
        AppActions.ChannelConfigSetRequest(channelLiveData.uuid, Channels.nameKey, name)
    }

    onCurrentTabChanged: {
        if (!completed)
            return
        if (notesTabPinned && currentTab !== Channels.notesTabIndex)
            switchToNotesTabTimer.restart()
        else
            switchToNotesTabTimer.stop()
        tabLoader.loadTab(currentTab)
    }
    onNotesTabPinnedChanged: {
        if (!completed)
            return
        if (notesTabPinned && currentTab !== Channels.notesTabIndex)
            requestTab(Channels.notesTabIndex)
        else
            switchToNotesTabTimer.stop()
    }
    // The channel's row and its note are read first, so that the first view is the channel's own.
    Component.onCompleted: {
        channelLiveData.followVault()
        txNoteLiveData.followVault()
        completed = true
        if (notesTabPinned && currentTab !== Channels.notesTabIndex)
            requestTab(Channels.notesTabIndex)
        else
            tabLoader.loadTab(currentTab)
    }

    Timer {
        id: switchToNotesTabTimer

        objectName: "switchToNotesTabTimer"
        interval: 5000
        repeat: false
        running: false
        onTriggered: gridElement.requestTab(Channels.notesTabIndex)
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        color: Style.colors.applicationBackground
    }

    Item {
        id: innerArea

        anchors.fill: parent
        anchors.topMargin: Style.smallMargin
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        anchors.bottomMargin: 2

        Rectangle {
            id: slotStrip

            objectName: "slotStrip"
            width: parent.width
            height: 16.23
            radius: 5
            color: Utils.colorOrDefault(
                       Attributes.getValue(gridElement.groupLiveData.deviceAttributes[Groups.colorKey]),
                       Style.colors.groupColorDefault)

            Text {
                objectName: "slotText"
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                textFormat: Text.PlainText
                font.family: Style.paragraphFont
                font.pixelSize: 14
                font.bold: true
                color: Style.colors.textColor
                text: gridElement.textOrEmpty(gridElement.channelValue(Channels.slotIndexKey))
            }
        }

        Rectangle {
            id: contentPanel

            objectName: "contentPanel"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 337
            radius: Style.gridElementRadius
            color: Style.colors.backgroudColor

            Column {
                id: contentColumn

                width: parent.width
                spacing: 0

                TwoRoundCornerRectangle {
                    id: headerRow

                    objectName: "headerRow"
                    width: parent.width
                    height: 0.0528 * contentPanel.height
                    radius: 5
                    color: Style.colors.secondaryBackgroundColor

                    Text {
                        objectName: "txText"
                        anchors.left: parent.left
                        anchors.leftMargin: Style.smallMargin
                        anchors.verticalCenter: parent.verticalCenter
                        textFormat: Text.PlainText
                        font.family: Style.headingFont
                        font.pixelSize: 13
                        color: Style.colors.textColor
                        text: gridElement.txLiveData.uuid !== "" ? gridElement.txLiveData.uuid : qsTr("TX S/N")
                    }

                    HeartbeatIndicator {
                        objectName: "heartbeatIndicator"
                        anchors.right: parent.right
                        anchors.rightMargin: Style.smallMargin
                        anchors.verticalCenter: parent.verticalCenter
                        width: 0.2 * parent.width
                        height: 12
                        offTime: Devices.tx.outOfMivoRangeTimeoutMs
                        trigger: Attributes.getValue(gridElement.txLiveData.deviceAttributes[Devices.tx.heartbeatCntKey])
                    }
                }

                Item {
                    id: nameRow

                    width: parent.width
                    height: 0.08 * contentPanel.height

                    Rectangle {
                        objectName: "nameBackground"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 0.7 * parent.height
                        color: Style.colors.textPrimaryBackgroundColor

                        EditableText {
                            id: nameField

                            objectName: "nameField"
                            anchors.centerIn: parent
                            width: parent.width - 12
                            height: parent.height
                            clip: true
                            displayText: gridElement.textOrEmpty(gridElement.channelValue(Channels.nameKey))
                            placeHolderText: qsTr("Name")
                            pixelSize: 14
                            bold: false
                            horizontalAlignment: Text.AlignHCenter
                            maximumLength: {
                                const length = Attributes.getValue(
                                            Stores.channel.attributes[Stores.channel.nameMaximumLengthKey])
                                return Utils.isValueValid(length) ? length : 32767
                            }
                            enabled: !Attributes.isRequestPending(
                                         gridElement.txLiveData.deviceAttributes[Devices.tx.nameKey])
                            // A channel's name is its transmitter's: one the transmitter's wire would
                            // carry changed is refused here, with the reason.
                            validator: MivoValueEntry {
                                applies: Utils.isValueValid(gridElement.channelValue(Channels.txIdKey))
                                         && String(gridElement.channelValue(Channels.txIdKey)) !== ""
                            }

                            onAccepted: (acceptedText) => gridElement.requestName(acceptedText)
                        }
                    }
                }

                TabBar {
                    id: tabBar

                    objectName: "tabBar"
                    width: parent.width
                    height: 0.055 * contentPanel.height
                    spacing: 2
                    padding: 0
                    currentIndex: gridElement.currentTab

                    background: Rectangle {
                        color: Style.colors.backgroudColor
                    }

                    Repeater {
                        model: gridElement.tabs

                        TabButton {
                            id: tabButton

                            required property var modelData
                            required property int index
                            readonly property bool current: index === gridElement.currentTab

                            objectName: "tabButton" + index
                            width: Math.trunc(tabBar.width / 4 - 1)
                            height: Math.trunc(0.75 * tabBar.height)
                            anchors.top: parent ? parent.top : undefined
                            // The stored tab index alone makes a tab current.
                            checkable: false
                            hoverEnabled: true
                            padding: 0
                            onClicked: gridElement.requestTab(index)
                            Keys.onReturnPressed: gridElement.requestTab(index)
                            Keys.onEnterPressed: gridElement.requestTab(index)

                            contentItem: Item {}

                            FocusMark {
                                anchors.margins: 0
                            }

                            // Runs on under the tab view below the tab row.
                            background: Rectangle {
                                objectName: "tabBackground"
                                width: tabButton.width
                                height: tabBar.height + Style.mediumMargin
                                radius: height / 5
                                color: tabButton.current ? Style.colors.secondaryBackgroundColor
                                                         : Style.colors.tertiaryBackgroundColor

                                Text {
                                    objectName: "tabGlyph"
                                    anchors.top: parent.top
                                    anchors.topMargin: Style.smallMargin
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: tabButton.modelData.icon
                                    font: gridElement.tabButtonFont
                                    color: !tabButton.current && tabButton.hovered ? Style.colors.highlightColor
                                                                                   : Style.colors.foregroundColor
                                }
                            }
                        }
                    }
                }

                Loader {
                    id: tabLoader

                    // For an index of the tab table, a new view of that tab with the element's live
                    // objects; any other index leaves the view in place. The view shown before goes
                    // first, with its destruction handlers.
                    function loadTab(tabIndex) {
                        if (!(tabIndex >= 0 && tabIndex < gridElement.tabs.length))
                            return
                        const entry = gridElement.tabs[tabIndex]
                        const properties = {}
                        for (const name of entry.properties)
                            properties[name] = gridElement[name]
                        setSource(Qt.resolvedUrl(entry.view), properties)
                    }

                    objectName: "tabLoader"
                    width: parent.width
                    height: 0.81 * contentPanel.height
                }
            }

            ChannelDeviceSyncMonitor {
                objectName: "syncMonitor"
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.topMargin: -height / 3
                anchors.rightMargin: -width / 3
                uuid: gridElement.channelId
                txLiveData: gridElement.txLiveData
                rxChannelLiveData: gridElement.rxChannelLiveData
                frequencyAttribute: gridElement.channelLiveData.deviceAttributes[Channels.freqKey]
                nameAttribute: gridElement.channelLiveData.deviceAttributes[Channels.nameKey]
                groupAttribute: gridElement.channelLiveData.deviceAttributes[Channels.groupKey]
            }
        }
    }
}
