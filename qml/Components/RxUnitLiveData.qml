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

    // Raised whatever the unit's state, with the family its row gives.
    function setConfigRequest(key, value) {
        watchRequest(key, value)
        Devices.setConfigRequest(valueOf(Devices.familyKey), uuid, key, value)
    }

    vault: ReceiverStore.unitLiveDataVault
}
