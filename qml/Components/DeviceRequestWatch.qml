import QtQuick

// Follows the changes a person asked of a device through one control (a live row, a list row, a
// slider), any number at once, and tells their outcome in the window of `control`. The outcome is
// the request tracker's (the context property DeviceRequests), which follows each request from its
// hand-over to the device's controller: this watch only knows which requests are its own and
// passes on what the tracker says. A request is its own when it starts for the key and value just
// asked here: at once when the dispatcher hands it over, or later when the dispatcher held it
// (while a session opens).
QtObject {
    id: watch

    // What the views that hold a watch bind; the outcome does not depend on them.
    property var attributes: undefined
    property string key: ""
    property var attribute: undefined
    property bool deviceThere: true
    // The item acted on: the outcome is told in its window.
    property Item control: null
    // A watch that only follows: another one tells the person.
    property bool silent: false
    // Whether a request asked here has not started yet or has no outcome yet.
    readonly property bool awaiting: claimCount > 0 || pendingCount > 0
    // The value last asked here, until its request ends; undefined when none.
    property var sentValue: undefined
    // The requests asked here that have not started yet: [{ "key", "value" }].
    property var claims: []
    property int claimCount: 0
    // The requests of this watch that have started and are not final, by id: { "key", "outcome" }.
    property var requests: ({})
    property int pendingCount: 0

    // The request for `requested` ended without the device taking it (yet): the control goes
    // back to the value the device reported.
    signal notApplied(var requested)
    // Every outcome of a request of this watch, as the tracker gives it (its QML form).
    signal ended(var request)

    function sameValue(first, second) {
        return first === second || JSON.stringify(first) === JSON.stringify(second)
    }

    // Called right before the request for `value` of the item `itemKey` is raised.
    function follow(itemKey, value) {
        key = itemKey
        sent(value)
    }

    // Called right before the request for `value` of the item `key` is raised.
    function sent(value) {
        sentValue = value
        claims = claims.concat([{ "key": key, "value": value }])
        claimCount = claims.length
    }

    function countPending() {
        let count = 0
        for (const id in requests) {
            if (requests[id].outcome === "pending")
                ++count
        }
        pendingCount = count
    }

    function onStarted(request) {
        const index = claims.findIndex(claim => (claim.key === "" || claim.key === request.key)
                                       && sameValue(claim.value, request.requested))
        if (index < 0)
            return
        const left = claims.slice()
        left.splice(index, 1)
        claims = left
        claimCount = claims.length
        const followed = Object.assign({}, requests)
        followed[request.id] = { "key": request.key, "outcome": "pending" }
        requests = followed
        countPending()
    }

    function onEnded(request) {
        if (requests[request.id] === undefined)
            return
        const followed = Object.assign({}, requests)
        if (request.final)
            delete followed[request.id]
        else
            followed[request.id] = { "key": request.key, "outcome": request.outcome }
        requests = followed
        countPending()
        if (!awaiting)
            sentValue = undefined
        if (!silent && request.notice !== "")
            tell(request.notice)
        ended(request)
        if (request.outcome !== "confirmed" && request.outcome !== "applied")
            notApplied(request.requested)
    }

    function tell(text) {
        // Every window of the app is a K7vWindow, which shows notices; a bare window shows none.
        const window = control !== null ? control.Window.window : null
        if (window !== null && typeof window["showToastMessage"] === "function") // qmllint disable
            window.showToastMessage(text, 4000) // qmllint disable
    }

    readonly property Connections tracker: Connections {
        target: typeof DeviceRequests !== "undefined" ? DeviceRequests : null // qmllint disable

        function onRequestStarted(request) {
            watch.onStarted(request)
        }

        function onRequestEnded(request) {
            watch.onEnded(request)
        }
    }
}
