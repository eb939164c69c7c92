pragma Singleton
import QtQml
import QtQuick
import K7vViewHelpers

// General helpers of the QML layer. The same file serves as `Utils` of the module K7vShared and of
// the application's top folder.
QtObject {
    id: utils

    readonly property string rangeSeparator: "-"
    readonly property string rangeSegmentSeparator: ","
    // "start:count,step": the count is a whole number, so the first comma after it ends it even
    // where a comma is the decimal separator ("500,1:3,0,2").
    readonly property var frequencyRangeCountRegEx: /^([^:]*):([^,]*),(.*)$/
    readonly property int startFreqGroupIndex: 1
    readonly property int freqCountGroupIndex: 2
    readonly property int freqStepSizeIndex: 3

    // Every value of a typed range becomes an action at the caller (a channel, a frequency record),
    // so one typed range is held to this many values.
    readonly property int maxRangeValues: 1000
    readonly property real minFrequencyMHz: 0.001
    readonly property real maxFrequencyMHz: 9999.999
    readonly property int minFrequencyCount: 1
    // The rule every typed frequency, count and step follows (the person's decimal separator, no
    // digit grouping); its refusals are what the fields show. The highest frequency is not taken.
    readonly property NumberEntry frequencyEntry: NumberEntry {
        bottom: utils.minFrequencyMHz
        top: utils.maxFrequencyMHz - utils.minFrequencyMHz
        unit: "MHz"
    }
    readonly property NumberEntry frequencyCountEntry: NumberEntry {
        wholeNumber: true
        bottom: utils.minFrequencyCount
        top: utils.maxRangeValues
    }
    readonly property NumberEntry frequencyStepEntry: NumberEntry {
        bottom: utils.minFrequencyMHz
        top: utils.maxFrequencyMHz
        unit: "MHz"
    }

    // Absent means undefined or null; "", 0, false and NaN are values.
    function isValueValid(value) {
        return value !== undefined && value !== null
    }

    // A colour value as something a rectangle can show: the fallback for a missing, empty or
    // unreadable colour (a stored group or scene colour is any text), so that a stray value never
    // shows as black.
    function colorOrDefault(value, fallback) {
        if (!isValueValid(value) || typeof value !== "string" || value === "")
            return fallback
        try {
            return isValueValid(Qt.color(value)) ? value : fallback
        } catch (error) {
            return fallback
        }
    }

    // The value the command line gave the option (true for one given without a value), or
    // undefined when it was not given.
    function getAppOptionValue(optionId) {
        const options = AppStore.AppOptions
        return isValueValid(options) ? options[optionId] : undefined
    }

    // The bounds of one segment ("7", "3-5", "5-3"), lowest first, or null when it names no
    // integer: an empty or non-numeric part, a negative number or more than one separator. Each
    // part is read as parseInt reads it: its leading integer, hexadecimal after 0x. Integers beyond
    // the exact range of a double are refused too: counting through them would never end.
    function rangeBounds(szSegment) {
        const parts = String(szSegment).split(rangeSeparator)
        if (parts.length > 2)
            return null
        const first = parseInt(parts[0])
        const last = parts.length === 2 ? parseInt(parts[1]) : first
        if (!Number.isSafeInteger(first) || !Number.isSafeInteger(last))
            return null
        return { "low": Math.min(first, last), "high": Math.max(first, last) }
    }

    function valuesOf(bounds) {
        const values = []
        for (let value = bounds.low; value <= bounds.high; ++value)
            values.push(String(value))
        return values
    }

    // Decimal texts of the integers one segment names, ascending; empty when it names none or more
    // than maxRangeValues.
    function parseRangeSegmentInt(szSegment) {
        const bounds = rangeBounds(szSegment)
        if (bounds === null)
            return []
        if (bounds.high - bounds.low + 1 > maxRangeValues) {
            console.warn("Requested range exceeds " + maxRangeValues + " values: " + szSegment)
            return []
        }
        return valuesOf(bounds)
    }

    // The segments' integers in segment order, duplicates kept ("1-3,7, 5-4" gives 1 2 3 7 4 5);
    // unparsable segments are skipped, and a text naming more than maxRangeValues gives none.
    function parseRangeInt(szRange) {
        const boundsList = []
        let count = 0
        for (const segment of String(szRange).split(rangeSegmentSeparator)) {
            const bounds = rangeBounds(segment)
            if (bounds === null)
                continue
            count += bounds.high - bounds.low + 1
            boundsList.push(bounds)
        }
        if (count > maxRangeValues) {
            console.warn("Requested range exceeds " + maxRangeValues + " values: " + szRange)
            return []
        }
        let values = []
        for (const bounds of boundsList)
            values = values.concat(valuesOf(bounds))
        return values
    }

    // Frequencies are dealt in whole kHz; this also hides the error of start + i * step.
    function roundToKHz(freqMHz) {
        return Math.round(freqMHz * 1000) / 1000
    }

    // The frequencies (MHz, each to the kHz) a typed text names: "start:count,step" gives count
    // frequencies from start in steps of step, any other text must be one frequency. As
    // { "frequencies": [...], "refusal": "" }; a text that is not taken gives no frequencies, the
    // short reason to show at the field, and a warning.
    function readFrequencies(szText) {
        const text = String(szText)
        const refused = (refusal) => {
            console.warn("Requested invalid frequency: '" + text + "': " + refusal)
            return { "frequencies": [], "refusal": refusal }
        }
        const match = frequencyRangeCountRegEx.exec(text)
        if (match !== null) {
            const parts = [[frequencyEntry, qsTr("Start: ")], [frequencyCountEntry, qsTr("Count: ")],
                           [frequencyStepEntry, qsTr("Step: ")]]
            for (let i = 0; i < parts.length; ++i) {
                const refusal = parts[i][0].refusalOf(match[i + 1])
                if (refusal !== "")
                    return refused(parts[i][1] + refusal)
            }
            const start = frequencyEntry.valueOf(match[startFreqGroupIndex])
            const count = frequencyCountEntry.valueOf(match[freqCountGroupIndex])
            const step = frequencyStepEntry.valueOf(match[freqStepSizeIndex])
            const frequencies = []
            for (let i = 0; i < count; ++i)
                frequencies.push(roundToKHz(start + i * step))
            if (frequencies[frequencies.length - 1] >= maxFrequencyMHz)
                return refused(qsTr("Ends above ") + frequencyEntry.top + " MHz")
            return { "frequencies": frequencies, "refusal": "" }
        }
        const refusal = frequencyEntry.refusalOf(text)
        if (refusal !== "")
            return refused(refusal)
        return { "frequencies": [roundToKHz(frequencyEntry.valueOf(text))], "refusal": "" }
    }

    // The frequencies of readFrequencies, or undefined (with its warning) for a text not taken.
    function parseFrequencyRange(szRange) {
        const reading = readFrequencies(szRange)
        return reading.refusal === "" ? reading.frequencies : undefined
    }

    // The editor of a table-like list's row: child columnNumber of child componentDepth of the row;
    // null when there is none.
    function cellOf(row, componentDepth, columnNumber) {
        if (!isValueValid(row) || !isValueValid(row.children) || !isValueValid(row.children[componentDepth]))
            return null
        const cell = row.children[componentDepth].children[columnNumber]
        return isValueValid(cell) ? cell : null
    }

    // Focuses the editor of row `index` (child columnNumber of child componentDepth of the row), the
    // row shown first; leaves the keys where they are when there is no such row or editor. The list
    // gets no current row: a list view gives its current row the keys whenever another row becomes
    // current (the current one removed).
    function focusRowCell(listId, index, componentDepth, columnNumber) {
        if (index < 0 || index >= listId.count)
            return
        listId.positionViewAtIndex(index, ListView.Contain)
        const cell = cellOf(listId.itemAtIndex(index), componentDepth, columnNumber)
        if (cell !== null)
            cell.forceActiveFocus()
    }

    // From the row `fromIndex` to the same editor of the row above, or below.
    function navigateUp(listId, fromIndex, componentDepth, columnNumber) {
        focusRowCell(listId, fromIndex - 1, componentDepth, columnNumber)
    }

    function navigateDown(listId, fromIndex, componentDepth, columnNumber) {
        focusRowCell(listId, fromIndex + 1, componentDepth, columnNumber)
    }

    // idArray: the editors of one row in display order. (The type descriptions of Qt 6.4 miss the
    // focus reasons of the Qt namespace, which the engine knows; hence the lint switches.)
    function navigateRight(idArray, componentIndex) {
        if (componentIndex >= idArray.length - 1)
            return
        const editor = idArray[componentIndex + 1]
        if (isValueValid(editor) && typeof editor.forceActiveFocus === "function")
            editor.forceActiveFocus(Qt.TabFocusReason) // qmllint disable type
    }

    function navigateLeft(idArray, componentIndex) {
        if (componentIndex <= 0)
            return
        const editor = idArray[componentIndex - 1]
        if (isValueValid(editor) && typeof editor.forceActiveFocus === "function")
            editor.forceActiveFocus(Qt.BacktabFocusReason) // qmllint disable type
    }
}
