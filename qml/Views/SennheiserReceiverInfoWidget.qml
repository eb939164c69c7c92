import QtQuick
import K7vShared
import "../Components"
import ".."

// The info tab of an EM373x receiver channel: the receiver's model and firmware version as the unit
// reports them; an absent value shows "-".
DeviceInfoWidgetAbstract {
    id: infoWidget

    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
    readonly property string absentText: "-"

    function textOf(key) {
        const value = rxUnitLiveData === null ? undefined
                                              : Attributes.getValue(rxUnitLiveData.deviceAttributes[key])
        return Utils.isValueValid(value) ? String(value) : absentText
    }

    widgetData: [
        { "label": "Model", "value": () => infoWidget.textOf(Devices.rx.deviceModelKey), "visible": () => true },
        { "label": "Firmware", "value": () => infoWidget.textOf(Devices.rx.firmwareKey), "visible": () => true }
    ]
}
