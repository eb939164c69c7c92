import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// The session link ID editor over the real transmitter store, and the link state notice of one
// transmitter over a row of the store's transmitter list.
K7vTestCase {
    id: testCase

    // What reached the stores and what the panel signalled, in order.
    property var log: []
    readonly property var sessionAttributes: TransmitterStore.storeAttributeModel
    readonly property var txModel: TransmitterStore.connectedTransmitters
    property var savedLinkIdAttribute

    name: "LinkIdPanels"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            testCase.log.push({ "type": type, "message": message })
        }
    }

    Component {
        id: linkIdPanelComponent

        LinkIdNotificationPanel {
            width: 360
            onAccepted: testCase.log.push({ "type": "accepted" })
            onRejected: testCase.log.push({ "type": "rejected" })
        }
    }

    Component {
        id: txLiveDataComponent

        TxLiveData {}
    }

    Component {
        id: txPanelComponent

        TxLinkIdNotificationPanel {
            width: 220
        }
    }

    function setSessionLinkId(linkId) {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, linkId)
        compare(Attributes.getValue(sessionAttributes.linkId, false), linkId)
    }

    function init() {
        savedLinkIdAttribute = sessionAttributes.linkId
        setSessionLinkId(0)
        log = []
    }

    function cleanup() {
        sessionAttributes.linkId = savedLinkIdAttribute
        setSessionLinkId(0)
        const row = txModel.indexOf("modelUuid", "lp-tx")
        if (row >= 0)
            txModel.remove(row, 1)
    }

    function createPanel() {
        const panel = createTemporaryObject(linkIdPanelComponent, testCase)
        verify(panel)
        return panel
    }

    function types() {
        return log.map(entry => entry.type)
    }

    function typeInto(field, text) {
        field.forceActiveFocus()
        field.selectAll()
        keyClick(Qt.Key_Delete)
        for (const ch of text)
            keyClick(ch)
        compare(field.text, text)
    }

    function test_withoutLinkId() {
        const panel = createPanel()
        const field = findChild(panel, "linkIdField")
        compare(panel.sessionLinkId, 0)
        compare(field.text, "")
        compare(field.placeholderText, "-")
        verify(Qt.colorEqual(findChild(panel, "linkGlyph").color, Style.colors.yellowLEDColor))
        compare(findChild(panel, "acceptButton").enabled, false)
        compare(findChild(panel, "rangeHint").text, "Number between 1 and 65534")
        compare(field.maximumLength, 5)
        compare(panel.message.text, "")
        compare(panel.controlsLayout.y, panel.topPadding + panel.bottomPadding)
        compare(findChild(panel, "helpText").text,
                "Tessaphon, Gateway, and Transmitter Link ID need to match in order to secure and control a Transmitter")
        // The field takes at most five characters.
        typeInto(field, "12345")
        keyClick("6")
        compare(field.text, "12345")
    }

    function test_acceptableInput_data() {
        return [
            { tag: "empty", text: "", acceptable: false },
            { tag: "zero", text: "0", acceptable: false },
            { tag: "above the maximum", text: "65535", acceptable: false },
            { tag: "not a number", text: "12a", acceptable: false },
            // The validator lets these through; the store would read them as 0.
            { tag: "group separator", text: "1,234", acceptable: false },
            { tag: "German group separator", text: "1.234", acceptable: false },
            { tag: "sign", text: "+12", acceptable: false },
            { tag: "lowest", text: "1", acceptable: true },
            { tag: "highest", text: "65534", acceptable: true }
        ]
    }

    // Return in the field and Accept send only input the rule takes; anything else typed is told at
    // the field, which keeps the text. Accept is greyed only while the field is empty.
    function test_acceptableInput(data) {
        const panel = createPanel()
        const field = findChild(panel, "linkIdField")
        const mark = findChild(field, "refusalMark")
        field.text = data.text
        compare(findChild(panel, "acceptButton").enabled, data.text !== "")
        field.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(types(), data.acceptable ? ["SetStoreConfigRequest", "accepted"] : [])
        compare(field.text, data.text)
        compare(field.refusal !== "", !data.acceptable)
        compare(mark.visible, !data.acceptable)
        if (data.text === "")
            return
        field.refusal = ""
        mouseClick(findChild(panel, "acceptButton"))
        compare(types(), data.acceptable ? ["SetStoreConfigRequest", "accepted", "SetStoreConfigRequest", "accepted"]
                                         : [])
        compare(mark.visible, !data.acceptable)
        // A changed text takes the mark away.
        field.forceActiveFocus()
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_Backspace)
        verify(!mark.visible)
    }

    // The typed text goes to the store unchanged, then the panel reports it; the field and the
    // glyph follow the store.
    function test_acceptSendsTheTypedLinkId() {
        const panel = createPanel()
        const field = findChild(panel, "linkIdField")
        typeInto(field, "1234")
        mouseClick(findChild(panel, "acceptButton"))
        compare(types(), ["SetStoreConfigRequest", "accepted"])
        const message = log[0].message
        compare([message.szStoreId, message.nestedItems, message.szItem, message.value],
                ["transmitterStore", {}, "linkId", "1234"])
        compare(panel.sessionLinkId, 1234)
        verify(Qt.colorEqual(findChild(panel, "linkGlyph").color, Style.colors.greenLEDColor))
        // Typing leaves the field following the store.
        typeInto(field, "99")
        setSessionLinkId(77)
        compare(field.text, "77")
    }

    function test_randomFillsTheFieldAndSendsNothing() {
        const panel = createPanel()
        const field = findChild(panel, "linkIdField")
        const randomButton = findChild(panel, "randomButton")
        for (let i = 0; i < 200; ++i) {
            mouseClick(randomButton)
            const linkId = Number(field.text)
            verify(/^[1-9][0-9]*$/.test(field.text) && linkId >= 1 && linkId <= 65534, field.text)
            verify(field.acceptableInput)
        }
        compare(log, [])
        // The drawn number stays when the store changes, until Revert.
        const drawn = field.text
        setSessionLinkId(77)
        compare(field.text, drawn)
        log = []
        mouseClick(findChild(panel, "acceptButton"))
        compare(types(), ["SetStoreConfigRequest", "accepted"])
        compare(log[0].message.value, drawn)
    }

    function test_revert_data() {
        return [
            { tag: "no link ID", linkId: 0, shown: "", types: [] },
            { tag: "link ID set", linkId: 4321, shown: "4321", types: ["rejected"] }
        ]
    }

    // Revert shows the store's value again and follows it; it reports only with a link ID set.
    function test_revert(data) {
        setSessionLinkId(data.linkId)
        const panel = createPanel()
        const field = findChild(panel, "linkIdField")
        mouseClick(findChild(panel, "randomButton"))
        log = []
        mouseClick(findChild(panel, "revertButton"))
        compare(field.text, data.shown)
        compare(types(), data.types)
        setSessionLinkId(88)
        compare(field.text, "88")
    }

    // Without a maximum in the store's attribute the field takes 1 and 2 only.
    function test_noMaximum_data() {
        return [
            { tag: "1", text: "1", acceptable: true },
            { tag: "2", text: "2", acceptable: true },
            { tag: "3", text: "3", acceptable: false },
            { tag: "0", text: "0", acceptable: false }
        ]
    }

    // (As at the first start: the rule's top then follows its bottom, which once looped.)
    function test_noMaximum(data) {
        failOnWarning(/Binding loop/)
        sessionAttributes.linkId = { "attributeType": "config", "value": 0 }
        const panel = createPanel()
        const field = findChild(panel, "linkIdField")
        compare(field.maximumLength, 1)
        compare(findChild(panel, "rangeHint").text, "Number between 1 and 2")
        field.text = data.text
        compare(field.acceptableInput, data.acceptable)
    }

    // A transmitter row as the store publishes it.
    function addTransmitter(values) {
        const row = { "modelUuid": "lp-tx", "id": { "attributeType": "property", "value": "lp-tx" },
                      "family": { "attributeType": "property", "value": "mivoTransmitter" },
                      "inMivoRange": { "attributeType": "status", "value": true } }
        for (const key in values)
            row[key] = { "attributeType": key === "linkId" ? "config" : "status", "value": values[key] }
        txModel.append(row)
        const liveData = createTemporaryObject(txLiveDataComponent, testCase, { "uuid": "lp-tx" })
        compare(liveData.inRange, true)
        return createTemporaryObject(txPanelComponent, testCase, { "txLiveData": liveData })
    }

    function test_transmitterLinkMessages_data() {
        const highlight = text => "<font color=\"" + Style.colors.highlightColor + "\">" + text + "</font>"
        return [
            { tag: "cannot be secured", values: { "isSecured": false, "linkId": 0 }, linkButton: false,
              message: "Transmitter firmware does not support linking and can not be secured. Please update to the latest firmware to enable linking." },
            { tag: "unlinked", values: { "isSecured": true, "linkId": 0 }, linkButton: true,
              message: "Unsecured transmitter detected. Linking is strongly recommended to help protect against unauthorized control." },
            { tag: "linked elsewhere", values: { "isSecured": true, "linkId": 5 }, linkButton: false,
              message: "Unauthorized transmitter detected.<br><br>If known, use the " + highlight("Transmitter's Link ID")
                       + " as the " + highlight("Session Link ID") + ". Otherwise, the transmitter can be temporarily "
                       + "unsecured by inserting and removing the charger repeatedly until the Status light starts "
                       + "flashing Green/Red/Green." },
            { tag: "linked here", values: { "isSecured": true, "linkId": 7 }, linkButton: false, message: "All Good!" }
        ]
    }

    function test_transmitterLinkMessages(data) {
        setSessionLinkId(7)
        const panel = addTransmitter(data.values)
        compare(panel.message.text, data.message)
        compare(panel.message.textFormat, Text.RichText)
        compare(panel.controlsLayout.columns, 1)
        compare(findChild(panel, "linkButton").visible, data.linkButton)
    }

    // Link asks the transmitter to take the session's link ID.
    function test_linkButton() {
        setSessionLinkId(7)
        const panel = addTransmitter({ "isSecured": true, "linkId": 0 })
        log = []
        mouseClick(findChild(panel, "linkButton"))
        compare(types(), ["SetDeviceConfigRequest"])
        const message = log[0].message
        compare([message.szFamily, message.szDeviceId, message.nestedItems, message.szItemKey, message.value],
                ["mivoTransmitter", "lp-tx", {}, "linkId", 7])
    }
}
