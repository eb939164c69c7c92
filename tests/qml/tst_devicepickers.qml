import QtQuick
import QtTest
import K7vStyle
import "qrc:/"
import "qrc:/Components"

// The transmitter and receiver-channel singletons: display, parse and validate, identify, status,
// and the pick lists over the real stores' models. Actions are read as the dispatcher hands them on.
K7vTestCase {
    id: testCase

    property var dispatched: []
    readonly property var txModel: TransmitterStore.connectedTransmitters
    readonly property var rxChannelModel: ReceiverStore.channelModel
    readonly property var sessionAttributes: TransmitterStore.storeAttributeModel
    property var savedSessionLinkId
    property var addedRows: []

    name: "DevicePickers"

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.dispatched.push({ "type": type, "message": message })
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

    function attribute(value, type) {
        return { "attributeType": type || "status", "value": value }
    }

    // A row as a delegate sees it: each key to its attribute map.
    function rowOf(values) {
        const row = {}
        for (const key in values)
            row[key] = attribute(values[key], key === "linkId" || key === "powerMode" ? "config" : "status")
        return row
    }

    function setSessionLinkId(linkId) {
        sessionAttributes.linkId = linkId === undefined ? undefined : attribute(linkId, "config")
    }

    // Rows of one model share their keys, as the stores' rows do (a model takes its roles from the
    // first row it sees).
    function channelRow(uuid, deviceId, channel, active) {
        return { "modelUuid": uuid, "id": attribute(channel, "property"), "deviceId": attribute(deviceId, "property"),
                 "deviceUuid": attribute(uuid.split("|")[0], "property"),
                 "family": attribute("axientReceiver", "property"), "active": attribute(active) }
    }

    function transmitterRow(id, inRange) {
        return { "modelUuid": id, "id": attribute(id, "property"), "family": attribute("mivoTransmitter", "property"),
                 "inMivoRange": attribute(inRange), "linkId": attribute(0, "config"), "rowSelected": false }
    }

    function addRow(model, row) {
        model.append(row)
        addedRows.push([model, row.modelUuid])
    }

    function init() {
        dispatched = []
        addedRows = []
        savedSessionLinkId = sessionAttributes.linkId
    }

    function cleanup() {
        sessionAttributes.linkId = savedSessionLinkId
        for (const [model, id] of addedRows) {
            const row = model.indexOf("modelUuid", id)
            if (row >= 0)
                model.remove(row, 1)
        }
    }

    function test_transmitterStatus_data() {
        return [
            { tag: "out of range", row: { inMivoRange: false, powerMode: 1 }, session: 7, text: "Out of range",
              color: Style.colors.offLEDColor },
            { tag: "range unknown", row: { powerMode: 1 }, session: 7, text: "Out of range",
              color: Style.colors.offLEDColor },
            { tag: "out of range, linked elsewhere", row: { inMivoRange: false, linkId: 5 }, session: 7,
              text: "Out of range", color: Style.colors.offLEDColor },
            { tag: "linked elsewhere", row: { inMivoRange: true, linkId: 5, powerMode: 1 }, session: 7,
              text: "Unauthorized", color: Style.colors.errorColor },
            { tag: "not linked, session 7", row: { inMivoRange: true, linkId: 0, powerMode: 1 }, session: 7,
              text: "UHF on", color: Style.colors.highlightColor },
            { tag: "linked here", row: { inMivoRange: true, linkId: 7, powerMode: 0 }, session: 7, text: "Standby",
              color: Style.colors.white },
            { tag: "linked, no session", row: { inMivoRange: true, linkId: 5, powerMode: 1 }, session: undefined,
              text: "UHF on", color: Style.colors.highlightColor },
            { tag: "power mode text 1", row: { inMivoRange: true, powerMode: "1" }, session: 7, text: "Standby",
              color: Style.colors.white }
        ]
    }

    function test_transmitterStatus(data) {
        setSessionLinkId(data.session)
        const row = rowOf(data.row)
        compare(Transmitters.getStatusText(row), data.text)
        compare(Transmitters.getStatusColor(row), data.color)
    }

    function test_pendingPowerModeIsNotReported_data() {
        return [
            { tag: "pending on", value: 0, requested: 1, text: "Standby" },
            { tag: "pending standby", value: 1, requested: 0, text: "UHF on" }
        ]
    }

    function test_pendingPowerModeIsNotReported(data) {
        const row = rowOf({ inMivoRange: true })
        row.powerMode = { "attributeType": "config", "value": data.value, "requestedValue": data.requested }
        compare(Transmitters.getStatusText(row), data.text)
    }

    function test_transmitterPredicates_data() {
        return [
            { tag: "absent row", row: undefined, inRange: false, secured: false, linked: false, match: true,
              enabled: false },
            { tag: "empty row", row: {}, inRange: false, secured: false, linked: false, match: true, enabled: false },
            { tag: "in range, not linked", row: { inMivoRange: true, isSecured: true, linkId: 0 }, session: 7,
              inRange: true, secured: true, linked: false, match: false, enabled: true },
            { tag: "linked here", row: { inMivoRange: true, linkId: 7 }, session: 7, inRange: true, secured: false,
              linked: true, match: true, enabled: true },
            { tag: "linked elsewhere", row: { inMivoRange: true, linkId: 5 }, session: 7, inRange: true,
              secured: false, linked: true, match: false, enabled: false },
            { tag: "linked, no session", row: { inMivoRange: true, linkId: 5 }, session: undefined, inRange: true,
              secured: false, linked: true, match: true, enabled: true },
            { tag: "out of range", row: { inMivoRange: false, linkId: 0 }, session: 7, inRange: false, secured: false,
              linked: false, match: false, enabled: false }
        ]
    }

    function test_transmitterPredicates(data) {
        setSessionLinkId(data.session)
        const row = data.row === undefined ? undefined : rowOf(data.row)
        compare(Transmitters.isInRange(row), data.inRange)
        compare(Transmitters.isSecured(row), data.secured)
        compare(Transmitters.isLinked(row), data.linked)
        compare(Transmitters.hasSessionLinkIdMatch(row), data.match)
        compare(Transmitters.isIdentifyMeEnabled(row), data.enabled)
    }

    function test_transmitterIdentifyOnARow_data() {
        return [
            { tag: "in range", row: { inMivoRange: true, linkId: 0 }, sent: true },
            { tag: "out of range", row: { inMivoRange: false }, sent: false },
            { tag: "linked elsewhere", row: { inMivoRange: true, linkId: 5 }, sent: false }
        ]
    }

    function test_transmitterIdentifyOnARow(data) {
        setSessionLinkId(7)
        const row = rowOf(data.row)
        row.id = attribute("12", "property")
        row.family = attribute("mivoTransmitter", "property")
        Transmitters.identifyMe(row)
        if (!data.sent) {
            compare(dispatched.length, 0)
            return
        }
        compare(dispatched.length, 1)
        compare(dispatched[0].type, "SendDeviceCommandRequest")
        compare(dispatched[0].message.szFamily, "mivoTransmitter")
        compare(dispatched[0].message.szDeviceId, "12")
        compare(JSON.stringify(dispatched[0].message.nestedItems), "{}")
        compare(dispatched[0].message.szCommandKey, "identifyMe")
        compare(JSON.stringify(dispatched[0].message.payload), "{}")
    }

    function test_transmitterIdentifyOnALiveObject_data() {
        return [
            { tag: "in range", inRange: true, sent: true },
            { tag: "out of range", inRange: false, sent: false }
        ]
    }

    function test_transmitterIdentifyOnALiveObject(data) {
        setSessionLinkId(undefined)
        addRow(txModel, transmitterRow("dp-1", data.inRange))
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": "dp-1" })
        compare(Transmitters.isIdentifyMeEnabled(liveData), data.inRange)
        Transmitters.identifyMe(liveData)
        compare(dispatched.length, data.sent ? 1 : 0)
        if (data.sent)
            compare(dispatched[0].message.szDeviceId, "dp-1")
    }

    function test_transmitterTexts() {
        compare(Transmitters.formatDisplayText("12"), "12")
        compare(Transmitters.parseDisplayText("12"), "12")
        compare(Transmitters.getDisplayText(rowOf({ id: "12" })), "12")
        compare(Transmitters.getDisplayTextFromChannel(rowOf({ txId: "34" })), "34")
        compare(Transmitters.getDisplayTextFromLiveData({ "deviceAttributes": rowOf({ txId: "56" }) }), "56")
        compare(Transmitters.getDisplayTextFromLiveData({ "deviceAttributes": {} }), "")
        compare(Transmitters.getDisplayTextFromLiveData({ "deviceAttributes": rowOf({ txId: "" }) }), "")
        const map = { "value": 3 }
        verify(Transmitters.getValue(map) === map)
    }

    function test_transmitterValidate_data() {
        return [
            { tag: "an id", text: "12", accepted: true },
            { tag: "empty text clears", text: "", accepted: true },
            { tag: "absent", text: undefined, accepted: false }
        ]
    }

    function test_transmitterValidate(data) {
        testMessages.begin()
        const accepted = Transmitters.validateInputText("channel-1", data.text)
        const messages = testMessages.end()
        compare(accepted, data.accepted)
        if (!data.accepted) {
            compare(dispatched.length, 0)
            compare(messages.length, 1)
            compare(messages[0], "Invalid transmitter id format: undefined")
            return
        }
        compare(messages.length, 0)
        compare(dispatched.length, 1)
        compare(dispatched[0].type, "ChannelConfigSetRequest")
        compare(dispatched[0].message.szUuid, "channel-1")
        compare(dispatched[0].message.szItem, "txId")
        compare(dispatched[0].message.value, data.text)
    }

    function test_transmitterModelSortsIdsAsNumbers() {
        for (const id of ["10", "9", "100", "2"])
            addRow(txModel, transmitterRow(id, true))
        const ids = []
        for (let row = 0; row < Transmitters.model.count; ++row)
            ids.push(Transmitters.model.get(row).id.value)
        compare(ids.filter(id => ["2", "9", "10", "100"].includes(id)).join(" "), "2 9 10 100")
    }

    function test_receiverFormat_data() {
        return [
            { tag: "both", device: "R1", channel: "2", expected: "R1:2" },
            { tag: "no channel", device: "R1", channel: "", expected: "R1" },
            { tag: "no receiver", device: "", channel: "2", expected: "2" },
            { tag: "neither", device: "", channel: "", expected: "" },
            { tag: "absent", device: undefined, channel: null, expected: "" }
        ]
    }

    function test_receiverFormat(data) {
        compare(ReceiverChannels.formatDisplayText(data.device, data.channel), data.expected)
    }

    function test_receiverParse_data() {
        return [
            { tag: "both", text: "R1:2", expected: ["R1", "2"], message: "" },
            { tag: "separator only", text: ":", expected: ["", ""], message: "" },
            { tag: "empty text", text: "", expected: ["", ""], message: "" },
            { tag: "no channel", text: "R1:", expected: ["R1", ""], message: "" },
            { tag: "no separator", text: "R1", expected: null,
              message: "Cannot parse receiver id display text: R1" },
            { tag: "two separators", text: "R1:2:3", expected: null,
              message: "Cannot parse receiver id display text: R1,2,3" }
        ]
    }

    function test_receiverParse(data) {
        testMessages.begin()
        const parts = ReceiverChannels.parseDisplayText(data.text)
        const messages = testMessages.end()
        compare(JSON.stringify(parts), JSON.stringify(data.expected))
        compare(messages.join("\n"), data.message)
    }

    function test_receiverValidate_data() {
        return [
            { tag: "both", text: "R1:2", rxId: "R1", channel: "2" },
            { tag: "empty text clears", text: "", rxId: "", channel: "" },
            { tag: "separator clears", text: ":", rxId: "", channel: "" },
            { tag: "no separator", text: "R1", messages: ["Cannot parse receiver id display text: R1",
                                                            "Invalid receiver id format: null"] }
        ]
    }

    function test_receiverValidate(data) {
        testMessages.begin()
        const accepted = ReceiverChannels.validateInputText("channel-1", data.text)
        const messages = testMessages.end()
        if (data.messages !== undefined) {
            compare(accepted, false)
            compare(dispatched.length, 0)
            compare(JSON.stringify(messages), JSON.stringify(data.messages))
            return
        }
        compare(accepted, true)
        compare(dispatched.length, 2)
        compare(dispatched[0].type, "ChannelConfigSetRequest")
        compare(dispatched[0].message.szUuid, "channel-1")
        compare(dispatched[0].message.szItem, "rxId")
        compare(dispatched[0].message.value, data.rxId)
        compare(dispatched[1].message.szItem, "rxChannelNumber")
        compare(dispatched[1].message.value, data.channel)
    }

    function test_receiverTexts() {
        compare(ReceiverChannels.idsSeparator, ":")
        compare(ReceiverChannels.getDisplayText(rowOf({ deviceId: "R1", id: "2" })), "R1:2")
        compare(ReceiverChannels.getDisplayTextFromChannel(rowOf({ rxId: "R3", rxChannelNumber: "4" })), "R3:4")
        compare(ReceiverChannels.getDisplayTextFromChannel(rowOf({ rxId: "R3" })), "R3")
        compare(ReceiverChannels.getDisplayTextFromLiveData({ "deviceAttributes": rowOf({ rxChannelNumber: "4" }) }),
                "4")
        compare(ReceiverChannels.getDisplayTextFromLiveData({ "deviceAttributes": {} }), "")
    }

    function test_receiverIdentifyEnabled_data() {
        return [
            { tag: "absent", row: undefined, enabled: false },
            { tag: "no active value", row: {}, enabled: false },
            { tag: "inactive", row: { active: false }, enabled: false },
            { tag: "active", row: { active: true }, enabled: true }
        ]
    }

    function test_receiverIdentifyEnabled(data) {
        compare(ReceiverChannels.isIdentifyMeEnabled(data.row === undefined ? undefined : rowOf(data.row)),
                data.enabled)
    }

    function test_receiverIdentify_data() {
        return [
            { tag: "row", live: false },
            { tag: "live object", live: true }
        ]
    }

    function test_receiverIdentify(data) {
        const values = channelRow("dp-u1|3", "R1", "3", true)
        let target = values
        if (data.live) {
            addRow(rxChannelModel, values)
            target = createTemporaryObject(rxChannelComponent, testCase, { "unitUuid": "dp-u1", "channel": "3" })
            compare(ReceiverChannels.isIdentifyMeEnabled(target), true)
        }
        ReceiverChannels.identifyMe(target)
        compare(dispatched.length, 1)
        compare(dispatched[0].type, "SetDeviceConfigRequest")
        compare(dispatched[0].message.szFamily, "axientReceiver")
        compare(dispatched[0].message.szDeviceId, "dp-u1")
        compare(JSON.stringify(dispatched[0].message.nestedItems), JSON.stringify({ "channels": "3" }))
        compare(dispatched[0].message.szItemKey, "flash")
        compare(dispatched[0].message.value, "ON")
    }

    function test_receiverModelHidesInactiveChannels() {
        const rows = [["dp-b|2", "B", "2", true], ["dp-a|10", "A", "10", true], ["dp-a|2", "A", "2", true],
                      ["dp-a|3", "A", "3", false], ["dp-b|1", "B", "1", true]]
        for (const [uuid, deviceId, channel, active] of rows)
            addRow(rxChannelModel, channelRow(uuid, deviceId, channel, active))
        const shown = []
        for (let row = 0; row < ReceiverChannels.model.count; ++row) {
            const entry = ReceiverChannels.model.get(row)
            if (entry.modelUuid.startsWith("dp-"))
                shown.push(entry.deviceId.value + ":" + entry.id.value)
        }
        compare(shown.join(" "), "A:10 A:2 B:1 B:2")
        rxChannelModel.setProperties(rxChannelModel.indexOf("modelUuid", "dp-a|3"), { "active": attribute(true) })
        tryVerify(() => {
            for (let row = 0; row < ReceiverChannels.model.count; ++row) {
                if (ReceiverChannels.model.get(row).modelUuid === "dp-a|3")
                    return true
            }
            return false
        })
    }
}
