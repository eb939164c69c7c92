import QtQuick
import QtTest
import K7vShared
import "qrc:/" as Root

// The general helpers: typed integer and frequency ranges, key navigation in table-like lists,
// colours that may name no colour, and the one Utils that both imports give.
K7vTestCase {
    id: testCase

    name: "Utils"
    when: windowShown
    width: 400
    height: 300

    ListModel {
        id: rowsModel

        ListElement { name: "a" }
        ListElement { name: "b" }
        ListElement { name: "c" }
    }

    // Rows hold their editors as children of their first child, as the channel list's rows do.
    ListView {
        id: table

        width: 300
        height: 200
        model: rowsModel
        delegate: Item {
            width: 300
            height: 30

            Row {
                TextInput { width: 100; text: "first" }
                TextInput { width: 100; text: "second" }
            }
        }
    }

    Row {
        y: 220

        TextInput { id: editorA; width: 100; text: "a" }
        TextInput { id: editorB; width: 100; text: "b" }
        TextInput { id: editorC; width: 100; text: "c" }
    }

    function cell(row, column) {
        return table.itemAtIndex(row).children[0].children[column]
    }

    function test_sharedAndRootUtilsAreOneObject() {
        verify(Utils === Root.Utils)
        verify(Root.Utils.isValueValid(0))
    }

    function test_constants_data() {
        return [
            { tag: "rangeSeparator", value: Utils.rangeSeparator, expected: "-" },
            { tag: "rangeSegmentSeparator", value: Utils.rangeSegmentSeparator, expected: "," },
            // The count (digits) ends at the first comma after it, whatever the decimal separator.
            { tag: "frequencyRangeCountRegEx", value: String(Utils.frequencyRangeCountRegEx),
              expected: "/^([^:]*):([^,]*),(.*)$/" },
            { tag: "startFreqGroupIndex", value: Utils.startFreqGroupIndex, expected: 1 },
            { tag: "freqCountGroupIndex", value: Utils.freqCountGroupIndex, expected: 2 },
            { tag: "freqStepSizeIndex", value: Utils.freqStepSizeIndex, expected: 3 }
        ]
    }

    function test_constants(data) {
        compare(data.value, data.expected)
    }

    function test_isValueValid_data() {
        return [
            { tag: "undefined", value: undefined, expected: false },
            { tag: "null", value: null, expected: false },
            { tag: "zero", value: 0, expected: true },
            { tag: "false", value: false, expected: true },
            { tag: "empty text", value: "", expected: true },
            { tag: "NaN", value: NaN, expected: true }
        ]
    }

    function test_isValueValid(data) {
        compare(Utils.isValueValid(data.value), data.expected)
    }

    // What a rectangle gets for a stored colour: the text when it names a colour, else the fallback.
    function test_colorOrDefault_data() {
        return [
            { tag: "hex colour", value: "#BB0000", expected: "#BB0000" },
            { tag: "named colour", value: "teal", expected: "teal" },
            { tag: "not a colour", value: "notacolour", expected: "#989798" },
            { tag: "empty text", value: "", expected: "#989798" },
            { tag: "undefined", value: undefined, expected: "#989798" },
            { tag: "null", value: null, expected: "#989798" },
            { tag: "number", value: 42, expected: "#989798" }
        ]
    }

    function test_colorOrDefault(data) {
        compare(Utils.colorOrDefault(data.value, "#989798"), data.expected)
    }

    function test_parseRangeInt_data() {
        return [
            { tag: "one value", text: "7", expected: ["7"] },
            { tag: "equal bounds", text: "3-3", expected: ["3"] },
            { tag: "no first bound", text: "x-5", expected: [] },
            { tag: "duplicates kept", text: "1-3,2", expected: ["1", "2", "3", "2"] },
            { tag: "segments in order", text: "1-3,7, 5-4", expected: ["1", "2", "3", "7", "4", "5"] },
            { tag: "leading integer", text: "12abc", expected: ["12"] },
            { tag: "fraction cut", text: "3.9", expected: ["3"] },
            { tag: "negative", text: "-3", expected: [] },
            { tag: "two separators", text: "1-2-3", expected: [] },
            { tag: "hexadecimal", text: "0x1f", expected: ["31"] },
            { tag: "descending", text: "5-3", expected: ["3", "4", "5"] },
            { tag: "empty", text: "", expected: [] },
            { tag: "unparsable segment skipped", text: "a,2", expected: ["2"] },
            { tag: "beyond exact integers", text: "9007199254740993-9007199254740995", expected: [] }
        ]
    }

    function test_parseRangeInt(data) {
        compare(Utils.parseRangeInt(data.text), data.expected)
    }

    function test_parseRangeSegmentInt_data() {
        return [
            { tag: "plus sign and spaces", text: " +12", expected: ["12"] },
            { tag: "range", text: "9-11", expected: ["9", "10", "11"] },
            { tag: "comma is no separator", text: "1,2", expected: ["1"] },
            { tag: "empty bound", text: "4-", expected: [] }
        ]
    }

    function test_parseRangeSegmentInt(data) {
        compare(Utils.parseRangeSegmentInt(data.text), data.expected)
    }

    function test_rangeCap_data() {
        return [
            { tag: "at the cap", text: "1-1000", count: 1000, warns: false },
            { tag: "above the cap", text: "1-1001", count: 0, warns: true },
            { tag: "segments above the cap together", text: "1-600,601-1001", count: 0, warns: true },
            { tag: "segments at the cap together", text: "1-500,501-1000", count: 1000, warns: false },
            { tag: "huge span", text: "0-9007199254740991", count: 0, warns: true }
        ]
    }

    function test_rangeCap(data) {
        if (data.warns)
            ignoreWarning("Requested range exceeds 1000 values: " + data.text)
        const values = Utils.parseRangeInt(data.text)
        compare(values.length, data.count)
        if (data.count > 0) {
            compare(values[0], "1")
            compare(values[data.count - 1], String(data.count))
        }
    }

    function test_rangeSegmentCap() {
        compare(Utils.parseRangeSegmentInt("1000-1").length, 1000)
        ignoreWarning("Requested range exceeds 1000 values: 1-1001")
        compare(Utils.parseRangeSegmentInt("1-1001"), [])
    }

    // The decimal separators a person may type follow the runner's language; what every language
    // takes is checked here, the languages themselves in tst_numberentry.
    function test_parseFrequencyRange_data() {
        return [
            { tag: "count below one", text: "470:0,0.1", expected: undefined, refusal: "Count: " },
            { tag: "fractional count", text: "470:2.5,1", expected: undefined, refusal: "Count: " },
            { tag: "four steps", text: "470.000:4,0.025", expected: [470, 470.025, 470.05, 470.075] },
            { tag: "steps exact to the kHz", text: "470.1:4,0.025", expected: [470.1, 470.125, 470.15, 470.175] },
            { tag: "spaces around the parts", text: " 470.1 : 2 , 0.025 ", expected: [470.1, 470.125] },
            { tag: "step below the limit", text: "470:4,0.0001", expected: undefined, refusal: "Step: " },
            { tag: "start not a number", text: "abc:4,0.1", expected: undefined, refusal: "Start: " },
            { tag: "count above the cap", text: "470:1001,0.025", expected: undefined, refusal: "Count: " },
            { tag: "endless count", text: "470:Infinity,0.025", expected: undefined, refusal: "Count: " },
            { tag: "range past the limit", text: "9999:3,0.5", expected: undefined, refusal: "Ends above " },
            { tag: "one frequency", text: "500", expected: [500] },
            { tag: "lowest", text: "0.001", expected: [0.001] },
            { tag: "one frequency to the kHz", text: "470.1504", expected: [470.15] },
            { tag: "grouping is no frequency", text: "1.234.5", expected: undefined, refusal: "Digits " },
            { tag: "upper limit excluded", text: "9999.999", expected: undefined, refusal: "From " },
            { tag: "empty", text: "", expected: undefined, refusal: "Type a number" },
            { tag: "zero", text: "0", expected: undefined, refusal: "From " },
            { tag: "not a number", text: "abc", expected: undefined, refusal: "Digits " }
        ]
    }

    function test_parseFrequencyRange(data) {
        if (data.refusal !== undefined) {
            const escaped = data.text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")
            ignoreWarning(new RegExp("^Requested invalid frequency: '" + escaped + "': " + data.refusal))
            const reading = Utils.readFrequencies(data.text)
            compare(reading.frequencies, [])
            verify(reading.refusal.startsWith(data.refusal), reading.refusal)
            ignoreWarning(new RegExp("^Requested invalid frequency: '" + escaped + "'"))
        }
        const frequencies = Utils.parseFrequencyRange(data.text)
        if (data.expected === undefined) {
            verify(frequencies === undefined)
            return
        }
        compare(frequencies.length, data.expected.length)
        for (let i = 0; i < frequencies.length; ++i)
            verify(frequencies[i] === data.expected[i], "value " + i + ": " + frequencies[i])
    }

    function test_longFrequencyRangeStaysExact() {
        const frequencies = Utils.parseFrequencyRange("470.1:20,0.025")
        compare(frequencies.length, 20)
        verify(frequencies[2] === 470.15)
        for (let i = 0; i < frequencies.length; ++i)
            verify(frequencies[i] === Math.round(470100 + i * 25) / 1000, "value " + i + ": " + frequencies[i])
        compare(Utils.parseFrequencyRange("470:1000,0.001").length, 1000)
    }

    function test_navigateUpAndDown_data() {
        return [
            { tag: "down", start: 0, down: true, column: 1, expectedIndex: 1 },
            { tag: "down from the last row", start: 2, down: true, column: 1, expectedIndex: 2 },
            { tag: "up", start: 2, down: false, column: 0, expectedIndex: 1 },
            { tag: "up from the first row", start: 0, down: false, column: 0, expectedIndex: 0 }
        ]
    }

    // The keys go to the same editor of the next row; the list gets no current row (a list view
    // would give its current row the keys whenever another one becomes current).
    function test_navigateUpAndDown(data) {
        table.currentIndex = -1
        cell(data.start, data.column).forceActiveFocus()
        if (data.down)
            Utils.navigateDown(table, data.start, 0, data.column)
        else
            Utils.navigateUp(table, data.start, 0, data.column)
        compare(table.currentIndex, -1)
        verify(cell(data.expectedIndex, data.column).focus)
        verify(cell(data.expectedIndex, data.column).activeFocus)
    }

    function test_navigateToMissingCellDoesNothing_data() {
        return [
            { tag: "down, no such column", down: true, depth: 0, column: 5 },
            { tag: "down, no such child", down: true, depth: 3, column: 0 },
            { tag: "up, no such column", down: false, depth: 0, column: 5 }
        ]
    }

    function test_navigateToMissingCellDoesNothing(data) {
        table.currentIndex = -1
        cell(1, 0).forceActiveFocus()
        if (data.down)
            Utils.navigateDown(table, 1, data.depth, data.column)
        else
            Utils.navigateUp(table, 1, data.depth, data.column)
        compare(table.currentIndex, -1)
        verify(cell(1, 0).activeFocus)
    }

    function test_navigateLeftAndRight_data() {
        return [
            { tag: "right", start: 0, right: true, expected: 1 },
            { tag: "right from the last editor", start: 2, right: true, expected: 2 },
            { tag: "left", start: 2, right: false, expected: 1 },
            { tag: "left from the first editor", start: 0, right: false, expected: 0 }
        ]
    }

    function test_navigateLeftAndRight(data) {
        const editors = [editorA, editorB, editorC]
        editors[data.start].forceActiveFocus()
        if (data.right)
            Utils.navigateRight(editors, data.start)
        else
            Utils.navigateLeft(editors, data.start)
        verify(editors[data.expected].activeFocus)
    }

    function test_navigateToMissingEditorDoesNothing() {
        editorA.forceActiveFocus()
        Utils.navigateRight([editorA, undefined], 0)
        verify(editorA.activeFocus)
        Utils.navigateLeft([null, editorA], 1)
        verify(editorA.activeFocus)
    }
}
