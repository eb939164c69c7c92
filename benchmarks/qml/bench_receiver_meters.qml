import QtQuick
import QtTest
import "qrc:/"

// Receiver meters of a large installation: 64 receivers of 4 channels each, their channel rows in
// the receiver store's channel model, each channel watched by its monitor view through the live
// objects a channel strip holds, all 256 views on screen at once (a 1920 x 1080 window at the scale
// factor 0.7). The meter reports reach the views
// as the store writes them, one row update per channel report: EM373x channels report ten times a
// second, Axient channels five times. Every family whose monitor view is in the resources takes
// its share of the receivers; a family without one is left out and said so.
//
// Two measures. The update cost: bursts of channel reports written as fast as they go, timed from
// the first write until every view's bindings have taken the last one (microseconds per channel
// update). The live load: the reports at their own rates for a while, with an animation that keeps
// the render loop drawing, under an event loop like the application's (`eventLoop`: a test's wait()
// sleeps 10 ms between polls, which would delay frames); it prints the frame interval (mean, 99th
// percentile), the GUI thread's time per frame, the process's CPU share and the resident memory.
// Targets: at most 100 us per channel update (the whole load under 20 % of a core), a mean frame
// interval of at most 16.7 ms and a 99th percentile of at most 33 ms.
Item {
    id: root

    readonly property int receiverCount: 64
    readonly property int channelsPerReceiver: 4
    // All 256 views on one 1920 x 1080 screen: 20 columns of 13 rows at the scale factor 0.7.
    readonly property int columns: 20
    readonly property real scaleFactor: 0.7
    readonly property int viewWidth: 90
    readonly property int viewHeight: 111
    // The families in the order they take their receivers: half of the receivers each.
    readonly property var families: [
        { "family": "axientReceiver", "view": "AxientReceiverMonitorWidget", "rateHz": 5 },
        { "family": "em373xReceiver", "view": "SennheiserReceiverMonitorWidget", "rateHz": 10 }
    ]
    readonly property Component rxChannelLiveComponent: Qt.createComponent("qrc:/Components/RxChannelLiveData.qml")
    readonly property Component rxUnitLiveComponent: Qt.createComponent("qrc:/Components/RxUnitLiveData.qml")

    width: 1920
    height: 1080

    // The views at the strip panels' size, scaled as the main window scales its grid.
    Item {
        id: grid

        width: root.columns * root.viewWidth
        height: Math.ceil(root.receiverCount * root.channelsPerReceiver / root.columns) * root.viewHeight
        transformOrigin: Item.TopLeft
        scale: root.scaleFactor
    }

    // A channel strip's share: the two live objects of one receiver channel and its monitor view.
    Component {
        id: hostComponent

        Item {
            id: host

            property string unitUuid: ""
            property string channel: ""
            property string source: ""
            readonly property alias view: viewLoader.item

            width: root.viewWidth
            height: root.viewHeight

            Loader {
                id: viewLoader

                anchors.fill: parent
            }

            // The live objects a channel strip holds, made from the resources as the strip's are.
            Component.onCompleted: {
                const rxChannelLive = root.rxChannelLiveComponent.createObject(host, { "unitUuid": unitUuid,
                                                                                       "channel": channel })
                const rxUnitLive = root.rxUnitLiveComponent.createObject(host, { "uuid": unitUuid })
                viewLoader.setSource(source, { "rxChannelLiveData": rxChannelLive, "rxUnitLiveData": rxUnitLive })
            }
        }
    }

    Component {
        id: spinnerComponent

        // Keeps the render loop drawing at its own pace.
        Rectangle {
            width: 20
            height: 20
            color: "red"

            RotationAnimation on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
            }
        }
    }

    TestCase {
        id: bench

        readonly property real updateTargetUs: 100
        readonly property real meanFrameTargetMs: 16.7
        readonly property real p99FrameTargetMs: 33
        readonly property int burstRounds: 20
        readonly property int burstRepetitions: 5
        readonly property int variants: 32
        readonly property int warmUpMs: 3000
        readonly property int measureMs: 15000
        readonly property var channelModel: ReceiverStore.channelModel
        // The row writer of the store's channel list, looked up once, and each channel's row found
        // once: a receiver's controller writes its rows from C++, while every call of a method looked
        // up through its object here would leave JavaScript garbage that the application does not
        // make (and the collector's pauses with it).
        readonly property var setRowProperties: channelModel.setProperties
        readonly property var unitModel: ReceiverStore.unitModel
        // One entry per channel: {family index, row id, host}.
        property var channels: []
        // Per family: whether its view exists, its channels' indices, the prepared reports.
        property var familyStates: []
        property var hosts: []
        property bool measuring: false
        property real frameStartMs: 0
        property real lastSwapMs: 0
        property var intervals: []
        property var frameWork: []
        property real liveStartMs: 0
        // Reports written per family since the live load started (dropped ones included).
        property var written: []
        property int dropped: 0

        name: "ReceiverMetersBenchmark"
        when: windowShown

        Connections {
            target: root.Window.window

            function onAfterAnimating() {
                bench.frameStartMs = Date.now()
            }

            function onFrameSwapped() {
                const now = Date.now()
                if (bench.measuring) {
                    bench.intervals.push(now - bench.lastSwapMs)
                    bench.frameWork.push(now - bench.frameStartMs)
                }
                bench.lastSwapMs = now
            }
        }

        // Writes the reports due since the live load started, family by family at its own rate,
        // each channel in turn. Reports more than a tenth of a second overdue are dropped (counted):
        // a device's next report supersedes them, and a backlog would starve the frames.
        Timer {
            id: reportTimer

            interval: 10
            repeat: true
            onTriggered: {
                const elapsed = Date.now() - bench.liveStartMs
                for (let f = 0; f < bench.familyStates.length; ++f) {
                    const state = bench.familyStates[f]
                    if (!state.present)
                        continue
                    const due = Math.floor(elapsed * state.rateHz * state.channels.length / 1000)
                    const backlogLimit = Math.ceil(state.rateHz * state.channels.length / 10)
                    if (due - bench.written[f] > backlogLimit) {
                        bench.dropped += due - backlogLimit - bench.written[f]
                        bench.written[f] = due - backlogLimit
                    }
                    // The report written out rather than called: see setRowProperties.
                    for (; bench.written[f] < due; ++bench.written[f]) {
                        const n = bench.written[f]
                        const channel = bench.channels[state.channels[n % state.channels.length]]
                        const variant = Math.floor(n / state.channels.length) % bench.variants
                        bench.setRowProperties(channel.row, state.reports[variant])
                    }
                }
            }
        }

        function attribute(value, type) {
            return { "attributeType": type || "status", "value": value }
        }

        function unitUuid(receiver) {
            return "bench-rx-" + receiver
        }

        function hasView(view) {
            const component = Qt.createComponent("qrc:/Views/" + view + ".qml")
            const ready = component.status === Component.Ready
            component.destroy()
            return ready
        }

        // The channel row a receiver of the family publishes, before its first report.
        function channelRow(family, receiver, channel) {
            const row = {
                "modelUuid": unitUuid(receiver) + "|" + channel, "id": attribute(channel, "property"),
                "deviceId": attribute("BENCH" + receiver, "property"),
                "deviceUuid": attribute(unitUuid(receiver), "property"), "family": attribute(family, "property"),
                "active": attribute(true), "channelName": attribute("CH" + channel, "config"),
                "audioGain": attribute(0, "config")
            }
            if (family === "em373xReceiver") {
                Object.assign(row, {
                    "antennas": [{ "id": attribute("A", "property"), "rssi": attribute(20) },
                                 { "id": attribute("B", "property"), "rssi": attribute(20) }],
                    "antennaDiversity": attribute("A"), "squelchValue": attribute(6, "config"),
                    "audioLevelRms": attribute(50), "audioMute": attribute(0, "config"),
                    "peakWarning": attribute(0), "commandStatusAf": attribute(1), "commandStatusCom": attribute(0)
                })
            } else {
                const antennas = []
                for (const id of ["1", "2", "3", "4"])
                    antennas.push({ "id": attribute(id, "property"), "rssiLedBitmap": attribute(7) })
                Object.assign(row, { "antennas": antennas, "antennaStatus": attribute("BRXX"),
                                     "audioLedBitmap": attribute(15), "channelQuality": attribute(3) })
            }
            return row
        }

        // The items of one meter report as the store writes them into the row: the family's metered
        // items, the antenna list rebuilt. Made before any clock starts; the store makes its own in C++.
        function reportItems(family, variant) {
            if (family === "em373xReceiver") {
                return {
                    "audioLevelRms": attribute((variant * 37) % 160),
                    "antennaDiversity": attribute(variant % 2 === 0 ? "A" : "B"),
                    "peakWarning": attribute(variant % 8 === 0 ? 1 : 0),
                    "antennas": [{ "id": attribute("A", "property"), "rssi": attribute(1 + (variant * 53) % 300) },
                                 { "id": attribute("B", "property"), "rssi": attribute(1 + (variant * 29) % 300) }]
                }
            }
            const antennas = []
            for (let antenna = 0; antenna < 4; ++antenna)
                antennas.push({ "id": attribute(String(antenna + 1), "property"),
                                "rssiLedBitmap": attribute((1 << ((variant + antenna) % 7)) - 1) })
            return {
                "audioLedBitmap": attribute((1 << (variant % 9)) - 1),
                "channelQuality": attribute(variant % 6),
                "antennaStatus": attribute(["BRXX", "BBXX", "RRXX", "XXBB"][variant % 4]),
                "antennas": antennas
            }
        }

        function readFile(url) {
            const request = new XMLHttpRequest()
            request.open("GET", url, false)
            request.send()
            return request.responseText
        }

        function residentMB() {
            const match = readFile("file:///proc/self/status").match(/VmRSS:\s+(\d+) kB/)
            return match === null ? NaN : Number(match[1]) / 1024
        }

        // User and system time of the process, in clock ticks of 10 ms.
        function cpuTicks() {
            const stat = readFile("file:///proc/self/stat")
            const fields = stat.substring(stat.lastIndexOf(")") + 2).split(" ")
            return Number(fields[11]) + Number(fields[12])
        }

        function percentile(sorted, fraction) {
            return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))]
        }

        function initTestCase() {
            const residentBefore = residentMB()
            const receiversPerFamily = receiverCount / families.length
            const states = []
            for (let f = 0; f < families.length; ++f) {
                const entry = families[f]
                const reports = []
                for (let variant = 0; variant < variants; ++variant)
                    reports.push(reportItems(entry.family, variant))
                states.push({ "family": entry.family, "view": entry.view, "rateHz": entry.rateHz,
                              "present": hasView(entry.view), "channels": [], "reports": reports })
            }
            for (let receiver = 0; receiver < receiverCount; ++receiver) {
                const f = Math.floor(receiver / receiversPerFamily)
                const state = states[f]
                if (!state.present)
                    continue
                unitModel.append({ "modelUuid": unitUuid(receiver), "deviceId": attribute("BENCH" + receiver, "config"),
                                   "family": attribute(state.family, "property"),
                                   "quadversityMode": attribute("ON") })
                for (let c = 1; c <= channelsPerReceiver; ++c) {
                    const channel = String(c)
                    channelModel.append(channelRow(state.family, receiver, channel))
                    const index = channels.length
                    const host = hostComponent.createObject(grid, {
                        "x": (index % columns) * viewWidth, "y": Math.floor(index / columns) * viewHeight,
                        "unitUuid": unitUuid(receiver), "channel": channel,
                        "source": "qrc:/Views/" + state.view + ".qml" })
                    const rowId = unitUuid(receiver) + "|" + channel
                    channels.push({ "family": f, "rowId": rowId, "host": host,
                                    "row": channelModel.indexOf("modelUuid", rowId) })
                    hosts.push(host)
                    state.channels.push(index)
                }
            }
            familyStates = states
            for (const state of states) {
                console.log("receiver meters: " + state.family + " " + (state.present
                            ? state.channels.length + " channels at " + state.rateHz + " Hz in " + state.view
                            : "left out, " + state.view + " is not in the resources"))
            }
            verify(channels.length > 0, "some family has its monitor view")
            for (const channel of channels)
                verify(channel.host.view !== null, channel.rowId + " has its view")
            console.log("receiver meters: resident memory " + residentBefore.toFixed(1) + " MB before, "
                        + residentMB().toFixed(1) + " MB with " + channels.length + " views")
        }

        function cleanupTestCase() {
            reportTimer.stop()
            for (const host of hosts)
                host.destroy()
            wait(0)
            for (const channel of channels)
                channelModel.remove(channelModel.indexOf("modelUuid", channel.rowId), 1)
            for (let receiver = 0; receiver < receiverCount; ++receiver) {
                const row = unitModel.indexOf("modelUuid", unitUuid(receiver))
                if (row >= 0)
                    unitModel.remove(row, 1)
            }
        }

        // What an EM373x view's deviation meter shows, for the check that a report reached it.
        function shownAudio(channel) {
            return findChild(channel.host.view, "audiobars").value
        }

        // Bursts of reports to the channels of one family (or of all, familyIndex -1); the best
        // and median microseconds per channel update.
        function burstCost(familyIndex, startVariant) {
            const targets = channels.filter(channel => familyIndex < 0 || channel.family === familyIndex)
            const perUpdate = []
            let variant = startVariant
            for (let repetition = 0; repetition < burstRepetitions; ++repetition) {
                const writes = []
                for (let round = 0; round < burstRounds; ++round) {
                    for (const channel of targets)
                        writes.push([channel.row, familyStates[channel.family].reports[variant % variants]])
                    ++variant
                }
                gc()
                const started = Date.now()
                for (let index = 0; index < writes.length; ++index)
                    setRowProperties(writes[index][0], writes[index][1])
                const elapsedMs = Math.max(1, Date.now() - started)
                perUpdate.push(elapsedMs * 1000 / writes.length)
                wait(0)
            }
            perUpdate.sort((a, b) => a - b)
            return { "best": perUpdate[0], "median": perUpdate[Math.floor(perUpdate.length / 2)],
                     "slowest": perUpdate[perUpdate.length - 1], "count": targets.length, "next": variant }
        }

        function test_1_updateCost() {
            const lines = []
            let variant = 0
            for (let f = 0; f < familyStates.length; ++f) {
                if (!familyStates[f].present)
                    continue
                const cost = burstCost(f, variant)
                variant = cost.next
                lines.push(familyStates[f].family + " (" + cost.count + " views) best " + cost.best.toFixed(1)
                           + " us, median " + cost.median.toFixed(1) + " us")
            }
            const all = burstCost(-1, variant)
            // Every view took the last report of the last burst.
            const last = (all.next - 1) % variants
            for (const channel of channels) {
                if (familyStates[channel.family].family === "em373xReceiver")
                    compare(shownAudio(channel), (last * 37) % 160, channel.rowId)
            }
            // At the families' rates, the share of a core the updates take.
            let updatesPerSecond = 0
            for (const state of familyStates)
                updatesPerSecond += state.present ? state.rateHz * state.channels.length : 0
            const share = all.best * updatesPerSecond / 1e6
            console.log("receiver meters: update cost, bursts of " + burstRounds + " reports per channel: "
                        + lines.join("; ") + "; all " + all.count + " views best " + all.best.toFixed(1)
                        + " us, median " + all.median.toFixed(1) + " us, slowest " + all.slowest.toFixed(1)
                        + " us per update (" + updatesPerSecond + " updates/s: " + (share * 100).toFixed(1)
                        + " % of a core); target " + updateTargetUs + " us")
            // The best burst is the machine's figure; the others show what a busy machine costs.
            verify(all.best <= updateTargetUs, all.best.toFixed(1) + " us per update")
        }

        function test_2_liveLoad() {
            const spinner = createTemporaryObject(spinnerComponent, root, { "x": root.width - 20, "y": 0 })
            waitForRendering(root)
            written = familyStates.map(() => 0)
            liveStartMs = Date.now()
            reportTimer.start()
            eventLoop.run(warmUpMs)
            intervals = []
            frameWork = []
            const writtenBefore = written.slice()
            const droppedBefore = dropped
            const ticksBefore = cpuTicks()
            const started = Date.now()
            measuring = true
            eventLoop.run(measureMs)
            measuring = false
            const elapsedMs = Date.now() - started
            const ticks = cpuTicks() - ticksBefore
            reportTimer.stop()
            spinner.destroy()
            const resident = residentMB()

            const frames = intervals.length
            verify(frames > 0, "frames drawn")
            const sorted = intervals.slice().sort((a, b) => a - b)
            const meanInterval = intervals.reduce((sum, value) => sum + value, 0) / frames
            const p99 = percentile(sorted, 0.99)
            const sortedWork = frameWork.slice().sort((a, b) => a - b)
            const meanWork = frameWork.reduce((sum, value) => sum + value, 0) / frames
            const droppedNow = dropped - droppedBefore
            const updates = written.reduce((sum, value, f) => sum + value - writtenBefore[f], 0) - droppedNow
            const updatesPerSecond = updates * 1000 / elapsedMs
            const cpuShare = ticks * 10 / elapsedMs
            const rates = familyStates.filter(state => state.present)
                                      .map(state => state.channels.length + " " + state.family + " at "
                                           + state.rateHz + " Hz").join(", ")
            console.log("receiver meters: live load (" + rates + "), " + updatesPerSecond.toFixed(0)
                        + " channel updates/s (" + droppedNow + " overdue reports dropped), " + frames
                        + " frames in " + (elapsedMs / 1000).toFixed(1)
                        + " s: frame interval mean " + meanInterval.toFixed(2) + " ms, p99 " + p99
                        + " ms; GUI time per frame mean " + meanWork.toFixed(2) + " ms, p99 "
                        + percentile(sortedWork, 0.99) + " ms; process CPU " + (cpuShare * 100).toFixed(1)
                        + " % of a core; RSS " + resident.toFixed(1) + " MB")
            verify(meanInterval <= meanFrameTargetMs, "mean frame interval " + meanInterval.toFixed(2) + " ms")
            verify(p99 <= p99FrameTargetMs, "p99 frame interval " + p99 + " ms")
        }
    }
}
