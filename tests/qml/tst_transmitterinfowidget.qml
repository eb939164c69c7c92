import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// The transmitter's info tab over the transmitter store's own list: the rows that show follow the
// model, and each value is drawn as the tab formats it, "-" for an absent one.
K7vTestCase {
    id: testCase

    readonly property var txModel: TransmitterStore.connectedTransmitters
    property var addedIds: []
    property int nextId: 9200
    // What the rows show unless a test says otherwise.
    readonly property var reported: ({ "firmwareVersion": "1.2.3", "firmwareSideVersion": "0.9",
                                       "hardwareVersion": "B", "mcuTemperature": 31, "batteryTemperature": 24,
                                       "batteryVoltage": 4200, "encryptionEnabled": true })

    name: "TransmitterInfoWidget"
    when: windowShown
    visible: true
    width: 300
    height: 300

    Component {
        id: txComponent

        TxLiveData {}
    }

    Component {
        id: widgetComponent

        MivoTransmitterInfoWidget {
            width: 90
            height: 111
        }
    }

    function attribute(value) {
        return { "attributeType": "status", "value": value }
    }

    // A transmitter row as the store publishes it; keys left out are absent.
    function addTransmitter(values) {
        const id = String(nextId++)
        const row = { "modelUuid": id, "id": attribute(id), "family": attribute("mivoTransmitter"),
                      "inMivoRange": attribute(true), "rowSelected": false }
        for (const key in values)
            row[key] = attribute(values[key])
        txModel.append(row)
        addedIds.push(id)
        return id
    }

    function updateTransmitter(id, values) {
        const changed = {}
        for (const key in values)
            changed[key] = attribute(values[key])
        txModel.setProperties(txModel.indexOf("modelUuid", id), changed)
    }

    function createWidget(values) {
        const liveData = createTemporaryObject(txComponent, testCase, { "uuid": addTransmitter(values) })
        return createTemporaryObject(widgetComponent, testCase, { "txLiveData": liveData })
    }

    // "label=value" of each shown row, in the order of the table.
    function shownRows(widget) {
        const column = findChild(widget, "rowColumn")
        const rows = []
        for (let index = 0; index < column.children.length; ++index) {
            const row = column.children[index]
            if (row.visible && row.objectName.startsWith("infoRow_"))
                rows.push(findChild(row, "labelText").text + "=" + findChild(row, "valueText").text)
        }
        return rows
    }

    function valueOfRow(widget, label) {
        const row = findChild(widget, "infoRow_" + label)
        verify(row !== null, label)
        return row.visible ? findChild(row, "valueText").text : undefined
    }

    function cleanup() {
        for (const id of addedIds) {
            const row = txModel.indexOf("modelUuid", id)
            if (row >= 0)
                txModel.remove(row, 1)
        }
        addedIds = []
    }

    function test_rowsFollowTheModel_data() {
        return [
            { tag: "no model", productId: undefined,
              rows: ["Series=-", "Firmware=1.2.3", "MCU Temp.=31C", "Batt. Voltage=4.20V"] },
            { tag: "KV-7010", productId: 0,
              rows: ["Series=KV-7010", "Firmware=1.2.3", "MCU Temp.=31C", "Batt. Voltage=4.20V"] },
            { tag: "KV-7020", productId: 1,
              rows: ["Series=KV-7020", "Firmware=1.2.3", "Side Firmware=0.9", "Hardware=B", "MCU Temp.=31C",
                     "Batt. Voltage=4.20V"] },
            { tag: "KV-RS40", productId: 2,
              rows: ["Series=KV-RS40", "Firmware=1.2.3", "MCU Temp.=31C", "Batt. Voltage=4.20V"] },
            { tag: "KV-MN30", productId: 3,
              rows: ["Series=KV-MN30", "Firmware=1.2.3", "MCU Temp.=31C", "Batt. Temp.=24C", "Batt. Voltage=4.20V",
                     "Encryption=Enabled"] },
            { tag: "KV-BT50", productId: 4,
              rows: ["Series=KV-BT50", "Firmware=1.2.3", "MCU Temp.=31C", "Batt. Temp.=24C", "Batt. Voltage=4.20V",
                     "Encryption=Enabled"] },
            { tag: "model 5", productId: 5,
              rows: ["Series=-", "Firmware=1.2.3", "MCU Temp.=31C", "Batt. Voltage=4.20V"] },
            { tag: "model as text", productId: "1",
              rows: ["Series=-", "Firmware=1.2.3", "MCU Temp.=31C", "Batt. Voltage=4.20V"] }
        ]
    }

    function test_rowsFollowTheModel(data) {
        const values = Object.assign({}, reported)
        if (data.productId !== undefined)
            values.productId = data.productId
        compare(shownRows(createWidget(values)), data.rows)
    }

    function test_valueTexts_data() {
        return [
            { tag: "3700 mV", key: "batteryVoltage", value: 3700, label: "Batt. Voltage", text: "3.70V" },
            { tag: "0 mV", key: "batteryVoltage", value: 0, label: "Batt. Voltage", text: "0.00V" },
            { tag: "leading number", key: "batteryVoltage", value: "3650mV", label: "Batt. Voltage", text: "3.65V" },
            { tag: "no leading number", key: "batteryVoltage", value: "abc", label: "Batt. Voltage", text: "-" },
            { tag: "no voltage", key: "batteryVoltage", value: undefined, label: "Batt. Voltage", text: "-" },
            { tag: "MCU at 0", key: "mcuTemperature", value: 0, label: "MCU Temp.", text: "0C" },
            { tag: "no MCU temperature", key: "mcuTemperature", value: null, label: "MCU Temp.", text: "-" },
            { tag: "battery at 0", key: "batteryTemperature", value: 0, label: "Batt. Temp.", text: "0C" },
            { tag: "encryption off", key: "encryptionEnabled", value: false, label: "Encryption", text: "Disabled" },
            { tag: "no encryption value", key: "encryptionEnabled", value: undefined, label: "Encryption", text: "-" },
            { tag: "no firmware", key: "firmwareVersion", value: undefined, label: "Firmware", text: "-" },
            // Device text is shown as it came.
            { tag: "firmware text", key: "firmwareVersion", value: "<b>2</b>", label: "Firmware", text: "<b>2</b>" }
        ]
    }

    function test_valueTexts(data) {
        const values = { "productId": 3 }
        if (data.value !== undefined)
            values[data.key] = data.value
        const widget = createWidget(values)
        compare(valueOfRow(widget, data.label), data.text)
        compare(findChild(findChild(widget, "infoRow_" + data.label), "valueText").textFormat, Text.PlainText)
    }

    function test_rowsFollowTheTransmitter() {
        const widget = createWidget({ "productId": 0, "batteryVoltage": 3700 })
        const id = addedIds[0]
        compare(shownRows(widget).length, 4)
        updateTransmitter(id, { "productId": 4, "batteryVoltage": 3650, "encryptionEnabled": false })
        compare(valueOfRow(widget, "Series"), "KV-BT50")
        compare(valueOfRow(widget, "Batt. Voltage"), "3.65V")
        compare(valueOfRow(widget, "Encryption"), "Disabled")
        compare(shownRows(widget).length, 6)
    }

    // Six rows fit in the strip's 111 pixels; a taller list scrolls.
    function test_scrollBarFollowsTheShownRows() {
        const widget = createWidget({ "productId": 3 })
        widget.height = 80
        const column = findChild(widget, "rowColumn")
        tryCompare(widget, "contentHeight", 84)
        compare(widget.ScrollBar.vertical.visible, true)
        compare(column.width, 90 - 5 - 9)
        updateTransmitter(addedIds[0], { "productId": 0 })
        // The column lays its rows out on the next frame.
        tryCompare(widget, "contentHeight", 56)
        compare(widget.ScrollBar.vertical.visible, false)
        compare(column.width, 90 - 5 - 5)
    }
}
