import QtQml
import K7vShared as Shared
import ".."

// The live row of one receiver channel, named by its unit's uuid and its channel id. Its requests go
// to the unit, one level down into the unit's "channels" at this channel, without any guard.
UiModelLiveData {
    id: rxChannelLiveData

    readonly property string defaultUnitUuid: ""
    readonly property string defaultChannel: ""
    property string unitUuid: defaultUnitUuid
    property string channel: defaultChannel
    // The receiver's row for the channel is there. It goes with its receiver, and every value with
    // it; a channel that names a receiver channel not heard shows it as offline.
    readonly property bool isHeard: Utils.isValueValid(deviceAttributes)
                                    && deviceAttributes[Devices.rx.channel.activeKey] !== undefined
    readonly property bool isActive: {
        const active = Utils.isValueValid(deviceAttributes)
                ? Shared.Attributes.getValue(deviceAttributes[Devices.rx.channel.activeKey]) : undefined
        return Utils.isValueValid(active) ? Boolean(active) : false
    }

    // The receiver channel the requests of this row go to (see watchRequest).
    function requestTarget() {
        const family = Utils.isValueValid(deviceAttributes)
                ? Shared.Attributes.getValue(deviceAttributes[Devices.familyKey]) : undefined
        const nestedItems = {}
        nestedItems[Devices.rx.channelsKey] = channel
        return { "family": family, "deviceId": unitUuid, "nestedItems": nestedItems }
    }

    // Always raised (true).
    function setConfigRequest(key, value) {
        const target = requestTarget()
        watchRequest(target, key, value)
        Devices.setNestedConfigRequest(target.family, target.deviceId, target.nestedItems, key, value)
        return true
    }

    vault: ReceiverStore.channelLiveDataVault
    deviceHeard: isHeard
    uuid: unitUuid === defaultUnitUuid || channel === defaultChannel ? defaultUuid
                                                                      : ReceiverStore.GetChannelId(unitUuid, channel)
}
