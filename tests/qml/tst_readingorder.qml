import QtQuick
import QtTest
import K7vViewHelpers

// A view's content kept in reading order: children added anywhere, or moved, come to stand top to
// bottom and then left to right, the one named `last` after them all, and Tab follows that order.
K7vTestCase {
    id: testCase

    name: "ReadingOrder"
    // The focus guard judges no rings here: the order is tried on bare items, which draw no ring.
    focusGuardAllows: ["no focus ring after a key"]
    when: windowShown
    width: 400
    height: 400
    visible: true

    Item {
        id: content

        anchors.fill: parent
    }

    ReadingOrder {
        id: order

        content: content
    }

    Component {
        id: cellComponent

        Rectangle {
            width: 40
            height: 20
            activeFocusOnTab: true
        }
    }

    function init() {
        order.last = null
        for (const child of Array.prototype.slice.call(content.children))
            child.destroy()
        wait(0)
    }

    function names() {
        return Array.prototype.map.call(content.children, child => child.objectName)
    }

    function test_order_data() {
        // Each cell: [name, x, y], in the order they are created.
        return [
            { "tag": "one row, right to left", "cells": [["c", 100, 0], ["b", 50, 0], ["a", 0, 0]],
              "last": "", "order": ["a", "b", "c"] },
            { "tag": "rows, bottom row first", "cells": [["d", 50, 30], ["c", 0, 30], ["b", 50, 0], ["a", 0, 0]],
              "last": "", "order": ["a", "b", "c", "d"] },
            { "tag": "a fraction of a pixel is one line", "cells": [["b", 50, 0.4], ["a", 0, 0]],
              "last": "", "order": ["a", "b"] },
            { "tag": "less than a pixel across a rounding step is one line",
              "cells": [["b", 50, 10.4], ["a", 0, 10.6]], "last": "", "order": ["a", "b"] },
            { "tag": "a line holds what lies less than a pixel below its top",
              "cells": [["c", 0, 11.5], ["b", 50, 10.4], ["a", 0, 10.6]], "last": "", "order": ["a", "b", "c"] },
            { "tag": "an entry row laid over the rows", "cells": [["a", 0, 0], ["entry", 0, 20], ["b", 0, 60]],
              "last": "entry", "order": ["a", "b", "entry"] }
        ]
    }

    function test_order(data) {
        for (const [name, x, y] of data.cells) {
            const cell = cellComponent.createObject(content, { "objectName": name, "x": x, "y": y })
            if (name === data.last)
                order.last = cell
        }
        tryVerify(() => names().join() === data.order.join(), undefined, "children in reading order: " + names())
        // Tab follows them.
        content.children[0].forceActiveFocus(Qt.TabFocusReason)
        for (let i = 1; i < data.order.length; ++i) {
            keyClick(Qt.Key_Tab)
            compare(testCase.Window.window.activeFocusItem.objectName, data.order[i])
        }
    }

    function test_movedChildTakesItsNewPlace() {
        const a = cellComponent.createObject(content, { "objectName": "a", "x": 0, "y": 0 })
        cellComponent.createObject(content, { "objectName": "b", "x": 0, "y": 30 })
        tryVerify(() => names().join() === "a,b")
        a.y = 60
        tryVerify(() => names().join() === "b,a")
    }

    // Rows that trade places (a list sorted anew) cover the same area as before: their order follows
    // them all the same, and Tab from the row now in the middle reaches the one now below it.
    function test_rowsThatTradePlacesTakeThem() {
        // Made bottom first: once in reading order, they have been arranged.
        const c = cellComponent.createObject(content, { "objectName": "c", "x": 0, "y": 60 })
        const b = cellComponent.createObject(content, { "objectName": "b", "x": 0, "y": 30 })
        cellComponent.createObject(content, { "objectName": "a", "x": 0, "y": 0 })
        tryVerify(() => names().join() === "a,b,c")
        b.y = 60
        c.y = 30
        tryVerify(() => names().join() === "a,c,b", undefined, "children in reading order: " + names())
        c.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        compare(testCase.Window.window.activeFocusItem, b)
    }
}
