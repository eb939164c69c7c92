import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle
import K7vShared
import "../Components"
import ".."

// The settings tab of a channel's Mivo transmitter: one header and one control per setting, the
// rows that the transmitter's model, user-interface type and features offer. Every change is a
// request on the transmitter through its live object, which lets it through only while the
// transmitter is in range and authorised; the group also changes the channel. A control is disabled
// while its own request is pending and shows the requested value meanwhile; the gain slider instead
// takes keys and holds the latest value until the request ends (see DeviceSlider). A drop-down sends
// only an entry the person commits (see DeviceComboBox). The storage command is
// confirmed by the transmitter middleware before it reaches the store.
DeviceSettingsWidgetAbstract {
    id: settingsWidget

    required property TxLiveData txLiveData
    required property UiModelLiveData channelLiveData
    // The host's live objects go before this view when the host is destroyed.
    readonly property var attributes: txLiveData !== null ? txLiveData.deviceAttributes : undefined
    // Undefined while the transmitter reports none: the rows of the type-dependent settings hide.
    readonly property var uiType: valueOf(Devices.tx.uiTypeKey)
    readonly property var productId: valueOf(Devices.tx.productIdKey)
    readonly property bool isKv7020: productId === Devices.tx.productIds.kv7020.id
    readonly property bool hasUiType: uiType === Devices.tx.uiTypes.basic.id
                                      || uiType === Devices.tx.uiTypes.refMic.id
                                      || uiType === Devices.tx.uiTypes.pushMic.id
    readonly property bool canRequest: txLiveData !== null && txLiveData.inRange && txLiveData.isAuthorized
    readonly property string absentText: "-"

    function attributeOf(key) {
        return attributes !== undefined && attributes !== null ? attributes[key] : undefined
    }

    function valueOf(key) {
        return Attributes.getValue(attributeOf(key))
    }

    // In range, authorised, and no request of this attribute pending.
    function isControlEnabled(key) {
        return canRequest && !Attributes.isRequestPending(attributeOf(key))
    }

    // The transmitter first: the channel's new group can re-sort the grid while it sorts by group.
    function requestGroup(group) {
        txLiveData.setConfigRequest(Devices.tx.groupKey, Devices.tx.createMivoGroup(group))
        AppActions.ChannelConfigSetRequest(channelLiveData.uuid, Channels.groupKey, group)
    }

    function requestLinkChange() {
        if (!txLiveData.isLinked) {
            const sessionLinkId = Attributes.getValue(Stores.transmitter.attributes[Stores.transmitter.linkIdKey])
            if (Utils.isValueValid(sessionLinkId))
                txLiveData.setConfigRequest(Devices.tx.linkIdKey, sessionLinkId)
        } else if (txLiveData.sessionLinkIdMatch) {
            txLiveData.setConfigRequest(Devices.tx.linkIdKey, Devices.tx.linkIdUnsecured)
        }
    }

    // A row's caption, at the left of its rule.
    component RowHeader: TextDivider {
        objectName: "rowHeader"
        Layout.fillWidth: true
        textAlign: Qt.AlignLeft
    }

    // Picks one mode of a setting from a list of {mode, display} entries; shows "-" for a value that
    // no entry carries.
    component ModeComboBox: DeviceComboBox {
        id: modeBox

        property TxLiveData liveData: null
        property string attributeKey: ""
        readonly property var attribute: liveData === null ? undefined : liveData.deviceAttributes[attributeKey]
        readonly property var currentMode: Attributes.getValue(attribute)

        function getIndexFromAttribute() {
            if (!Utils.isValueValid(currentMode))
                return -1
            for (let index = 0; index < count; ++index) {
                if (valueAt(index) === currentMode)
                    return index
            }
            return -1
        }

        function getDisplayText() {
            const index = getIndexFromAttribute()
            return index < 0 ? "-" : textAt(index)
        }

        // Also called when the live object rebuilds the list, so that the text follows the new rows.
        function bindDisplayText() {
            displayText = Qt.binding(() => modeBox.getDisplayText())
        }

        function highlightCurrentMode() {
            currentIndex = getIndexFromAttribute()
        }

        editable: false
        textRole: "display"
        valueRole: "mode"
        enabled: liveData !== null && liveData.inRange && liveData.isAuthorized
                 && !Attributes.isRequestPending(attribute) && Utils.isValueValid(currentMode)

        Component.onCompleted: {
            bindDisplayText()
            popup.aboutToShow.connect(highlightCurrentMode)
        }

        onActivated: (index) => {
            if (index < 0)
                return
            const mode = valueAt(index)
            if (!Utils.isValueValid(mode) || mode === currentMode)
                return
            liveData.setConfigRequest(attributeKey, mode)
        }
    }

    RowHeader {
        text: settingsWidget.isKv7020 ? "Mic Gain" : "Mic Offset"
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        DeviceSlider {
            id: micGainSlider

            objectName: "micGainSlider"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            handleSize: settingsWidget.controlHeight
            railWidth: 3
            liveData: settingsWidget.txLiveData
            key: Devices.tx.micGainKey
            attribute: settingsWidget.attributeOf(Devices.tx.micGainKey)
            allowed: settingsWidget.canRequest
            hoverEnabled: true

            ToolTip.visible: hovered || pressed
            ToolTip.text: !known ? unknownText
                        : settingsWidget.isKv7020 ? (to > 0 ? Math.round(100 * value / to) : 0) + "%" : value + "dB"
        }
    }

    RowHeader {
        text: "Power"
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        // Lists milliwatts; the transmitter is sent the level number.
        DeviceComboBox {
            id: powerComboBox

            readonly property var currentLevel: settingsWidget.valueOf(Devices.tx.paPowerSelectedKey)
            readonly property var currentMilliwatts: {
                // The rows are read through get(), which bindings do not follow: their count and the
                // levels are what change them.
                if (settingsWidget.txLiveData === null)
                    return undefined
                const levels = settingsWidget.txLiveData.paPowerLevelMode
                const rowsChangedBy = [levels.model.count, levels.level1, levels.level2, levels.level3,
                                       levels.level4, levels.level5]
                return rowsChangedBy && settingsWidget.txLiveData.getPaPowerLevelValue(currentLevel)
            }

            function highlightCurrentLevel() {
                currentIndex = Utils.isValueValid(currentMilliwatts) ? find(String(currentMilliwatts)) : -1
            }

            objectName: "powerComboBox"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            editable: false
            model: settingsWidget.txLiveData !== null ? settingsWidget.txLiveData.getPaPowerLevelModel() : null
            textRole: "value"
            valueRole: "mode"
            displayText: Utils.isValueValid(currentMilliwatts) ? currentMilliwatts + " mW" : settingsWidget.absentText
            enabled: settingsWidget.isControlEnabled(Devices.tx.paPowerSelectedKey)
                     && Utils.isValueValid(currentMilliwatts)

            Component.onCompleted: popup.aboutToShow.connect(highlightCurrentLevel)

            onActivated: (index) => {
                if (index < 0)
                    return
                const level = valueAt(index)
                if (level === currentLevel)
                    return
                settingsWidget.txLiveData.setConfigRequest(Devices.tx.paPowerSelectedKey, level)
            }
        }
    }

    RowHeader {
        text: "2.4GHz Channel"
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        // The value is the row index, 0 to 15, shown as the radio channel 11 to 26.
        DeviceComboBox {
            id: rfChannelComboBox

            readonly property var currentChannel: settingsWidget.valueOf(Devices.tx.cntrlChnlKey)
            readonly property var currentDisplay: Devices.getMivoChannelDisplay(currentChannel)

            function highlightCurrentChannel() {
                currentIndex = Utils.isValueValid(currentDisplay) ? currentChannel : -1
            }

            objectName: "rfChannelComboBox"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            editable: false
            model: Devices.mivoChannelLookup
            textRole: "display"
            displayText: Utils.isValueValid(currentDisplay) ? currentDisplay : settingsWidget.absentText
            enabled: settingsWidget.isControlEnabled(Devices.tx.cntrlChnlKey) && Utils.isValueValid(currentDisplay)

            Component.onCompleted: popup.aboutToShow.connect(highlightCurrentChannel)

            onActivated: (index) => {
                if (index < 0 || index === currentChannel)
                    return
                settingsWidget.txLiveData.setConfigRequest(Devices.tx.cntrlChnlKey, index)
            }
        }
    }

    RowHeader {
        text: "Group"
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        // Shows the channel's group. Range and authorisation do not disable it: the channel changes
        // even when the transmitter cannot be asked.
        GroupComboBox {
            id: groupComboBox

            objectName: "groupComboBox"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            groupNumber: {
                const channel = settingsWidget.channelLiveData
                const group = channel !== null ? Attributes.getValue(channel.deviceAttributes[Channels.groupKey])
                                               : undefined
                return Utils.isValueValid(group) ? group : 0
            }
            enabled: !Attributes.isRequestPending(settingsWidget.attributeOf(Devices.tx.groupKey))

            onGroupRequested: (requestedGroup) => settingsWidget.requestGroup(requestedGroup)
        }
    }

    RowHeader {
        visible: settingsWidget.hasUiType
        text: "On/Off Button"
    }

    Item {
        visible: settingsWidget.hasUiType
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        ModeComboBox {
            id: onOffButtonComboBox

            objectName: "onOffButtonComboBox"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            liveData: settingsWidget.txLiveData
            attributeKey: Devices.tx.onOffButtonModeKey
            model: Devices.tx.onOffButtonModesLookup
        }
    }

    RowHeader {
        visible: settingsWidget.hasUiType
        text: "Heartbeat LED"
    }

    Item {
        visible: settingsWidget.hasUiType
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        // The modes are Booleans.
        ModeComboBox {
            id: heartbeatLedComboBox

            objectName: "heartbeatLedComboBox"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            liveData: settingsWidget.txLiveData
            attributeKey: Devices.tx.heartbeatLedEnabledKey
            model: Devices.tx.heartbeatLedEnabledModesLookup
        }
    }

    RowHeader {
        visible: ledBrightnessRow.visible
        text: "LED Brightness"
    }

    Item {
        id: ledBrightnessRow

        visible: settingsWidget.hasUiType
                 && settingsWidget.valueOf(Devices.tx.statLedBrightnessSupportedKey) === true
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        ModeComboBox {
            id: ledBrightnessComboBox

            objectName: "ledBrightnessComboBox"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            liveData: settingsWidget.txLiveData
            attributeKey: Devices.tx.statLedBrightnessKey
            model: Devices.tx.statLedBrightnessModesLookup
        }
    }

    RowHeader {
        visible: audioLedsRow.visible
        text: "Audio LEDs"
    }

    Item {
        id: audioLedsRow

        visible: settingsWidget.uiType === Devices.tx.uiTypes.basic.id
                 && settingsWidget.valueOf(Devices.tx.audioLedsSupportedKey) === true
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        ModeComboBox {
            id: audioLedsComboBox

            objectName: "audioLedsComboBox"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            liveData: settingsWidget.txLiveData
            attributeKey: Devices.tx.audioLedsModeKey
            model: Devices.tx.audiLedsModesLookup
        }
    }

    RowHeader {
        visible: auxSwitchRow.visible
        text: "Aux Switch"
    }

    Item {
        id: auxSwitchRow

        visible: settingsWidget.uiType === Devices.tx.uiTypes.refMic.id
                 || settingsWidget.uiType === Devices.tx.uiTypes.pushMic.id
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        ModeComboBox {
            id: auxSwitchComboBox

            objectName: "auxSwitchComboBox"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            liveData: settingsWidget.txLiveData
            attributeKey: Devices.tx.auxButtonModeKey
            model: settingsWidget.uiType === Devices.tx.uiTypes.pushMic.id ? Devices.tx.pushMicAuxButtonModesLookup
                                                                          : Devices.tx.refMicAuxButtonModesLookup
        }
    }

    RowHeader {
        visible: settingsWidget.isKv7020
        text: "Companding"
    }

    Item {
        visible: settingsWidget.isKv7020
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        ModeComboBox {
            id: compandingComboBox

            objectName: "compandingComboBox"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            liveData: settingsWidget.txLiveData
            attributeKey: Devices.tx.compandingTableSelectedKey
            model: settingsWidget.txLiveData !== null ? settingsWidget.txLiveData.compandingModeModel : null

            Connections {
                target: settingsWidget.txLiveData

                function onAvailableCompandingModesChanged() {
                    compandingComboBox.bindDisplayText()
                }
            }
        }
    }

    RowHeader {
        visible: highPassFilterRow.visible
        text: "High Pass Filter"
    }

    Item {
        id: highPassFilterRow

        visible: settingsWidget.isKv7020 && settingsWidget.txLiveData !== null
                 && settingsWidget.txLiveData.lowFreqRolloffModeModel.count >= 2
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        ModeComboBox {
            id: highPassFilterComboBox

            objectName: "highPassFilterComboBox"
            anchors.centerIn: parent
            width: 0.9 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            liveData: settingsWidget.txLiveData
            attributeKey: Devices.tx.lowFreqRolloffSelectedKey
            model: settingsWidget.txLiveData !== null ? settingsWidget.txLiveData.lowFreqRolloffModeModel : null

            Connections {
                target: settingsWidget.txLiveData

                function onAvailableLowFreqRolloffModesChanged() {
                    highPassFilterComboBox.bindDisplayText()
                }
            }
        }
    }

    RowHeader {
        text: "Storage Mode"
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        // Storage cannot be left from here: the transmitter middleware asks first.
        K7vButton {
            id: storageButton

            objectName: "storageButton"
            anchors.centerIn: parent
            width: 0.7 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            borderWidth: 1
            text: "Storage"
            enabled: settingsWidget.isControlEnabled(Devices.tx.powerModeKey)

            onClicked: settingsWidget.txLiveData.setConfigRequest(Devices.tx.powerModeKey,
                                                                  Devices.tx.powerModes.storage.mode)
        }
    }

    RowHeader {
        text: "Security"
    }

    Item {
        Layout.fillWidth: true
        Layout.preferredHeight: settingsWidget.controlContainerHeight

        // Links the transmitter to the session's link ID, or unlinks it; a transmitter linked to
        // another session is not ours to change. Firmware that cannot link reports no security.
        K7vButton {
            id: securityButton

            readonly property bool linked: settingsWidget.txLiveData !== null && settingsWidget.txLiveData.isLinked
            readonly property bool ours: settingsWidget.txLiveData !== null
                                         && settingsWidget.txLiveData.sessionLinkIdMatch

            objectName: "securityButton"
            anchors.centerIn: parent
            width: 0.7 * parent.width
            height: settingsWidget.controlHeight
            font.pixelSize: settingsWidget.buttonTextSize
            borderWidth: 1
            text: !linked ? "Link" : ours ? "Unlink" : "Unauthorized"
            toolTip: !linked ? "Click to link" : ours ? "Click to unlink" : "Link ID mismatch"
            enabled: settingsWidget.canRequest && settingsWidget.txLiveData.isSecured

            onClicked: settingsWidget.requestLinkChange()
        }
    }
}
