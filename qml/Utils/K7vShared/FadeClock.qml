pragma Singleton
import QtQml

// The one clock of the long animations that live data starts (a lamp fading over seconds after
// each heartbeat, a control pulsing while a log runs). An animation of Qt Quick moves at every frame
// of the display and keeps the scene drawing 60 times a second for as long as it runs; on hundreds of
// strips fed by heartbeats some fade always runs. Such an animation reads `now` instead, which steps
// `stepsPerSecond` times a second while any of them runs, so that every one of them moves in the
// same frame and the scene draws no more often than a person can see the change. Fades shorter than
// `shortestSteppedMs` stay ordinary animations: they are over before the steps would show.
QtObject {
    id: clock

    readonly property int stepsPerSecond: 4
    readonly property int shortestSteppedMs: 1000
    // Milliseconds since the epoch at the latest step.
    property real now: Date.now()
    // The clock steps until then (ms since the epoch): the end of the latest animation that asked.
    property real runsUntil: 0

    readonly property Timer stepTimer: Timer {
        interval: Math.round(1000 / clock.stepsPerSecond)
        repeat: true
        onTriggered: {
            clock.now = Date.now()
            if (clock.now > clock.runsUntil)
                stop()
        }
    }

    // A stepped animation runs for another `milliseconds`: the clock steps at least that long. An
    // animation that goes on asks again before that time is up; one that is gone simply stops asking.
    function run(milliseconds) {
        const until = Date.now() + milliseconds
        if (until > runsUntil)
            runsUntil = until
        if (!stepTimer.running) {
            now = Date.now()
            stepTimer.start()
        }
    }
}
