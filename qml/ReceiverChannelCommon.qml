pragma Singleton
import QtQml
import SortFilterProxyModel 0.2
import K7vShared as Shared

// How the views show, pick, type and identify receiver channels: "<receiver id>:<channel>". An
// argument named deviceAttributes is a receiver channel row (key to attribute map) or a live
// object's deviceAttributes; attributesOrLiveData is either that or an RxChannelLiveData itself.
// Changes nothing itself: assignments and requests become actions.
QtObject {
    id: receiverChannels

    readonly property string idsSeparator: ":"

    // The active channels, those of one receiver together, each receiver's by channel id as text.
    readonly property SortFilterProxyModel model: SortFilterProxyModel {
        sourceModel: ReceiverStore.channelModel
        filters: ValueFilter {
            roleName: Devices.rx.channel.activeKey
            subKey: Shared.Attributes.valueSubKey
            value: true
        }
        sorters: [
            RoleSorter {
                roleName: Devices.rx.channel.deviceIdKey
                subKey: Shared.Attributes.valueSubKey
            },
            StringSorter {
                roleName: Devices.rx.channel.idKey
                subKey: Shared.Attributes.valueSubKey
            }
        ]
    }

    // The shown value of a row's attribute; undefined for an absent row.
    function valueOf(deviceAttributes, key) {
        return Utils.isValueValid(deviceAttributes) ? Shared.Attributes.getValue(deviceAttributes[key]) : undefined
    }

    // A live object is told from a row by its deviceAttributes.
    function isLiveData(attributesOrLiveData) {
        return Utils.isValueValid(attributesOrLiveData) && attributesOrLiveData.deviceAttributes !== undefined
    }

    function textOrEmpty(value) {
        return Utils.isValueValid(value) ? String(value) : ""
    }

    // Joined by the separator when both are given; otherwise the one that is (or nothing).
    function formatDisplayText(deviceId, channelId) {
        const device = textOrEmpty(deviceId)
        const channel = textOrEmpty(channelId)
        return device !== "" && channel !== "" ? device + idsSeparator + channel : device + channel
    }

    // [receiver id, channel], either possibly empty; null (with a debug message) for text that does
    // not split in two. The empty text means neither.
    function parseDisplayText(displayText) {
        const text = textOrEmpty(displayText)
        const parts = (text === "" ? idsSeparator : text).split(idsSeparator)
        if (parts.length !== 2) {
            console.debug("Cannot parse receiver id display text: " + parts.join(","))
            return null
        }
        return parts
    }

    function getDisplayText(deviceAttributes) {
        return formatDisplayText(valueOf(deviceAttributes, Devices.rx.channel.deviceIdKey),
                                 valueOf(deviceAttributes, Devices.rx.channel.idKey))
    }

    function getDisplayTextFromChannel(channelAttributes) {
        return formatDisplayText(valueOf(channelAttributes, Channels.rxIdKey),
                                 valueOf(channelAttributes, Channels.rxChannelNumberKey))
    }

    function getDisplayTextFromLiveData(channelLiveData) {
        const attributes = Utils.isValueValid(channelLiveData) ? channelLiveData.deviceAttributes : undefined
        return formatDisplayText(valueOf(attributes, Channels.rxIdKey), valueOf(attributes, Channels.rxChannelNumberKey))
    }

    // Assigns the typed receiver channel to the channel; the empty text and ":" clear it.
    function validateInputText(channelId, inputText) {
        const ids = parseDisplayText(inputText)
        if (ids === null) {
            console.debug("Invalid receiver id format: " + ids)
            return false
        }
        AppActions.ChannelConfigSetRequest(channelId, Channels.rxIdKey, ids[0])
        AppActions.ChannelConfigSetRequest(channelId, Channels.rxChannelNumberKey, ids[1])
        return true
    }

    // Flashes the channel's front panel.
    function identifyMe(attributesOrLiveData) {
        if (isLiveData(attributesOrLiveData)) {
            attributesOrLiveData.setConfigRequest(Devices.rx.flashKey, Devices.rx.axientFlashStates.on)
            return
        }
        if (!Utils.isValueValid(attributesOrLiveData))
            return
        const nestedItems = {}
        nestedItems[Devices.rx.channelsKey] = valueOf(attributesOrLiveData, Devices.rx.channel.idKey)
        Devices.setNestedConfigRequest(valueOf(attributesOrLiveData, Devices.familyKey),
                                       valueOf(attributesOrLiveData, Devices.rx.channel.deviceUuidKey), nestedItems,
                                       Devices.rx.flashKey, Devices.rx.axientFlashStates.on)
    }

    function isIdentifyMeEnabled(attributesOrLiveData) {
        if (!Utils.isValueValid(attributesOrLiveData))
            return false
        const attributes = isLiveData(attributesOrLiveData) ? attributesOrLiveData.deviceAttributes
                                                            : attributesOrLiveData
        const active = valueOf(attributes, Devices.rx.channel.activeKey)
        return Utils.isValueValid(active) ? Boolean(active) : false
    }

    function getValue(attribute) {
        return attribute
    }
}
