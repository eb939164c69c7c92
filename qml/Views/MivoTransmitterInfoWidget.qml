import QtQuick
import K7vShared
import "../Components"
import ".."

// The info tab of a channel's Mivo transmitter: model, firmware, temperatures, battery voltage and
// encryption, as the transmitter reports them. Which rows show depends on the model: only the
// KV-7020 has a side firmware and a hardware version, only the KV-MN30 and KV-BT50 report a battery
// temperature and encryption. An absent value shows "-".
DeviceInfoWidgetAbstract {
    id: infoWidget

    required property TxLiveData txLiveData
    readonly property var productId: valueOf(Devices.tx.productIdKey)
    readonly property bool isKv7020: productId === Devices.tx.productIds.kv7020.id
    readonly property bool hasBatteryReport: productId === Devices.tx.productIds.kvmn30.id
                                             || productId === Devices.tx.productIds.kvbt50.id
    readonly property string absentText: "-"

    // The live object can go before the widget when their holder is destroyed.
    function valueOf(key) {
        return txLiveData === null ? undefined : Attributes.getValue(txLiveData.deviceAttributes[key])
    }

    function textOf(key) {
        const value = valueOf(key)
        return Utils.isValueValid(value) ? String(value) : absentText
    }

    function temperatureText(key) {
        const value = valueOf(key)
        return Utils.isValueValid(value) ? value + "C" : absentText
    }

    function seriesText() {
        const series = Devices.tx.displayAt(Devices.tx.productIdLookup, productId)
        return Utils.isValueValid(series) ? series : absentText
    }

    // Millivolts in, volts with two decimals out; only a leading number counts.
    function batteryVoltageText() {
        const value = valueOf(Devices.tx.batteryVoltageKey)
        if (!Utils.isValueValid(value))
            return absentText
        const millivolts = parseFloat(String(value))
        return Number.isNaN(millivolts) ? absentText : (millivolts / 1000).toFixed(2) + "V"
    }

    function encryptionText() {
        const value = valueOf(Devices.tx.encryptionEnabledKey)
        return Utils.isValueValid(value) ? (Boolean(value) ? "Enabled" : "Disabled") : absentText
    }

    widgetData: [
        { "label": "Series", "value": () => infoWidget.seriesText(), "visible": () => true },
        { "label": "Firmware", "value": () => infoWidget.textOf(Devices.tx.firmwareKey), "visible": () => true },
        { "label": "Side Firmware", "value": () => infoWidget.textOf(Devices.tx.firmwareSideKey),
          "visible": () => infoWidget.isKv7020 },
        { "label": "Hardware", "value": () => infoWidget.textOf(Devices.tx.hardwareKey),
          "visible": () => infoWidget.isKv7020 },
        { "label": "MCU Temp.", "value": () => infoWidget.temperatureText(Devices.tx.mcuTemperatureKey),
          "visible": () => true },
        { "label": "Batt. Temp.", "value": () => infoWidget.temperatureText(Devices.tx.batteryTemperatureKey),
          "visible": () => infoWidget.hasBatteryReport },
        { "label": "Batt. Voltage", "value": () => infoWidget.batteryVoltageText(), "visible": () => true },
        { "label": "Encryption", "value": () => infoWidget.encryptionText(),
          "visible": () => infoWidget.hasBatteryReport }
    ]
}
