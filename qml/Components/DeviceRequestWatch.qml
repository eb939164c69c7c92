import QtQuick
import K7vShared

// Follows the change a person asked of one device value until the device has it. The request
// reaches the device through its controller's thread, shows up as pending on the attribute, and
// ends confirmed (the value is the one asked for) or not: it expired unanswered, the device went, or
// it never showed up as pending at all (the device was gone before the controller had the request).
// A change not applied is told once, in the window of `control`, and `notApplied` lets the control
// go back to the value the device reported.
QtObject {
    id: watch

    // The device's attributes (a live row, a list row's model) and the key of the value asked for
    // (`follow` sets it); or the attribute map of the value itself.
    property var attributes: undefined
    property string key: ""
    property var attribute: key !== "" && Utils.isValueValid(attributes) ? attributes[key] : undefined
    // False once the device (or its channel) is no longer heard.
    property bool deviceThere: true
    // The item acted on: the notice is shown in its window.
    property Item control: null
    // A watch that only follows the request: another one tells the person.
    property bool silent: false
    // A request that has not shown up as pending this long never reached the device.
    property int answerWaitMs: 3000
    readonly property bool awaiting: sentValue !== undefined
    property var sentValue: undefined
    property bool sawPending: false
    readonly property Timer answerTimer: Timer {
        interval: watch.answerWaitMs
        onTriggered: {
            if (watch.awaiting && !watch.sawPending)
                watch.finish(false)
        }
    }

    signal notApplied(var requested)

    function sameValue(first, second) {
        return first === second || JSON.stringify(first) === JSON.stringify(second)
    }

    // Called right after the request for `value` of the item `itemKey` was raised.
    function follow(itemKey, value) {
        key = itemKey
        sent(value)
    }

    // Called right after the request for `value` was raised.
    function sent(value) {
        sentValue = value
        sawPending = false
        answerTimer.restart()
        check()
    }

    // Reads the attribute itself, never a property bound to it: those are brought up to date one by
    // one, and a check between two of them would see a request ended but not yet its value.
    function check() {
        if (!awaiting)
            return
        if (!deviceThere || !Utils.isValueValid(attribute)) {
            finish(false)
        } else if (Attributes.isRequestPending(attribute)) {
            // The device records a request in its own form (a name in upper case): that is what
            // its report will hold.
            sentValue = Attributes.getRequestedValue(attribute)
            sawPending = true
            answerTimer.stop()
        } else if (sameValue(Attributes.getValue(attribute, false), sentValue)) {
            finish(true)
        } else if (sawPending) {
            finish(false)
        }
    }

    function finish(applied) {
        const requested = sentValue
        answerTimer.stop()
        sentValue = undefined
        sawPending = false
        if (applied)
            return
        if (!silent)
            tell()
        notApplied(requested)
    }

    function tell() {
        const text = qsTr("The change was not applied: the device did not take it.")
        // Every window of the app is a K7vWindow, which shows notices; a bare window shows none.
        const window = control !== null ? control.Window.window : null
        if (window !== null && typeof window["showToastMessage"] === "function") // qmllint disable
            window.showToastMessage(text, 4000) // qmllint disable
    }

    onAttributeChanged: check()
    onDeviceThereChanged: check()
}
