pragma Singleton
import QtQml
import K7vShared

// The stores as the views see them: the names of the stores' own attributes, their attribute maps,
// the values the views derive from the channel store, and the requests that ask a store to change
// one of its attributes. Views change a store only through these requests (actions of AppActions).
QtObject {
    id: stores

    readonly property string idKey: "storeId"
    readonly property string versionKey: "storeVersion"
    readonly property string modelIdKey: "modelUuid"

    // Each store's requests read the store's id from its own "storeId" attribute; while that is
    // absent a request is dropped.
    readonly property ApplicationStoreAccess application: ApplicationStoreAccess {}
    readonly property ChannelStoreAccess channel: ChannelStoreAccess {}
    readonly property FrequencyStoreAccess frequency: FrequencyStoreAccess {}
    readonly property ReceiverStoreAccess receiver: ReceiverStoreAccess {}
    readonly property TransmitterStoreAccess transmitter: TransmitterStoreAccess {}

    component ApplicationStoreAccess: QtObject {
        readonly property var attributes: AppStore.storeAttributeModel
        // The scale views use while the store has none.
        readonly property real defaultScaleFactor: 1.0
        readonly property string sessionFileKey: "sessionFileName"
        readonly property string themeNameKey: "themeName"
        readonly property string scaleFactor: "scaleFactor"
        readonly property string advancedGroupControl: "advancedGroupControl"

        function setConfigRequest(szItem, value) {
            const id = Utils.isValueValid(attributes) ? Attributes.getValue(attributes[Stores.idKey]) : undefined
            if (Utils.isValueValid(id))
                Stores.setConfigRequest(id, szItem, value)
        }
    }

    component ChannelStoreAccess: QtObject {
        readonly property var attributes: ChannelStore.storeAttributeModel
        readonly property string nameMaximumLengthKey: "nameMaximumLength"
        readonly property string selectedSceneKey: "selectedScene"
        readonly property string hideReceiverPanelKey: "hideReceiverPanel"
        readonly property string channelInventoryKey: "channelInventory"
        readonly property string activeScene: {
            const scene = Utils.isValueValid(attributes) ? Attributes.getValue(attributes[selectedSceneKey])
                                                         : undefined
            return Utils.isValueValid(scene) ? scene : "allChannels"
        }
        readonly property bool hideReceiverPanel: {
            const hide = Utils.isValueValid(attributes) ? Attributes.getValue(attributes[hideReceiverPanelKey])
                                                        : undefined
            return Utils.isValueValid(hide) ? Boolean(hide) : false
        }

        function setConfigRequest(szItem, value) {
            const id = Utils.isValueValid(attributes) ? Attributes.getValue(attributes[Stores.idKey]) : undefined
            if (Utils.isValueValid(id))
                Stores.setConfigRequest(id, szItem, value)
        }

        function setNestedConfigRequest(nestedItems, szItem, value) {
            const id = Utils.isValueValid(attributes) ? Attributes.getValue(attributes[Stores.idKey]) : undefined
            if (Utils.isValueValid(id))
                Stores.setNestedConfigRequest(id, nestedItems, szItem, value)
        }
    }

    component FrequencyStoreAccess: QtObject {
        readonly property var attributes: FrequencyStore.storeAttributeModel
        readonly property string frequencyInventoryKey: "frequencyInventory"
    }

    component ReceiverStoreAccess: QtObject {
        readonly property var attributes: ReceiverStore.storeAttributeModel
        readonly property string axientMeterRateKey: "axientMeteringRate"
        readonly property string receiverInventoryKey: "receiverInventory"

        function setConfigRequest(szItem, value) {
            const id = Utils.isValueValid(attributes) ? Attributes.getValue(attributes[Stores.idKey]) : undefined
            if (Utils.isValueValid(id))
                Stores.setConfigRequest(id, szItem, value)
        }
    }

    component TransmitterStoreAccess: QtObject {
        readonly property var attributes: TransmitterStore.storeAttributeModel
        // The session link ID, 0 to 65534; 0 is none.
        readonly property string linkIdKey: "linkId"
        // Seconds a broadcast command stays active, and the seconds left of the running one.
        readonly property string mivoBroadcastExpireTimeKey: "mivoBroadcastExpireTime"
        readonly property string mivoBroadcastCountdownKey: "mivoBroadcastCountdown"
        // Item key, value and group or broadcast address of the running broadcast.
        readonly property string mivoActiveBroadcastItemKey: "mivoActiveBroadcastItem"
        readonly property string mivoActiveBroadcastValueKey: "mivoActiveBroadcastValue"
        readonly property string mivoActiveBroadcastAddressKey: "mivoActiveBroadcastAddress"
        readonly property string mivoBroadcastCanStopKey: "mivoBroadcastCanStop"
        // A broadcast can be sent: a gateway is connected.
        readonly property string mivoBroadcastAvailableKey: "mivoBroadcastAvailable"

        function setConfigRequest(szItem, value) {
            const id = Utils.isValueValid(attributes) ? Attributes.getValue(attributes[Stores.idKey]) : undefined
            if (Utils.isValueValid(id))
                Stores.setConfigRequest(id, szItem, value)
        }
    }

    function setConfigRequest(storeId, szItem, value) {
        AppActions.SetStoreConfigRequest(storeId, {}, szItem, value)
    }

    function setNestedConfigRequest(storeId, nestedItems, szItem, value) {
        AppActions.SetStoreConfigRequest(storeId, nestedItems, szItem, value)
    }
}
