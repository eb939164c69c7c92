pragma Singleton
import QtQml
import SortFilterProxyModel 0.2
import K7vShared as Shared
import K7vStyle

// How the views show, pick, type and identify the system's transmitters. An argument named
// deviceAttributes is a transmitter row (key to attribute map) or a live object's deviceAttributes;
// attributesOrLiveData is either that or a TxLiveData itself. Changes nothing itself: assignments
// and requests become actions.
QtObject {
    id: transmitters

    // Every transmitter heard in this run, by numeric id (9 before 10).
    readonly property SortFilterProxyModel model: SortFilterProxyModel {
        sourceModel: TransmitterStore.connectedTransmitters
        sorters: StringSorter {
            roleName: Devices.tx.deviceIdKey
            subKey: Shared.Attributes.valueSubKey
            numericMode: true
        }
    }

    readonly property string statusOutOfRange: "Out of range"
    readonly property string statusUnauthorized: "Unauthorized"
    readonly property string statusUhfOn: "UHF on"
    readonly property string statusStandby: "Standby"

    // The shown value of a row's attribute; undefined for an absent row.
    function valueOf(deviceAttributes, key, fUseRequested) {
        return Utils.isValueValid(deviceAttributes) ? Shared.Attributes.getValue(deviceAttributes[key], fUseRequested)
                                                    : undefined
    }

    // A live object is told from a row by its deviceAttributes.
    function isLiveData(attributesOrLiveData) {
        return Utils.isValueValid(attributesOrLiveData) && attributesOrLiveData.deviceAttributes !== undefined
    }

    function attributesOf(attributesOrLiveData) {
        return isLiveData(attributesOrLiveData) ? attributesOrLiveData.deviceAttributes : attributesOrLiveData
    }

    function formatDisplayText(transmitterId) {
        return transmitterId
    }

    function parseDisplayText(displayText) {
        return displayText
    }

    function getDisplayText(deviceAttributes) {
        return formatDisplayText(valueOf(deviceAttributes, Devices.tx.deviceIdKey))
    }

    function getDisplayTextFromChannel(channelAttributes) {
        return formatDisplayText(valueOf(channelAttributes, Channels.txIdKey))
    }

    function getDisplayTextFromLiveData(channelLiveData) {
        const txId = Utils.isValueValid(channelLiveData) ? valueOf(channelLiveData.deviceAttributes, Channels.txIdKey)
                                                         : undefined
        return Utils.isValueValid(txId) && txId !== "" ? txId : ""
    }

    // Any text is a transmitter id; the empty one clears the channel's transmitter.
    function validateInputText(channelId, inputText) {
        const txValue = parseDisplayText(inputText)
        if (!Utils.isValueValid(txValue)) {
            console.debug("Invalid transmitter id format: " + txValue)
            return false
        }
        AppActions.ChannelConfigSetRequest(channelId, Channels.txIdKey, txValue)
        return true
    }

    // A transmitter out of range or linked to another session is never commanded: a live object
    // drops the request itself, a row is checked here by the same rule.
    function identifyMe(attributesOrLiveData) {
        if (isLiveData(attributesOrLiveData)) {
            attributesOrLiveData.sendCommandRequest(Devices.tx.identifyMe, {})
            return
        }
        if (!isIdentifyMeEnabled(attributesOrLiveData))
            return
        Devices.sendCommandRequest(valueOf(attributesOrLiveData, Devices.familyKey),
                                   valueOf(attributesOrLiveData, Devices.tx.deviceIdKey), Devices.tx.identifyMe, {})
    }

    function isIdentifyMeEnabled(attributesOrLiveData) {
        if (!Utils.isValueValid(attributesOrLiveData))
            return false
        const deviceAttributes = attributesOf(attributesOrLiveData)
        return isInRange(deviceAttributes) && (!isLinked(deviceAttributes) || hasSessionLinkIdMatch(deviceAttributes))
    }

    function isAuthorized(deviceAttributes) {
        return !isLinked(deviceAttributes) || hasSessionLinkIdMatch(deviceAttributes)
    }

    // The reported power mode decides, not a pending request.
    function isReportedUhfOn(deviceAttributes) {
        return Devices.tx.isUhfOn(valueOf(deviceAttributes, Devices.tx.powerModeKey, false))
    }

    function getStatusColor(deviceAttributes) {
        if (!isInRange(deviceAttributes))
            return Style.colors.offLEDColor
        if (!isAuthorized(deviceAttributes))
            return Style.colors.errorColor
        return isReportedUhfOn(deviceAttributes) ? Style.colors.highlightColor : Style.colors.white
    }

    function getStatusText(deviceAttributes) {
        if (!isInRange(deviceAttributes))
            return statusOutOfRange
        if (!isAuthorized(deviceAttributes))
            return statusUnauthorized
        return isReportedUhfOn(deviceAttributes) ? statusUhfOn : statusStandby
    }

    function flagOf(deviceAttributes, key) {
        const value = valueOf(deviceAttributes, key)
        return Utils.isValueValid(value) ? Boolean(value) : false
    }

    function isInRange(deviceAttributes) {
        return flagOf(deviceAttributes, Devices.tx.inMivoRangeKey)
    }

    function isSecured(deviceAttributes) {
        return flagOf(deviceAttributes, Devices.tx.isSecuredKey)
    }

    function isLinked(deviceAttributes) {
        const linkId = valueOf(deviceAttributes, Devices.tx.linkIdKey)
        return Utils.isValueValid(linkId) && linkId !== Devices.tx.linkIdUnsecured
    }

    // An unknown link id on either side counts as a match.
    function hasSessionLinkIdMatch(deviceAttributes) {
        const linkId = valueOf(deviceAttributes, Devices.tx.linkIdKey)
        const sessionLinkId = valueOf(Stores.transmitter.attributes, Stores.transmitter.linkIdKey)
        return !Utils.isValueValid(linkId) || !Utils.isValueValid(sessionLinkId) || linkId === sessionLinkId
    }

    function getValue(attribute) {
        return attribute
    }
}
