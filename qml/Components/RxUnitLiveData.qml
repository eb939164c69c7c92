import QtQml
import K7vShared as Shared
import ".."

// The live row of one receiver unit.
UiModelLiveData {
    id: rxUnitLiveData

    readonly property bool isConnected: {
        const connected = valueOf(Devices.rx.connectedKey)
        return Utils.isValueValid(connected) ? Boolean(connected) : false
    }
    readonly property bool quadversityEnabled: valueOf(Devices.rx.quadversityModeKey)
                                               === Devices.rx.axientQuadversityMode.on

    function valueOf(key) {
        return Utils.isValueValid(deviceAttributes) ? Shared.Attributes.getValue(deviceAttributes[key]) : undefined
    }

    // The receiver unit the requests of this row go to (see watchRequest).
    function requestTarget() {
        return { "family": valueOf(Devices.familyKey), "deviceId": uuid, "nestedItems": {} }
    }

    // Raised whatever the unit's state, with the family its row gives (true).
    function setConfigRequest(key, value) {
        const target = requestTarget()
        watchRequest(target, key, value)
        Devices.setConfigRequest(target.family, target.deviceId, key, value)
        return true
    }

    vault: ReceiverStore.unitLiveDataVault
}
