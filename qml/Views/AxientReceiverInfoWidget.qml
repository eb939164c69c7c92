import QtQuick
import K7vShared
import "../Components"
import ".."

// The info tab of a channel's Axient receiver: the unit's model, firmware, RF band, encryption,
// quadversity and transmission mode, each as the receiver reports it; an absent value shows "-".
DeviceInfoWidgetAbstract {
    id: infoWidget

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
    readonly property string absentText: "-"

    // The live object can go before the widget when their holder is destroyed.
    function textOf(key) {
        const value = rxUnitLiveData === null ? undefined : rxUnitLiveData.valueOf(key)
        return Utils.isValueValid(value) ? String(value) : absentText
    }

    widgetData: [
        { "label": "Model", "value": () => infoWidget.textOf(Devices.rx.deviceModelKey), "visible": () => true },
        { "label": "Firmware", "value": () => infoWidget.textOf(Devices.rx.firmwareKey), "visible": () => true },
        { "label": "RF band", "value": () => infoWidget.textOf(Devices.rx.rfBandKey), "visible": () => true },
        { "label": "Encryption", "value": () => infoWidget.textOf(Devices.rx.encryptionModeKey),
          "visible": () => true },
        { "label": "Quadversity", "value": () => infoWidget.textOf(Devices.rx.quadversityModeKey),
          "visible": () => true },
        { "label": "Mode", "value": () => infoWidget.textOf(Devices.rx.transmissionModeKey), "visible": () => true }
    ]
}
