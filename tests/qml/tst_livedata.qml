import QtQuick
import QtTest
import "qrc:/"
import "qrc:/Components"
import K7vViewHelpers

// Live row objects over the real stores' vaults: rows enter, change and leave through the stores'
// own list models, and requests are read as the dispatcher hands them on.
K7vTestCase {
    id: testCase

    property var dispatched: []
    // A reference kept beyond the holders, to see the vault delete the object.
    property var kept: null
    property var laterVault: null
    readonly property var txModel: TransmitterStore.connectedTransmitters
    readonly property var txVault: TransmitterStore.transmitterLiveDataVault
    readonly property var sessionAttributes: TransmitterStore.storeAttributeModel
    property var savedSessionLinkId

    name: "LiveData"

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": message })
        }
    }

    Component {
        id: holderComponent

        UiModelLiveData {}
    }

    Component {
        id: lateVaultHolderComponent

        UiModelLiveData {
            vault: testCase.laterVault
        }
    }

    Component {
        id: txComponent

        TxLiveData {}
    }

    Component {
        id: rxChannelComponent

        RxChannelLiveData {}
    }

    Component {
        id: rxUnitComponent

        RxUnitLiveData {}
    }

    Component {
        id: signalSpyComponent

        SignalSpy {}
    }

    Component {
        id: liveValueComponent

        LiveValue {}
    }

    Component {
        id: powerLevelsComponent

        MivoTxPaPowerLevelModel {}
    }

    function attribute(value, type) {
        return { "attributeType": type || "status", "value": value }
    }

    // A transmitter row as the store publishes it: each key to its attribute map.
    function txRow(id, values) {
        const row = { "modelUuid": id, "id": attribute(id, "property"),
                      "family": attribute("mivoTransmitter", "property"), "rowSelected": false }
        for (const key in values)
            row[key] = attribute(values[key], key === "linkId" ? "config" : "status")
        return row
    }

    function addRow(model, row) {
        model.append(row)
        verify(model.indexOf("modelUuid", row.modelUuid) >= 0, "row " + row.modelUuid)
    }

    function updateRow(model, id, values) {
        const changed = {}
        for (const key in values)
            changed[key] = attribute(values[key], key === "linkId" ? "config" : "status")
        model.setProperties(model.indexOf("modelUuid", id), changed)
    }

    function removeRow(model, id) {
        const row = model.indexOf("modelUuid", id)
        if (row >= 0)
            model.remove(row, 1)
    }

    function setSessionLinkId(linkId) {
        sessionAttributes.linkId = linkId === undefined ? undefined : attribute(linkId, "config")
    }

    function holder(properties) {
        return createTemporaryObject(holderComponent, testCase, properties)
    }

    function init() {
        dispatched = []
        kept = null
        laterVault = null
        savedSessionLinkId = sessionAttributes.linkId
    }

    function cleanup() {
        sessionAttributes.linkId = savedSessionLinkId
        for (const id of ["ld-a", "ld-b", "ld-c"])
            removeRow(txModel, id)
        removeRow(ReceiverStore.channelModel, "ld-u1|2")
        removeRow(ReceiverStore.unitModel, "ld-u1")
    }

    // Destroys the holder (a later deletion) and lets the event loop run once.
    function destroyHolder(liveData) {
        liveData.destroy()
        wait(0)
    }

    function test_holdersShareOneObject() {
        addRow(txModel, txRow("ld-a", { "inMivoRange": true }))
        const first = holder({ "vault": txVault, "uuid": "ld-a" })
        const second = holder({ "vault": txVault, "uuid": "ld-a" })
        verify(first.deviceAttributes === second.deviceAttributes)
        compare(first.deviceAttributes.inMivoRange.value, true)
        kept = first.deviceAttributes
        destroyHolder(first)
        compare(second.deviceAttributes.inMivoRange.value, true)
        verify(kept !== null)
        destroyHolder(second)
        wait(0)
        // Without holders the object waits for the next one while its row is there, and goes with it.
        verify(kept !== null, "kept while its row is there")
        removeRow(txModel, "ld-a")
        wait(0)
        compare(kept, null)
    }

    function test_roundTripRestoresHolderCounts() {
        addRow(txModel, txRow("ld-a", {}))
        addRow(txModel, txRow("ld-b", {}))
        const moving = holder({ "vault": txVault, "uuid": "ld-a" })
        const stayingOnB = holder({ "vault": txVault, "uuid": "ld-b" })
        const objectOfA = moving.deviceAttributes
        const objectOfB = stayingOnB.deviceAttributes
        moving.uuid = "ld-b"
        verify(moving.deviceAttributes === objectOfB)
        moving.uuid = "ld-a"
        wait(0)
        // A was held throughout by nobody but the moving holder, which gave it back and took it
        // again: it may be a new object, but it is the vault's one for A.
        compare(moving.deviceAttributes.dataVaultId, "ld-a")
        kept = objectOfB
        destroyHolder(stayingOnB)
        removeRow(txModel, "ld-b")
        wait(0)
        compare(kept, null, "B's only holder left and its row went")
        kept = moving.deviceAttributes
        destroyHolder(moving)
        removeRow(txModel, "ld-a")
        wait(0)
        compare(kept, null, "A's only holder left and its row went")
        verify(objectOfA === null || objectOfA !== undefined)
    }

    function test_roundTripWithASecondHolderKeepsTheObject() {
        addRow(txModel, txRow("ld-a", { "inMivoRange": true }))
        const moving = holder({ "vault": txVault, "uuid": "ld-a" })
        const staying = holder({ "vault": txVault, "uuid": "ld-a" })
        const objectOfA = moving.deviceAttributes
        moving.uuid = "ld-b"
        moving.uuid = "ld-a"
        verify(moving.deviceAttributes === objectOfA)
        verify(staying.deviceAttributes === objectOfA)
        kept = objectOfA
        destroyHolder(moving)
        wait(0)
        verify(kept !== null, "one holder is left")
        destroyHolder(staying)
        removeRow(txModel, "ld-a")
        wait(0)
        compare(kept, null)
    }

    function test_emptyIdHoldsOnlyItsId() {
        addRow(txModel, txRow("ld-a", { "inMivoRange": true, "linkId": 5 }))
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": "ld-a" })
        compare(liveData.inRange, true)
        compare(liveData.isLinked, true)
        liveData.uuid = ""
        compare(liveData.deviceAttributes.dataVaultId, "")
        compare(liveData.deviceAttributes.inMivoRange, undefined)
        compare(liveData.deviceAttributes.family, undefined)
        compare(liveData.inRange, false)
        compare(liveData.isLinked, false)
        compare(liveData.isAuthorized, true)
    }

    function test_holderThatNeverFollowedChecksNothingIn() {
        const emptyIdHolder = holder({ "vault": txVault, "uuid": "ld-a" })
        emptyIdHolder.uuid = ""
        kept = emptyIdHolder.deviceAttributes
        compare(kept.dataVaultId, "")
        const idle = holder({ "vault": txVault })
        verify(idle.deviceAttributes === idle.defaultAttributes)
        destroyHolder(idle)
        wait(0)
        verify(kept !== null, "the empty id's object is still held")
        compare(emptyIdHolder.deviceAttributes.dataVaultId, "")
    }

    function test_holdingNothingReadsDefaults() {
        const liveData = createTemporaryObject(txComponent, testCase)
        verify(liveData.deviceAttributes === liveData.defaultAttributes)
        compare(liveData.deviceAttributes.dataVaultId, undefined)
        compare(liveData.inRange, false)
        compare(liveData.isSecured, false)
        compare(liveData.isLinked, false)
        compare(liveData.sessionLinkIdMatch, true)
        compare(liveData.isAuthorized, true)
        compare(liveData.compandingModeModel.count, 0)
        compare(liveData.lowFreqRolloffModeModel.count, 0)
        compare(liveData.getPaPowerLevelModel().count, 0)
    }

    function test_removedRowEmptiesAndReturningRowFills() {
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": "ld-c" })
        compare(liveData.deviceAttributes.dataVaultId, "ld-c")
        compare(liveData.inRange, false)
        addRow(txModel, txRow("ld-c", { "inMivoRange": true, "isSecured": true }))
        compare(liveData.deviceAttributes.inMivoRange.value, true)
        compare(liveData.inRange, true)
        compare(liveData.isSecured, true)
        removeRow(txModel, "ld-c")
        compare(liveData.deviceAttributes.dataVaultId, "ld-c")
        compare(liveData.deviceAttributes.inMivoRange, undefined)
        compare(liveData.inRange, false)
        addRow(txModel, txRow("ld-c", { "inMivoRange": true }))
        compare(liveData.inRange, true)
    }

    function test_bindingOrderAtCreation_data() {
        return [
            { tag: "vault first", properties: () => ({ "vault": txVault, "uuid": "ld-a" }) },
            { tag: "uuid first", properties: () => ({ "uuid": "ld-a", "vault": txVault }) }
        ]
    }

    function test_bindingOrderAtCreation(data) {
        addRow(txModel, txRow("ld-a", { "inMivoRange": true }))
        const liveData = holder(data.properties())
        compare(liveData.deviceAttributes.dataVaultId, "ld-a")
        compare(liveData.deviceAttributes.inMivoRange.value, true)
    }

    function test_vaultArrivingAfterTheUuid() {
        failOnWarning(/.*/)
        addRow(txModel, txRow("ld-a", { "inMivoRange": true }))
        const liveData = createTemporaryObject(lateVaultHolderComponent, testCase, { "uuid": "ld-a" })
        verify(liveData.deviceAttributes === liveData.defaultAttributes, "no vault, nothing held")
        liveData.uuid = "ld-b"
        verify(liveData.deviceAttributes === liveData.defaultAttributes, "still no vault")
        laterVault = txVault
        compare(liveData.deviceAttributes.dataVaultId, "ld-b")
        kept = liveData.deviceAttributes
        liveData.uuid = "ld-a"
        compare(liveData.deviceAttributes.inMivoRange.value, true)
        wait(0)
        compare(kept, null, "the object of ld-b went back to its vault")
    }

    function test_checkInGoesToTheVaultThatGaveTheObject() {
        addRow(txModel, txRow("ld-a", {}))
        const liveData = createTemporaryObject(lateVaultHolderComponent, testCase, { "uuid": "ld-a" })
        laterVault = txVault
        kept = liveData.deviceAttributes
        compare(kept.dataVaultId, "ld-a")
        laterVault = ReceiverStore.unitLiveDataVault
        compare(liveData.deviceAttributes.dataVaultId, "ld-a")
        verify(liveData.deviceAttributes !== kept)
        // An object still checked out outlives its row; one checked in goes with it.
        removeRow(txModel, "ld-a")
        wait(0)
        compare(kept, null, "checked in to the transmitter vault")
    }

    function test_authorisation_data() {
        return [
            { tag: "not linked, session 7", link: 0, session: 7, linked: false, match: false, authorized: true },
            { tag: "linked 5, session 5", link: 5, session: 5, linked: true, match: true, authorized: true },
            { tag: "linked 5, session 7", link: 5, session: 7, linked: true, match: false, authorized: false },
            { tag: "linked 5, no session", link: 5, session: undefined, linked: true, match: true, authorized: true },
            { tag: "no link id, session 7", link: undefined, session: 7, linked: false, match: true, authorized: true },
            { tag: "linked text 5, session 5", link: "5", session: 5, linked: true, match: false, authorized: false }
        ]
    }

    function test_authorisation(data) {
        setSessionLinkId(data.session)
        const values = { "inMivoRange": true }
        if (data.link !== undefined)
            values.linkId = data.link
        addRow(txModel, txRow("ld-a", values))
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": "ld-a" })
        compare(liveData.isLinked, data.linked)
        compare(liveData.sessionLinkIdMatch, data.match)
        compare(liveData.isAuthorized, data.authorized)
        liveData.setConfigRequest("muteMode", 1)
        liveData.sendCommandRequest("identifyMe", {})
        compare(dispatched.length, data.authorized ? 2 : 0)
    }

    function test_sessionLinkChangeFollows() {
        setSessionLinkId(7)
        addRow(txModel, txRow("ld-a", { "inMivoRange": true, "linkId": 5 }))
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": "ld-a" })
        compare(liveData.isAuthorized, false)
        setSessionLinkId(5)
        compare(liveData.isAuthorized, true)
        updateRow(txModel, "ld-a", { "linkId": 0 })
        setSessionLinkId(7)
        compare(liveData.isAuthorized, true)
    }

    function test_guardedRequests_data() {
        return [
            { tag: "in range", inRange: true, recorded: true },
            { tag: "out of range", inRange: false, recorded: false },
            { tag: "range unknown", inRange: undefined, recorded: false }
        ]
    }

    function test_guardedRequests(data) {
        setSessionLinkId(undefined)
        const values = {}
        if (data.inRange !== undefined)
            values.inMivoRange = data.inRange
        addRow(txModel, txRow("ld-a", values))
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": "ld-a" })
        liveData.setConfigRequest("muteMode", 1)
        liveData.sendCommandRequest("identifyMe", {})
        if (!data.recorded) {
            compare(dispatched.length, 0)
            return
        }
        compare(dispatched.length, 2)
        compare(dispatched[0].type, "SetDeviceConfigRequest")
        compare(dispatched[0].message.szFamily, "mivoTransmitter")
        compare(dispatched[0].message.szDeviceId, "ld-a")
        compare(dispatched[0].message.szItemKey, "muteMode")
        compare(dispatched[0].message.value, 1)
        compare(dispatched[1].type, "SendDeviceCommandRequest")
        compare(dispatched[1].message.szCommandKey, "identifyMe")
        compare(JSON.stringify(dispatched[1].message.payload), "{}")
    }

    function test_modeModels_data() {
        return [
            { tag: "companding 5", key: "compandingTableAvailable", bitmap: 5, model: "compandingModeModel",
              rows: [{ mode: 0, display: 1 }, { mode: 2, display: 3 }] },
            { tag: "companding 0", key: "compandingTableAvailable", bitmap: 0, model: "compandingModeModel", rows: [] },
            { tag: "companding absent", key: "compandingTableAvailable", bitmap: undefined,
              model: "compandingModeModel", rows: [] },
            { tag: "companding bits from 6 on", key: "compandingTableAvailable", bitmap: 0x1C0 | 0x20,
              model: "compandingModeModel", rows: [{ mode: 5, display: 6 }] },
            { tag: "roll-off 3", key: "lowFreqRolloffAvailable", bitmap: 3, model: "lowFreqRolloffModeModel",
              rows: [{ mode: 0, display: "80Hz" }, { mode: 1, display: "OFF" }] },
            { tag: "roll-off bit 2", key: "lowFreqRolloffAvailable", bitmap: 4, model: "lowFreqRolloffModeModel",
              rows: [] }
        ]
    }

    function rowsOf(model) {
        const rows = []
        for (let row = 0; row < model.count; ++row)
            rows.push({ "mode": model.get(row).mode, "display": model.get(row).display })
        return rows
    }

    function test_modeModels(data) {
        const values = {}
        if (data.bitmap !== undefined)
            values[data.key] = data.bitmap
        addRow(txModel, txRow("ld-a", values))
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": "ld-a" })
        compare(JSON.stringify(rowsOf(liveData[data.model])), JSON.stringify(data.rows))
    }

    function test_modeModelFollowsTheBitmap() {
        addRow(txModel, txRow("ld-a", { "compandingTableAvailable": 1 }))
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": "ld-a" })
        compare(liveData.compandingModeModel.count, 1)
        updateRow(txModel, "ld-a", { "compandingTableAvailable": 0x3F })
        compare(liveData.compandingModeModel.count, 6)
        compare(liveData.compandingModeModel.get(5).display, 6)
        updateRow(txModel, "ld-a", { "compandingTableAvailable": 0 })
        compare(liveData.compandingModeModel.count, 0)
    }

    function powerRows(model) {
        const rows = []
        for (let row = 0; row < model.count; ++row)
            rows.push([model.get(row).value, model.get(row).mode])
        return JSON.stringify(rows)
    }

    function test_powerLevels_data() {
        return [
            { tag: "count 3", count: 3, rows: [[10, 1], [25, 2], [50, 3]], value3: 50 },
            { tag: "count 7", count: 7, rows: [[10, 1], [25, 2], [50, 3], [100, 4], [200, 5]], value3: 50 },
            { tag: "count 0", count: 0, rows: [], value3: undefined },
            { tag: "count absent", count: undefined, rows: [], value3: undefined }
        ]
    }

    function test_powerLevels(data) {
        const values = { "paPowerLevel1": 10, "paPowerLevel2": 25, "paPowerLevel3": 50, "paPowerLevel4": 100,
                          "paPowerLevel5": 200 }
        if (data.count !== undefined)
            values.paPowerCount = data.count
        addRow(txModel, txRow("ld-a", values))
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": "ld-a" })
        compare(powerRows(liveData.getPaPowerLevelModel()), JSON.stringify(data.rows))
        verify(liveData.getPaPowerLevelValue(3) === data.value3)
        verify(liveData.getPaPowerLevelValue(6) === undefined)
    }

    function test_powerLevelChangeUpdatesItsRow() {
        addRow(txModel, txRow("ld-a", { "paPowerCount": 3, "paPowerLevel1": 10, "paPowerLevel2": 25,
                                        "paPowerLevel3": 50, "paPowerLevel5": 200 }))
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": "ld-a" })
        updateRow(txModel, "ld-a", { "paPowerLevel2": 30 })
        compare(powerRows(liveData.getPaPowerLevelModel()), JSON.stringify([[10, 1], [30, 2], [50, 3]]))
        updateRow(txModel, "ld-a", { "paPowerLevel5": 250 })
        compare(liveData.getPaPowerLevelModel().count, 3)
        compare(liveData.getPaPowerLevelValue(2), 30)
    }

    function test_powerLevelModel_data() {
        return [
            { tag: "mode 2", count: 3, mode: 2, expected: 2 },
            { tag: "mode as text", count: 3, mode: "2", expected: undefined },
            { tag: "mode beyond the count", count: 3, mode: 4, expected: undefined },
            { tag: "mode undefined", count: 3, mode: undefined, expected: undefined },
            { tag: "mode null", count: 3, mode: null, expected: undefined },
            { tag: "negative count", count: -1, mode: 1, expected: undefined }
        ]
    }

    function test_powerLevelModel(data) {
        const levels = createTemporaryObject(powerLevelsComponent, testCase, { "count": data.count })
        verify(levels.getValue(data.mode) === data.expected, String(levels.getValue(data.mode)))
        verify(levels.createListElement(6) === undefined)
        compare(JSON.stringify(levels.createListElement(4)), JSON.stringify({ "value": 4, "mode": 4 }))
    }

    function test_rxChannelFollowsItsRow() {
        addRow(ReceiverStore.channelModel, { "modelUuid": "ld-u1|2", "id": attribute("2", "property"),
                                             "deviceId": attribute("R1", "property"),
                                             "deviceUuid": attribute("ld-u1", "property"),
                                             "family": attribute("axientReceiver", "property"),
                                             "active": attribute(true) })
        const liveData = createTemporaryObject(rxChannelComponent, testCase, { "unitUuid": "ld-u1", "channel": "2" })
        compare(liveData.uuid, "ld-u1|2")
        compare(liveData.isActive, true)
        liveData.setConfigRequest("flash", "ON")
        compare(dispatched.length, 1)
        compare(dispatched[0].type, "SetDeviceConfigRequest")
        compare(dispatched[0].message.szFamily, "axientReceiver")
        compare(dispatched[0].message.szDeviceId, "ld-u1")
        compare(JSON.stringify(dispatched[0].message.nestedItems), JSON.stringify({ "channels": "2" }))
        compare(dispatched[0].message.szItemKey, "flash")
        compare(dispatched[0].message.value, "ON")
        updateRow(ReceiverStore.channelModel, "ld-u1|2", { "active": false })
        compare(liveData.isActive, false)
    }

    // A value followed in C++ reads as Attributes.getValue reads the key's attribute map, follows
    // every change of the row and reads undefined without a source or a value.
    function test_liveValueFollowsItsRow_data() {
        const antennas = [{ "rssi": attribute(40) }, 7, { "id": attribute("B", "property") }]
        return [
            { tag: "status", items: { "audioLevelRms": attribute(55) }, key: "audioLevelRms", expected: 55 },
            { tag: "confirmed config", items: { "squelchValue": { "attributeType": "config", "value": 6 } },
              key: "squelchValue", expected: 6 },
            { tag: "pending config", items: { "squelchValue": { "attributeType": "config", "value": 6,
                                                                "requestedValue": 9 } },
              key: "squelchValue", expected: 9 },
            { tag: "pending text against number", items: { "squelchValue": { "attributeType": "config", "value": 6,
                                                                             "requestedValue": "6" } },
              key: "squelchValue", expected: "6" },
            { tag: "status ignores a request", items: { "audioLevelRms": { "attributeType": "status", "value": 1,
                                                                           "requestedValue": 2 } },
              key: "audioLevelRms", expected: 1 },
            { tag: "not a map", items: { "audioLevelRms": 55 }, key: "audioLevelRms", expected: undefined },
            { tag: "missing key", items: {}, key: "audioLevelRms", expected: undefined },
            { tag: "list entry", items: { "antennas": antennas }, key: "antennas", entry: 0, entryKey: "rssi",
              expected: 40 },
            { tag: "entry not a map", items: { "antennas": antennas }, key: "antennas", entry: 1, entryKey: "rssi",
              expected: undefined },
            { tag: "entry without the key", items: { "antennas": antennas }, key: "antennas", entry: 2,
              entryKey: "rssi", expected: undefined },
            { tag: "entry beyond the list", items: { "antennas": antennas }, key: "antennas", entry: 3,
              entryKey: "rssi", expected: undefined }
        ]
    }

    function test_liveValueFollowsItsRow(data) {
        const row = { "modelUuid": "ld-u1|2", "id": attribute("2", "property"),
                      "deviceUuid": attribute("ld-u1", "property"), "family": attribute("em373xReceiver", "property"),
                      "active": attribute(true) }
        addRow(ReceiverStore.channelModel, Object.assign(row, data.items))
        const liveData = createTemporaryObject(rxChannelComponent, testCase, { "unitUuid": "ld-u1", "channel": "2" })
        const value = createTemporaryObject(liveValueComponent, testCase, {
            "source": liveData.heldLiveData, "key": data.key, "entry": data.entry === undefined ? -1 : data.entry,
            "entryKey": data.entryKey || "" })
        compare(value.value, data.expected)
        // Without a source nothing is read.
        value.source = null
        compare(value.value, undefined)
    }

    function test_liveValueFollowsChanges() {
        addRow(ReceiverStore.channelModel, { "modelUuid": "ld-u1|2", "id": attribute("2", "property"),
                                             "deviceUuid": attribute("ld-u1", "property"),
                                             "family": attribute("axientReceiver", "property"),
                                             "active": attribute(true), "audioLedBitmap": attribute(3) })
        const liveData = createTemporaryObject(rxChannelComponent, testCase, { "unitUuid": "ld-u1", "channel": "2" })
        const value = createTemporaryObject(liveValueComponent, testCase, { "source": liveData.heldLiveData,
                                                                            "key": "audioLedBitmap" })
        const changes = createTemporaryObject(signalSpyComponent, testCase, { "target": value,
                                                                             "signalName": "valueChanged" })
        compare(value.value, 3)
        updateRow(ReceiverStore.channelModel, "ld-u1|2", { "audioLedBitmap": 255 })
        compare(value.value, 255)
        compare(changes.count, 1)
        // A change of another key leaves the value, and says nothing.
        updateRow(ReceiverStore.channelModel, "ld-u1|2", { "channelQuality": 4 })
        compare(changes.count, 1)
        // The row leaves: the value goes.
        removeRow(ReceiverStore.channelModel, "ld-u1|2")
        compare(value.value, undefined)
        compare(changes.count, 2)
    }

    function test_rxChannelWithoutUnitOrChannelFollowsNothing_data() {
        return [
            { tag: "no channel", unitUuid: "ld-u1", channel: "" },
            { tag: "no unit", unitUuid: "", channel: "2" }
        ]
    }

    function test_rxChannelWithoutUnitOrChannelFollowsNothing(data) {
        const liveData = createTemporaryObject(rxChannelComponent, testCase,
                                               { "unitUuid": data.unitUuid, "channel": data.channel })
        compare(liveData.uuid, "")
        compare(liveData.isActive, false)
        liveData.setConfigRequest("flash", "ON")
        compare(dispatched.length, 1, "no guard")
    }

    function test_rxUnitFlags_data() {
        return [
            { tag: "ON", quadversity: "ON", connected: true, expectQuadversity: true, expectConnected: true },
            { tag: "OFF", quadversity: "OFF", connected: false, expectQuadversity: false, expectConnected: false },
            { tag: "absent", quadversity: undefined, connected: undefined, expectQuadversity: false,
              expectConnected: false }
        ]
    }

    function test_rxUnitFlags(data) {
        const row = { "modelUuid": "ld-u1", "family": attribute("axientReceiver", "property") }
        if (data.quadversity !== undefined)
            row.quadversityMode = attribute(data.quadversity)
        if (data.connected !== undefined)
            row.connected = attribute(data.connected)
        addRow(ReceiverStore.unitModel, row)
        const liveData = createTemporaryObject(rxUnitComponent, testCase, { "uuid": "ld-u1" })
        compare(liveData.quadversityEnabled, data.expectQuadversity)
        compare(liveData.isConnected, data.expectConnected)
        liveData.setConfigRequest("flash", "ON")
        compare(dispatched.length, 1)
        compare(dispatched[0].message.szFamily, "axientReceiver")
        compare(dispatched[0].message.szDeviceId, "ld-u1")
        compare(JSON.stringify(dispatched[0].message.nestedItems), "{}")
    }

    function test_rxUnitWithoutUnit() {
        const liveData = createTemporaryObject(rxUnitComponent, testCase)
        compare(liveData.quadversityEnabled, false)
        compare(liveData.isConnected, false)
    }
}
