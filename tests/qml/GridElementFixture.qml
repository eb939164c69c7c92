import QtQuick
import QtQuick.Controls
import QtTest
import K7vShared
import "qrc:/"
import "qrc:/Views"

// What the grid element's tests share: an application window holding one element, the middleware
// chain with its recorder in front of the stores, and rows the tests put into the stores' own models
// (channels and notes through actions, transmitters and receiver channels as the stores publish
// them). Every row made here goes again in release().
Item {
    id: fixture

    required property TestCase testCase
    readonly property string rxUnit: "ge-unit"
    readonly property string rxChannel: "3"
    readonly property string rxRowId: rxUnit + "|" + rxChannel
    readonly property var txModel: TransmitterStore.connectedTransmitters
    readonly property var txConfigKeys: ["name", "powerMode", "muteMode", "audioMicGain", "paPowerSelected", "frequency",
        "groupMask", "rfModelChannel", "linkId"]
    property int nextTxId: 7100
    property var channelIds: []
    property var txIds: []
    property var host: null
    property var window: null
    property var savedSessionLinkId

    Component {
        id: hostComponent

        MiddlewareHost {}
    }

    Component {
        id: windowComponent

        ApplicationWindow {
            readonly property GridElement element: elementLoader.item
            property alias elementLoader: elementLoader
            // It holds the element alone, no window of the application's: it owes no control the
            // keys (the runner's focus guard).
            readonly property bool testHost: true

            width: 260
            height: 420
            visible: true

            // A host that removes the element before the window goes, as a grid of tiles would.
            Loader {
                id: elementLoader

                x: 10
                y: 10
                width: 240
                height: 400
                sourceComponent: GridElement {}
            }
        }
    }

    function begin() {
        savedSessionLinkId = TransmitterStore.storeAttributeModel.linkId
        host = hostComponent.createObject(null)
        testCase.verify(host)
    }

    // The window with its element for the channel; the element is complete when it is returned.
    function createElement(channelId) {
        window = windowComponent.createObject(null)
        testCase.verify(window)
        if (channelId !== undefined)
            window.element.channelId = channelId
        testCase.tryCompare(window, "active", true)
        return window.element
    }

    function release() {
        if (window !== null) {
            window.elementLoader.active = false
            testCase.wait(0)
            window.destroy()
        }
        window = null
        if (host !== null)
            host.destroy()
        host = null
        TransmitterStore.storeAttributeModel.linkId = savedSessionLinkId
        const removeChannel = ChannelStore.channelInventory
        for (const id of channelIds)
            AppActions.RemoveChannelFromInventory(id)
        channelIds = []
        for (const id of txIds) {
            const row = txModel.indexOf("modelUuid", id)
            if (row >= 0)
                txModel.remove(row, 1)
        }
        txIds = []
        for (const [model, id] of [[ReceiverStore.channelModel, rxRowId], [ReceiverStore.unitModel, rxUnit]]) {
            const row = model.indexOf("modelUuid", id)
            if (row >= 0)
                model.remove(row, 1)
        }
        AppActions.ClearNoteInventory()
    }

    function recorded(type) {
        return host.recorded.filter(entry => type === undefined || entry.type === type)
    }

    function clearRecorded() {
        host.recorded = []
    }

    // The device requests recorded: [item, value] each.
    function deviceRequests() {
        return recorded("SetDeviceConfigRequest").map(entry => [entry.message.szItemKey, entry.message.value])
    }

    function channelRequests() {
        return recorded("ChannelConfigSetRequest").map(entry => [entry.message.szItem, entry.message.value])
    }

    // A channel of the channel store with those values; its id.
    function addChannel(values) {
        const inventory = ChannelStore.channelInventory
        const before = new Set()
        for (let row = 0; row < inventory.count; ++row)
            before.add(inventory.get(row).modelUuid)
        AppActions.AddChannelToInventory({}, [])
        for (let row = 0; row < inventory.count; ++row) {
            const uuid = inventory.get(row).modelUuid
            if (!before.has(uuid)) {
                channelIds.push(uuid)
                for (const key in values)
                    AppActions.ChannelConfigSetRequest(uuid, key, values[key])
                return uuid
            }
        }
        testCase.fail("no channel added")
    }

    function channelValue(channelId, key) {
        const inventory = ChannelStore.channelInventory
        for (let row = 0; row < inventory.count; ++row) {
            if (inventory.get(row).modelUuid === channelId)
                return Attributes.getValue(inventory.get(row)[key])
        }
        return undefined
    }

    function attribute(key, value) {
        if (value !== null && typeof value === "object")
            return value
        return { "attributeType": txConfigKeys.indexOf(key) >= 0 ? "config" : "status", "value": value }
    }

    // A transmitter row as the store publishes it: in range and not linked unless the values say
    // otherwise; its id.
    function addTransmitter(values) {
        const id = String(nextTxId++)
        const all = Object.assign({ "inMivoRange": true, "isSecured": true, "linkId": 0 }, values)
        const row = { "modelUuid": id, "id": attribute("id", id), "family": attribute("family", "mivoTransmitter"),
                      "rowSelected": false }
        for (const key in all) {
            if (all[key] !== undefined)
                row[key] = attribute(key, all[key])
        }
        txModel.append(row)
        txIds.push(id)
        return id
    }

    function updateTransmitter(id, values) {
        const changed = {}
        for (const key in values)
            changed[key] = attribute(key, values[key])
        txModel.setProperties(txModel.indexOf("modelUuid", id), changed)
    }

    function setSessionLinkId(linkId) {
        TransmitterStore.storeAttributeModel.linkId = { "attributeType": "config", "value": linkId }
    }

    function rxAttribute(value, type, extra) {
        return Object.assign({ "attributeType": type || "status", "value": value }, extra || {})
    }

    // A receiver channel row of the family with those values (over active defaults) and its unit.
    function addReceiverChannel(family, values) {
        const row = { "modelUuid": rxRowId, "id": rxAttribute(rxChannel, "property"),
                      "deviceUuid": rxAttribute(rxUnit, "property"), "family": rxAttribute(family, "property"),
                      "active": rxAttribute(true) }
        for (const key in values)
            row[key] = values[key]
        ReceiverStore.channelModel.append(row)
        ReceiverStore.unitModel.append({ "modelUuid": rxUnit, "family": rxAttribute(family, "property") })
    }

    function updateReceiverChannel(values) {
        ReceiverStore.channelModel.setProperties(ReceiverStore.channelModel.indexOf("modelUuid", rxRowId), values)
    }

    function setNote(txId, item, value) {
        AppActions.NoteConfigSetRequest(Notes.txInventoryIdKey, txId, item, value)
    }

    // The file name of the view the element shows, "" for none.
    function shownView(element) {
        const loader = testCase.findChild(element, "tabLoader")
        const source = String(loader.source)
        return loader.item === null ? "" : source.substring(source.lastIndexOf("/") + 1).replace(".qml", "")
    }

    function find(item, name) {
        const found = testCase.findChild(item, name)
        testCase.verify(found, name)
        return found
    }
}
