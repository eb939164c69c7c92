import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vShared
import "../Components"
import ".."

// The settings tab of the grid element: the receiver channel's gain, the transmitter's microphone
// offset, output power and group, and the frequency of channel and devices together, behind the
// channel's own settings lock (locked until the channel says otherwise). Device requests go first and
// the channel's action last; an editor waits while a request on its item is pending.
Item {
    id: settingsTab

    required property UiModelLiveData channelLiveData
    required property TxLiveData txLiveData
    required property RxChannelLiveData rxChannelLiveData
    readonly property string channelId: channelLiveData.uuid
    readonly property string unknownValueDefault: "-"
    readonly property bool localLock: {
        const lock = channelValue(Channels.settingsLockKey)
        return Utils.isValueValid(lock) ? Boolean(lock) : true
    }
    readonly property bool txInRange: txLiveData.inRange
    readonly property bool txAuthorized: !txLiveData.isLinked || txLiveData.sessionLinkIdMatch
    readonly property bool rxIsActive: {
        const active = Attributes.getValue(rxAttribute(Devices.rx.channel.activeKey))
        return Utils.isValueValid(active) ? Boolean(active) : false
    }
    // The channel names a receiver that is not heard: what is shown of it is covered as offline.
    readonly property bool rxOffline: {
        const rxId = Attributes.getValue(channelLiveData.deviceAttributes[Channels.rxIdKey])
        return Utils.isValueValid(rxId) && rxId !== ""
                && !(Utils.isValueValid(rxChannelLiveData) && rxChannelLiveData.isHeard)
    }
    property int offsetGainHolderHeight: 91
    property int frequencyHolderHeight: 50
    property int powerHolderHeight: 50
    property int groupHolderHeight: 50
    property font headerFont: Qt.font({ "family": Style.headingFont, "pixelSize": 12, "bold": false })

    function channelValue(key) {
        return Attributes.getValue(channelLiveData.deviceAttributes[key])
    }

    function txAttribute(key) {
        return txLiveData.deviceAttributes[key]
    }

    function rxAttribute(key) {
        return Utils.isValueValid(rxChannelLiveData) ? rxChannelLiveData.deviceAttributes[key] : undefined
    }

    // A frequency in MHz: the devices get it in whole kHz, the receiver channel only while it is
    // active, and the channel last. The channel's own frequency sends nothing.
    function requestFrequency(frequency) {
        const current = channelValue(Channels.freqKey)
        if (frequency === (Utils.isValueValid(current) ? current : frequencyBox.defaultFrequency))
            return
        const frequencyKHz = Devices.convertMHzToKHz(frequency)
        txLiveData.setConfigRequest(Devices.tx.freqKey, frequencyKHz)
        if (rxIsActive)
            rxChannelLiveData.setConfigRequest(Devices.rx.channel.frequencyKey, frequencyKHz)
        AppActions.ChannelConfigSetRequest(channelId, Channels.freqKey, frequency)
    }

    function requestGroup(group) {
        txLiveData.setConfigRequest(Devices.tx.groupKey, Devices.tx.createMivoGroup(group))
        AppActions.ChannelConfigSetRequest(channelId, Channels.groupKey, group)
    }

    component Header: Text {
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        textFormat: Text.PlainText
        font: settingsTab.headerFont
        color: Style.colors.textColor
    }

    component Block: Rectangle {
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        width: settingsTab.width - 6
        radius: 5
        color: Style.colors.textPrimaryBackgroundColor
    }

    // A slider over one item of a live object (see DeviceSlider: it shows only what the device
    // reported and asks only for a person's change).
    component ItemSlider: DeviceSlider {
        width: parent ? parent.width : 0
        height: 18
        attribute: Utils.isValueValid(liveData) ? liveData.deviceAttributes[key] : undefined
    }

    Rectangle {
        objectName: "background"
        anchors.fill: parent
        radius: Style.gridElementRadius
        color: Style.colors.secondaryBackgroundColor
    }

    Column {
        id: settingsColumn

        anchors.fill: parent
        anchors.topMargin: 3
        spacing: 3

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: settingsTab.width - 6
            height: 0.05 * settingsColumn.height

            K7vIconButton {
                objectName: "lockButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 27
                height: 16
                text: settingsTab.localLock ? Style.icons.lock : Style.icons.lockOpen
                font.family: Style.iconFont
                font.pixelSize: 10
                onClicked: AppActions.ChannelConfigSetRequest(settingsTab.channelId, Channels.settingsLockKey,
                                                              !settingsTab.localLock)
            }
        }

        Block {
            objectName: "gainBlock"
            height: settingsTab.offsetGainHolderHeight

            Column {
                id: gainColumn

                anchors.fill: parent
                anchors.margins: Style.smallMargin
                spacing: 4

                Header {
                    id: rxGainHeader

                    text: qsTr("RX Gain")
                }

                ItemSlider {
                    id: rxGainSlider

                    objectName: "rxGainSlider"
                    liveData: settingsTab.rxChannelLiveData
                    key: Devices.rx.channel.audioGainKey
                    allowed: !settingsTab.localLock && settingsTab.rxIsActive
                    deviceThere: !settingsTab.rxOffline

                    OfflineCover {
                        objectName: "rxGainOfflineCover"
                        anchors.fill: parent
                        radius: 3
                        pixelSize: 9
                        offline: settingsTab.rxOffline
                    }
                }

                Item {
                    width: parent.width
                    height: Math.max(0, gainColumn.height - 2 * rxGainHeader.height - 2 * rxGainSlider.height
                                        - 4 * gainColumn.spacing)
                }

                Header {
                    text: qsTr("Mic Offset")
                }

                ItemSlider {
                    objectName: "micOffsetSlider"
                    liveData: settingsTab.txLiveData
                    key: Devices.tx.micGainKey
                    allowed: !settingsTab.localLock && settingsTab.txInRange && settingsTab.txAuthorized
                }
            }
        }

        Block {
            objectName: "frequencyBlock"
            height: settingsTab.frequencyHolderHeight

            Header {
                y: Style.smallMargin
                text: qsTr("Frequency")
            }

            Item {
                y: 0.35 * parent.height
                width: parent.width
                height: 0.65 * parent.height

                FreqComboBox {
                    id: frequencyBox

                    objectName: "frequencyBox"
                    anchors.centerIn: parent
                    width: parent.width - Style.largeMargin
                    height: parent.height - Style.largeMargin
                    font.family: Style.headingFont
                    currentFrequency: {
                        const frequency = settingsTab.channelValue(Channels.freqKey)
                        return Utils.isValueValid(frequency) ? frequency : defaultFrequency
                    }
                    enabled: !settingsTab.localLock
                             && !Attributes.isRequestPending(settingsTab.txAttribute(Devices.tx.freqKey))
                             && !Attributes.isRequestPending(settingsTab.rxAttribute(Devices.rx.channel.frequencyKey))

                    onFrequencyRequested: (requestedFrequency) => settingsTab.requestFrequency(requestedFrequency)
                }
            }
        }

        Block {
            objectName: "powerBlock"
            height: settingsTab.powerHolderHeight

            Header {
                y: Style.smallMargin
                text: qsTr("Power")
            }

            Item {
                y: 0.35 * parent.height
                width: parent.width
                height: 0.65 * parent.height

                DeviceComboBox {
                    id: powerBox

                    readonly property var currentLevel: Attributes.getValue(
                                                            settingsTab.txAttribute(Devices.tx.paPowerSelectedKey))
                    readonly property var currentMilliwatts: {
                        // The rows are read through get(), which bindings do not follow: their count
                        // and the levels are what change them.
                        const levels = settingsTab.txLiveData.paPowerLevelMode
                        const rowsChangedBy = [levels.model.count, levels.level1, levels.level2, levels.level3,
                                               levels.level4, levels.level5]
                        return rowsChangedBy && settingsTab.txLiveData.getPaPowerLevelValue(currentLevel)
                    }

                    function highlightCurrentLevel() {
                        currentIndex = Utils.isValueValid(currentMilliwatts) ? find(String(currentMilliwatts)) : -1
                    }

                    objectName: "powerBox"
                    anchors.centerIn: parent
                    width: parent.width - Style.largeMargin
                    height: parent.height - Style.largeMargin
                    font.family: Style.headingFont
                    font.pixelSize: 10
                    editable: false
                    model: settingsTab.txLiveData.getPaPowerLevelModel()
                    textRole: "value"
                    valueRole: "mode"
                    displayText: Utils.isValueValid(currentMilliwatts) ? currentMilliwatts + "mW"
                                                                       : settingsTab.unknownValueDefault
                    enabled: !settingsTab.localLock && settingsTab.txInRange
                             && !Attributes.isRequestPending(settingsTab.txAttribute(Devices.tx.paPowerSelectedKey))
                             && settingsTab.txAuthorized && Utils.isValueValid(currentMilliwatts)

                    Component.onCompleted: popup.aboutToShow.connect(highlightCurrentLevel)
                    onActivated: (index) => {
                        if (index < 0)
                            return
                        const level = valueAt(index)
                        if (level === currentLevel)
                            return
                        settingsTab.txLiveData.setConfigRequest(Devices.tx.paPowerSelectedKey, level)
                    }
                }
            }
        }

        Block {
            objectName: "groupBlock"
            height: settingsTab.groupHolderHeight

            Header {
                y: Style.smallMargin
                text: qsTr("Group")
            }

            Item {
                y: 0.35 * parent.height
                width: parent.width
                height: 0.65 * parent.height

                GroupComboBox {
                    objectName: "groupBox"
                    anchors.centerIn: parent
                    width: parent.width - Style.largeMargin
                    height: parent.height - Style.largeMargin
                    groupNumber: {
                        const group = settingsTab.channelValue(Channels.groupKey)
                        return Utils.isValueValid(group) ? group : 0
                    }
                    enabled: !settingsTab.localLock
                             && !Attributes.isRequestPending(settingsTab.txAttribute(Devices.tx.groupKey))

                    onGroupRequested: (requestedGroup) => settingsTab.requestGroup(requestedGroup)
                }
            }
        }
    }
}
