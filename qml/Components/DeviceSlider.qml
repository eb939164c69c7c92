import QtQuick
import K7vShared

// A slider over one value of a device. It shows the value only once the device has reported both
// the value and its limits, in whichever order they arrive, and is disabled with a dash until then:
// a made-up range would clamp the value, and the next click would send the clamped one. The range
// is set before the value, so a change of limits never clamps what the device reported.
// It asks for a change (`changeRequested`) only when a person moved it: a drag or a click on the
// rail, once, at release; a key or the wheel at once. A press that ends where it began, a value or a
// range arriving, or the view being made send nothing. While a request is pending it shows the
// requested value; when the device does not take a change the slider goes back to the value the
// device reported (the live row the request went through tells the person).
K7vSlider {
    id: control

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
        value = requestWatch.awaiting && !Attributes.isRequestPending(attribute) && isNumber(sent) ? sent : reported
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
        if (!known || value === shownValue) {
            showReported()
            return
        }
        const requested = value
        requestWatch.sent(requested)
        changeRequested(requested)
    }

    valueKnown: known
    enabled: known && allowed && !requestPending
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
