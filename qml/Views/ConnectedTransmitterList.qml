import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import SortFilterProxyModel 0.2
import K7vStyle
import K7vShared
import K7vViewHelpers
import ".."
import "../Components"

// Every Mivo transmitter the gateways have relayed in this run: name, frequency, power mode and
// group set in place, firmware, how long ago it was heard, and a button that flashes its status LED.
// A selection of transmitters becomes channels of the active scene, in the order they were
// selected. The selection is kept twice: as the store's "rowSelected" flag of each row, which the
// row boxes show, and as the ordered list `selectedTx`, which "Add Channels" walks.
K7vWindow {
    id: transmitterWindow

    // Transmitter ids in the order of their selection.
    property var selectedTx: []
    readonly property TxLiveData txLiveData: TxLiveData {}
    readonly property string unknownValueDefault: "-"
    // The narrowest each column may be, from Device ID to Last Seen: its heading, or the box its rows
    // hold where that is wider.
    readonly property var columnMinimums: [
        deviceIdSortHeader.implicitWidth,
        nameSortHeader.implicitWidth,
        Math.max(frequencySortHeader.implicitWidth, freqComboBoxWidth + Style.mediumMargin),
        Math.max(modeSortHeader.implicitWidth, modeComboBoxWidth + Style.mediumMargin),
        Math.max(groupSortHeader.implicitWidth, groupComboBoxWidth + Style.mediumMargin),
        firmwareSortHeader.implicitWidth,
        lastSeenSortHeader.implicitWidth
    ]
    // The last column: the identify button in the rows, "Clear Sort" in the header.
    readonly property int identifyColumnWidth: Math.max(listView.delegateHeight, clearSortButton.width + Style.mediumMargin)
    // The row boxes' column, the named columns at their narrowest and the last column.
    readonly property int columnsMinimumWidth: selectAllCell.width + columnMinimums.reduce((sum, width) => sum + width, 0)
                                               + identifyColumnWidth
    // Below the columns' narrowest the rows keep that width and the list scrolls sideways.
    readonly property int rowWidth: listView.rowsWidth
    // What each named column gets beyond its narrowest: up to 7 % of the row, as the room allows.
    readonly property int extraWidth: Math.max(0, Math.min(Math.floor(rowWidth * 0.07),
                                                           Math.floor((rowWidth - columnsMinimumWidth)
                                                                      / columnMinimums.length)))
    readonly property int freqComboBoxWidth: 120
    readonly property int modeComboBoxWidth: 90
    readonly property int groupComboBoxWidth: 90
    readonly property string deviceIdHeader: qsTr("Device ID")
    readonly property string nameHeader: qsTr("Name")
    readonly property string frequencyHeader: qsTr("Frequency")
    readonly property string modeHeader: qsTr("Mode")
    readonly property string groupHeader: qsTr("Group")
    readonly property string firmwareHeader: qsTr("Firmware")
    readonly property string lastSeenHeader: qsTr("Last Seen")
    readonly property font listContentFont: Qt.font({ family: Style.paragraphFont, pixelSize: 18, bold: false })
    // The present (milliseconds since the epoch) that the Last Seen column shows its ages against,
    // and the one the list is sorted by; the second stands still while the person scrolls.
    property real now: Date.now()
    property real sortedNow: Date.now()
    // The timer that moves `now` on once a second (a test stops it to hold the present still).
    property alias ageClock: ageClock
    // The link ID of this session; undefined while it has none. A transmitter is authorised here
    // under this link ID or the unsecured one.
    readonly property var sessionLinkId: {
        const attributes = Stores.transmitter.attributes
        return Utils.isValueValid(attributes) ? Attributes.getValue(attributes[Stores.transmitter.linkIdKey])
                                              : undefined
    }

    // Raises the store's change of one row's flag, then adds the id to the ordered selection or
    // takes it out, whatever the new value: the list and the flags change together.
    function toggleSelected(id, newValue) {
        AppActions.ToggleTransmitterSelection(id, newValue)
        const selection = Array.from(selectedTx)
        const position = selection.indexOf(id)
        if (position >= 0)
            selection.splice(position, 1)
        else
            selection.push(id)
        selectedTx = selection
    }

    // One channel per selected transmitter, in the order of selection, with the transmitter's
    // reported name, frequency (only while it is authorised) and lowest group; each transmitter is
    // unselected after its channel.
    function addChannels() {
        const scene = Stores.channel.activeScene
        const scenes = scene === Scenes.allChannelsUuid ? [] : [scene]
        for (const id of selectedTx) {
            txLiveData.uuid = id
            const attributes = txLiveData.deviceAttributes
            const reported = (key) => {
                const attribute = Utils.isValueValid(attributes) ? attributes[key] : undefined
                return Utils.isValueValid(attribute) ? Attributes.getValue(attribute, false) : undefined
            }
            const name = reported(Devices.tx.nameKey)
            const frequency = reported(Devices.tx.freqKey)
            const groups = Devices.tx.extractMivoGroups(reported(Devices.tx.groupKey))
            const record = {}
            record[Channels.txIdKey] = id
            record[Channels.freqKey] = Utils.isValueValid(frequency) && txLiveData.isAuthorized ? frequency / 1000 : 0
            record[Channels.groupKey] = Utils.isValueValid(groups) ? groups[0] : 0
            record[Channels.nameKey] = Utils.isValueValid(name) ? String(name) : ""
            AppActions.AddChannelToInventory(record, scenes)
            AppActions.ToggleTransmitterSelection(id, false)
        }
        selectedTx = []
        txLiveData.uuid = txLiveData.defaultUuid
    }

    // Unselects every selected transmitter, shown or not.
    function clearSelection() {
        const model = TransmitterStore.connectedTransmitters
        for (let row = 0; row < model.count; ++row) {
            const entry = model.get(row)
            if (entry[Devices.tx.rowSelectedKey] === true)
                AppActions.ToggleTransmitterSelection(entry[Stores.modelIdKey], false)
        }
        selectedTx = []
    }

    settingsCategory: "TransmitterList"
    title: qsTr("Connected Transmitters")
    // The columns narrow with the window, which fits a small screen.
    minimumWidth: fitWidth(Math.max(1400, searchablePage.minimumWidth))
    minimumHeight: fitHeight(300)
    // Ten transmitters in sight when the window first opens.
    defaultHeight: searchablePage.header.height + searchablePage.footer.height + listView.heightForRows(10)

    onClosing: clearSelection()

    SearchablePage {
        id: searchablePage

        objectName: "searchablePage"
        anchors.fill: parent
        title: transmitterWindow.title

        footerControls: [
            RowLayout {
                width: parent.width
                height: searchablePage.controlsHeight
                spacing: Style.mediumMargin

                K7vButton {
                    id: addChannelsButton

                    objectName: "addChannelsButton"
                    Layout.fillHeight: true
                    text: qsTr("Add Channels")
                    toolTip: qsTr("Creates a new channel in the active scene for each selected transmitter")
                    raised: true
                    enabled: transmitterWindow.selectedTx.length > 0
                    onClicked: {
                        // Nothing is selected once the channels are made, and the button is
                        // disabled: the next control takes the keys it had, ring as the step came.
                        const hadKeys = addChannelsButton.activeFocus
                        transmitterWindow.addChannels()
                        if (hadKeys)
                            FocusKeeper.handTo(addChannelsButton.nextItemInFocusChain(true))
                    }
                }

                Item {
                    Layout.fillWidth: true
                }

                K7vButton {
                    objectName: "closeButton"
                    Layout.preferredWidth: 100
                    Layout.fillHeight: true
                    text: qsTr("Close")
                    raised: true
                    onClicked: transmitterWindow.close()
                }
            }
        ]

        StoreListView {
            id: listView

            objectName: "listView"
            anchors.fill: parent
            model: TransmitterStore.connectedTransmitters
            delayed: true
            contentMinimumWidth: transmitterWindow.columnsMinimumWidth
            filters: [
                AnyOf {
                    RegExpFilter {
                        roleName: Devices.tx.deviceIdKey
                        subKey: Attributes.valueSubKey
                        pattern: searchablePage.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }

                    RegExpFilter {
                        roleName: Devices.tx.nameKey
                        subKey: Attributes.valueSubKey
                        pattern: searchablePage.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }
                }
            ]

            delegate: Rectangle {
                id: listDelegate

                required property var model
                required property int index
                // A change asked of the row's device that it does not take is told in this window.
                readonly property DeviceRequestWatch requestWatch: DeviceRequestWatch {
                    attributes: listDelegate.model
                    control: listDelegate
                }
                readonly property string family: {
                    const value = Attributes.getValue(model[Devices.familyKey])
                    return Utils.isValueValid(value) ? String(value) : ""
                }
                readonly property string deviceId: {
                    const value = Attributes.getValue(model[Devices.tx.deviceIdKey])
                    return Utils.isValueValid(value) ? String(value) : ""
                }
                readonly property bool inRange: {
                    const value = Attributes.getValue(model[Devices.tx.inMivoRangeKey])
                    return Utils.isValueValid(value) ? Boolean(value) : false
                }
                // A transmitter whose link ID is unknown is not authorised here.
                readonly property bool txAuthorized: {
                    const linkId = Attributes.getValue(model[Devices.tx.linkIdKey])
                    return Utils.isValueValid(linkId)
                            && (linkId === Devices.tx.linkIdUnsecured || linkId === transmitterWindow.sessionLinkId)
                }
                readonly property var txLastSeen: Attributes.getValue(model[Devices.tx.lastHeartbeatKey])
                readonly property bool rowSelected: model[Devices.tx.rowSelectedKey] === true

                function getAttribute(key) {
                    return model[key]
                }

                function isEditable(key) {
                    return inRange && txAuthorized && !Attributes.isRequestPending(getAttribute(key))
                }

                function setConfigRequest(key, value) {
                    const device = listDelegate.RowUse.target
                    if (!Utils.isValueValid(device.family) || device.family === "" || !Utils.isValueValid(key)
                            || !Utils.isValueValid(value))
                        return
                    requestWatch.claim(device.family, device.id, {}, key, value)
                    Devices.setConfigRequest(device.family, device.id, key, value)
                }

                function sendCommandRequest(command, payload) {
                    const device = listDelegate.RowUse.target
                    if (!Utils.isValueValid(device.family) || device.family === "" || !Utils.isValueValid(command)
                            || !Utils.isValueValid(payload))
                        return
                    Devices.sendCommandRequest(device.family, device.id, command, payload)
                }

                // MHz; -1 (not known) while the frequency is unknown or the transmitter belongs to another session.
                function getFrequency() {
                    const frequency = Attributes.getValue(getAttribute(Devices.tx.freqKey))
                    return Utils.isValueValid(frequency) && txAuthorized ? frequency / 1000 : -1
                }

                // How long before `now` (milliseconds since the epoch; the present by default) the
                // last heartbeat came, in whole minutes, hours or days: the step the list sorts by.
                function lastSeenCalc(now) {
                    const heard = Utils.isValueValid(txLastSeen) ? new Date(txLastSeen).getTime() : undefined
                    const minutes = lastSeenSorter.stepOf(heard, now === undefined ? Date.now() : now)
                    if (minutes < 0)
                        return transmitterWindow.unknownValueDefault
                    const days = minutes / (24 * 60)
                    const hours = minutes / 60
                    if (days >= 1)
                        return days === 1 ? qsTr("1 day") : days + qsTr(" days")
                    if (hours >= 1)
                        return hours === 1 ? qsTr("1 hour") : hours + qsTr(" hours")
                    if (minutes > 0)
                        return minutes === 1 ? qsTr("1 min") : minutes + qsTr(" mins")
                    return qsTr("<1 min")
                }

                width: transmitterWindow.rowWidth
                RowUse.names: ({ "family": family, "id": deviceId })
                height: listView.delegateHeight
                radius: listView.delegateCornerRadius
                color: Style.colors.secondaryBackgroundColor

                Row {
                    anchors.fill: parent

                    Item {
                        width: selectAllCell.width
                        height: parent.height

                        K7vCheckBox {
                            id: selectBox

                            objectName: "selectBox"
                            anchors.centerIn: parent
                            text: ""
                            padding: 0
                            checkable: true
                            checked: listDelegate.rowSelected
                            ButtonGroup.group: selectGroup

                            onCheckedChanged: {
                                const txId = listDelegate.RowUse.target.id
                                if (checked === listDelegate.rowSelected || txId === "")
                                    return
                                transmitterWindow.toggleSelected(txId, checked)
                            }
                        }
                    }

                    Text {
                        objectName: "deviceIdText"
                        width: deviceIdSortHeader.width
                        height: parent.height
                        leftPadding: Style.mediumMargin
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: listDelegate.deviceId
                        textFormat: Text.PlainText
                        font: transmitterWindow.listContentFont
                        color: Style.colors.textColor
                    }

                    EditableText {
                        id: nameDelegate

                        readonly property var name: Attributes.getValue(listDelegate.getAttribute(Devices.tx.nameKey))

                        objectName: "nameDelegate"
                        ringInsideHeight: true
                        width: nameSortHeader.width
                        height: parent.height
                        bold: false
                        placeHolderText: transmitterWindow.unknownValueDefault
                        displayText: Utils.isValueValid(name) ? String(name) : ""
                        enabled: listDelegate.isEditable(Devices.tx.nameKey) && Utils.isValueValid(name)
                        // A name the transmitter's wire would carry changed is refused here, with the
                        // reason; the editor stops at the most characters it carries.
                        validator: MivoValueEntry {
                            family: listDelegate.family
                        }

                        onAccepted: (acceptedText) => listDelegate.setConfigRequest(Devices.tx.nameKey, acceptedText)
                    }

                    Item {
                        width: frequencySortHeader.width
                        height: parent.height

                        FreqComboBox {
                            id: frequencyBox

                            objectName: "frequencyBox"
                            anchors.verticalCenter: parent.verticalCenter
                            width: transmitterWindow.freqComboBoxWidth
                            height: listDelegate.height - Style.largeMargin
                            canUpdateModel: false
                            currentFrequency: listDelegate.getFrequency()
                            enabled: listDelegate.isEditable(Devices.tx.freqKey) && currentFrequency >= 0

                            onFrequencyRequested: (requestedFrequency) => {
                                if (requestedFrequency === listDelegate.getFrequency() || !listDelegate.inRange)
                                    return
                                listDelegate.setConfigRequest(Devices.tx.freqKey,
                                                              Devices.convertMHzToKHz(requestedFrequency))
                            }
                        }
                    }

                    Item {
                        width: modeSortHeader.width
                        height: parent.height

                        DeviceComboBox {
                            id: modeBox

                            readonly property var powerMode: Attributes.getValue(
                                                                 listDelegate.getAttribute(Devices.tx.powerModeKey))

                            objectName: "modeBox"
                            anchors.verticalCenter: parent.verticalCenter
                            width: transmitterWindow.modeComboBoxWidth
                            height: listDelegate.height - Style.largeMargin
                            editable: false
                            model: Devices.tx.powerModeSettableLookup
                            textRole: "display"
                            displayText: {
                                const display = Devices.tx.getPowerModeDisplay(powerMode)
                                return display !== undefined ? display : transmitterWindow.unknownValueDefault
                            }
                            enabled: listDelegate.isEditable(Devices.tx.powerModeKey)
                                     && Devices.tx.getPowerModeDisplay(powerMode) !== undefined

                            Component.onCompleted: popup.aboutToShow.connect(() => {
                                modeBox.currentIndex = modeBox.find(modeBox.displayText)
                            })

                            onActivated: (index) => {
                                if (index === -1)
                                    return
                                const mode = Devices.tx.powerModeSettableLookup[index].mode
                                if (mode === powerMode)
                                    return
                                listDelegate.setConfigRequest(Devices.tx.powerModeKey, mode)
                            }
                        }
                    }

                    Item {
                        width: groupSortHeader.width
                        height: parent.height

                        GroupComboBox {
                            id: groupBox

                            readonly property int txGroup: {
                                const groups = Devices.tx.extractMivoGroups(
                                                 Attributes.getValue(listDelegate.getAttribute(Devices.tx.groupKey)))
                                return Utils.isValueValid(groups) ? groups[0] : -1
                            }

                            objectName: "groupBox"
                            anchors.verticalCenter: parent.verticalCenter
                            width: transmitterWindow.groupComboBoxWidth
                            height: listDelegate.height - Style.largeMargin
                            font.family: Style.headingFont
                            groupNumber: txGroup
                            enabled: listDelegate.isEditable(Devices.tx.groupKey) && txGroup >= 0

                            onGroupRequested: (requestedGroup) => listDelegate.setConfigRequest(
                                                  Devices.tx.groupKey, Devices.tx.createMivoGroup(requestedGroup))
                        }
                    }

                    Text {
                        objectName: "firmwareText"
                        width: firmwareSortHeader.width
                        height: parent.height
                        leftPadding: 2
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: {
                            const firmware = Attributes.getValue(listDelegate.getAttribute(Devices.tx.firmwareKey))
                            return Utils.isValueValid(firmware) ? String(firmware)
                                                                : transmitterWindow.unknownValueDefault
                        }
                        textFormat: Text.PlainText
                        font: transmitterWindow.listContentFont
                        color: Style.colors.textColor
                    }

                    Text {
                        id: lastSeenText

                        objectName: "lastSeenText"
                        width: lastSeenSortHeader.width
                        height: parent.height
                        leftPadding: 2
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: listDelegate.lastSeenCalc(transmitterWindow.now)
                        textFormat: Text.PlainText
                        font: transmitterWindow.listContentFont
                        color: Style.colors.textColor
                    }

                    Item {
                        width: Math.max(0, listDelegate.width - identifyCell.width - x)
                        height: parent.height
                    }

                    Item {
                        id: identifyCell

                        width: listDelegate.height
                        height: parent.height

                        K7vIconButton {
                            id: identifyButton

                            objectName: "identifyButton"
                            anchors.centerIn: parent
                            width: 30
                            height: 30
                            text: Style.icons.lightbulbO
                            font.family: Style.iconFont
                            font.pixelSize: 18
                            toolTip: qsTr("Identify me (flash Status LED)")
                            enabled: Transmitters.isIdentifyMeEnabled(listDelegate.model)
                            onClicked: listDelegate.sendCommandRequest(Devices.tx.identifyMe, {})
                        }
                    }
                }
            }

            // Every row box shown; checked exactly when the select-all box is, and back.
            ButtonGroup {
                id: selectGroup

                exclusive: false
                checkState: selectAllBox.checkState
            }

            StringSorter {
                id: defaultSorter

                roleName: Devices.tx.deviceIdKey
                subKey: Attributes.valueSubKey
                sortOrder: Qt.AscendingOrder
                enabled: true
                numericMode: false
            }

            // By the age the column shows ("<1 min", "2 mins"): ascending shows the most recently
            // heard first. Transmitters of the same age stay in the order of the next sorter.
            AgeSorter {
                id: lastSeenSorter

                roleName: Devices.tx.lastHeartbeatKey
                subKey: Attributes.valueSubKey
                enabled: true
                now: transmitterWindow.sortedNow
                sortOrder: lastSeenSortHeader.sortOrder
            }

            // The ages move on once a second; the order follows them while the person does not scroll.
            Timer {
                id: ageClock
                interval: 1000
                repeat: true
                running: transmitterWindow.visible
                onTriggered: {
                    transmitterWindow.now = Date.now()
                    if (!listView.scrolling)
                        transmitterWindow.sortedNow = transmitterWindow.now
                }
            }

            // By the frequency the column shows: 0 for a transmitter not authorised here.
            AuthorisedValueSorter {
                id: frequencySorter

                roleName: Devices.tx.freqKey
                subKey: Attributes.valueSubKey
                linkIdRoleName: Devices.tx.linkIdKey
                linkIds: Utils.isValueValid(transmitterWindow.sessionLinkId)
                         ? [Devices.tx.linkIdUnsecured, transmitterWindow.sessionLinkId]
                         : [Devices.tx.linkIdUnsecured]
                hiddenValue: 0
                enabled: true
                sortOrder: frequencySortHeader.sortOrder
            }

            // By the mode the column shows: every mode without a name shows "-" and sorts as one.
            LookupSorter {
                id: modeSorter

                roleName: Devices.tx.powerModeKey
                subKey: Attributes.valueSubKey
                count: Devices.tx.powerModeLookup.length
                enabled: true
                sortOrder: modeSortHeader.sortOrder
            }

            StringSorter {
                id: firmwareSorter

                roleName: Devices.tx.firmwareKey
                subKey: Attributes.valueSubKey
                enabled: true
                numericMode: true
                sortOrder: firmwareSortHeader.sortOrder
            }

            Row {
                id: headerRow

                anchors.fill: parent

                Item {
                    id: selectAllCell

                    width: headerRow.height
                    height: headerRow.height

                    // Pressing it selects every transmitter, hidden rows too, unless every shown
                    // one is selected: then it unselects them all.
                    K7vCheckBox {
                        id: selectAllBox

                        objectName: "selectAllBox"
                        anchors.centerIn: parent
                        text: ""
                        padding: 0
                        checkable: false
                        checkState: selectGroup.checkState
                        indicator.width: selectAllCell.height - Style.mediumMargin
                        indicator.height: selectAllCell.height - Style.mediumMargin

                        onReleased: {
                            const newValue = checkState !== Qt.Checked
                            const model = TransmitterStore.connectedTransmitters
                            for (let row = 0; row < model.count; ++row) {
                                const entry = model.get(row)
                                const id = Attributes.getValue(entry[Devices.tx.deviceIdKey])
                                if (Utils.isValueValid(id) && entry[Devices.tx.rowSelectedKey] !== newValue)
                                    transmitterWindow.toggleSelected(String(id), newValue)
                            }
                        }
                    }
                }

                K7vStringSortHeader {
                    id: deviceIdSortHeader

                    objectName: "deviceIdHeader"
                    width: transmitterWindow.columnMinimums[0] + transmitterWindow.extraWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.tx.deviceIdKey
                    header.text: transmitterWindow.deviceIdHeader
                }

                K7vStringSortHeader {
                    id: nameSortHeader

                    objectName: "nameHeader"
                    width: transmitterWindow.columnMinimums[1] + transmitterWindow.extraWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.tx.nameKey
                    header.text: transmitterWindow.nameHeader
                }

                K7vSortHeader {
                    id: frequencySortHeader

                    objectName: "frequencyHeader"
                    width: transmitterWindow.columnMinimums[2] + transmitterWindow.extraWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    sorters: [frequencySorter]
                    header.text: transmitterWindow.frequencyHeader
                }

                K7vSortHeader {
                    id: modeSortHeader

                    objectName: "modeHeader"
                    width: transmitterWindow.columnMinimums[3] + transmitterWindow.extraWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    sorters: [modeSorter]
                    header.text: transmitterWindow.modeHeader
                }

                K7vRoleSortHeader {
                    id: groupSortHeader

                    objectName: "groupHeader"
                    width: transmitterWindow.columnMinimums[4] + transmitterWindow.extraWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.tx.groupKey
                    header.text: transmitterWindow.groupHeader
                }

                K7vSortHeader {
                    id: firmwareSortHeader

                    objectName: "firmwareHeader"
                    width: transmitterWindow.columnMinimums[5] + transmitterWindow.extraWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    sorters: [firmwareSorter]
                    header.text: transmitterWindow.firmwareHeader
                }

                K7vSortHeader {
                    id: lastSeenSortHeader

                    objectName: "lastSeenHeader"
                    width: transmitterWindow.columnMinimums[6] + transmitterWindow.extraWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    sorters: [lastSeenSorter]
                    header.text: transmitterWindow.lastSeenHeader
                }
            }

            K7vButton {
                id: clearSortButton

                objectName: "clearSortButton"
                x: transmitterWindow.rowWidth - width
                anchors.verticalCenter: parent.verticalCenter
                width: 100
                height: 30
                text: qsTr("Clear Sort")
                toolTip: qsTr("Clear connected transmitter list sort")
                raised: true
                onClicked: {
                    listView.proxyModel.clearSorters()
                    listView.sortOrderTracker.clearSorters()
                }
            }

            Component.onCompleted: listView.setDefaultSorters([defaultSorter])
        }
    }
}
