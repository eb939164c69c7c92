import QtQuick
import QtTest
import K7vShared
import "qrc:/"

// Two benchmarks of the channel grid.
//
// Sorting: the grid's shared model over 1000 channels with three active sort levels: the time of a
// full sort (the first sort level's order flipped) and of the re-sort after one channel's name
// changed. The grid is delayed, so each change is applied on the next pass of the event loop; a run
// is timed from the change to the end of that pass, averaged over a batch of runs (the clock counts
// whole milliseconds). Target: a full sort in under 50 ms.
//
// A live grid: 256 channels, each with a transmitter that a test gateway relays once a second with
// a changing signal and battery, all 256 strips on screen at once (a 1920 x 1080 window at the
// scale factor 0.4) and an animation that keeps the render loop drawing, under an event loop like the
// application's (`eventLoop`: a test's wait() sleeps 10 ms between polls). It prints the frame rate,
// the median and 99th percentile frame interval, the GUI thread's time per frame (polish,
// synchronisation and rendering), the process's CPU time per frame and the resident memory.
// Targets: at least 58 frames per second, a 99th percentile interval of at most 25 ms and less
// than 650 MB resident (it measured 558 MB: every strip drawn at once is what takes the memory).
//
// The grid people meet: the same 256 live channels in the 1920 x 1080 window at the default zoom,
// where some 50 strips are on screen, without an animation: the frames the live values cause, the
// CPU time and the resident memory. Target: less than 250 MiB resident (the software renderer).
Item {
    id: root

    width: 1920
    height: 1080

    TestCase {
        id: testCase

        readonly property int channelCount: 1000
        readonly property int runs: 40
        readonly property real fullSortTargetMs: 50
        readonly property var grid: Channels.channelGridProxyModel

        name: "ChannelGridBenchmark"

        function sorterId(index) {
            return ChannelStore.SorterInventory.get(index)[Stores.modelIdKey]
        }

        function setSorter(index, roleName, sortOrder) {
            grid.externalSortStart()
            AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortRoleKey, roleName)
            AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortOrderKey, sortOrder)
            AppActions.SorterConfigSetRequest(sorterId(index), Channels.sortEnabledKey, true)
            grid.externalSortEnd()
        }

        function firstValue(key) {
            return Attributes.getValue(grid.get(0)[key])
        }

        function initTestCase() {
            tryVerify(() => ChannelStore.SorterInventory.count === 3)
            for (let i = 0; i < channelCount; ++i) {
                AppActions.AddChannelToInventory({
                    name: "Channel " + (i * 7919 % channelCount),
                    group: i % 17,
                    frequency: 470 + (i * 37 % 400) * 0.025,
                    txId: "TX" + (i % 50)
                }, [])
            }
            tryCompare(grid, "count", channelCount)
        }

        function test_fullSort_data() {
            return [
                { tag: "group, tx id, name", levels: [["group", Qt.AscendingOrder], ["txId", Qt.DescendingOrder],
                                                       ["name", Qt.AscendingOrder]],
                  key: "group", first: [16, 0] },
                { tag: "name, frequency, group", levels: [["name", Qt.AscendingOrder], ["frequency", Qt.AscendingOrder],
                                                           ["group", Qt.DescendingOrder]],
                  key: "name", first: ["Channel 999", "Channel 0"] }
            ]
        }

        function test_fullSort(data) {
            for (let i = 0; i < 3; ++i)
                setSorter(i, data.levels[i][0], data.levels[i][1])
            tryCompare(grid, "canSort", true)
            let order = data.levels[0][1]
            const start = Date.now()
            for (let run = 0; run < runs; ++run) {
                order = order === Qt.AscendingOrder ? Qt.DescendingOrder : Qt.AscendingOrder
                AppActions.SorterConfigSetRequest(sorterId(0), Channels.sortOrderKey, order)
                wait(0)
                compare(firstValue(data.key), data.first[order === Qt.DescendingOrder ? 0 : 1])
            }
            const ms = (Date.now() - start) / runs
            console.log("channel grid, " + channelCount + " channels, 3 sort levels (" + data.tag + "): full sort "
                        + ms.toFixed(2) + " ms")
            verify(ms < fullSortTargetMs, "full sort " + ms.toFixed(2) + " ms, target " + fullSortTargetMs + " ms")
        }

        function test_oneRowResort() {
            setSorter(0, Channels.nameKey, Qt.AscendingOrder)
            setSorter(1, Channels.freqKey, Qt.AscendingOrder)
            setSorter(2, Channels.groupKey, Qt.DescendingOrder)
            tryCompare(grid, "canSort", true)
            const uuid = ChannelStore.channelInventory.get(500)[Stores.modelIdKey]
            const start = Date.now()
            for (let run = 0; run < runs; ++run) {
                // A name that sorts first, then one that sorts last: the row moves from end to end.
                const name = run % 2 === 0 ? "AAA" : "ZZZ"
                AppActions.ChannelConfigSetRequest(uuid, Channels.nameKey, name)
                wait(0)
                compare(firstValue(Channels.nameKey) === "AAA", name === "AAA")
            }
            const ms = (Date.now() - start) / runs
            console.log("channel grid, " + channelCount + " channels: one-row re-sort " + ms.toFixed(2) + " ms")
        }
    }

    TestCase {
        id: liveBench

        readonly property int channelCount: 256
        readonly property int firstTxId: 1000
        readonly property string gatewayId: "31"
        readonly property real scaleFactor: 0.4
        readonly property int warmUpMs: 3000
        readonly property int measureMs: 15000
        readonly property real fpsTarget: 58
        readonly property real p99TargetMs: 25
        readonly property real rssTargetMB: 650
        readonly property real defaultZoomRssTargetMiB: 250
        property bool measuring: false
        property real frameStartMs: 0
        property real lastSwapMs: 0
        property var intervals: []
        property var frameWork: []
        // Heartbeats relayed since the relay started, and when it started.
        property int relayed: 0
        property real relayStartMs: 0

        name: "LiveChannelGridBenchmark"
        when: windowShown

        Component {
            id: gridComponent

            Item {
                anchors.fill: parent

                // The grid by its resource URL, where the application finds it.
                Loader {
                    anchors.fill: parent
                    Component.onCompleted: setSource("qrc:/Views/MainGridView.qml", { "rootWindow": windowStub })
                }

                QtObject {
                    id: windowStub

                    readonly property var windows: ({})

                    function showToastMessage(message, period) {
                    }

                    function showWindow(windowData) {
                    }
                }

                // Keeps the render loop drawing at its own pace.
                Rectangle {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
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
        }

        // The grid alone: it draws only when what it shows changes.
        Component {
            id: plainGridComponent

            Item {
                anchors.fill: parent

                Loader {
                    anchors.fill: parent
                    Component.onCompleted: setSource("qrc:/Views/MainGridView.qml", { "rootWindow": plainWindowStub })
                }

                QtObject {
                    id: plainWindowStub

                    readonly property var windows: ({})

                    function showToastMessage(message, period) {
                    }

                    function showWindow(windowData) {
                    }
                }
            }
        }

        // Each transmitter once a second, in turn: the heartbeats due since the start are relayed
        // at each tick.
        Timer {
            id: relayTimer

            interval: 20
            repeat: true
            onTriggered: {
                const due = Math.floor((Date.now() - liveBench.relayStartMs) * liveBench.channelCount / 1000)
                for (; liveBench.relayed < due; ++liveBench.relayed)
                    liveBench.relay(liveBench.relayed)
            }
        }

        Connections {
            target: root.Window.window

            function onAfterAnimating() {
                liveBench.frameStartMs = Date.now()
            }

            function onFrameSwapped() {
                const now = Date.now()
                if (liveBench.measuring) {
                    liveBench.intervals.push(now - liveBench.lastSwapMs)
                    liveBench.frameWork.push(now - liveBench.frameStartMs)
                }
                liveBench.lastSwapMs = now
            }
        }

        function txId(index) {
            return String(firstTxId + index % channelCount)
        }

        // The n-th heartbeat: the signal and the battery move, so that the strips' bars, gauges and
        // texts change with every heartbeat.
        function relay(n) {
            const round = Math.floor(n / channelCount)
            TestDevices.relayHeartbeat(txId(n), gatewayId, -55 - (n * 7 + round * 3) % 40,
                                       { "batteryStateOfCharge": 100 - (n + round) % 100 })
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

        // User and system time of the process, in clock ticks.
        function cpuTicks() {
            const stat = readFile("file:///proc/self/stat")
            const fields = stat.substring(stat.lastIndexOf(")") + 2).split(" ")
            return Number(fields[11]) + Number(fields[12])
        }

        function percentile(sorted, fraction) {
            return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))]
        }

        function inRangeCount() {
            let count = 0
            for (let index = 0; index < channelCount; ++index) {
                const row = TransmitterStore.connectedTransmitters.indexOf(Stores.modelIdKey, txId(index))
                if (row >= 0 && Attributes.getValue(TransmitterStore.connectedTransmitters.get(row)[
                                                        Devices.tx.inMivoRangeKey]) === true)
                    ++count
            }
            return count
        }

        function initTestCase() {
            for (let row = ChannelStore.channelInventory.count - 1; row >= 0; --row)
                AppActions.RemoveChannelFromInventory(ChannelStore.channelInventory.get(row)[Stores.modelIdKey])
            Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, 4321)
            Stores.application.setConfigRequest(Stores.application.scaleFactor, scaleFactor)
            verify(TestDevices.addGateway(gatewayId, "Bench gateway", true))
            tryCompare(TransmitterStore.connectedGateways, "count", 1, 10000)
            for (let index = 0; index < channelCount; ++index) {
                AppActions.AddChannelToInventory({ "name": "Live " + index, "txId": txId(index),
                                                   "group": index % 17, "frequency": 470 + index * 0.125,
                                                   "rxId": index % 2 === 0 ? "" : "R" + index,
                                                   "rxChannelNumber": "1" }, [])
                // Transmitters that agree with their channels.
                const group = index % 17
                verify(TestDevices.relayHeartbeat(txId(index), gatewayId, -60,
                                                  { "name": "Live " + index, "frequency": 470000 + index * 125,
                                                    "groupMask": group === 0 ? 0 : 1 << (group - 1) }))
            }
            tryVerify(() => inRangeCount() === channelCount, 60000, "every transmitter heard")
        }

        function cleanupTestCase() {
            relayTimer.stop()
            TestDevices.removeGateway(gatewayId)
            for (let row = ChannelStore.channelInventory.count - 1; row >= 0; --row)
                AppActions.RemoveChannelFromInventory(ChannelStore.channelInventory.get(row)[Stores.modelIdKey])
        }

        // The default zoom: the strips the window shows, live. Runs first of this case's tests (they run
        // by name), before the full grid has grown the heap.
        function test_defaultZoomGrid() {
            Stores.application.setConfigRequest(Stores.application.scaleFactor, Stores.application.defaultScaleFactor)
            const residentBefore = residentMB()
            const view = createTemporaryObject(plainGridComponent, root)
            const grid = findChild(view, "channelGrid")
            tryCompare(grid, "count", channelCount)
            waitForRendering(grid)
            verify(grid.contentHeight > grid.height, "the grid scrolls: " + grid.contentHeight + " in " + grid.height)
            let shown = 0
            for (let index = 0; index < channelCount; ++index) {
                const strip = grid.itemAtIndex(index)
                if (strip !== null && strip.y + strip.height > grid.contentY && strip.y < grid.contentY + grid.height)
                    ++shown
            }

            relayed = channelCount
            relayStartMs = Date.now() - 1000
            relayTimer.start()
            eventLoop.run(warmUpMs)
            intervals = []
            frameWork = []
            const ticksBefore = cpuTicks()
            const started = Date.now()
            measuring = true
            eventLoop.run(measureMs)
            measuring = false
            const elapsedMs = Date.now() - started
            const ticks = cpuTicks() - ticksBefore
            relayTimer.stop()
            const resident = residentMB()
            Stores.application.setConfigRequest(Stores.application.scaleFactor, scaleFactor)
            const fps = intervals.length * 1000 / elapsedMs
            console.log("live channel grid at the default zoom, " + channelCount + " channels, " + shown
                        + " strips on screen: " + fps.toFixed(1) + " frames/s, " + (ticks * 10 / elapsedMs).toFixed(3)
                        + " cores, RSS " + resident.toFixed(1) + " MiB (" + residentBefore.toFixed(1)
                        + " MiB before the grid)")
            verify(resident < defaultZoomRssTargetMiB,
                   "RSS " + resident.toFixed(1) + " MiB, target " + defaultZoomRssTargetMiB + " MiB")
        }

        // Ctrl+2 on a full grid: every strip loads the transmitter settings view into its panel.
        function test_settingsTabLoad() {
            const settingsSource = "qrc:/Views/MivoTransmitterSettingsWidget.qml"
            const view = createTemporaryObject(gridComponent, root)
            const grid = findChild(view, "channelGrid")
            tryCompare(grid, "count", channelCount)
            waitForRendering(grid)
            const allLoaded = () => {
                for (let index = 0; index < channelCount; ++index) {
                    const strip = grid.itemAtIndex(index)
                    if (strip === null || String(findChild(strip, "txPanel").source) !== settingsSource)
                        return false
                }
                return true
            }
            const started = Date.now()
            AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.settingsTabIndex)
            const dispatchedMs = Date.now() - started
            tryVerify(allLoaded, 60000, "every strip shows the settings view")
            const loadedMs = Date.now() - started
            waitForRendering(grid)
            const drawnMs = Date.now() - started
            console.log("channel grid, " + channelCount + " strips: Ctrl+2 loads the settings view into every strip in "
                        + loadedMs + " ms (" + dispatchedMs + " ms within the action), drawn after " + drawnMs + " ms")
            AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.homeTabIndex)
        }

        function test_liveGrid() {
            const residentBefore = residentMB()
            const view = createTemporaryObject(gridComponent, root)
            const grid = findChild(view, "channelGrid")
            tryCompare(grid, "count", channelCount)
            waitForRendering(grid)
            // Every strip is on screen.
            verify(grid.contentHeight + grid.topMargin + grid.bottomMargin <= grid.height,
                   "content " + grid.contentHeight + " in " + grid.height)
            for (let index = 0; index < channelCount; ++index)
                verify(grid.itemAtIndex(index) !== null, "strip " + index)

            relayed = channelCount
            relayStartMs = Date.now() - 1000
            relayTimer.start()
            eventLoop.run(warmUpMs)
            intervals = []
            frameWork = []
            const relayedBefore = relayed
            const ticksBefore = cpuTicks()
            const started = Date.now()
            measuring = true
            eventLoop.run(measureMs)
            measuring = false
            const elapsedMs = Date.now() - started
            const ticks = cpuTicks() - ticksBefore
            relayTimer.stop()
            const resident = residentMB()
            verify(inRangeCount() === channelCount, "every transmitter stayed in range")

            const frames = intervals.length
            const sorted = intervals.slice().sort((a, b) => a - b)
            const fps = frames * 1000 / elapsedMs
            const p50 = percentile(sorted, 0.5)
            const p99 = percentile(sorted, 0.99)
            const workMs = frameWork.reduce((sum, value) => sum + value, 0) / frames
            const cpuMs = ticks * 10 / frames
            const heartbeatsPerSecond = (relayed - relayedBefore) * 1000 / elapsedMs
            console.log("live channel grid, " + channelCount + " strips, " + heartbeatsPerSecond.toFixed(0)
                        + " heartbeats/s, " + frames + " frames in " + (elapsedMs / 1000).toFixed(1) + " s: "
                        + fps.toFixed(1) + " fps, frame interval p50 " + p50 + " ms, p99 " + p99
                        + " ms, GUI time per frame " + workMs.toFixed(2) + " ms, process CPU per frame "
                        + cpuMs.toFixed(2) + " ms, RSS " + resident.toFixed(1) + " MB (" + residentBefore.toFixed(1)
                        + " MB before the grid)")
            verify(fps >= fpsTarget, fps.toFixed(1) + " fps, target " + fpsTarget)
            verify(p99 <= p99TargetMs, "p99 " + p99 + " ms, target " + p99TargetMs + " ms")
            verify(resident < rssTargetMB, "RSS " + resident.toFixed(1) + " MB, target " + rssTargetMB + " MB")
        }
    }
}
