import QtQuick
import QtTest
import K7vShared
import "qrc:/"

// The stores as the views reach them: their keys and attribute maps, the values derived from the
// channel store, the requests raised through the real action creator, the attribute reader and the
// flags of one run.
K7vTestCase {
    id: testCase

    name: "Stores"

    SignalSpy {
        id: requestSpy

        target: AppActions
        signalName: "SetStoreConfigRequest"
    }

    // The model mirrors the store; a test that empties one of its entries puts it back.
    function restoreModelValue(model, key, value) {
        model[key] = value
        compare(model[key], value)
    }

    function test_constants_data() {
        return [
            { tag: "idKey", value: Stores.idKey, expected: "storeId" },
            { tag: "versionKey", value: Stores.versionKey, expected: "storeVersion" },
            { tag: "modelIdKey", value: Stores.modelIdKey, expected: "modelUuid" },
            { tag: "application.defaultScaleFactor", value: Stores.application.defaultScaleFactor, expected: 1.0 },
            { tag: "application.sessionFileKey", value: Stores.application.sessionFileKey,
              expected: "sessionFileName" },
            { tag: "application.themeNameKey", value: Stores.application.themeNameKey, expected: "themeName" },
            { tag: "application.scaleFactor", value: Stores.application.scaleFactor, expected: "scaleFactor" },
            { tag: "application.advancedGroupControl", value: Stores.application.advancedGroupControl,
              expected: "advancedGroupControl" },
            { tag: "channel.nameMaximumLengthKey", value: Stores.channel.nameMaximumLengthKey,
              expected: "nameMaximumLength" },
            { tag: "channel.selectedSceneKey", value: Stores.channel.selectedSceneKey, expected: "selectedScene" },
            { tag: "channel.hideReceiverPanelKey", value: Stores.channel.hideReceiverPanelKey,
              expected: "hideReceiverPanel" },
            { tag: "channel.channelInventoryKey", value: Stores.channel.channelInventoryKey,
              expected: "channelInventory" },
            { tag: "frequency.frequencyInventoryKey", value: Stores.frequency.frequencyInventoryKey,
              expected: "frequencyInventory" },
            { tag: "receiver.axientMeterRateKey", value: Stores.receiver.axientMeterRateKey,
              expected: "axientMeteringRate" },
            { tag: "receiver.receiverInventoryKey", value: Stores.receiver.receiverInventoryKey,
              expected: "receiverInventory" },
            { tag: "transmitter.linkIdKey", value: Stores.transmitter.linkIdKey, expected: "linkId" },
            { tag: "transmitter.mivoBroadcastExpireTimeKey", value: Stores.transmitter.mivoBroadcastExpireTimeKey,
              expected: "mivoBroadcastExpireTime" },
            { tag: "transmitter.mivoBroadcastCountdownKey", value: Stores.transmitter.mivoBroadcastCountdownKey,
              expected: "mivoBroadcastCountdown" },
            { tag: "transmitter.mivoActiveBroadcastItemKey", value: Stores.transmitter.mivoActiveBroadcastItemKey,
              expected: "mivoActiveBroadcastItem" },
            { tag: "transmitter.mivoActiveBroadcastValueKey", value: Stores.transmitter.mivoActiveBroadcastValueKey,
              expected: "mivoActiveBroadcastValue" },
            { tag: "transmitter.mivoActiveBroadcastAddressKey",
              value: Stores.transmitter.mivoActiveBroadcastAddressKey, expected: "mivoActiveBroadcastAddress" },
            { tag: "transmitter.mivoBroadcastCanStopKey", value: Stores.transmitter.mivoBroadcastCanStopKey,
              expected: "mivoBroadcastCanStop" },
            { tag: "transmitter.mivoBroadcastAvailableKey", value: Stores.transmitter.mivoBroadcastAvailableKey,
              expected: "mivoBroadcastAvailable" }
        ]
    }

    function test_constants(data) {
        compare(data.value, data.expected)
    }

    function test_attributesAreTheStoresModels_data() {
        return [
            { tag: "application", attributes: Stores.application.attributes, model: AppStore.storeAttributeModel },
            { tag: "channel", attributes: Stores.channel.attributes, model: ChannelStore.storeAttributeModel },
            { tag: "frequency", attributes: Stores.frequency.attributes, model: FrequencyStore.storeAttributeModel },
            { tag: "receiver", attributes: Stores.receiver.attributes, model: ReceiverStore.storeAttributeModel },
            { tag: "transmitter", attributes: Stores.transmitter.attributes,
              model: TransmitterStore.storeAttributeModel }
        ]
    }

    function test_attributesAreTheStoresModels(data) {
        verify(Utils.isValueValid(data.model))
        verify(data.attributes === data.model)
    }

    function test_activeSceneFollowsTheStore_data() {
        return [
            { tag: "a scene", scene: "scene-1" },
            { tag: "empty text", scene: "" },
            { tag: "all channels", scene: "allChannels" }
        ]
    }

    function test_activeSceneFollowsTheStore(data) {
        AppActions.SetStoreConfigRequest("channelStore", {}, "selectedScene", data.scene)
        tryCompare(Stores.channel, "activeScene", data.scene)
        compare(Attributes.getValue(ChannelStore.storeAttributeModel.selectedScene), data.scene)
    }

    function test_activeSceneIsAllChannelsWhileAbsent_data() {
        return [
            { tag: "null", absent: null },
            { tag: "undefined", absent: undefined }
        ]
    }

    function test_activeSceneIsAllChannelsWhileAbsent(data) {
        const model = ChannelStore.storeAttributeModel
        Stores.channel.setConfigRequest("selectedScene", "scene-2")
        tryCompare(Stores.channel, "activeScene", "scene-2")
        const saved = model.selectedScene
        model.selectedScene = data.absent
        compare(Stores.channel.activeScene, "allChannels")
        restoreModelValue(model, "selectedScene", saved)
        compare(Stores.channel.activeScene, "scene-2")
        Stores.channel.setConfigRequest("selectedScene", "allChannels")
        tryCompare(Stores.channel, "activeScene", "allChannels")
    }

    function test_hideReceiverPanel() {
        const model = ChannelStore.storeAttributeModel
        const saved = model.hideReceiverPanel
        compare(Stores.channel.hideReceiverPanel, false)
        Stores.channel.setConfigRequest("hideReceiverPanel", true)
        tryCompare(Stores.channel, "hideReceiverPanel", true)
        model.hideReceiverPanel = undefined
        compare(Stores.channel.hideReceiverPanel, false)
        model.hideReceiverPanel = saved
        Stores.channel.setConfigRequest("hideReceiverPanel", false)
        tryCompare(Stores.channel, "hideReceiverPanel", false)
        compare(Attributes.getValue(model.hideReceiverPanel), false)
    }

    function test_storeRequests_data() {
        return [
            { tag: "application", store: Stores.application, storeId: "appStore", item: "advancedGroupControl",
              value: true },
            { tag: "channel", store: Stores.channel, storeId: "channelStore", item: "hideReceiverPanel", value: false },
            { tag: "receiver", store: Stores.receiver, storeId: "receiverStore", item: "axientMeteringRate",
              value: 100 },
            { tag: "transmitter", store: Stores.transmitter, storeId: "transmitterStore", item: "linkId", value: 0 }
        ]
    }

    function test_storeRequests(data) {
        requestSpy.clear()
        compare(Attributes.getValue(data.store.attributes.storeId), data.storeId)
        data.store.setConfigRequest(data.item, data.value)
        compare(requestSpy.count, 1)
        compare(requestSpy.signalArguments[0][0], data.storeId)
        compare(requestSpy.signalArguments[0][1], {})
        compare(requestSpy.signalArguments[0][2], data.item)
        compare(requestSpy.signalArguments[0][3], data.value)
    }

    function test_nestedChannelStoreRequest() {
        requestSpy.clear()
        Stores.channel.setNestedConfigRequest({ "scenes": "scene-1" }, "name", "Stage")
        compare(requestSpy.count, 1)
        compare(requestSpy.signalArguments[0][0], "channelStore")
        compare(requestSpy.signalArguments[0][1], { "scenes": "scene-1" })
        compare(requestSpy.signalArguments[0][2], "name")
        compare(requestSpy.signalArguments[0][3], "Stage")
    }

    function test_requestWithoutStoreIdIsDropped_data() {
        return [
            { tag: "null", absent: null },
            { tag: "undefined", absent: undefined }
        ]
    }

    function test_requestWithoutStoreIdIsDropped(data) {
        const model = ReceiverStore.storeAttributeModel
        const saved = model.storeId
        verify(Utils.isValueValid(saved))
        model.storeId = data.absent
        requestSpy.clear()
        Stores.receiver.setConfigRequest("axientMeteringRate", 100)
        compare(requestSpy.count, 0)
        restoreModelValue(model, "storeId", saved)
        Stores.receiver.setConfigRequest("axientMeteringRate", 100)
        compare(requestSpy.count, 1)
    }

    function test_requestsByStoreId_data() {
        return [
            { tag: "plain", nested: false, nestedItems: {} },
            { tag: "nested", nested: true, nestedItems: { "scenes": "scene-9" } }
        ]
    }

    function test_requestsByStoreId(data) {
        requestSpy.clear()
        if (data.nested)
            Stores.setNestedConfigRequest("noteStore", data.nestedItems, "item", "value")
        else
            Stores.setConfigRequest("noteStore", "item", "value")
        compare(requestSpy.count, 1)
        compare(requestSpy.signalArguments[0][0], "noteStore")
        compare(requestSpy.signalArguments[0][1], data.nestedItems)
        compare(requestSpy.signalArguments[0][2], "item")
        compare(requestSpy.signalArguments[0][3], "value")
    }

    function test_volatileSettingsDefaults() {
        compare(VolatileSettings.configLocked, true)
        compare(VolatileSettings.showConfirmationBoxGroupCommand, true)
    }

    function test_attributeKeys_data() {
        return [
            { tag: "typeConfig", value: Attributes.typeConfig, expected: "config" },
            { tag: "typeStatus", value: Attributes.typeStatus, expected: "status" },
            { tag: "typeProperty", value: Attributes.typeProperty, expected: "property" },
            { tag: "attributeTypeSubKey", value: Attributes.attributeTypeSubKey, expected: "attributeType" },
            { tag: "valueSubKey", value: Attributes.valueSubKey, expected: "value" },
            { tag: "requestedValueSubKey", value: Attributes.requestedValueSubKey, expected: "requestedValue" },
            { tag: "requestedTimeSubKey", value: Attributes.requestedTimeSubKey, expected: "requestedTime" },
            { tag: "lengthMaxSubKey", value: Attributes.lengthMaxSubKey, expected: "lengthMax" },
            { tag: "valueMaxSubKey", value: Attributes.valueMaxSubKey, expected: "valueMax" },
            { tag: "valueMinSubKey", value: Attributes.valueMinSubKey, expected: "valueMin" },
            { tag: "valueStepSubKey", value: Attributes.valueStepSubKey, expected: "valueStep" },
            { tag: "valueTypeSubKey", value: Attributes.valueTypeSubKey, expected: "valueType" },
            { tag: "attributeDefault.value", value: Attributes.attributeDefault.value, expected: undefined },
            { tag: "attributeDefault.requestedValue", value: Attributes.attributeDefault.requestedValue,
              expected: undefined }
        ]
    }

    function test_attributeKeys(data) {
        verify(data.value === data.expected, String(data.value))
    }

    function test_attributeReading_data() {
        const pending = { "attributeType": "config", "value": 1, "requestedValue": 2 }
        const confirmed = { "attributeType": "config", "value": 1, "requestedValue": 1 }
        const cleared = { "attributeType": "config", "value": 1, "requestedValue": null }
        const textRequest = { "attributeType": "config", "value": "1", "requestedValue": 1 }
        const status = { "attributeType": "status", "value": 1, "requestedValue": 2 }
        const untyped = { "value": 5, "requestedValue": 6 }
        const limits = { "attributeType": "config", "value": 3, "valueMax": 10, "valueMin": 0, "valueStep": 0.5,
                         "lengthMax": 32, "requestedTime": 1234 }
        const unsetLimits = { "attributeType": "config", "value": 3, "valueMax": null }
        return [
            { tag: "undefined map", attribute: undefined, value: undefined, confirmed: undefined, pending: false,
              requested: undefined, max: undefined, min: undefined, step: undefined, length: undefined,
              time: undefined },
            { tag: "null map", attribute: null, value: undefined, confirmed: undefined, pending: false,
              requested: undefined, max: undefined, min: undefined, step: undefined, length: undefined,
              time: undefined },
            { tag: "config, pending", attribute: pending, value: 2, confirmed: 1, pending: true, requested: 2,
              max: undefined, min: undefined, step: undefined, length: undefined, time: undefined },
            { tag: "config, request confirmed", attribute: confirmed, value: 1, confirmed: 1, pending: false,
              requested: 1, max: undefined, min: undefined, step: undefined, length: undefined, time: undefined },
            { tag: "config, request cleared", attribute: cleared, value: 1, confirmed: 1, pending: false,
              requested: null, max: undefined, min: undefined, step: undefined, length: undefined, time: undefined },
            { tag: "config, strict comparison", attribute: textRequest, value: 1, confirmed: "1", pending: true,
              requested: 1, max: undefined, min: undefined, step: undefined, length: undefined, time: undefined },
            { tag: "status", attribute: status, value: 1, confirmed: 1, pending: true, requested: 2,
              max: undefined, min: undefined, step: undefined, length: undefined, time: undefined },
            { tag: "no type", attribute: untyped, value: 5, confirmed: 5, pending: true, requested: 6,
              max: undefined, min: undefined, step: undefined, length: undefined, time: undefined },
            { tag: "limits", attribute: limits, value: 3, confirmed: 3, pending: false, requested: undefined,
              max: 10, min: 0, step: 0.5, length: 32, time: 1234 },
            { tag: "limit left unset", attribute: unsetLimits, value: 3, confirmed: 3, pending: false,
              requested: undefined, max: null, min: undefined, step: undefined, length: undefined, time: undefined }
        ]
    }

    function test_attributeReading(data) {
        verify(Attributes.getValue(data.attribute) === data.value, "getValue")
        verify(Attributes.getValue(data.attribute, true) === data.value, "getValue, requested")
        verify(Attributes.getValue(data.attribute, false) === data.confirmed, "getValue, confirmed")
        verify(Attributes.isRequestPending(data.attribute) === data.pending, "isRequestPending")
        verify(Attributes.getRequestedValue(data.attribute) === data.requested, "getRequestedValue")
        verify(Attributes.getValueMax(data.attribute) === data.max, "getValueMax")
        verify(Attributes.getValueMin(data.attribute) === data.min, "getValueMin")
        verify(Attributes.getValueStep(data.attribute) === data.step, "getValueStep")
        verify(Attributes.getLengthMax(data.attribute) === data.length, "getLengthMax")
        verify(Attributes.getRequestedTimestamp(data.attribute) === data.time, "getRequestedTimestamp")
    }

    function test_onlyFalseTurnsTheRequestOff_data() {
        return [
            { tag: "zero", flag: 0 },
            { tag: "null", flag: null },
            { tag: "empty text", flag: "" }
        ]
    }

    function test_onlyFalseTurnsTheRequestOff(data) {
        const pending = { "attributeType": "config", "value": 1, "requestedValue": 2 }
        compare(Attributes.getValue(pending, data.flag), 2)
    }

    function test_storeAttributes() {
        const channelModel = ChannelStore.storeAttributeModel
        compare(Attributes.getValue(channelModel.storeId), "channelStore")
        compare(channelModel.storeId[Attributes.attributeTypeSubKey], Attributes.typeProperty)
        compare(Attributes.isRequestPending(channelModel.hideReceiverPanel), false)
        verify(Attributes.getRequestedTimestamp(channelModel.hideReceiverPanel) === undefined)
        verify(Attributes.getRequestedTimestamp(channelModel.storeId) === undefined)
    }
}
