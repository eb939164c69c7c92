import QtQuick

// Follows the changes a person asked of a device through one control (a live row, a list row, a
// slider), any number at once, and tells their outcome in the window of `control`. The outcome is
// the request tracker's (the context property DeviceRequests), which follows each request from its
// hand-over to the device's controller: this watch only knows which requests are its own and
// passes on what the tracker says. It knows them by device, leaf and id: right before a request is
// raised the watch claims it for its device, leaf and value (claim), and the tracker names the
// claim in the request it takes it, at once when the dispatcher hands the request over or later
// when the dispatcher held it (while a session opens). A claim that no request takes (the request
// was dropped on its way) ends at the request time-out, as a change not applied.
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
    // The claims of this watch that no request has taken yet, by claim id: { "key", "value" }.
    property var claims: ({})
    property int claimCount: 0
    // The requests of this watch that have started and are not final, by id: { "key", "outcome" }.
    property var requests: ({})
    property int pendingCount: 0

    // The request for `requested` ended without the device taking it (yet), or was never handed
    // over: the control goes back to the value the device reported.
    signal notApplied(var requested)
    // Every outcome of a request of this watch, as the tracker gives it (its QML form).
    signal ended(var request)

    // Called right before the request for `value` of the item `itemKey` of the device `deviceId` of
    // `family` is raised (`nestedItems` names the entry within the device, {} for the device
    // itself): the request that takes the claim is this watch's. Returns the claim's id, or 0
    // without a tracker. Nothing is followed for a request that is not raised after all (withdraw).
    function claim(family, deviceId, nestedItems, itemKey, value) {
        const tracker = watch.tracker.target
        if (tracker === null)
            return 0
        const id = tracker.claim(family === undefined || family === null ? "" : String(family),
                                 deviceId === undefined || deviceId === null ? "" : String(deviceId),
                                 nestedItems || {}, itemKey, value)
        const open = Object.assign({}, claims)
        open[id] = { "key": itemKey, "value": value }
        claims = open
        claimCount = Object.keys(open).length
        sentValue = value
        return id
    }

    // The request claimed as `id` was not raised after all: it is not waited for.
    function withdraw(id) {
        if (claims[id] === undefined)
            return
        dropClaim(id)
    }

    function dropClaim(id) {
        const open = Object.assign({}, claims)
        delete open[id]
        claims = open
        claimCount = Object.keys(open).length
        if (!awaiting)
            sentValue = undefined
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
        const taken = (request.claims || []).filter(id => claims[id] !== undefined)
        if (taken.length === 0)
            return
        const open = Object.assign({}, claims)
        for (const id of taken)
            delete open[id]
        claims = open
        claimCount = Object.keys(open).length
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

    // No request took the claim `id` within the request time-out.
    function onClaimEnded(id) {
        const open = claims[id]
        if (open === undefined)
            return
        dropClaim(id)
        notApplied(open.value)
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

        function onClaimEnded(claim) {
            watch.onClaimEnded(claim)
        }
    }
}
