import QtQuick
import QtTest
import "qrc:/Components"

// A slider over a device value shows it only once the value and its limits are known, asks for a
// change only when a person moves it, and goes back to the reported value when the device does not
// take a change; the request watch behind it tells a change applied from one that was not. The
// slider asks through a stand-in for its live row; the tests start and end requests as the tracker
// would, naming the claims they take, but the claims are the tracker's own, and so is the time-out
// of a claim no request takes (on the tests' clock).
K7vTestCase {
    id: testCase

    name: "DeviceSlider"
    when: windowShown
    visible: true
    width: 400
    height: 300

    Component {
        id: sliderComponent

        DeviceSlider {
            x: 20
            y: 20
            width: 200
            height: 20
            handleSize: 20
            key: "audioGain"
        }
    }

    // The live row a slider asks through, as the slider sees it: it names a receiver channel and
    // records the requests it raises; while `raises` is false the device cannot be asked.
    Component {
        id: liveDataComponent

        QtObject {
            property bool raises: true
            property var raised: []

            function requestTarget() {
                return { "family": "axientReceiver", "deviceId": "rx1", "nestedItems": { "channels": "1" } }
            }

            function setConfigRequest(key, value) {
                if (!raises)
                    return false
                raised = raised.concat([value])
                return true
            }
        }
    }

    Component {
        id: windowComponent

        K7vWindow {
            readonly property alias watch: windowWatch
            // It holds no control, only what a watch needs: it owes none the keys (the runner's
            // focus guard).
            readonly property bool testHost: true

            width: 300
            height: 200
            visible: true

            Item {
                id: control

                anchors.fill: parent
            }

            DeviceRequestWatch {
                id: windowWatch

                control: control
            }
        }
    }

    // Ids of the requests the tests start as the tracker would; far from the tracker's own.
    property int nextRequestId: 1000000000

    // The tracker hands over a request for `requested` of `key`, as it does for each request a
    // store gives a controller, taking the claims of `watch` for it (none without a watch).
    function startRequest(key, requested, watch) {
        const claims = []
        if (watch) {
            for (const id in watch.claims) {
                if (watch.claims[id].key === key && watch.claims[id].value === requested)
                    claims.push(Number(id))
            }
        }
        const request = { "id": nextRequestId++, "family": "axientReceiver", "deviceId": "rx1",
                          "nestedItems": { "channels": "1" }, "key": key, "requested": requested,
                          "expected": requested, "outcome": "pending", "notice": "", "final": false,
                          "claims": claims }
        DeviceRequests.requestStarted(request)
        return request
    }

    // The tracker tells the request's outcome.
    function endRequest(request, outcome, notice, isFinal) {
        DeviceRequests.requestEnded(Object.assign({}, request, { "outcome": outcome, "notice": notice,
                                                                 "final": isFinal }))
    }

    SignalSpy {
        id: requestSpy

        signalName: "changeRequested"
    }

    SignalSpy {
        id: notAppliedSpy

        signalName: "notApplied"
    }

    function gain(value, extra) {
        return Object.assign({ "attributeType": "config", "value": value }, extra || {})
    }

    function limits(extra) {
        return Object.assign({ "valueMin": -18, "valueMax": 42, "valueStep": 1 }, extra || {})
    }

    function createSlider(attribute) {
        const liveData = createTemporaryObject(liveDataComponent, testCase)
        const slider = createTemporaryObject(sliderComponent, testCase, { "attribute": attribute,
                                                                          "liveData": liveData })
        verify(slider)
        requestSpy.clear()
        requestSpy.target = slider
        return slider
    }

    // The x of `value` on the slider's rail, in the slider's coordinates.
    function xOf(slider, value) {
        const travel = slider.availableWidth - slider.handle.width
        return slider.leftPadding + slider.handle.width / 2 + travel * (value - slider.from) / (slider.to - slider.from)
    }

    function shown(slider) {
        return slider.valueKnown ? [slider.from, slider.to, slider.value, slider.enabled] : "-"
    }

    function test_knownOnlyWithValueAndLimits_data() {
        return [
            { tag: "value before limits", steps: [gain(12), gain(12, limits())],
              shown: ["-", [-18, 42, 12, true]] },
            { tag: "limits before value", steps: [gain(undefined, limits()), gain(12, limits())],
              shown: ["-", [-18, 42, 12, true]] },
            { tag: "limits widened while shown", steps: [gain(12, limits({ "valueMax": 20 })), gain(30, limits())],
              shown: [[-18, 20, 12, true], [-18, 42, 30, true]] },
            { tag: "limits narrowed while shown", steps: [gain(12, limits()), gain(12, limits({ "valueMin": 0, "valueMax": 20 }))],
              shown: [[-18, 42, 12, true], [0, 20, 12, true]] },
            // A value the limits cannot hold is not shown clamped.
            { tag: "value outside its limits", steps: [gain(30, limits({ "valueMax": 10 })), gain(30, limits())],
              shown: ["-", [-18, 42, 30, true]] },
            { tag: "the device goes", steps: [gain(12, limits()), undefined], shown: [[-18, 42, 12, true], "-"] }
        ]
    }

    function test_knownOnlyWithValueAndLimits(data) {
        const slider = createSlider(data.steps[0])
        compare(shown(slider), data.shown[0])
        if (!slider.valueKnown) {
            verify(!slider.enabled)
            verify(!slider.handle.visible)
            verify(findChild(slider, "sliderUnknownText").visible)
        }
        slider.attribute = data.steps[1]
        compare(shown(slider), data.shown[1])
        compare(requestSpy.count, 0, "nothing is sent as values and limits arrive")
    }

    function test_pressWithoutMoveSendsNothing_data() {
        return [
            { tag: "on the handle", value: 12 },
            // The slider puts the handle's middle under the pointer: a click a few pixels off it
            // would otherwise move it.
            { tag: "on the handle, off its middle", value: 12, offset: 6 },
            { tag: "on the handle, left of its middle", value: 12, offset: -7 },
            { tag: "at the lower end", value: -18 },
            { tag: "at the upper end", value: 42 }
        ]
    }

    function test_pressWithoutMoveSendsNothing(data) {
        const slider = createSlider(gain(data.value, limits()))
        const x = xOf(slider, data.value) + (data.offset || 0)
        mousePress(slider, x, slider.height / 2)
        verify(slider.pressed)
        mouseRelease(slider, x, slider.height / 2)
        verify(!slider.pressed)
        compare(requestSpy.count, 0)
        compare(slider.value, data.value)
    }

    function test_dragSendsTheValueShown() {
        const slider = createSlider(gain(12, limits()))
        const y = slider.height / 2
        mousePress(slider, xOf(slider, 12), y)
        for (const value of [14, 20, 30])
            mouseMove(slider, xOf(slider, value), y)
        compare(requestSpy.count, 0, "nothing sent while pressed")
        const released = slider.value
        verify(released !== 12)
        mouseRelease(slider, xOf(slider, 30), y)
        compare(requestSpy.count, 1)
        compare(requestSpy.signalArguments[0][0], released)
        compare(slider.value, released)
    }

    function test_dragBackToTheReportedValueSendsNothing() {
        const slider = createSlider(gain(12, limits()))
        const y = slider.height / 2
        mousePress(slider, xOf(slider, 12), y)
        mouseMove(slider, xOf(slider, 30), y)
        mouseMove(slider, xOf(slider, 12), y)
        mouseRelease(slider, xOf(slider, 12), y)
        compare(requestSpy.count, 0)
        compare(slider.value, 12)
    }

    function test_keySendsAtOnce() {
        const slider = createSlider(gain(12, limits()))
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(requestSpy.count, 1)
        compare(requestSpy.signalArguments[0][0], 13)
    }

    // The tracker follows the request from its hand-over; the slider goes back to the value the
    // device reported on every outcome but a confirmation, and tells nothing itself.
    function test_changeNotTakenGoesBack_data() {
        return [
            { tag: "confirmed", after: [gain(12, limits({ "requestedValue": 13 })), gain(13, limits())],
              outcome: "confirmed", final: true, shown: 13, notApplied: false },
            { tag: "unconfirmed", after: [gain(12, limits({ "requestedValue": 13 })), gain(12, limits())],
              outcome: "unconfirmed", final: false, shown: 12, notApplied: true },
            { tag: "device gone", after: [gain(12, limits({ "requestedValue": 13 })), undefined],
              outcome: "unconfirmed", final: false, shown: "-", notApplied: true },
            { tag: "not sendable", after: [], outcome: "notSendable", final: true, shown: 12, notApplied: true }
        ]
    }

    function test_changeNotTakenGoesBack(data) {
        const slider = createSlider(gain(12, limits()))
        notAppliedSpy.clear()
        notAppliedSpy.target = slider.requestWatch
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(requestSpy.count, 1)
        verify(slider.requestWatch.awaiting)
        compare(slider.liveData.raised, [13])
        const request = startRequest("audioGain", 13, slider.requestWatch)
        compare(slider.value, 13, "the person's choice stays while the device is asked")
        for (const attribute of data.after)
            slider.attribute = attribute
        endRequest(request, data.outcome, "", data.final)
        compare(notAppliedSpy.count, data.notApplied ? 1 : 0)
        compare(shown(slider) === "-" ? "-" : slider.value, data.shown)
        verify(!slider.requestWatch.awaiting)
    }

    // Keys pressed while a request is under way move the handle; the latest value is sent once that
    // request ends, whichever way it ends, unless the device already has it or has gone. The presses
    // come before the request shows up as pending on the attribute, or while it is pending.
    function test_keysWhileARequestIsUnderWay_data() {
        const threeRight = [Qt.Key_Right, Qt.Key_Right, Qt.Key_Right]
        return [
            { tag: "handed over, then confirmed", seenPending: false, keys: threeRight, ends: gain(13, limits()),
              outcome: "confirmed", sent: [13, 15], shown: 15 },
            { tag: "pending, then confirmed", seenPending: true, keys: threeRight, ends: gain(13, limits()),
              outcome: "confirmed", sent: [13, 15], shown: 15 },
            { tag: "pending, then expired", seenPending: true, keys: threeRight, ends: gain(12, limits()),
              outcome: "unconfirmed", sent: [13, 15], shown: 15 },
            { tag: "back to the value confirmed", seenPending: true, keys: [Qt.Key_Right, Qt.Key_Right, Qt.Key_Left],
              ends: gain(13, limits()), outcome: "confirmed", sent: [13], shown: 13 },
            { tag: "device gone", seenPending: true, keys: threeRight, ends: undefined, outcome: "unconfirmed",
              sent: [13], shown: "-" }
        ]
    }

    function test_keysWhileARequestIsUnderWay(data) {
        const slider = createSlider(gain(12, limits()))
        slider.forceActiveFocus()
        keyClick(data.keys[0])
        if (data.seenPending)
            slider.attribute = gain(12, limits({ "requestedValue": 13 }))
        for (const key of data.keys.slice(1)) {
            verify(slider.enabled, "a slider with a request under way takes keys")
            keyClick(key)
        }
        const last = data.keys.reduce((value, key) => value + (key === Qt.Key_Right ? 1 : -1), 12)
        compare(slider.value, last, "the handle follows every key")
        compare(requestSpy.count, 1, "one request at a time")
        const request = startRequest("audioGain", 13, slider.requestWatch)
        if (!data.seenPending)
            slider.attribute = gain(12, limits({ "requestedValue": 13 }))
        compare(slider.value, last)
        slider.attribute = data.ends
        endRequest(request, data.outcome, "", data.outcome !== "unconfirmed")
        tryVerify(() => !slider.heldTimer.running)
        compare(requestSpy.signalArguments.map(args => args[0]), data.sent)
        compare(slider.liveData.raised, data.sent)
        compare(shown(slider) === "-" ? "-" : slider.value, data.shown)
    }

    // A request the live row raises but no store hands over (dropped on its way) holds the slider
    // up to the request time-out, then the latest value goes; one the live row does not raise at
    // all (the device cannot be asked now) holds nothing.
    function test_requestNeverHandedOver_data() {
        return [
            { tag: "raised, then dropped", raises: true, heldFor: 10000, raised: [13, 15] },
            { tag: "not raised", raises: false, heldFor: 0, raised: [] }
        ]
    }

    function test_requestNeverHandedOver(data) {
        const slider = createSlider(gain(12, limits()))
        slider.liveData.raises = data.raises
        notAppliedSpy.clear()
        notAppliedSpy.target = slider.requestWatch
        slider.forceActiveFocus()
        keyClick(Qt.Key_Right)
        compare(slider.requestUnderWay, data.heldFor > 0)
        if (data.heldFor > 0) {
            keyClick(Qt.Key_Right)
            keyClick(Qt.Key_Right)
            TestDevices.advanceClock(data.heldFor - 1)
            verify(slider.requestUnderWay, "held until the request time-out")
            compare(slider.liveData.raised, [13])
            TestDevices.advanceClock(1)
            compare(notAppliedSpy.count, 1)
            tryVerify(() => slider.liveData.raised.length === 2)
            verify(slider.requestUnderWay, "the value held is asked for")
        } else {
            compare(slider.value, 12, "back at the value reported")
        }
        compare(slider.liveData.raised, data.raised)
    }

    // A watch takes as its own only the requests started for what was asked through it, tells
    // each outcome the tracker has words for once, in the window of the item acted on, and a late
    // confirmation once more.
    function test_outcomesAreToldInTheWindow() {
        const window = createTemporaryObject(windowComponent, testCase)
        verify(window)
        const toast = findChild(window.contentItem, "toastMessage")
        const label = findChild(toast, "toastLabel")
        const fades = createTemporaryObject(fadeSpyComponent, testCase, { "target": findChild(toast, "fadeSequence") })
        compare(label.text, "")
        window.watch.claim("axientReceiver", "rx1", { "channels": "1" }, "audioGain", 5)
        // Another view's request of the same value, which the tracker gave no claim of this watch.
        const other = startRequest("audioGain", 5)
        const own = startRequest("audioGain", 5, window.watch)
        verify(window.watch.awaiting)
        endRequest(other, "unconfirmed", "The change is not confirmed: the device has not answered yet.", false)
        compare(fades.count, 0, "another control's request is not told here")
        endRequest(own, "unconfirmed", "The change is not confirmed: the device has not answered yet.", false)
        compare(label.text, "The change is not confirmed: the device has not answered yet.")
        compare(fades.count, 1)
        verify(!window.watch.awaiting)
        endRequest(own, "applied", "The change was applied: the device has confirmed it.", true)
        compare(label.text, "The change was applied: the device has confirmed it.")
        compare(fades.count, 2)
        endRequest(own, "applied", "The change was applied: the device has confirmed it.", true)
        compare(fades.count, 2, "a request that ended is told no more")
    }

    // A confirmation, and a name the product takes none of, tell nothing.
    function test_outcomesWithoutWordsTellNothing_data() {
        return [
            { tag: "confirmed", outcome: "confirmed", notApplied: 0 },
            { tag: "name to a product that takes none", outcome: "notSendable", notApplied: 1 }
        ]
    }

    function test_outcomesWithoutWordsTellNothing(data) {
        const window = createTemporaryObject(windowComponent, testCase)
        const toast = findChild(window.contentItem, "toastMessage")
        const fades = createTemporaryObject(fadeSpyComponent, testCase, { "target": findChild(toast, "fadeSequence") })
        notAppliedSpy.clear()
        notAppliedSpy.target = window.watch
        window.watch.claim("axientReceiver", "rx1", { "channels": "1" }, "name", "Lead")
        endRequest(startRequest("name", "Lead", window.watch), data.outcome, "", true)
        compare(fades.count, 0)
        compare(notAppliedSpy.count, data.notApplied)
        verify(!window.watch.awaiting)
    }

    Component {
        id: fadeSpyComponent

        SignalSpy {
            signalName: "started"
        }
    }
}
