import QtQuick
import QtTest
import K7vViewHelpers

// A request a view holds back: sent by send() or as it is destroyed, each argument as the type the
// method takes, once; a method that does not fit is refused with a warning. Sent as it is destroyed,
// it runs no handler of its own.
K7vTestCase {
    id: testCase

    property var received: []
    property int pendingChanges: 0

    name: "PendingRequest"

    QtObject {
        id: requestTarget

        signal request(string name, int level, var value)

        onRequest: (name, level, value) => testCase.received.push([name, level, value])
    }

    Component {
        id: requestComponent

        PendingRequest {
            target: requestTarget
            method: "request"

            onPendingChanged: testCase.pendingChanges++
        }
    }

    function init() {
        received = []
        pendingChanges = 0
    }

    function test_sentOnceWithTheMethodsTypes() {
        const request = createTemporaryObject(requestComponent, testCase,
                                              { "arguments": ["Vox", "7", { "text": "q" }] })
        compare(request.send(), false, "nothing pending")
        request.pending = true
        compare(request.send(), true)
        compare(request.pending, false)
        compare(request.send(), false)
        compare(received.length, 1)
        compare(received[0][0], "Vox")
        verify(received[0][1] === 7)
        compare(received[0][2].text, "q")
    }

    function test_sentWhenDestroyedWhilePending_data() {
        return [
            { tag: "pending", pending: true, sent: 1 },
            { tag: "not pending", pending: false, sent: 0 }
        ]
    }

    function test_sentWhenDestroyedWhilePending(data) {
        const request = requestComponent.createObject(testCase, { "arguments": ["Lead", 2, null],
                                                                  "pending": data.pending })
        const changes = pendingChanges
        request.destroy()
        tryVerify(() => received.length === data.sent, 30000)
        wait(0)
        compare(received.length, data.sent)
        compare(pendingChanges, changes, "no handler runs as it goes")
    }

    function test_aMethodThatDoesNotFitIsRefused_data() {
        return [
            { tag: "no such method", method: "missing", arguments: ["a", 1, 2], warning: /has no method missing/ },
            { tag: "too few arguments", method: "request", arguments: ["a"], warning: /has no method request/ },
            { tag: "not a number", method: "request", arguments: ["a", "loud", 2], warning: /argument 1 of request/ }
        ]
    }

    function test_aMethodThatDoesNotFitIsRefused(data) {
        const request = createTemporaryObject(requestComponent, testCase,
                                              { "method": data.method, "arguments": data.arguments, "pending": true })
        ignoreWarning(data.warning)
        compare(request.send(), false)
        compare(request.pending, false)
        compare(received, [])
    }
}
