// Walks the keyboard's Tab chain of a window as a person does, Tab after Tab (or Shift+Tab), from the
// control that has the keys until the walk comes back to it, and says what a person would find wrong
// at each stop: the focus on nothing drawn, a control outside the window's visible area or outside
// the list or pane that shows it (after that scrolled), or a control without its focus ring. Used by
// the Qt Quick tests (`test` is their TestCase), one window or popup at a time.
.pragma library

function isInside(item, ancestor) {
    for (let level = item; level; level = level.parent) {
        if (level === ancestor)
            return true
    }
    return false
}

// The first item named `name` among the items below `root`, rows of lists included; with
// `accepts`, the first such item it accepts.
function findItem(root, name, accepts) {
    for (let i = 0; root && i < root.children.length; ++i) {
        const child = root.children[i]
        const found = child.objectName === name && (!accepts || accepts(child)) ? child
                                                                                : findItem(child, name, accepts)
        if (found !== null)
            return found
    }
    return null
}

// How a stop is named in a failure: its objectName, else its type, with two of its ancestors.
function describe(item) {
    if (item === null || item === undefined)
        return "nothing"
    const names = []
    for (let level = item; level && names.length < 3; level = level.parent) {
        let type = "item"
        try {
            type = String(level).replace(/\(0x[0-9a-f]+.*$/, "").replace(/_QML(TYPE)?_\d+$/, "")
        } catch (error) {
            // an object that cannot be written as text keeps the general name
        }
        names.push(level.objectName ? level.objectName : type)
    }
    return names.join(" in ")
}

// Whether the item is drawn: visible (its ancestors too), of some size, not fully transparent.
function drawn(item) {
    if (!item.visible || item.width <= 0 || item.height <= 0)
        return false
    for (let level = item; level; level = level.parent) {
        if (level.opacity <= 0)
            return false
    }
    return true
}

// The item's box in the coordinates of `area`, checked to lie within it (one pixel of rounding kept).
function within(item, area) {
    const box = item.mapToItem(area, 0, 0, item.width, item.height)
    return box.x >= -1 && box.y >= -1 && box.x + box.width <= area.width + 1 && box.y + box.height <= area.height + 1
}

// What hides the item: "" when it lies whole within the window and within every ancestor that clips
// what it shows (a list, a scrolled pane).
function hiddenBy(window, item) {
    for (let level = item.parent; level && level !== window.contentItem; level = level.parent) {
        if (level.clip && !within(item, level))
            return "outside " + describe(level)
    }
    return within(item, window.contentItem) ? "" : "outside the window"
}

// What cuts the ring `mark` (a "focusMark") away where it is drawn: "" when a person sees it, at least
// three of its sides whole or nearly so; else what hides it: a transparent ancestor, or the ancestors
// that clip what they show (a clipped field, a list, a scrolled pane, the window's edge). A ring drawn
// outside a field that clips is not seen at all; one whose top a strip's edge cuts still is.
function ringCutBy(mark) {
    let clip = null
    let clippedBy = "the window"
    for (let level = mark.parent; level; level = level.parent) {
        if (level.opacity <= 0)
            return "transparent " + describe(level)
        if (!level.clip && level.parent)
            continue
        // Each clipping ancestor's box, and at the top the window's, in the window's coordinates.
        const box = level.mapToItem(null, 0, 0, level.width, level.height)
        if (clip === null) {
            clip = box
        } else {
            const left = Math.max(clip.x, box.x)
            const top = Math.max(clip.y, box.y)
            clip = Qt.rect(left, top, Math.max(0, Math.min(clip.x + clip.width, box.x + box.width) - left),
                           Math.max(0, Math.min(clip.y + clip.height, box.y + box.height) - top))
        }
        if (level.clip)
            clippedBy = describe(level)
    }
    const ring = mark.mapToItem(null, 0, 0, mark.width, mark.height)
    const band = mark.border.width / 2
    // A side is seen where the middle of its band lies within the clip and half its length at least.
    const spanIn = (from, length, low, size) => Math.min(from + length, low + size) - Math.max(from, low)
    const acrossIn = (at, low, size) => at >= low && at <= low + size
    const sides = [
        acrossIn(ring.y + band, clip.y, clip.height) && spanIn(ring.x, ring.width, clip.x, clip.width) >= ring.width / 2,
        acrossIn(ring.y + ring.height - band, clip.y, clip.height)
            && spanIn(ring.x, ring.width, clip.x, clip.width) >= ring.width / 2,
        acrossIn(ring.x + band, clip.x, clip.width) && spanIn(ring.y, ring.height, clip.y, clip.height) >= ring.height / 2,
        acrossIn(ring.x + ring.width - band, clip.x, clip.width)
            && spanIn(ring.y, ring.height, clip.y, clip.height) >= ring.height / 2
    ]
    return sides.filter(seen => seen).length >= 3 ? "" : "clipped by " + clippedBy
}

// Whether a visible item named "focusMark", not cut away by what it lies in, lies within `depth`
// levels below `item` and marks `stop`: around the stop's middle, or with its own middle on the stop
// (a ring around a part of the control, a check box's square).
function marked(item, stop, depth) {
    for (let i = 0; depth > 0 && i < item.children.length; ++i) {
        const child = item.children[i]
        if (child.objectName === "focusMark" && child.visible && ringCutBy(child) === "") {
            const middle = stop.mapToItem(child, stop.width / 2, stop.height / 2)
            if (middle.x >= 0 && middle.y >= 0 && middle.x <= child.width && middle.y <= child.height)
                return true
            const own = child.mapToItem(stop, child.width / 2, child.height / 2)
            if (own.x >= 0 && own.y >= 0 && own.x <= stop.width && own.y <= stop.height)
                return true
        }
        if (marked(child, stop, depth - 1))
            return true
    }
    return false
}

// Whether the stop shows that it has the keys by its ring (a visible item named "focusMark" around it,
// in it or in the control it belongs to); a text field too, whose caret alone is easily missed.
function showsRing(item) {
    for (let level = item, depth = 0; level && depth < 3; level = level.parent, ++depth) {
        if (marked(level, item, 3))
            return true
    }
    return false
}

// Where the item is: its box in the window as shown, the innermost list or pane it lies in, and
// its box as if nothing it lies in were scrolled.
function placeOf(window, item) {
    const shown = item.mapToItem(window.contentItem, 0, 0, item.width, item.height)
    const whole = item.mapToItem(window.contentItem, 0, 0, item.width, item.height)
    let pane = null
    for (let level = item.parent; level; level = level.parent) {
        if (level.contentItem !== undefined && level.contentY !== undefined && level.originY !== undefined) {
            pane = pane === null ? level : pane
            whole.x += level.contentX - level.originX
            whole.y += level.contentY - level.originY
        }
    }
    return { "shown": shown, "pane": pane, "whole": whole }
}

// Whether a stop at `b` comes after one at `a` in reading order (left to right, then top to bottom,
// a column of controls read down before the one right of it): a stop that starts further left is
// below the previous one. Two stops of one list compare as unscrolled, others as shown.
function readsAfter(a, b) {
    const same = a.pane !== null && a.pane === b.pane
    const first = same ? a.whole : a.shown
    const next = same ? b.whole : b.shown
    return next.x >= first.x - 1 || next.y >= first.y + first.height - 1
}

// What is wrong at the stop, "" when nothing. Waits (up to `waitMs`) for a list to scroll to it.
function fault(test, window, item, waitMs) {
    if (item === null || item === window.contentItem)
        return "the keys on no control"
    if (!drawn(item))
        return "not drawn"
    if (hiddenBy(window, item) !== "")
        test.k7vWaitFor(() => hiddenBy(window, item) === "", waitMs)
    const hidden = hiddenBy(window, item)
    if (hidden !== "")
        return hidden
    if (!showsRing(item))
        return "no focus ring"
    return ""
}

// A stop's name that outlives it: a list destroys the rows it scrolls away and builds them anew
// when they come back. Its description, and in a list its row (by the row's place in the list) and its
// place in the row; elsewhere its place in the window.
function keyOf(window, item) {
    if (item === null || item === undefined)
        return "nothing"
    for (let level = item; level.parent; level = level.parent) {
        const view = level.parent.parent
        if (!view || level.parent !== view.contentItem || typeof view.indexAt !== "function")
            continue
        const place = item.mapToItem(level, 0, 0)
        const row = level === view.footerItem ? "foot" : level === view.headerItem ? "head"
                  : "row " + view.indexAt(level.x + level.width / 2, level.y + level.height / 2)
        return describe(item) + " in " + row + " at " + Math.round(place.x) + "," + Math.round(place.y)
    }
    const place = item.mapToItem(window.contentItem, 0, 0)
    return describe(item) + " at " + Math.round(place.x) + "," + Math.round(place.y)
}

function press(test, backward) {
    if (backward)
        test.keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
    else
        test.keyClick(Qt.Key_Tab)
}

// Presses Tab (or Shift+Tab) from the stop that has the keys until the keys come back to it. Returns
// { stops, faults }: the keys of the stops in the order visited (the first one first) and one line
// per fault. With `startsFirst` the walk starts on the window's first stop in reading order: Tab
// reads on to the last one without going round, and Shift+Tab goes round at once, to the last.
function walk(test, window, backward, waitMs, within, startsFirst) {
    const stops = []
    const faults = []
    let previous = null
    let wrapped = false
    let item = window.activeFocusItem
    const first = item !== null ? placeOf(window, item) : null
    for (let step = 0; step < 400; ++step) {
        const found = within && item !== null && !isInside(item, within) ? "outside " + describe(within)
                                                                           : fault(test, window, item, waitMs)
        if (found !== "")
            faults.push("stop " + stops.length + " (" + describe(item) + "): " + found)
        if (item === null) {
            faults.push("the walk lost the keys after " + stops[stops.length - 1])
            break
        }
        const key = keyOf(window, item)
        // (Shift+Tab from the first stop goes round to the last one.)
        const place = placeOf(window, item)
        // Tab goes round from the last stop to the first one in reading order, once (Shift+Tab the
        // other way).
        const inOrder = previous === null || (backward ? readsAfter(place, previous) : readsAfter(previous, place))
        const mayWrap = !wrapped && (!startsFirst || (backward && stops.length === 1))
        const wraps = !inOrder && mayWrap && (backward ? readsAfter(previous, first) : readsAfter(place, first))
        wrapped = wrapped || wraps
        if (!inOrder && !wraps)
            faults.push("stop " + stops.length + " (" + key + ") out of reading order after " + stops[stops.length - 1])
        if (stops.indexOf(key) > 0) {
            faults.push("after " + stops.length + " stops the walk comes back to " + key + " instead of "
                        + stops[0])
            break
        }
        stops.push(key)
        previous = place
        press(test, backward)
        item = window.activeFocusItem
        if (item !== null && keyOf(window, item) === stops[0])
            break
    }
    return { "stops": stops, "faults": faults }
}

// The walk forward and back from the stop that has the keys: the faults of both, and a fault when
// Shift+Tab does not visit the stops of Tab in the opposite order. Every stop lies in `within`
// where that is given (an open popup); `startsFirst` as for walk(). Returns { stops, faults }.
function walkBothWays(test, window, waitMs, within, startsFirst) {
    const forward = walk(test, window, false, waitMs, within, startsFirst)
    const back = walk(test, window, true, waitMs, within, startsFirst)
    const faults = forward.faults.concat(back.faults.map(line => "back: " + line))
    const expected = [forward.stops[0]].concat(forward.stops.slice(1).reverse())
    if (back.stops.join("\n") !== expected.join("\n"))
        faults.push("Shift+Tab visits\n  " + back.stops.join("\n  ") + "\nwhere Tab visits\n  "
                    + forward.stops.join("\n  "))
    return { "stops": forward.stops, "faults": faults }
}

// The stops (keys from walk()) at which Escape leaves the window (or what `isOpen` tells of, a
// popup) open. `open` opens the window anew with the keys on its first stop and returns it; each
// stop is reached by Tab from there.
function stopsEscapeKeepsOpen(test, open, stops, isOpen) {
    const kept = []
    for (let i = 0; i < stops.length; ++i) {
        const window = open()
        // Twice round at most: rows a list builds late join the walk on its second round.
        for (let step = 0; step < 2 * stops.length && keyOf(window, window.activeFocusItem) !== stops[i]; ++step)
            press(test, false)
        if (keyOf(window, window.activeFocusItem) !== stops[i]) {
            kept.push(stops[i] + " (not reached again)")
            continue
        }
        test.keyClick(Qt.Key_Escape)
        if (isOpen ? isOpen() : window.visible)
            kept.push(stops[i])
    }
    return kept
}

// The stops (keys from walk()) at which Escape leaves a tool window open. One opening serves for
// the stops but the last: `probe` (the runner's closeProbe) holds the window open and counts the
// closes asked of it, and Escape must ask one; Tab then goes on from the stop. At the last stop the
// close goes through, and the window must be gone from the screen. Where a stop is not reached, or
// the keys are not on it after Escape, the window is opened anew for the next one.
function stopsEscapeKeepsWindowOpen(test, open, stops, probe) {
    const kept = []
    let window = null
    const drop = () => {
        if (window !== null)
            probe.release(window)
        window = null
    }
    for (let i = 0; i < stops.length; ++i) {
        if (window === null) {
            window = open()
            probe.hold(window)
        }
        for (let step = 0; step < 2 * stops.length && keyOf(window, window.activeFocusItem) !== stops[i]; ++step)
            press(test, false)
        if (keyOf(window, window.activeFocusItem) !== stops[i]) {
            kept.push(stops[i] + " (not reached again)")
            drop()
            continue
        }
        if (i === stops.length - 1) {
            probe.release(window)
            test.keyClick(Qt.Key_Escape)
            if (window.visible)
                kept.push(stops[i])
            window = null
            continue
        }
        const asked = probe.asked(window)
        test.keyClick(Qt.Key_Escape)
        if (probe.asked(window) !== asked + 1) {
            kept.push(stops[i])
            drop()
        } else if (keyOf(window, window.activeFocusItem) !== stops[i]) {
            drop()
        }
    }
    return kept
}
