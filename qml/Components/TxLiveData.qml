import QtQml
import QtQml.Models
import K7vShared as Shared
import ".."

// The live row of one Mivo transmitter (uuid = transmitter id), with its range and link state and
// the lists of what it offers. Requests pass only while the transmitter is in range and authorised:
// a transmitter linked to another session is never commanded from here.
UiModelLiveData {
    id: txLiveData

    readonly property MivoTxPaPowerLevelModel paPowerLevelMode: MivoTxPaPowerLevelModel {
        count: txLiveData.valueOrZero(Devices.tx.paPowerCountKey)
        level1: txLiveData.valueOrZero(Devices.tx.paPowerLevel1Key)
        level2: txLiveData.valueOrZero(Devices.tx.paPowerLevel2Key)
        level3: txLiveData.valueOrZero(Devices.tx.paPowerLevel3Key)
        level4: txLiveData.valueOrZero(Devices.tx.paPowerLevel4Key)
        level5: txLiveData.valueOrZero(Devices.tx.paPowerLevel5Key)
    }
    readonly property ListModel compandingModeModel: ListModel {}
    readonly property var availableCompandingModes: valueOf(Devices.tx.compandingTableAvailableKey)
    readonly property ListModel lowFreqRolloffModeModel: ListModel {}
    readonly property var availableLowFreqRolloffModes: valueOf(Devices.tx.lowFreqRolloffAvailableKey)

    readonly property bool inRange: flagOf(Devices.tx.inMivoRangeKey)
    // False for firmware that cannot link.
    readonly property bool isSecured: flagOf(Devices.tx.isSecuredKey)
    readonly property bool isLinked: {
        const linkId = valueOf(Devices.tx.linkIdKey)
        return Utils.isValueValid(linkId) && linkId !== Devices.tx.linkIdUnsecured
    }
    // An unknown link id on either side counts as a match.
    readonly property bool sessionLinkIdMatch: {
        const linkId = valueOf(Devices.tx.linkIdKey)
        const storeAttributes = Stores.transmitter.attributes
        const sessionLinkId = Utils.isValueValid(storeAttributes)
                ? Shared.Attributes.getValue(storeAttributes[Stores.transmitter.linkIdKey]) : undefined
        return !Utils.isValueValid(linkId) || !Utils.isValueValid(sessionLinkId) || linkId === sessionLinkId
    }
    readonly property bool isAuthorized: !isLinked || sessionLinkIdMatch

    vault: TransmitterStore.transmitterLiveDataVault

    // The shown value of the held row's attribute (the requested one while a request is pending).
    function valueOf(key) {
        return Utils.isValueValid(deviceAttributes) ? Shared.Attributes.getValue(deviceAttributes[key]) : undefined
    }

    function valueOrZero(key) {
        const value = valueOf(key)
        return Utils.isValueValid(value) ? value : 0
    }

    function flagOf(key) {
        const value = valueOf(key)
        return Utils.isValueValid(value) ? Boolean(value) : false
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
        if (!Utils.isValueValid(bitmap) || bitmap === 0)
            return
        for (let bit = 0; bit < lookup.length; ++bit) {
            if (bitmap & (1 << bit))
                model.append({ "mode": lookup[bit].mode, "display": lookup[bit].display })
        }
    }

    function canRequest() {
        return inRange && isAuthorized
    }

    function setConfigRequest(key, value) {
        if (canRequest())
            Devices.setConfigRequest(valueOf(Devices.familyKey), uuid, key, value)
    }

    function sendCommandRequest(key, payload) {
        if (canRequest())
            Devices.sendCommandRequest(valueOf(Devices.familyKey), uuid, key, payload)
    }

    onAvailableCompandingModesChanged: fillModeModel(compandingModeModel, availableCompandingModes,
                                                     Devices.tx.compandingModesLookup)
    onAvailableLowFreqRolloffModesChanged: fillModeModel(lowFreqRolloffModeModel, availableLowFreqRolloffModes,
                                                         Devices.tx.lowFreqRolloffModesLookup)
}
