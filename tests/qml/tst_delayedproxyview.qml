import QtQuick
import QtTest
import QSyncable 1.0
import SortFilterProxyModel 0.2

// A list view over a delayed sort and filter proxy, scrolled into the middle of 200 rows: whatever
// the source does, the view keeps its scroll position and each row keeps its delegate object, also
// a row that a re-sort moves. Only rows that leave the filter lose theirs. A new whole order keeps
// the delegates in their places, each showing the row now there.
K7vTestCase {
    id: testCase

    readonly property int rows: 200
    readonly property int rowHeight: 20

    name: "DelayedProxyView"
    when: windowShown
    visible: true
    width: 400
    height: 400

    // A spot of the window that the test repaints, so that a frame is drawn whatever the list does.
    Rectangle {
        id: frameMark

        width: 2
        height: 2
        z: 1
        color: "black"
    }

    SignalSpy {
        id: layoutSpy

        signalName: "layoutChanged"
    }

    SignalSpy {
        id: movedSpy

        signalName: "rowsMoved"
    }

    SignalSpy {
        id: resetSpy

        signalName: "modelReset"
    }

    Component {
        id: sourceComponent

        ListModel {
        }
    }

    Component {
        id: viewComponent

        ListView {
            id: view

            property alias proxy: proxyModel
            property var source: null

            width: 400
            height: 400
            model: proxyModel

            SortFilterProxyModel {
                id: proxyModel

                sourceModel: view.source
                delayed: true
                filters: ValueFilter {
                    roleName: "shown"
                    value: true
                }
                sorters: RoleSorter {
                    roleName: "rank"
                }
            }

            delegate: Rectangle {
                required property string modelUuid
                required property string label

                width: 400
                height: testCase.rowHeight
                objectName: modelUuid
            }
        }
    }

    function uuidOf(row) {
        return "r" + String(row).padStart(3, "0")
    }

    // 200 rows ranked 0, 10, 20 …, the view scrolled to row 100.
    function createView() {
        const source = createTemporaryObject(sourceComponent, testCase)
        for (let row = 0; row < rows; ++row)
            source.append({ "modelUuid": uuidOf(row), "rank": row * 10, "shown": true, "label": "" })
        const view = createTemporaryObject(viewComponent, testCase, { "source": source })
        tryCompare(view, "count", rows)
        view.positionViewAtIndex(100, ListView.Beginning)
        waitForRendering(view)
        compare(view.contentY, 100 * rowHeight)
        return view
    }

    function proxyIndexOf(view, uuid) {
        for (let row = 0; row < view.proxy.count; ++row) {
            if (view.proxy.get(row).modelUuid === uuid)
                return row
        }
        return -1
    }

    // The scroll position and the delegate of each row in view.
    function snapshot(view) {
        const shown = {}
        const first = view.indexAt(1, view.contentY + 1)
        const last = view.indexAt(1, view.contentY + view.height - 1)
        verify(first >= 0 && last > first, "rows in view " + first + " to " + last)
        for (let index = first; index <= last; ++index) {
            const item = view.itemAtIndex(index)
            verify(item !== null)
            shown[item.modelUuid] = item
        }
        return { "contentY": view.contentY, "items": shown }
    }

    // Lets the delayed proxy apply what the source did, and the view lay out and draw a frame. The
    // frame is asked for by repainting a spot of the window: a list whose rows did not change
    // draws none of its own.
    function settle(view) {
        wait(0)
        wait(0)
        frameMark.color = Qt.colorEqual(frameMark.color, "black") ? "white" : "black"
        verify(waitForRendering(view, 60000), "a frame was drawn")
    }

    // Every row of `before` other than `gone` is still there, with the same delegate object, which
    // shows it.
    function checkKept(view, before, gone) {
        compare(view.contentY, before.contentY, "scroll position")
        for (const uuid in before.items) {
            if (gone.indexOf(uuid) >= 0)
                continue
            const index = proxyIndexOf(view, uuid)
            verify(index >= 0, uuid)
            const item = view.itemAtIndex(index)
            verify(item === before.items[uuid], "delegate of " + uuid + " at " + index + " was remade")
            compare(item.modelUuid, uuid)
        }
    }

    function test_oneRowChanges() {
        const view = createView()
        const before = snapshot(view)
        view.source.setProperty(105, "label", "changed")
        settle(view)
        checkKept(view, before, [])
        compare(view.itemAtIndex(105).label, "changed")
    }

    // 1 000 writes in one pass re-sort the rows below the view, in reverse, and leave the rows in
    // view where they are.
    function test_burstOfChanges() {
        const view = createView()
        const before = snapshot(view)
        for (let write = 0; write < 1000; ++write) {
            const row = 150 + write % 50
            view.source.setProperty(row, "rank", write < 950 ? write : 5000 - row)
        }
        settle(view)
        checkKept(view, before, [])
        compare(view.proxy.get(150).modelUuid, uuidOf(199))
        compare(view.proxy.get(199).modelUuid, uuidOf(150))
    }

    function test_rowLeavesAndEntersTheFilter_data() {
        return [
            { tag: "a row in view", row: 110 },
            { tag: "a row below the view", row: 180 }
        ]
    }

    function test_rowLeavesAndEntersTheFilter(data) {
        const view = createView()
        const before = snapshot(view)
        view.source.setProperty(data.row, "shown", false)
        settle(view)
        compare(view.count, rows - 1)
        compare(proxyIndexOf(view, uuidOf(data.row)), -1)
        checkKept(view, before, [uuidOf(data.row)])
        view.source.setProperty(data.row, "shown", true)
        settle(view)
        compare(view.count, rows)
        compare(proxyIndexOf(view, uuidOf(data.row)), data.row)
        checkKept(view, before, [uuidOf(data.row)])
    }

    function test_resortMovesARow_data() {
        return [
            { tag: "up, within the view", row: 112, rank: 1035, index: 104 },
            { tag: "down, within the view", row: 102, rank: 1115, index: 111 },
            { tag: "out of the view and back", row: 108, rank: 1995, index: 199, back: 1085 }
        ]
    }

    function test_resortMovesARow(data) {
        const view = createView()
        const before = snapshot(view)
        const moved = before.items[uuidOf(data.row)]
        view.source.setProperty(data.row, "rank", data.rank)
        settle(view)
        compare(proxyIndexOf(view, uuidOf(data.row)), data.index)
        if (data.back === undefined) {
            checkKept(view, before, [])
            verify(view.itemAtIndex(data.index) === moved, "the moved row kept its delegate")
            return
        }
        compare(view.contentY, before.contentY)
        view.source.setProperty(data.row, "rank", data.back)
        settle(view)
        compare(proxyIndexOf(view, uuidOf(data.row)), data.row)
        checkKept(view, before, [uuidOf(data.row)])
    }

    // Every rank reversed in one pass: one layout change, no move and no reset. The view stays
    // where it was and keeps the delegate at each place, which shows the row now there.
    function test_wholeOrderReversed() {
        const view = createView()
        const first = view.indexAt(1, view.contentY + 1)
        const last = view.indexAt(1, view.contentY + view.height - 1)
        const items = []
        for (let index = first; index <= last; ++index)
            items.push(view.itemAtIndex(index))
        for (const spy of [layoutSpy, movedSpy, resetSpy]) {
            spy.target = view.proxy
            spy.clear()
        }
        for (let row = 0; row < rows; ++row)
            view.source.setProperty(row, "rank", (rows - row) * 10)
        settle(view)
        compare(layoutSpy.count, 1)
        compare(movedSpy.count + resetSpy.count, 0)
        compare(view.contentY, 100 * rowHeight, "scroll position")
        for (let index = first; index <= last; ++index) {
            const item = view.itemAtIndex(index)
            verify(item === items[index - first], "the delegate at " + index + " was remade")
            compare(item.modelUuid, uuidOf(rows - 1 - index))
            compare(item.modelUuid, view.proxy.get(index).modelUuid)
        }
    }
}
