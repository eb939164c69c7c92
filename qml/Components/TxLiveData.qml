import QtQml
import QtQml.Models
import K7vShared as Shared
import ".."

// The live row of one Mivo transmitter (uuid = transmitter id), with its range and link state and
// the lists of what it offers. Requests pass only while the transmitter is in range and authorised:
// a transmitter linked to another session is never commanded from here.
UiModelLiveData {
    id: txLiveData

    // The keys this object reads, taken from Devices once: bindings that looked them up in the
    // singleton at each evaluation cost about a third of the heartbeat rate the holders can follow.
    readonly property var keys: ({
        "family": Devices.familyKey,
        "paPowerCount": Devices.tx.paPowerCountKey,
        "paPowerLevel1": Devices.tx.paPowerLevel1Key,
        "paPowerLevel2": Devices.tx.paPowerLevel2Key,
        "paPowerLevel3": Devices.tx.paPowerLevel3Key,
        "paPowerLevel4": Devices.tx.paPowerLevel4Key,
        "paPowerLevel5": Devices.tx.paPowerLevel5Key,
        "compandingTableAvailable": Devices.tx.compandingTableAvailableKey,
        "lowFreqRolloffAvailable": Devices.tx.lowFreqRolloffAvailableKey,
        "inMivoRange": Devices.tx.inMivoRangeKey,
        "isSecured": Devices.tx.isSecuredKey,
        "linkId": Devices.tx.linkIdKey,
        "linkIdUnsecured": Devices.tx.linkIdUnsecured,
        "sessionLinkId": Stores.transmitter.linkIdKey
    })
    readonly property MivoTxPaPowerLevelModel paPowerLevelMode: MivoTxPaPowerLevelModel {
        count: txLiveData.valueOrZero(txLiveData.keys.paPowerCount)
        level1: txLiveData.valueOrZero(txLiveData.keys.paPowerLevel1)
        level2: txLiveData.valueOrZero(txLiveData.keys.paPowerLevel2)
        level3: txLiveData.valueOrZero(txLiveData.keys.paPowerLevel3)
        level4: txLiveData.valueOrZero(txLiveData.keys.paPowerLevel4)
        level5: txLiveData.valueOrZero(txLiveData.keys.paPowerLevel5)
    }
    readonly property ListModel compandingModeModel: ListModel {}
    readonly property var availableCompandingModes: valueOf(keys.compandingTableAvailable)
    readonly property ListModel lowFreqRolloffModeModel: ListModel {}
    readonly property var availableLowFreqRolloffModes: valueOf(keys.lowFreqRolloffAvailable)

    readonly property bool inRange: flagOf(keys.inMivoRange)
    // The transmitter has a row: it was heard in this run, and its last values stay in the row.
    readonly property bool isKnown: isValid(deviceAttributes) && deviceAttributes[keys.family] !== undefined
    // A transmitter is named but not heard now: what is shown of it is not current.
    readonly property bool isOffline: uuid !== defaultUuid && !inRange
    // False for firmware that cannot link.
    readonly property bool isSecured: flagOf(keys.isSecured)
    readonly property bool isLinked: {
        const linkId = valueOf(keys.linkId)
        return isValid(linkId) && linkId !== keys.linkIdUnsecured
    }
    // An unknown link id on either side counts as a match.
    readonly property bool sessionLinkIdMatch: {
        const linkId = valueOf(keys.linkId)
        const storeAttributes = Stores.transmitter.attributes
        const sessionLinkId = isValid(storeAttributes) ? Shared.Attributes.getValue(storeAttributes[keys.sessionLinkId])
                                                       : undefined
        return !isValid(linkId) || !isValid(sessionLinkId) || linkId === sessionLinkId
    }
    readonly property bool isAuthorized: !isLinked || sessionLinkIdMatch

    // Utils.isValueValid, without the singleton lookup on the bindings' path.
    function isValid(value) {
        return value !== undefined && value !== null
    }

    // The shown value of the held row's attribute (the requested one while a request is pending).
    function valueOf(key) {
        return isValid(deviceAttributes) ? Shared.Attributes.getValue(deviceAttributes[key]) : undefined
    }

    function valueOrZero(key) {
        const value = valueOf(key)
        return isValid(value) ? value : 0
    }

    function flagOf(key) {
        const value = valueOf(key)
        return isValid(value) ? Boolean(value) : false
    }

    function getPaPowerLevelModel() {
        return paPowerLevelMode.model
    }

    function getPaPowerLevelValue(mode) {
        return paPowerLevelMode.getValue(mode)
    }

    // One row of the lookup for each bit the bitmap sets, in bit order; bits beyond the lookup are
    // not offered.
    function fillModeModel(model, bitmap, lookup) {
        model.clear()
        if (!isValid(bitmap) || bitmap === 0)
            return
        for (let bit = 0; bit < lookup.length; ++bit) {
            if (bitmap & (1 << bit))
                model.append({ "mode": lookup[bit].mode, "display": lookup[bit].display })
        }
    }

    function canRequest() {
        return inRange && isAuthorized
    }

    // The transmitter the requests of this row go to (see watchRequest).
    function requestTarget() {
        return { "family": valueOf(keys.family), "deviceId": uuid, "nestedItems": {} }
    }

    // Whether the request was raised: only while the transmitter can be asked.
    function setConfigRequest(key, value) {
        if (!canRequest())
            return false
        const target = requestTarget()
        watchRequest(target, key, value)
        Devices.setConfigRequest(target.family, target.deviceId, key, value)
        return true
    }

    function sendCommandRequest(key, payload) {
        if (canRequest())
            Devices.sendCommandRequest(valueOf(keys.family), uuid, key, payload)
    }

    vault: TransmitterStore.transmitterLiveDataVault
    deviceHeard: isKnown

    onAvailableCompandingModesChanged: fillModeModel(compandingModeModel, availableCompandingModes,
                                                     Devices.tx.compandingModesLookup)
    onAvailableLowFreqRolloffModesChanged: fillModeModel(lowFreqRolloffModeModel, availableLowFreqRolloffModes,
                                                         Devices.tx.lowFreqRolloffModesLookup)
}
