import QtQuick
import QtTest
import K7vStyle
import "qrc:/Components"

// The EM373x RF and audio meters, read back from their rendered pixels on a black backdrop. A pixel
// column through a bar is split into the shares of the colours that can light it (edges at
// fractional heights are blended), so that each colour's drawn height is the sum of its shares.
K7vTestCase {
    id: testCase

    // Shares of at most this much per pixel are blending noise, not a drawn part.
    readonly property real shareTolerance: 0.15
    // The meters are drawn this many times enlarged, so that tenths of a pixel show as whole pixels.
    readonly property int magnification: 10
    // Room above the meters, where a bar taller than its meter would show.
    readonly property int topMargin: 8

    name: "Em373xMeters"
    when: windowShown
    visible: true
    width: 500
    height: 700

    Component {
        id: rfComponent

        Rectangle {
            property alias meter: rfMeter

            x: 20
            y: 20
            width: rfMeter.width * testCase.magnification
            height: (rfMeter.height + testCase.topMargin) * testCase.magnification
            color: "#000000"

            SennheiserRxRfMeter {
                id: rfMeter

                y: testCase.topMargin * testCase.magnification
                height: 60
                width: implicitWidth
                transformOrigin: Item.TopLeft
                scale: testCase.magnification
            }
        }
    }

    Component {
        id: audioComponent

        Rectangle {
            property alias meter: audioMeter

            x: 20
            y: 20
            width: audioMeter.width * testCase.magnification
            height: (audioMeter.height + testCase.topMargin) * testCase.magnification
            color: "#000000"

            SennheiserRxAudioMeter {
                id: audioMeter

                y: testCase.topMargin * testCase.magnification
                height: 60
                width: implicitWidth
                transformOrigin: Item.TopLeft
                scale: testCase.magnification
            }
        }
    }

    function rgb(colour) {
        const c = Qt.color(colour)
        return [c.r, c.g, c.b]
    }

    function det3(m) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
                - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
                + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0])
    }

    // The shares of three colours (over black) that mix to the pixel: Cramer's rule over R, G, B.
    function shares(pixel, colours) {
        const columns = colours.map(rgb)
        const matrix = [0, 1, 2].map(channel => columns.map(column => column[channel]))
        const target = [pixel.r, pixel.g, pixel.b]
        const determinant = det3(matrix)
        return [0, 1, 2].map(k => det3(matrix.map((row, channel) => row.map((value, j) => j === k ? target[channel]
                                                                                                  : value)))
                             / determinant)
    }

    // The pixel at the centre of the meter's pixel (x, y).
    function meterPixel(image, x, y) {
        return image.pixel(x * magnification + magnification / 2,
                           (y + topMargin) * magnification + magnification / 2)
    }

    // Drawn height in meter pixels of each colour through the middle of the meter's pixel column x,
    // from the top of the margin above the meter to its bottom: the sum of its shares over the
    // enlarged rows.
    function columnHeights(image, x, colours) {
        const sums = [0, 0, 0]
        const imageX = x * magnification + magnification / 2
        for (let y = 0; y < image.height; ++y) {
            const share = shares(image.pixel(imageX, y), colours)
            for (let k = 0; k < 3; ++k)
                sums[k] += share[k]
        }
        return sums.map(sum => sum / magnification)
    }

    function verifyHeight(actual, expected, what) {
        verify(Math.abs(actual - expected) <= (expected === 0 ? shareTolerance * 2 : 0.1),
               what + ": " + actual.toFixed(3) + " px drawn, " + expected + " px expected")
    }

    function createRf(properties) {
        const placed = createTemporaryObject(rfComponent, testCase)
        verify(placed)
        for (const key in properties)
            placed.meter[key] = properties[key]
        waitForRendering(placed)
        return placed
    }

    function createAudio(properties) {
        const placed = createTemporaryObject(audioComponent, testCase)
        verify(placed)
        for (const key in properties)
            placed.meter[key] = properties[key]
        waitForRendering(placed)
        return placed
    }

    // RF meter: 40 x 60, bars at x 0-10 and 30-40; columns 5 and 34 run through the bars' middles.

    readonly property var rfColours: [Style.colors.highlightColor, Style.colors.brandColor, Style.colors.errorColor]

    function test_rfScale() {
        const meter = createRf({}).meter
        compare(meter.implicitWidth, 40)
        compare(meter.implicitHeight, 60)
        fuzzyCompare(meter.gradient, 60 / Math.log(300), 1e-9)
        compare(meter.intercept, 0)
        fuzzyCompare(meter.squelchHeight, 35.78, 0.01)
        compare(meter.axisMarkWidth, 12)
        meter.barWidth = 12
        compare(meter.implicitWidth, 44)
        meter.barWidth = 10
        meter.width = 41
        compare(meter.axisMarkWidth, 12)
    }

    // Both bars alike, in the highlight colour alone (squelch 0 has no blue part and no marker).
    function test_rfLevels_data() {
        return [
            { tag: "3 uV", level: 3, height: 11.56 },
            { tag: "10 uV", level: 10, height: 24.22 },
            { tag: "30 uV", level: 30, height: 35.78 },
            { tag: "100 uV", level: 100, height: 48.44 },
            { tag: "300 uV", level: 300, height: 60 },
            { tag: "above the scale", level: 500, height: 60 },
            { tag: "1 uV", level: 1, height: 0 },
            { tag: "0 uV", level: 0, height: 0 },
            { tag: "negative", level: -5, height: 0 }
        ]
    }

    function test_rfLevels(data) {
        const placed = createRf({ "rssiAntenna1": data.level, "rssiAntenna2": data.level, "squelch": 0,
                                  "axisColor": "transparent" })
        const image = grabImage(placed)
        for (const x of [5, 34]) {
            const heights = columnHeights(image, x, rfColours)
            verifyHeight(heights[0], data.height, "highlight at x " + x)
            verifyHeight(heights[1], 0, "brand blue at x " + x)
            verifyHeight(heights[2], 0, "error colour at x " + x)
        }
        // No marker: nothing white anywhere in the bars' columns.
        for (let y = 0; y < 60; ++y)
            verify(meterPixel(image, 5, y).r < 0.05, "no marker at row " + y)
    }

    // Each bar against the squelch: brand blue up to the threshold, the error colour when below it.
    function test_rfSquelchParts_data() {
        return [
            { tag: "defaults", levels: [100, 100], squelch: 30,
              bars: [[48.44 - 35.78, 35.78, 0], [48.44 - 35.78, 35.78, 0]] },
            { tag: "one bar below the squelch", levels: [29, 100], squelch: 30,
              bars: [[0, 0, 35.42], [48.44 - 35.78, 35.78, 0]] },
            { tag: "level at the squelch", levels: [30, 10], squelch: 30, bars: [[0, 35.78, 0], [0, 0, 24.22]] },
            { tag: "squelch 1 uV", levels: [10, 10], squelch: 1, bars: [[24.22, 0, 0], [24.22, 0, 0]] },
            { tag: "inactive channel", levels: [0, 0], squelch: 30, bars: [[0, 0, 0], [0, 0, 0]] }
        ]
    }

    function test_rfSquelchParts(data) {
        const placed = createRf({ "rssiAntenna1": data.levels[0], "rssiAntenna2": data.levels[1],
                                  "squelch": data.squelch, "axisColor": "transparent", "enabled": false })
        const image = grabImage(placed)
        const columns = [5, 34]
        for (let bar = 0; bar < 2; ++bar) {
            const heights = columnHeights(image, columns[bar], rfColours)
            const names = ["highlight", "brand blue", "error colour"]
            for (let k = 0; k < 3; ++k)
                verifyHeight(heights[k], data.bars[bar][k], names[k] + " of bar " + (bar + 1))
        }
    }

    // The markers: a white line across each bar, its lower edge at the squelch height; shown only
    // while the meter is enabled and the squelch is on the scale.
    function test_rfMarkers_data() {
        return [
            { tag: "30 uV", squelch: 30, enabled: true, centre: 60 - 35.78 - 0.5 },
            { tag: "1 uV: the bottom row", squelch: 1, enabled: true, centre: 59.5 },
            { tag: "off", squelch: 0, enabled: true },
            { tag: "disabled", squelch: 30, enabled: false }
        ]
    }

    function test_rfMarkers(data) {
        // Levels 0: the bars draw nothing, so only the markers can light the columns.
        const placed = createRf({ "rssiAntenna1": 0, "rssiAntenna2": 0, "squelch": data.squelch,
                                  "axisColor": "transparent", "enabled": data.enabled })
        const image = grabImage(placed)
        for (const x of [0, 5, 9, 30, 34, 39]) {
            let coverage = 0
            let moment = 0
            const imageX = x * magnification + magnification / 2
            for (let y = 0; y < image.height; ++y) {
                const white = image.pixel(imageX, y).g
                coverage += white / magnification
                moment += white / magnification * ((y + 0.5) / magnification - topMargin)
            }
            if (data.centre === undefined) {
                verify(coverage < 0.05, "no marker at x " + x)
                continue
            }
            fuzzyCompare(coverage, 1, 0.1)
            fuzzyCompare(moment / coverage, data.centre, 0.1)
        }
        // Nothing between the bars but the (transparent) axis.
        for (let y = 0; y < 60; ++y)
            verify(meterPixel(image, 20, y).g < 0.05, "row " + y + " between the bars")
    }

    // The inactive channel's meter shows the axis alone: ticks on rows -1 (just above the meter), 11,
    // 23, 35, 47 and 59, 12 long from each edge, and the labels between them.
    function test_rfAxisAlone() {
        const placed = createRf({ "rssiAntenna1": 0, "rssiAntenna2": 0, "squelch": 0, "enabled": false })
        const image = grabImage(placed)
        const tickRows = [-1, 11, 23, 35, 47, 59]
        for (const x of [0, 11, 28, 39]) {
            for (let y = -2; y < 60; ++y) {
                const axis = Qt.color(Style.colors.chartAxisColor)
                const lit = Math.abs(meterPixel(image, x, y).g - axis.g) < 0.02
                compare(lit, tickRows.includes(y), "x " + x + ", row " + y)
            }
        }
        // Ticks end 2 pixels past the bars' inner edges.
        verify(meterPixel(image, 12, 23).g < 0.05)
        verify(meterPixel(image, 27, 23).g < 0.05)
        // Labels lie centred between the ticks: something of "30" is drawn around row 24.
        let label = 0
        for (let x = 14; x < 26; ++x) {
            for (let y = 20; y < 29; ++y)
                label += meterPixel(image, x, y).g
        }
        verify(label > 1, "label 30 drawn")
    }

    // The scale is fixed at completion: a taller meter re-spaces the marks only.
    function test_rfGrowAfterCompletion() {
        const meter = createRf({}).meter
        const before = [findChild(meter, "rssiBarAntenna1").barHeight, meter.squelchHeight]
        meter.height = 80
        const axis = findChild(meter, "axis")
        compare(axis.rowTop(2), 32)
        compare(axis.rowTop(5), 80)
        compare([findChild(meter, "rssiBarAntenna1").barHeight, meter.squelchHeight], before)
    }

    // Audio meter: 28 x 60, the bar at x 18-28; column 23 runs through its middle.

    readonly property var audioColours: [Style.colors.greenLEDColor, Style.colors.yellowLEDColor,
                                         Style.colors.redLEDColor]

    function test_audioScale() {
        const meter = createAudio({}).meter
        compare(meter.implicitWidth, 28)
        compare(meter.implicitHeight, 60)
        fuzzyCompare(meter.gradient, 0.4, 1e-9)
        compare(meter.greenBarHeightMax, 40)
        compare(meter.yellowBarHeightMax, 50)
        compare(meter.axisMarkWidth, 12)
        compare(meter.value, 150)
    }

    function test_audioScaleOfATallerMeter() {
        const placed = createTemporaryObject(audioComponent, testCase)
        const tall = Qt.createQmlObject("import \"qrc:/Components\"; SennheiserRxAudioMeter { height: 80 }", placed)
        fuzzyCompare(tall.gradient, 80 / 150, 1e-9)
        compare(tall.greenBarHeightMax, 53)
        compare(tall.yellowBarHeightMax, 66)
        tall.destroy()
    }

    // Green, yellow and red heights; the top edge of 101 % is blended, so its red share is blending.
    function test_audioLevels_data() {
        return [
            { tag: "0", value: 0, heights: [0, 0, 0] },
            { tag: "below 0", value: -5, heights: [0, 0, 0] },
            { tag: "50", value: 50, heights: [20, 0, 0] },
            { tag: "100", value: 100, heights: [40, 0, 0] },
            { tag: "101", value: 101, heights: [40, 0.4, 0] },
            { tag: "125", value: 125, heights: [40, 10, 0] },
            { tag: "140", value: 140, heights: [40, 10, 6] },
            { tag: "150", value: 150, heights: [40, 10, 10] },
            { tag: "above the scale", value: 200, heights: [40, 10, 10] }
        ]
    }

    function test_audioLevels(data) {
        const placed = createAudio({ "value": data.value, "axisColor": "transparent" })
        const image = grabImage(placed)
        const heights = columnHeights(image, 23, audioColours)
        verifyHeight(heights[0], data.heights[0], "green")
        verifyHeight(heights[1], data.heights[1], "yellow")
        verifyHeight(heights[2], data.heights[2], "red")
        // Green from the bottom, yellow above it, red on top.
        if (data.heights[0] >= 1)
            verify(shares(meterPixel(image, 23, 59), audioColours)[0] > 0.95, "green at the bottom")
        if (data.heights[2] >= 1)
            verify(shares(meterPixel(image, 23, 60 - 50 - 1), audioColours)[2] > 0.95, "red above 125 %")
        // Nothing left of the bar.
        for (let y = 0; y < 60; ++y)
            verify(meterPixel(image, 17, y).r < 0.05 && meterPixel(image, 17, y).g < 0.05, "row " + y + " left of the bar")
    }

    // Ticks on rows -1 (just above the meter), 19, 39 and 59, 12 long at the right edge; the labels
    // right-aligned left of x 14.
    function test_audioAxis() {
        const placed = createAudio({ "value": 0 })
        const image = grabImage(placed)
        const axis = Qt.color(Style.colors.chartAxisColor)
        for (const x of [16, 27]) {
            for (let y = -2; y < 60; ++y)
                compare(Math.abs(meterPixel(image, x, y).g - axis.g) < 0.02, [-1, 19, 39, 59].includes(y),
                        "x " + x + ", row " + y)
        }
        verify(meterPixel(image, 15, 39).g < 0.05, "the tick starts at x 16")
        let label = 0
        for (let x = 0; x < 14; ++x) {
            for (let y = 35; y < 44; ++y)
                label += meterPixel(image, x, y).g
        }
        verify(label > 1, "label 50 drawn")
    }

    function test_audioGrowAfterCompletion() {
        const meter = createAudio({ "value": 140 }).meter
        meter.height = 90
        compare(findChild(meter, "axis").rowTop(1), 30)
        const bar = findChild(meter, "audiobar")
        compare([bar.redHeight, bar.yellowHeight, bar.greenHeight], [56, 50, 40])
        // Above the top the bar follows the current height.
        meter.value = 200
        compare(bar.redHeight, 90)
    }
}
