import QtQuick
import QtTest
import "qrc:/"

// The device vocabulary: keys and tables as the views use them, the conversions and display helpers,
// and the request helpers raising the device actions through the real action creator, as the
// dispatcher hands them on.
K7vTestCase {
    id: testCase

    property var dispatched: []

    name: "Devices"

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": message })
        }
    }

    function init() {
        dispatched = []
    }

    function same(actual, expected) {
        return JSON.stringify(actual) === JSON.stringify(expected) && typeof actual === typeof expected
    }

    function test_keys_data() {
        return [
            { tag: "familyKey", value: Devices.familyKey, expected: "family" },
            { tag: "idKey", value: Devices.idKey, expected: "id" },
            { tag: "tx.mivoTransmitterFamily", value: Devices.tx.mivoTransmitterFamily, expected: "mivoTransmitter" },
            { tag: "tx.broadcastAddress", value: Devices.tx.broadcastAddress, expected: 65535 },
            { tag: "tx.mivoGroupCount", value: Devices.tx.mivoGroupCount, expected: 16 },
            { tag: "tx.groupAddressMin", value: Devices.tx.groupAddressMin, expected: 65280 },
            { tag: "tx.groupAddressMax", value: Devices.tx.groupAddressMax, expected: 65295 },
            { tag: "tx.unknownSocValue", value: Devices.tx.unknownSocValue, expected: 255 },
            { tag: "tx.linkIdUnsecured", value: Devices.tx.linkIdUnsecured, expected: 0 },
            { tag: "tx.rssiFullBars", value: Devices.tx.rssiFullBars, expected: -55 },
            { tag: "tx.rssiNoBars", value: Devices.tx.rssiNoBars, expected: -95 },
            { tag: "tx.outOfMivoRangeTimeoutMs", value: Devices.tx.outOfMivoRangeTimeoutMs, expected: 10000 },
            { tag: "tx.deviceIdKey", value: Devices.tx.deviceIdKey, expected: "id" },
            { tag: "tx.micGainKey", value: Devices.tx.micGainKey, expected: "audioMicGain" },
            { tag: "tx.freqKey", value: Devices.tx.freqKey, expected: "frequency" },
            { tag: "tx.groupKey", value: Devices.tx.groupKey, expected: "groupMask" },
            { tag: "tx.cntrlChnlKey", value: Devices.tx.cntrlChnlKey, expected: "rfModelChannel" },
            { tag: "tx.stopBroadcastKey", value: Devices.tx.stopBroadcastKey, expected: "stopBroadcast" },
            { tag: "tx.statLedBrightnessKey", value: Devices.tx.statLedBrightnessKey, expected: "statusLedBrightness" },
            { tag: "tx.statLedBrightnessSupportedKey", value: Devices.tx.statLedBrightnessSupportedKey,
              expected: "statusLedBrightnessSupported" },
            { tag: "tx.batterySocKey", value: Devices.tx.batterySocKey, expected: "batteryStateOfCharge" },
            { tag: "tx.heartbeatCntKey", value: Devices.tx.heartbeatCntKey, expected: "heartbeatCounter" },
            { tag: "tx.paPowerLevel5Key", value: Devices.tx.paPowerLevel5Key, expected: "paPowerLevel5" },
            { tag: "tx.compandingTableAvailableKey", value: Devices.tx.compandingTableAvailableKey,
              expected: "compandingTableAvailable" },
            { tag: "tx.lowFreqRolloffAvailableKey", value: Devices.tx.lowFreqRolloffAvailableKey,
              expected: "lowFreqRolloffAvailable" },
            { tag: "tx.rowSelectedKey", value: Devices.tx.rowSelectedKey, expected: "rowSelected" },
            { tag: "tx.identifyMe", value: Devices.tx.identifyMe, expected: "identifyMe" },
            { tag: "tx.rssiListKey", value: Devices.tx.rssiListKey, expected: "rssiList" },
            { tag: "tx.rssiMap.rssiKey", value: Devices.tx.rssiMap.rssiKey, expected: "rssi" },
            { tag: "tx.rssiMap.timestampKey", value: Devices.tx.rssiMap.timestampKey, expected: "timestamp" },
            { tag: "gateway.deviceIdKey", value: Devices.gateway.deviceIdKey, expected: "id" },
            { tag: "gateway.rfChannelKey", value: Devices.gateway.rfChannelKey, expected: "rfChannel" },
            { tag: "gateway.connectorProtocolKey", value: Devices.gateway.connectorProtocolKey,
              expected: "connectorProtocol" },
            { tag: "gateway.ethernetIpAddressKey", value: Devices.gateway.ethernetIpAddressKey,
              expected: "ethernetIpAddress" },
            { tag: "connectionType.usb", value: Devices.connectionType.usb, expected: "usb" },
            { tag: "connectionType.tcp", value: Devices.connectionType.tcp, expected: "tcp" },
            { tag: "connectionType.udp", value: Devices.connectionType.udp, expected: "udp" },
            { tag: "rx.flashKey", value: Devices.rx.flashKey, expected: "flash" },
            { tag: "rx.deviceIdKey", value: Devices.rx.deviceIdKey, expected: "deviceId" },
            { tag: "rx.quadversityModeKey", value: Devices.rx.quadversityModeKey, expected: "quadversityMode" },
            { tag: "rx.inInventoryKey", value: Devices.rx.inInventoryKey, expected: "inInventory" },
            { tag: "rx.channelsKey", value: Devices.rx.channelsKey, expected: "channels" },
            { tag: "rx.channel.idKey", value: Devices.rx.channel.idKey, expected: "id" },
            { tag: "rx.channel.nameKey", value: Devices.rx.channel.nameKey, expected: "channelName" },
            { tag: "rx.channel.flashKey", value: Devices.rx.channel.flashKey, expected: "flash" },
            { tag: "rx.channel.uuidKey", value: Devices.rx.channel.uuidKey, expected: "channelUuid" },
            { tag: "rx.channel.deviceUuidKey", value: Devices.rx.channel.deviceUuidKey, expected: "deviceUuid" },
            { tag: "rx.channel.activeKey", value: Devices.rx.channel.activeKey, expected: "active" },
            { tag: "rx.channel.antennasKey", value: Devices.rx.channel.antennasKey, expected: "antennas" },
            { tag: "rx.channel.antenna.rssiKey", value: Devices.rx.channel.antenna.rssiKey, expected: "rssi" },
            { tag: "rx.channel.antenna.rssiLedBitmapKey", value: Devices.rx.channel.antenna.rssiLedBitmapKey,
              expected: "rssiLedBitmap" },
            { tag: "rx.axientFlashStates.on", value: Devices.rx.axientFlashStates.on, expected: "ON" },
            { tag: "rx.axientFlashStates.off", value: Devices.rx.axientFlashStates.off, expected: "OFF" },
            { tag: "rx.axientQuadversityMode.on", value: Devices.rx.axientQuadversityMode.on, expected: "ON" },
            { tag: "rx.antennaIds.b", value: Devices.rx.antennaIds.b, expected: "B" }
        ]
    }

    function test_keys(data) {
        verify(data.value === data.expected, String(data.value))
    }

    function test_conversions_data() {
        return [
            { tag: "kHz to MHz", fn: "convertKHzToMHz", arg: 470125, expected: 470.125 },
            { tag: "kHz to MHz, zero", fn: "convertKHzToMHz", arg: 0, expected: 0 },
            { tag: "kHz to MHz, undefined", fn: "convertKHzToMHz", arg: undefined, expected: undefined },
            { tag: "kHz to MHz, null", fn: "convertKHzToMHz", arg: null, expected: undefined },
            { tag: "MHz to kHz", fn: "convertMHzToKHz", arg: 470.125, expected: 470125 },
            { tag: "MHz to kHz, inexact product", fn: "convertMHzToKHz", arg: 512.002, expected: 512002 },
            { tag: "MHz to kHz, null", fn: "convertMHzToKHz", arg: null, expected: undefined },
            { tag: "MHz to kHz, undefined", fn: "convertMHzToKHz", arg: undefined, expected: undefined }
        ]
    }

    function test_conversions(data) {
        const result = Devices[data.fn](data.arg)
        verify(result === data.expected, String(result))
    }

    function test_displays_data() {
        return [
            { tag: "channel 0", fn: Devices.getMivoChannelDisplay, arg: 0, expected: "11" },
            { tag: "channel 15", fn: Devices.getMivoChannelDisplay, arg: 15, expected: "26" },
            { tag: "channel 16", fn: Devices.getMivoChannelDisplay, arg: 16, expected: undefined },
            { tag: "channel -1", fn: Devices.getMivoChannelDisplay, arg: -1, expected: undefined },
            { tag: "channel fraction", fn: Devices.getMivoChannelDisplay, arg: 1.5, expected: undefined },
            { tag: "channel undefined", fn: Devices.getMivoChannelDisplay, arg: undefined, expected: undefined },
            { tag: "channel null", fn: Devices.getMivoChannelDisplay, arg: null, expected: undefined },
            { tag: "power 0", fn: Devices.tx.getPowerModeDisplay, arg: 0, expected: "STBY" },
            { tag: "power 3", fn: Devices.tx.getPowerModeDisplay, arg: 3, expected: "RESET" },
            { tag: "power 4", fn: Devices.tx.getPowerModeDisplay, arg: 4, expected: undefined },
            { tag: "power -1", fn: Devices.tx.getPowerModeDisplay, arg: -1, expected: undefined },
            { tag: "power undefined", fn: Devices.tx.getPowerModeDisplay, arg: undefined, expected: undefined },
            { tag: "mute 0", fn: Devices.tx.getMuteModeDisplay, arg: 0, expected: "LIVE" },
            { tag: "mute 1", fn: Devices.tx.getMuteModeDisplay, arg: 1, expected: "MUTE" },
            { tag: "mute 2", fn: Devices.tx.getMuteModeDisplay, arg: 2, expected: undefined }
        ]
    }

    function test_displays(data) {
        const result = data.fn(data.arg)
        verify(result === data.expected, String(result))
    }

    function test_groups_data() {
        return [
            { tag: "extract 0", fn: Devices.tx.extractMivoGroups, arg: 0, expected: [0] },
            { tag: "extract 1", fn: Devices.tx.extractMivoGroups, arg: 1, expected: [1] },
            { tag: "extract 0x8001", fn: Devices.tx.extractMivoGroups, arg: 0x8001, expected: [1, 16] },
            { tag: "extract 0x10000", fn: Devices.tx.extractMivoGroups, arg: 0x10000, expected: [0] },
            { tag: "extract undefined", fn: Devices.tx.extractMivoGroups, arg: undefined, expected: undefined },
            { tag: "extract null", fn: Devices.tx.extractMivoGroups, arg: null, expected: undefined },
            { tag: "create 1", fn: Devices.tx.createMivoGroup, arg: 1, expected: 1 },
            { tag: "create 16", fn: Devices.tx.createMivoGroup, arg: 16, expected: 32768 },
            { tag: "create 0", fn: Devices.tx.createMivoGroup, arg: 0, expected: 0 },
            { tag: "create 17", fn: Devices.tx.createMivoGroup, arg: 17, expected: 0 },
            { tag: "create -3", fn: Devices.tx.createMivoGroup, arg: -3, expected: 0 },
            { tag: "create undefined", fn: Devices.tx.createMivoGroup, arg: undefined, expected: 0 },
            { tag: "address 1", fn: Devices.tx.getMivoGroupAddress, arg: 1, expected: 65280 },
            { tag: "address 16", fn: Devices.tx.getMivoGroupAddress, arg: 16, expected: 65295 },
            { tag: "address 0", fn: Devices.tx.getMivoGroupAddress, arg: 0, expected: undefined },
            { tag: "address 17", fn: Devices.tx.getMivoGroupAddress, arg: 17, expected: undefined },
            { tag: "address undefined", fn: Devices.tx.getMivoGroupAddress, arg: undefined, expected: undefined }
        ]
    }

    function test_groups(data) {
        const result = data.fn(data.arg)
        verify(same(result, data.expected), JSON.stringify(result))
    }

    function test_modePredicates_data() {
        return [
            { tag: "UHF on 1", fn: Devices.tx.isUhfOn, arg: 1, expected: true },
            { tag: "UHF on 2", fn: Devices.tx.isUhfOn, arg: 2, expected: false },
            { tag: "UHF on undefined", fn: Devices.tx.isUhfOn, arg: undefined, expected: false },
            { tag: "UHF on text 1", fn: Devices.tx.isUhfOn, arg: "1", expected: false },
            { tag: "audio live 0", fn: Devices.tx.isAudioLive, arg: 0, expected: true },
            { tag: "audio live 1", fn: Devices.tx.isAudioLive, arg: 1, expected: false },
            { tag: "audio live null", fn: Devices.tx.isAudioLive, arg: null, expected: false }
        ]
    }

    function test_modePredicates(data) {
        verify(data.fn(data.arg) === data.expected)
    }

    function test_lookups_data() {
        const tx = Devices.tx
        return [
            { tag: "mivoChannelLookup", list: Devices.mivoChannelLookup, count: 16, row: 0, expected: { display: "11" } },
            { tag: "mivoChannelLookup last", list: Devices.mivoChannelLookup, count: 16, row: 15,
              expected: { display: "26" } },
            { tag: "mivoGroupLookup", list: Devices.mivoGroupLookup, count: 17, row: 0, expected: { display: "None" } },
            { tag: "mivoGroupLookup last", list: Devices.mivoGroupLookup, count: 17, row: 16,
              expected: { display: "16" } },
            { tag: "powerModeLookup", list: tx.powerModeLookup, count: 4, row: 3,
              expected: { mode: 3, display: "RESET" } },
            { tag: "muteModeLookup", list: tx.muteModeLookup, count: 2, row: 1, expected: { mode: 1, display: "MUTE" } },
            { tag: "powerModeSettableLookup", list: tx.powerModeSettableLookup, count: 3, row: 2,
              expected: { mode: 2, display: "STG", toolTip: "Unit is off" } },
            { tag: "productIdLookup", list: tx.productIdLookup, count: 5, row: 4, expected: { display: "KV-BT50" } },
            { tag: "compandingModesLookup", list: tx.compandingModesLookup, count: 6, row: 3,
              expected: { mode: 3, display: 4 } },
            { tag: "lowFreqRolloffModesLookup", list: tx.lowFreqRolloffModesLookup, count: 2, row: 0,
              expected: { mode: 0, display: "80Hz" } },
            { tag: "onOffButtonModesLookup", list: tx.onOffButtonModesLookup, count: 2, row: 1,
              expected: { mode: 1, display: "Enabled" } },
            { tag: "heartbeatLedEnabledModesLookup", list: tx.heartbeatLedEnabledModesLookup, count: 2, row: 1,
              expected: { mode: true, display: "Enabled" } },
            { tag: "statLedBrightnessModesLookup", list: tx.statLedBrightnessModesLookup, count: 2, row: 0,
              expected: { mode: 0, display: "Dim" } },
            { tag: "audiLedsModesLookup", list: tx.audiLedsModesLookup, count: 4, row: 2,
              expected: { mode: 2, display: "Mute Only" } },
            { tag: "refMicAuxButtonModesLookup", list: tx.refMicAuxButtonModesLookup, count: 5, row: 3,
              expected: { mode: 4, display: "Talkback Standard" } },
            { tag: "pushMicAuxButtonModesLookup", list: tx.pushMicAuxButtonModesLookup, count: 6, row: 5,
              expected: { mode: 6, display: "Talkback Switched" } }
        ]
    }

    function test_lookups(data) {
        compare(data.list.length, data.count)
        verify(same(data.list[data.row], data.expected), JSON.stringify(data.list[data.row]))
    }

    function test_tablesAndListsAgree() {
        const tx = Devices.tx
        verify(tx.powerModeLookup[1] === tx.powerModes.on)
        compare(tx.powerModes.lowBattStorage.display, "STG-LB")
        verify(tx.refMicAuxButtonModesLookup.every(row => row.mode !== 3))
        compare(tx.chargeState.failed.state, 3)
        compare(tx.productIds.kv7020.id, 1)
        compare(tx.uiTypes.pushMic.id, 3)
        // The tables are fixed.
        tx.powerModes.on.mode = 7
        compare(tx.powerModes.on.mode, 1)
    }

    function test_requestHelpers_data() {
        return [
            { tag: "config", call: () => Devices.setConfigRequest("mivoTransmitter", "12", "muteMode", 1),
              type: "SetDeviceConfigRequest",
              message: { szFamily: "mivoTransmitter", szDeviceId: "12", nestedItems: {}, szItemKey: "muteMode",
                         value: 1 } },
            { tag: "config, undefined value",
              call: () => Devices.setConfigRequest("mivoTransmitter", "12", "muteMode", undefined),
              type: "SetDeviceConfigRequest",
              message: { szFamily: "mivoTransmitter", szDeviceId: "12", nestedItems: {}, szItemKey: "muteMode",
                         value: undefined } },
            { tag: "number as device id", call: () => Devices.setConfigRequest("mivoTransmitter", 13, "muteMode", 0),
              type: "SetDeviceConfigRequest",
              message: { szFamily: "mivoTransmitter", szDeviceId: "13", nestedItems: {}, szItemKey: "muteMode",
                         value: 0 } },
            { tag: "nested config",
              call: () => Devices.setNestedConfigRequest("axientReceiver", "u1", { channels: "2" }, "flash", "ON"),
              type: "SetDeviceConfigRequest",
              message: { szFamily: "axientReceiver", szDeviceId: "u1", nestedItems: { channels: "2" },
                         szItemKey: "flash", value: "ON" } },
            { tag: "command", call: () => Devices.sendCommandRequest("mivoTransmitter", "12", "identifyMe", {}),
              type: "SendDeviceCommandRequest",
              message: { szFamily: "mivoTransmitter", szDeviceId: "12", nestedItems: {}, szCommandKey: "identifyMe",
                         payload: {} } },
            { tag: "nested command",
              call: () => Devices.sendNestedCommandRequest("mivoGateway", "7", { screen: "s" }, "reboot", 1),
              type: "SendDeviceCommandRequest",
              message: { szFamily: "mivoGateway", szDeviceId: "7", nestedItems: { screen: "s" },
                         szCommandKey: "reboot", payload: 1 } }
        ]
    }

    function test_requestHelpers(data) {
        data.call()
        compare(dispatched.length, 1)
        compare(dispatched[0].type, data.type)
        const message = dispatched[0].message
        for (const key in data.message)
            verify(same(message[key], data.message[key]), key + ": " + JSON.stringify(message[key]))
        verify(Object.keys(data.message).every(key => key in message), JSON.stringify(Object.keys(message)))
    }
}
