pragma Singleton
import QtQml

// The device vocabulary of the views: the keys of the device records the stores publish, the
// constants and value tables of each family, and the request helpers that are the only way a view
// asks a device to change (each raises one device action). Holds no state.
QtObject {
    id: devices

    readonly property string familyKey: "family"
    readonly property string idKey: "id"

    // Row i shows the Mivo radio channel 11 + i; the row index is the value a gateway's "rfChannel"
    // and a transmitter's "rfModelChannel" carry.
    readonly property var mivoChannelLookup: {
        const rows = []
        for (let channel = 0; channel < 16; ++channel)
            rows.push(Object.freeze({ "display": String(11 + channel) }))
        return Object.freeze(rows)
    }
    // Row 0 is no group, row g the group g.
    readonly property var mivoGroupLookup: {
        const rows = [Object.freeze({ "display": "None" })]
        for (let group = 1; group <= tx.mivoGroupCount; ++group)
            rows.push(Object.freeze({ "display": String(group) }))
        return Object.freeze(rows)
    }

    readonly property TransmitterVocabulary tx: TransmitterVocabulary {}
    readonly property ConnectionTypes connectionType: ConnectionTypes {}
    readonly property GatewayVocabulary gateway: GatewayVocabulary {}
    readonly property ReceiverVocabulary rx: ReceiverVocabulary {}

    component TransmitterVocabulary: QtObject {
        readonly property string mivoTransmitterFamily: "mivoTransmitter"
        // Requests to this address reach every transmitter; groups have addresses of their own.
        readonly property int broadcastAddress: 0xFFFF
        readonly property int mivoGroupCount: 16
        readonly property int groupAddressMin: getMivoGroupAddress(1)
        readonly property int groupAddressMax: getMivoGroupAddress(mivoGroupCount)
        // Battery state of charge that means unknown (also shown for an absent one).
        readonly property int unknownSocValue: 255
        // Link id of a transmitter linked to no session, and the session link id of no session.
        readonly property int linkIdUnsecured: 0
        // The ends of the signal-bar scale, in dBm; an absent RSSI shows as no bar.
        readonly property int rssiFullBars: -55
        readonly property int rssiNoBars: -95
        // As long as the transmitter's own range timer: heartbeat indicators fade out over it.
        readonly property int outOfMivoRangeTimeoutMs: 10000

        readonly property string deviceIdKey: "id"
        readonly property string nameKey: "name"
        readonly property string powerModeKey: "powerMode"
        readonly property string muteModeKey: "muteMode"
        readonly property string micGainKey: "audioMicGain"
        readonly property string paPowerSelectedKey: "paPowerSelected"
        // kHz
        readonly property string freqKey: "frequency"
        // Bit g - 1 for group g.
        readonly property string groupKey: "groupMask"
        // The 2.4 GHz control channel, 0 to 15, shown through mivoChannelLookup.
        readonly property string cntrlChnlKey: "rfModelChannel"
        readonly property string linkIdKey: "linkId"
        // Sent with no value to a group or the broadcast address; no attribute has this key.
        readonly property string stopBroadcastKey: "stopBroadcast"
        readonly property string compandingTableSelectedKey: "compandingTableSelected"
        readonly property string lowFreqRolloffSelectedKey: "lowFreqRolloffSelected"
        readonly property string onOffButtonModeKey: "onOffButtonMode"
        readonly property string heartbeatLedEnabledKey: "heartbeatLedEnabled"
        readonly property string statLedBrightnessKey: "statusLedBrightness"
        readonly property string audioLedsModeKey: "audioLedsMode"
        readonly property string auxButtonModeKey: "auxButtonMode"
        readonly property string productIdKey: "productId"
        readonly property string paPowerCountKey: "paPowerCount"
        // mW
        readonly property string paPowerLevel1Key: "paPowerLevel1"
        readonly property string paPowerLevel2Key: "paPowerLevel2"
        readonly property string paPowerLevel3Key: "paPowerLevel3"
        readonly property string paPowerLevel4Key: "paPowerLevel4"
        readonly property string paPowerLevel5Key: "paPowerLevel5"
        readonly property string firmwareKey: "firmwareVersion"
        readonly property string firmwareSideKey: "firmwareSideVersion"
        readonly property string hardwareKey: "hardwareVersion"
        // Bit i set: row i of compandingModesLookup is offered.
        readonly property string compandingTableAvailableKey: "compandingTableAvailable"
        // Bit i set: row i of lowFreqRolloffModesLookup is offered.
        readonly property string lowFreqRolloffAvailableKey: "lowFreqRolloffAvailable"
        readonly property string isSecuredKey: "isSecured"
        readonly property string uiTypeKey: "uiType"
        readonly property string statLedBrightnessSupportedKey: "statusLedBrightnessSupported"
        readonly property string audioLedsSupportedKey: "audioLedsSupported"
        // mV
        readonly property string batteryVoltageKey: "batteryVoltage"
        // °C
        readonly property string batteryTemperatureKey: "batteryTemperature"
        // Percent; unknownSocValue when unknown.
        readonly property string batterySocKey: "batteryStateOfCharge"
        readonly property string inMivoRangeKey: "inMivoRange"
        readonly property string heartbeatCntKey: "heartbeatCounter"
        readonly property string chargeStateKey: "chargeState"
        readonly property string lastHeartbeatKey: "lastHeartbeat"
        // °C
        readonly property string mcuTemperatureKey: "mcuTemperature"
        readonly property string encryptionEnabledKey: "encryptionEnabled"
        // dBm, the strongest among the gateways that hear the transmitter, and that gateway's id.
        readonly property string maxRssiKey: "maxRssi"
        readonly property string maxRssiGatewayIdKey: "maxRssiGatewayId"
        readonly property string heartbeatLogEnabledKey: "heartbeatLogEnabled"
        // A plain boolean of the connected-transmitters row, not an attribute map.
        readonly property string rowSelectedKey: "rowSelected"
        readonly property string identifyMeKey: "identifyMe"
        // Sent with an empty payload map.
        readonly property string identifyMe: "identifyMe"
        // One entry per gateway that hears the transmitter; the entry's "id" is the gateway id.
        readonly property string rssiListKey: "rssiList"
        readonly property var rssiMap: Object.freeze({ "rssiKey": "rssi", "timestampKey": "timestamp" })

        readonly property var powerModes: Object.freeze({
            "standby": Object.freeze({ "mode": 0, "display": "STBY" }),
            "on": Object.freeze({ "mode": 1, "display": "ON" }),
            "storage": Object.freeze({ "mode": 2, "display": "STG" }),
            "reset": Object.freeze({ "mode": 3, "display": "RESET" }),
            "lowBattStorage": Object.freeze({ "mode": 4, "display": "STG-LB" })
        })
        readonly property var muteModes: Object.freeze({
            "live": Object.freeze({ "mode": 0, "display": "LIVE" }),
            "mute": Object.freeze({ "mode": 1, "display": "MUTE" })
        })
        // Shown to the user by number only.
        readonly property var compandingModes: Object.freeze({
            "k7v1": Object.freeze({ "mode": 0, "display": 1 }),
            "k7v2": Object.freeze({ "mode": 1, "display": 2 }),
            "lectro": Object.freeze({ "mode": 2, "display": 3 }),
            "shure": Object.freeze({ "mode": 3, "display": 4 }),
            "sennheiser": Object.freeze({ "mode": 4, "display": 5 }),
            "sennheiserHdx": Object.freeze({ "mode": 5, "display": 6 })
        })
        readonly property var lowFreqRolloffModes: Object.freeze({
            "normal": Object.freeze({ "mode": 0, "display": "80Hz" }),
            "low": Object.freeze({ "mode": 1, "display": "OFF" })
        })
        readonly property var onOffButtonModes: Object.freeze({
            "disabled": Object.freeze({ "mode": 0, "display": "Disabled" }),
            "pressAndHold": Object.freeze({ "mode": 1, "display": "Enabled" })
        })
        readonly property var heartbeatLedEnabledModes: Object.freeze({
            "disabled": Object.freeze({ "mode": false, "display": "Disabled" }),
            "enabled": Object.freeze({ "mode": true, "display": "Enabled" })
        })
        readonly property var statLedBrightnessModes: Object.freeze({
            "dim": Object.freeze({ "mode": 0, "display": "Dim" }),
            "bright": Object.freeze({ "mode": 1, "display": "Bright" })
        })
        readonly property var audiLedsModes: Object.freeze({
            "disabled": Object.freeze({ "mode": 0, "display": "Disabled" }),
            "enabled": Object.freeze({ "mode": 1, "display": "Enabled" }),
            "muteOnly": Object.freeze({ "mode": 2, "display": "Mute Only" }),
            "liveOnly": Object.freeze({ "mode": 3, "display": "Live Only" })
        })
        readonly property var refMicAuxButtonModes: Object.freeze({
            "disabled": Object.freeze({ "mode": 0, "display": "Disabled" }),
            "muteStandard": Object.freeze({ "mode": 1, "display": "Mute Standard" }),
            "muteReversed": Object.freeze({ "mode": 2, "display": "Mute Reversed" }),
            "talkbackStandard": Object.freeze({ "mode": 4, "display": "Talkback Standard" }),
            "talkbackReversed": Object.freeze({ "mode": 5, "display": "Talkback Reversed" })
        })
        readonly property var pushMicAuxButtonModes: Object.freeze({
            "disabled": Object.freeze({ "mode": 0, "display": "Disabled" }),
            "pushToMute": Object.freeze({ "mode": 1, "display": "Push-to-Mute" }),
            "pushToTalk": Object.freeze({ "mode": 2, "display": "Push-to-Talk" }),
            "pushToChange": Object.freeze({ "mode": 3, "display": "Push-to-Change" }),
            "talkbackMomentary": Object.freeze({ "mode": 4, "display": "Talkback Momentary" }),
            "talkbackSwitched": Object.freeze({ "mode": 6, "display": "Talkback Switched" })
        })
        readonly property var chargeState: Object.freeze({
            "unplugged": Object.freeze({ "state": 0 }),
            "charging": Object.freeze({ "state": 1 }),
            "charged": Object.freeze({ "state": 2 }),
            "failed": Object.freeze({ "state": 3 })
        })
        readonly property var productIds: Object.freeze({
            "kv7010": Object.freeze({ "id": 0, "display": "KV-7010" }),
            "kv7020": Object.freeze({ "id": 1, "display": "KV-7020" }),
            "kvrs40": Object.freeze({ "id": 2, "display": "KV-RS40" }),
            "kvmn30": Object.freeze({ "id": 3, "display": "KV-MN30" }),
            "kvbt50": Object.freeze({ "id": 4, "display": "KV-BT50" })
        })
        readonly property var uiTypes: Object.freeze({
            "unknown": Object.freeze({ "id": 0 }),
            "basic": Object.freeze({ "id": 1 }),
            "refMic": Object.freeze({ "id": 2 }),
            "pushMic": Object.freeze({ "id": 3 })
        })

        // The lists of the combo boxes, made once from the tables above. Where a row index equals
        // its value (power, mute, product, companding, roll-off) a view indexes by the value; the
        // auxiliary button lists have gaps and are searched by mode.
        readonly property var powerModeLookup: Object.freeze([powerModes.standby, powerModes.on, powerModes.storage,
                                                              powerModes.reset])
        readonly property var muteModeLookup: Object.freeze([muteModes.live, muteModes.mute])
        readonly property var powerModeSettableLookup: Object.freeze([
            withToolTip(powerModes.standby, "UHF off"),
            withToolTip(powerModes.on, "UHF on"),
            withToolTip(powerModes.storage, "Unit is off")
        ])
        readonly property var productIdLookup: Object.freeze([
            productIds.kv7010, productIds.kv7020, productIds.kvrs40, productIds.kvmn30, productIds.kvbt50
        ].map(product => Object.freeze({ "display": product.display })))
        readonly property var compandingModesLookup: Object.freeze([
            compandingModes.k7v1, compandingModes.k7v2, compandingModes.lectro, compandingModes.shure,
            compandingModes.sennheiser, compandingModes.sennheiserHdx
        ])
        readonly property var lowFreqRolloffModesLookup: Object.freeze([lowFreqRolloffModes.normal,
                                                                        lowFreqRolloffModes.low])
        readonly property var onOffButtonModesLookup: Object.freeze([onOffButtonModes.disabled,
                                                                     onOffButtonModes.pressAndHold])
        readonly property var heartbeatLedEnabledModesLookup: Object.freeze([heartbeatLedEnabledModes.disabled,
                                                                             heartbeatLedEnabledModes.enabled])
        readonly property var statLedBrightnessModesLookup: Object.freeze([statLedBrightnessModes.dim,
                                                                           statLedBrightnessModes.bright])
        readonly property var audiLedsModesLookup: Object.freeze([audiLedsModes.disabled, audiLedsModes.enabled,
                                                                  audiLedsModes.muteOnly, audiLedsModes.liveOnly])
        readonly property var refMicAuxButtonModesLookup: Object.freeze([
            refMicAuxButtonModes.disabled, refMicAuxButtonModes.muteStandard, refMicAuxButtonModes.muteReversed,
            refMicAuxButtonModes.talkbackStandard, refMicAuxButtonModes.talkbackReversed
        ])
        readonly property var pushMicAuxButtonModesLookup: Object.freeze([
            pushMicAuxButtonModes.disabled, pushMicAuxButtonModes.pushToMute, pushMicAuxButtonModes.pushToTalk,
            pushMicAuxButtonModes.pushToChange, pushMicAuxButtonModes.talkbackMomentary,
            pushMicAuxButtonModes.talkbackSwitched
        ])

        function withToolTip(entry, toolTip) {
            return Object.freeze({ "mode": entry.mode, "display": entry.display, "toolTip": toolTip })
        }

        // The display of the row the value indexes; only whole numbers index a row.
        function displayAt(lookup, index) {
            return Number.isInteger(index) && index >= 0 && index < lookup.length ? lookup[index].display
                                                                                  : undefined
        }

        function getPowerModeDisplay(mode) {
            return displayAt(powerModeLookup, mode)
        }

        function getMuteModeDisplay(mode) {
            return displayAt(muteModeLookup, mode)
        }

        function isGroupNumber(group) {
            return Number.isInteger(group) && group >= 1 && group <= mivoGroupCount
        }

        // The groups whose bits the mask sets, ascending; [0] (no group) when it sets none of them.
        function extractMivoGroups(MivoTxGroup) {
            if (!Utils.isValueValid(MivoTxGroup))
                return undefined
            const groups = []
            for (let bit = 0; bit < mivoGroupCount; ++bit) {
                if (MivoTxGroup & (1 << bit))
                    groups.push(bit + 1)
            }
            return groups.length > 0 ? groups : [0]
        }

        function createMivoGroup(group) {
            return isGroupNumber(group) ? 1 << (group - 1) : 0
        }

        // Strict: a mode given as text is not on.
        function isUhfOn(powerMode) {
            return Utils.isValueValid(powerMode) && powerMode === powerModes.on.mode
        }

        function isAudioLive(muteMode) {
            return Utils.isValueValid(muteMode) && muteMode === muteModes.live.mode
        }

        function getMivoGroupAddress(group) {
            return isGroupNumber(group) ? 0xFF00 + group - 1 : undefined
        }
    }

    component ConnectionTypes: QtObject {
        readonly property string usb: "usb"
        readonly property string tcp: "tcp"
        readonly property string udp: "udp"
    }

    component GatewayVocabulary: QtObject {
        // The serial number in decimal on the network; USB description and serial joined by "::".
        readonly property string deviceIdKey: "id"
        readonly property string nameKey: "name"
        readonly property string firmwareKey: "firmwareVersion"
        // 0 to 15, shown through mivoChannelLookup.
        readonly property string rfChannelKey: "rfChannel"
        // One of connectionType.
        readonly property string connectorProtocolKey: "connectorProtocol"
        readonly property string ethernetIpAddressKey: "ethernetIpAddress"
    }

    component ReceiverVocabulary: QtObject {
        // The identify item, on the unit or (by the nested path) on one channel.
        readonly property string flashKey: "flash"
        // Editable only where the attribute has a "lengthMax".
        readonly property string deviceIdKey: "deviceId"
        readonly property string deviceUuidKey: "deviceUuid"
        readonly property string firmwareKey: "firmwareVersion"
        readonly property string deviceModelKey: "deviceModel"
        readonly property string encryptionModeKey: "encryptionMode"
        readonly property string quadversityModeKey: "quadversityMode"
        readonly property string rfBandKey: "rfBand"
        readonly property string transmissionModeKey: "transmissionMode"
        readonly property string connectedKey: "connected"
        readonly property string inInventoryKey: "inInventory"
        // The unit's channels; also the list name of a channel's nested request path.
        readonly property string channelsKey: "channels"
        readonly property ReceiverChannelVocabulary channel: ReceiverChannelVocabulary {}

        readonly property var axientFlashStates: Object.freeze({ "on": "ON", "off": "OFF" })
        readonly property var axientQuadversityMode: Object.freeze({ "on": "ON", "off": "OFF" })
        readonly property var antennaIds: Object.freeze({ "a": "A", "b": "B" })
    }

    component ReceiverChannelVocabulary: QtObject {
        // "1", "2", ... within the receiver.
        readonly property string idKey: "id"
        readonly property string nameKey: "channelName"
        // kHz
        readonly property string frequencyKey: "frequency"
        readonly property string audioGainKey: "audioGain"
        readonly property string flashKey: "flash"
        readonly property string squelchValueKey: "squelchValue"
        readonly property string squelchValueIndexKey: "squelchValueIndex"
        readonly property string audioMuteKey: "audioMute"
        readonly property string uuidKey: "channelUuid"
        readonly property string numberKey: "channelNumber"
        readonly property string inventoryUuidKey: "inventoryUuid"
        // The unit's "deviceId".
        readonly property string deviceIdKey: "deviceId"
        // The unit's uuid: the device id of requests on the channel.
        readonly property string deviceUuidKey: "deviceUuid"
        readonly property string squelchAvailableKey: "squelchAvailable"
        readonly property string audioLedBitmapKey: "audioLedBitmap"
        readonly property string audioLevelRmsKey: "audioLevelRms"
        readonly property string antennaStatusKey: "antennaStatus"
        readonly property string channelQualityKey: "channelQuality"
        readonly property string activeKey: "active"
        readonly property string antennaDiversityKey: "antennaDiversity"
        readonly property string commandStatusAfKey: "commandStatusAf"
        readonly property string commandStatusComKey: "commandStatusCom"
        readonly property string peakWarningKey: "peakWarning"
        // The antennas, taken by position.
        readonly property string antennasKey: "antennas"
        readonly property var antenna: Object.freeze({ "rssiKey": "rssi", "rssiLedBitmapKey": "rssiLedBitmap" })
    }

    // Undefined for an absent frequency.
    function convertKHzToMHz(freqKHz) {
        return Utils.isValueValid(freqKHz) ? freqKHz / 1000 : undefined
    }

    // Whole kHz: a product such as 512.002 * 1000 is not exact in binary, and a receiver that takes
    // the value as text would get the error too.
    function convertMHzToKHz(freqMHz) {
        return Utils.isValueValid(freqMHz) ? Math.round(freqMHz * 1000) : undefined
    }

    function getMivoChannelDisplay(rfChannel) {
        return tx.displayAt(mivoChannelLookup, rfChannel)
    }

    // The request helpers pass every argument on unchanged; a number as device id arrives as its
    // decimal digits. What becomes of a request shows in the record, not here.
    function setConfigRequest(family, deviceId, key, value) {
        setNestedConfigRequest(family, deviceId, {}, key, value)
    }

    function sendCommandRequest(family, deviceId, command, payload) {
        sendNestedCommandRequest(family, deviceId, {}, command, payload)
    }

    function setNestedConfigRequest(family, deviceId, nestedItems, key, value) {
        AppActions.SetDeviceConfigRequest(family, deviceId, nestedItems, key, value)
    }

    function sendNestedCommandRequest(family, deviceId, nestedItems, command, payload) {
        AppActions.SendDeviceCommandRequest(family, deviceId, nestedItems, command, payload)
    }
}
