import QtQuick
import QtTest
import "qrc:/"

// The show configuration window over 1000 channels, offscreen with the software renderer. Each
// figure runs from the change to the next frame the window shows (the list's proxy is delayed, so a
// change is applied on the next pass of the event loop), averaged over a batch of runs where it can
// be repeated. Targets: the first frame less than 300 ms after the window is asked for, a search
// keystroke less than 50 ms, and a sort by three header sorters less than 100 ms.
TestCase {
    id: testCase

    readonly property int channelCount: 1000
    readonly property int runs: 10
    readonly property real firstFrameTargetMs: 300
    readonly property real keystrokeTargetMs: 50
    readonly property real sortTargetMs: 100
    readonly property Component windowComponent: Qt.createComponent("qrc:/Views/ChannelList.qml")
    property var window: null
    property real swappedMs: 0

    name: "ChannelListBenchmark"
    when: windowShown

    function noteSwap() {
        testCase.swappedMs = Date.now()
    }

    // Milliseconds from `start` to the first frame shown after it.
    function untilNextFrame(start) {
        tryVerify(() => testCase.swappedMs >= start, 5000)
        return testCase.swappedMs - start
    }

    function openWindow() {
        swappedMs = 0
        const start = Date.now()
        window = windowComponent.createObject(null)
        verify(window, windowComponent.errorString())
        window.frameSwapped.connect(noteSwap)
        window.width = 1280
        window.height = 800
        window.show()
        return untilNextFrame(start)
    }

    function closeWindow() {
        if (window !== null)
            window.destroy()
        window = null
        wait(50)
    }

    function initTestCase() {
        compare(windowComponent.status, Component.Ready, windowComponent.errorString())
        for (let i = 0; i < channelCount; ++i) {
            AppActions.AddChannelToInventory({
                name: "Channel " + (i * 7919 % channelCount),
                group: i % 17,
                frequency: 470 + (i * 37 % 400) * 0.025,
                txId: String(1 + i % 50),
                rxId: "EM373-" + (i % 20),
                rxChannelNumber: String(1 + i % 2)
            }, [])
        }
        tryCompare(ChannelStore.channelInventory, "count", channelCount)
    }

    function cleanup() {
        closeWindow()
    }

    function test_firstFrame() {
        // A first opening loads and compiles the window's files; the figure is that of a later one.
        openWindow()
        closeWindow()
        let total = 0
        for (let run = 0; run < runs; ++run) {
            total += openWindow()
            closeWindow()
        }
        const ms = total / runs
        console.log("channel list, " + channelCount + " channels: first frame " + ms.toFixed(1) + " ms after opening")
        verify(ms < firstFrameTargetMs, "first frame " + ms.toFixed(1) + " ms, target " + firstFrameTargetMs + " ms")
    }

    function test_searchKeystroke() {
        openWindow()
        const page = findChild(window.contentItem, "searchablePage")
        const list = findChild(window.contentItem, "listView")
        wait(200)
        // Each keystroke narrows or widens the search: "Channel 1", "Channel 12", "Channel 1" ...
        const texts = ["Channel 1", "Channel 12", "Channel 123", "Channel 12", "Channel 1", "Channel "]
        let total = 0
        let count = 0
        for (let run = 0; run < runs; ++run) {
            for (const text of texts) {
                const start = Date.now()
                page.searchString = text
                total += untilNextFrame(start + 0)
                ++count
            }
        }
        const ms = total / count
        console.log("channel list, " + channelCount + " channels: search keystroke " + ms.toFixed(1) + " ms")
        verify(list.count > 0)
        verify(ms < keystrokeTargetMs, "search keystroke " + ms.toFixed(1) + " ms, target " + keystrokeTargetMs + " ms")
    }

    function test_threeSorters() {
        openWindow()
        wait(200)
        const heads = []
        for (const name of ["groupHead", "nameHead", "frequencyHead"])
            heads.push(findChild(window.contentItem, name))
        for (const head of heads) {
            mouseClick(head)
            wait(50)
        }
        const proxy = findChild(window.contentItem, "listView").proxyModel
        tryCompare(proxy, "canSort", true)
        // Flipping the first header between ascending and descending re-sorts by all three levels;
        // its third click would switch it off, so it is switched on again outside the timing.
        let total = 0
        for (let run = 0; run < runs; ++run) {
            const start = Date.now()
            mouseClick(heads[0])
            total += untilNextFrame(start)
            tryCompare(proxy, "canSort", true)
            mouseClick(heads[0])
            tryCompare(proxy, "canSort", true)
            mouseClick(heads[0])
            tryCompare(proxy, "canSort", true)
            wait(20)
        }
        const ms = total / runs
        console.log("channel list, " + channelCount + " channels: three-level sort " + ms.toFixed(1) + " ms")
        verify(ms < sortTargetMs, "three-level sort " + ms.toFixed(1) + " ms, target " + sortTargetMs + " ms")
    }
}
