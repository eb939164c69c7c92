import QtQuick
import QtQuick.Layouts
import K7vShared
import ".."

// Watches one channel against its transmitter and its receiver channel: name, group and frequency
// should agree on all sides, and the transmitter should carry the session's link ID. The red icon
// shows while anything differs; its popup holds one panel per difference, whose "Keep" buttons
// write the kept value to the other sides, the devices before the channel (a channel write may
// re-sort the grid while a sort is active).
//
// A transmitter out of range, or linked to another session, takes no part in the name, group and
// frequency comparisons: its values may be stale and it would refuse the writes anyway. Frequencies
// are compared in whole kHz, the unit the devices keep them in; a typed MHz value such as
// 470.15000000000003 then still matches 470150 kHz.
SyncNotificationMonitor {
    id: channelDeviceSyncMonitor

    property TxLiveData txLiveData: null
    property RxChannelLiveData rxChannelLiveData: null
    // The channel's uuid, for the channel writes.
    property string uuid: ""
    // The channel's attribute maps.
    property var frequencyAttribute: undefined
    property var nameAttribute: undefined
    property var groupAttribute: undefined
    readonly property bool rxIsActive: isValid(rxChannelLiveData) && rxChannelLiveData.isActive

    // The keys read on every heartbeat, looked up in the singletons once.
    readonly property var keys: ({
        "txName": Devices.tx.nameKey,
        "txGroup": Devices.tx.groupKey,
        "txFrequency": Devices.tx.freqKey,
        "rxFrequency": Devices.rx.channel.frequencyKey,
        "channelName": Channels.nameKey,
        "channelGroup": Channels.groupKey,
        "channelFrequency": Channels.freqKey
    })
    readonly property bool txIgnored: !isValid(txLiveData) || !txLiveData.inRange || !txLiveData.isAuthorized

    function isValid(value) {
        return value !== undefined && value !== null
    }

    // The shown value of a transmitter attribute (the requested one while a request is pending).
    function txAttributeValue(key) {
        return isValid(txLiveData) && isValid(txLiveData.deviceAttributes)
                ? Attributes.getValue(txLiveData.deviceAttributes[key]) : undefined
    }

    function rxAttributeValue(key) {
        return isValid(rxChannelLiveData) && isValid(rxChannelLiveData.deviceAttributes)
                ? Attributes.getValue(rxChannelLiveData.deviceAttributes[key]) : undefined
    }

    // Whole kHz, undefined for an absent frequency: the form every frequency is compared in.
    function kHz(freqMHz) {
        return Devices.convertMHzToKHz(freqMHz)
    }

    function frequencyDisplay(freqMHz) {
        return isValid(freqMHz) ? Number(freqMHz).toFixed(3) + qsTr(" MHz") : undefined
    }

    function writeTransmitter(key, value) {
        if (isValid(txLiveData))
            txLiveData.setConfigRequest(key, value)
    }

    function writeReceiverChannel(key, value) {
        if (isValid(rxChannelLiveData))
            rxChannelLiveData.setConfigRequest(key, value)
    }

    function writeChannel(key, value) {
        AppActions.ChannelConfigSetRequest(uuid, key, value)
    }

    // The panels of one popup, in the order they stack; each vanishes once its item is in step.
    function addPanels(popup) {
        const layout = popup.layout
        txLinkIdPanelComponent.createObject(layout, { "messageWidth": layout.width })
        const panels = [["namePanel", nameSync], ["frequencyPanel", frequencySync], ["groupPanel", groupSync]]
        for (const [objectName, item] of panels) {
            syncPanelComponent.createObject(layout, { "objectName": objectName, "messageWidth": layout.width,
                                                      "syncable": item })
        }
    }

    syncable: QtObject {
        id: channelSync

        readonly property QtObject name: QtObject {
            id: nameSync

            readonly property string display: qsTr("name")
            readonly property var txValue: channelDeviceSyncMonitor.txAttributeValue(channelDeviceSyncMonitor.keys.txName)
            readonly property var chnlValue: Attributes.getValue(channelDeviceSyncMonitor.nameAttribute)
            readonly property var rxValue: undefined
            readonly property bool txSync: channelDeviceSyncMonitor.txIgnored || txValue === chnlValue
            readonly property bool rxSync: true
            readonly property bool inSync: txSync && rxSync
            readonly property var txValueDisplay: txValue
            readonly property var chnlValueDisplay: chnlValue
            readonly property var rxValueDisplay: undefined

            function syncFromChnl() {
                if (txValue !== chnlValue && channelDeviceSyncMonitor.isValid(chnlValue))
                    channelDeviceSyncMonitor.writeTransmitter(channelDeviceSyncMonitor.keys.txName, chnlValue)
            }

            function syncFromTx() {
                if (chnlValue !== txValue && channelDeviceSyncMonitor.isValid(txValue))
                    channelDeviceSyncMonitor.writeChannel(channelDeviceSyncMonitor.keys.channelName, txValue)
            }
        }

        // The transmitter may be in several groups; it compares as the lowest. No group is 0 on
        // both sides.
        readonly property QtObject group: QtObject {
            id: groupSync

            readonly property string display: qsTr("group")
            readonly property var txMask: channelDeviceSyncMonitor.txAttributeValue(channelDeviceSyncMonitor.keys.txGroup)
            readonly property var chnlGroup: Attributes.getValue(channelDeviceSyncMonitor.groupAttribute)
            readonly property var txValue: {
                const groups = Devices.tx.extractMivoGroups(txMask)
                return channelDeviceSyncMonitor.isValid(groups) && groups.length > 0 ? groups[0] : 0
            }
            readonly property var chnlValue: channelDeviceSyncMonitor.isValid(chnlGroup) ? chnlGroup : 0
            readonly property var rxValue: undefined
            // Loosely equal: a group number matches its decimal text.
            readonly property bool txSync: channelDeviceSyncMonitor.txIgnored || txValue == chnlValue
            readonly property bool rxSync: true
            readonly property bool inSync: txSync && rxSync
            // The groups' records, for their names.
            readonly property UiModelLiveData txGroupLiveData: UiModelLiveData {
                vault: GroupStore.groupLiveDataVault
                uuid: Groups.getIdFromGroupNumber(groupSync.txValue) ?? ""
            }
            readonly property UiModelLiveData chnlGroupLiveData: UiModelLiveData {
                vault: GroupStore.groupLiveDataVault
                uuid: Groups.getIdFromGroupNumber(groupSync.chnlValue) ?? ""
            }
            readonly property var txValueDisplay: displayText(txGroupLiveData)
            readonly property var chnlValueDisplay: displayText(chnlGroupLiveData)
            readonly property var rxValueDisplay: undefined

            function displayText(groupLiveData) {
                const row = groupLiveData.deviceAttributes
                return Groups.createDisplayText(Attributes.getValue(row[Groups.numberKey]),
                                                Attributes.getValue(row[Groups.nameKey]))
            }

            // A single group replaces every group the transmitter was in.
            function syncFromChnl() {
                if (txValue !== chnlValue && channelDeviceSyncMonitor.isValid(chnlGroup))
                    channelDeviceSyncMonitor.writeTransmitter(channelDeviceSyncMonitor.keys.txGroup,
                                                              Devices.tx.createMivoGroup(chnlValue))
            }

            function syncFromTx() {
                if (chnlValue !== txValue && channelDeviceSyncMonitor.isValid(txMask))
                    channelDeviceSyncMonitor.writeChannel(channelDeviceSyncMonitor.keys.channelGroup, txValue)
            }

            // A receiver channel has no group.
            function syncFromRx() {
            }
        }

        // Values in MHz; compared and written in whole kHz.
        readonly property QtObject frequency: QtObject {
            id: frequencySync

            readonly property string display: qsTr("frequency")
            readonly property var txValue: Devices.convertKHzToMHz(
                                               channelDeviceSyncMonitor.txAttributeValue(channelDeviceSyncMonitor.keys.txFrequency))
            readonly property var chnlValue: Attributes.getValue(channelDeviceSyncMonitor.frequencyAttribute)
            readonly property var rxValue: Devices.convertKHzToMHz(
                                               channelDeviceSyncMonitor.rxAttributeValue(channelDeviceSyncMonitor.keys.rxFrequency))
            readonly property bool txSync: channelDeviceSyncMonitor.txIgnored
                                           || channelDeviceSyncMonitor.kHz(txValue) === channelDeviceSyncMonitor.kHz(chnlValue)
            readonly property bool rxSync: !channelDeviceSyncMonitor.rxIsActive
                                           || channelDeviceSyncMonitor.kHz(rxValue) === channelDeviceSyncMonitor.kHz(chnlValue)
            readonly property bool inSync: txSync && rxSync
            readonly property var txValueDisplay: channelDeviceSyncMonitor.frequencyDisplay(txValue)
            readonly property var chnlValueDisplay: channelDeviceSyncMonitor.isValid(chnlValue)
                                                    ? channelDeviceSyncMonitor.frequencyDisplay(chnlValue) : "?"
            readonly property var rxValueDisplay: channelDeviceSyncMonitor.frequencyDisplay(rxValue)

            function syncFromChnl() {
                if (!channelDeviceSyncMonitor.isValid(chnlValue))
                    return
                const value = channelDeviceSyncMonitor.kHz(chnlValue)
                if (channelDeviceSyncMonitor.kHz(txValue) !== value)
                    channelDeviceSyncMonitor.writeTransmitter(channelDeviceSyncMonitor.keys.txFrequency, value)
                // Sent also without a receiver channel: its absent value differs.
                if (channelDeviceSyncMonitor.kHz(rxValue) !== value)
                    channelDeviceSyncMonitor.writeReceiverChannel(channelDeviceSyncMonitor.keys.rxFrequency, value)
            }

            function syncFromTx() {
                if (!channelDeviceSyncMonitor.isValid(txValue))
                    return
                const value = channelDeviceSyncMonitor.kHz(txValue)
                if (channelDeviceSyncMonitor.kHz(rxValue) !== value)
                    channelDeviceSyncMonitor.writeReceiverChannel(channelDeviceSyncMonitor.keys.rxFrequency, value)
                if (channelDeviceSyncMonitor.kHz(chnlValue) !== value)
                    channelDeviceSyncMonitor.writeChannel(channelDeviceSyncMonitor.keys.channelFrequency, txValue)
            }

            function syncFromRx() {
                if (!channelDeviceSyncMonitor.isValid(rxValue))
                    return
                const value = channelDeviceSyncMonitor.kHz(rxValue)
                if (channelDeviceSyncMonitor.kHz(txValue) !== value)
                    channelDeviceSyncMonitor.writeTransmitter(channelDeviceSyncMonitor.keys.txFrequency, value)
                if (channelDeviceSyncMonitor.kHz(chnlValue) !== value)
                    channelDeviceSyncMonitor.writeChannel(channelDeviceSyncMonitor.keys.channelFrequency, rxValue)
            }
        }

        // In step while the transmitter is out of range, or linked with the session's link ID.
        readonly property QtObject linkStatus: QtObject {
            id: linkStatusSync

            readonly property bool inSync: !channelDeviceSyncMonitor.isValid(channelDeviceSyncMonitor.txLiveData)
                                           || !channelDeviceSyncMonitor.txLiveData.inRange
                                           || (channelDeviceSyncMonitor.txLiveData.isLinked
                                               && channelDeviceSyncMonitor.txLiveData.sessionLinkIdMatch)
        }

        readonly property bool inSync: nameSync.inSync && groupSync.inSync && frequencySync.inSync
                                       && linkStatusSync.inSync
    }

    onAddSyncPannels: popup => addPanels(popup)

    Component {
        id: txLinkIdPanelComponent

        TxLinkIdNotificationPanel {
            objectName: "linkStatusPanel"
            Layout.fillWidth: true
            txLiveData: channelDeviceSyncMonitor.txLiveData
            visible: !linkStatusSync.inSync
        }
    }

    Component {
        id: syncPanelComponent

        ChannelDeviceSyncNotificationPanel {
            Layout.fillWidth: true
            visible: syncable !== null && !syncable.inSync
        }
    }
}
