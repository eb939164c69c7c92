import QtQuick
import K7vShared

// A slider over one value of a device. It shows the value only once the device has reported both
// the value and its limits, in whichever order they arrive, and is disabled with a dash until then:
// a made-up range would clamp the value, and the next click would send the clamped one. The range
// is set before the value, so a change of limits never clamps what the device reported.
// It asks for a change of the item `key` through its live row `liveData` (and tells it,
// `changeRequested`) only when a person moved it: a drag or a click on the rail, once, at release;
// a key or the wheel at once. A press that ends where it began, a value or a range arriving, or the
// view being made send nothing. While a request is pending it shows the requested value; when the
// device does not take a change, or the change was not handed over after all, the slider goes back
// to the value the device reported (the live row the request went through tells the person).
// It takes every key and drag while a request is under way (handed over and not yet ended): the
// handle follows, and the latest value is held and sent once that request ends, since the device
// takes one request of a value at a time. A value held is dropped when the device goes. It follows
// its own requests only, by device, item and id, so another view of the same item (a strip's slider
// and the settings window's) never keeps it waiting.
K7vSlider {
    id: control

    // The live row the slider asks through (TxLiveData, RxChannelLiveData or RxUnitLiveData): it
    // names the device and raises the request. Without one a change is only told (changeRequested).
    property var liveData: null
    // The item of the device the slider is over.
    property string key: ""
    // The device's attribute map: "value", "valueMin", "valueMax", "valueStep", "requestedValue".
    property var attribute: undefined
    // Whatever else must hold for a change to be asked (in range, authorised, not locked).
    property bool allowed: true
    // False once the device (or its channel) is no longer heard: a pending change is then lost.
    property bool deviceThere: true
    // The value shown: the requested one while a request is pending.
    readonly property var shownValue: Attributes.getValue(attribute)
    readonly property var minimum: Attributes.getValueMin(attribute)
    readonly property var maximum: Attributes.getValueMax(attribute)
    readonly property var step: Attributes.getValueStep(attribute)
    readonly property bool requestPending: Attributes.isRequestPending(attribute)
    // A request sent and not yet ended: handed over, pending on the device, or waiting for its answer.
    readonly property bool requestUnderWay: requestPending || requestWatch.awaiting
    // The person's latest value while a request is under way, sent when it ends; undefined when none.
    property var heldValue: undefined
    // Sends the value held on the next pass of the event loop: the request ends inside the watch's
    // own bookkeeping, which a new request must not enter.
    readonly property Timer heldTimer: Timer {
        interval: 0
        onTriggered: control.sendHeld()
    }
    readonly property bool known: holds(shownValue, minimum, maximum)
    // Set while the press under way has moved the handle.
    property bool movedByPress: false
    // Whether the press under way began on the handle where it stood, and how far the pointer has
    // gone from where it was pressed: a click on the handle moves nothing, though the slider puts
    // the handle's middle under the pointer.
    property bool pressedOnHandle: false
    property real pressTravel: 0
    readonly property DeviceRequestWatch requestWatch: DeviceRequestWatch {
        attribute: control.attribute
        deviceThere: control.deviceThere
        control: control
        // The live row the request goes through tells the person.
        silent: true
        onNotApplied: control.showReported()
    }

    signal changeRequested(real value)

    function isNumber(value) {
        return typeof value === "number" && isFinite(value)
    }

    // Whether limits `low` and `high` are known and hold the value `reported`.
    function holds(reported, low, high) {
        return isNumber(reported) && isNumber(low) && isNumber(high) && low <= reported && reported <= high
    }

    // Shows what the device reported; a press under way keeps the person's position. Reads the
    // attribute itself, never the properties bound to it: those are brought up to date one by one,
    // and a call between two of them (the device going) would see a value gone but still "known".
    function showReported() {
        const reported = Attributes.getValue(attribute)
        const low = Attributes.getValueMin(attribute)
        const high = Attributes.getValueMax(attribute)
        if (pressed || !holds(reported, low, high))
            return
        const increment = Attributes.getValueStep(attribute)
        from = low
        to = high
        stepSize = isNumber(increment) && increment > 0 ? increment : 1
        const sent = requestWatch.sentValue
        value = isNumber(heldValue) ? heldValue
              : requestWatch.awaiting && !Attributes.isRequestPending(attribute) && isNumber(sent) ? sent : reported
    }

    // Whether `x` (in the slider's coordinates) lies on the handle as it stands for the reported value.
    function onHandle(x) {
        if (!known || maximum <= minimum)
            return false
        const travel = availableWidth - handle.width
        const fraction = (shownValue - minimum) / (maximum - minimum)
        const left = leftPadding + travel * (mirrored ? 1 - fraction : fraction)
        return x >= left && x <= left + handle.width
    }

    function requestChange() {
        if (requestUnderWay) {
            heldValue = value
            return
        }
        if (!known || value === shownValue) {
            showReported()
            return
        }
        send(value)
    }

    // Claims the request before the live row raises it, which may hand it over at once; one the
    // row does not raise (the device cannot be asked now) is not waited for.
    function send(requested) {
        if (liveData !== null && liveData !== undefined) {
            const target = liveData.requestTarget()
            const claim = requestWatch.claim(target.family, target.deviceId, target.nestedItems, key, requested)
            if (!liveData.setConfigRequest(key, requested)) {
                requestWatch.withdraw(claim)
                showReported()
            }
        }
        changeRequested(requested)
    }

    // The request under way has ended: the value held, if any, goes now unless the device already
    // reports it or has gone. Reads the attribute itself (see showReported).
    function sendHeld() {
        if (requestUnderWay || heldValue === undefined)
            return
        const held = heldValue
        heldValue = undefined
        const reported = Attributes.getValue(attribute)
        if (deviceThere && holds(reported, Attributes.getValueMin(attribute), Attributes.getValueMax(attribute))
                && held !== reported && !Attributes.isRequestPending(attribute))
            send(held)
        else
            showReported()
    }

    valueKnown: known
    enabled: known && allowed
    // Until the first report the range is one that clamps nothing to a value a click could send.
    from: 0
    to: 1
    value: 0

    Component.onCompleted: showReported()
    onShownValueChanged: showReported()
    onMinimumChanged: showReported()
    onMaximumChanged: showReported()
    onStepChanged: showReported()
    onKnownChanged: showReported()
    onRequestUnderWayChanged: {
        if (!requestUnderWay && heldValue !== undefined)
            heldTimer.restart()
    }
    onDeviceThereChanged: {
        if (!deviceThere)
            heldValue = undefined
    }
    onPressedChanged: {
        if (pressed) {
            movedByPress = false
            pressTravel = 0
            pressedOnHandle = horizontal && pressPointer.active && onHandle(pressPointer.point.pressPosition.x)
        } else {
            if (movedByPress && !(pressedOnHandle && pressTravel < Qt.styleHints.startDragDistance))
                requestChange()
            else
                showReported()
            movedByPress = false
        }
    }
    // Follows the pointer of a press beside the slider, which keeps the press.
    PointHandler {
        id: pressPointer

        acceptedButtons: Qt.LeftButton
        onTranslationChanged: control.pressTravel = Math.max(control.pressTravel, Math.abs(translation.x))
    }

    onMoved: {
        if (pressed)
            movedByPress = true
        else
            requestChange()
    }
}
