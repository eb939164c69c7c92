import QtQuick
import QtTest
import K7vStyle
import "qrc:/Components"

// Dividers and shaped rectangles: corners and borders read back from the rendered pixels, layouts
// from the items' geometry.
Item {
    id: scene

    width: 400
    height: 300

    Component {
        id: roundedComponent

        RoundedRectangle {
            width: 60
            height: 40
            color: "#ff0000"
            border.color: "#0000ff"
        }
    }

    Component {
        id: twoRoundComponent

        TwoRoundCornerRectangle {
            width: 60
            height: 40
            color: "#ff0000"
        }
    }

    Component {
        id: textDividerComponent

        TextDivider {
            width: 200
        }
    }

    Row {
        id: thirtyHighRow

        y: 200
        height: 30

        VerticalDivider {
            id: verticalDivider
        }
    }

    Item {
        id: outlinedItem

        x: 250
        y: 200
        width: 50
        height: 20

        ReferenceRectangle {
            id: referenceRectangle
        }
    }

    K7vTestCase {
        id: testCase

        name: "Shapes"
        when: windowShown

        // The area of the window background that shows through in the size × size square at a corner
        // of the grabbed item: the shape is red or blue (no green), the window is white. A corner
        // rounded with radius R lets about (1 - π/4) R² of it through.
        function cutArea(image, corner, size) {
            let area = 0
            for (let dy = 0; dy < size; ++dy) {
                for (let dx = 0; dx < size; ++dx) {
                    const x = corner.indexOf("Right") >= 0 ? image.width - 1 - dx : dx
                    const y = corner.indexOf("bottom") >= 0 ? image.height - 1 - dy : dy
                    area += image.pixel(x, y).g
                }
            }
            return area
        }

        function cornerShape(area) {
            if (area < 0.15)
                return "square"
            if (area < 3)
                return "small"      // radius 2: about 0.86
            if (area > 16 && area < 27)
                return "radius10"   // radius 10: about 21.5
            return "unexpected cut " + area
        }

        function isBorderColour(pixel) {
            return pixel.b > 0.5 && pixel.r < 0.5 && pixel.g < 0.5
        }

        function test_roundedCorners_data() {
            return [
                { tag: "top 10, secondary 2", alignment: Qt.AlignTop, radius: 10, secondary: 2, border: 0,
                  topLeft: "radius10", topRight: "radius10", bottomLeft: "small", bottomRight: "small" },
                { tag: "top 10, secondary 2, border 2", alignment: Qt.AlignTop, radius: 10, secondary: 2, border: 2,
                  topLeft: "radius10", topRight: "radius10", bottomLeft: "small", bottomRight: "small" },
                { tag: "top 10, secondary 0", alignment: Qt.AlignTop, radius: 10, secondary: 0, border: 0,
                  topLeft: "radius10", topRight: "radius10", bottomLeft: "square", bottomRight: "square" },
                { tag: "top 10, secondary 0, border 2", alignment: Qt.AlignTop, radius: 10, secondary: 0, border: 2,
                  topLeft: "radius10", topRight: "radius10", bottomLeft: "square", bottomRight: "square" },
                { tag: "top 10, secondary 20 acts as 10", alignment: Qt.AlignTop, radius: 10, secondary: 20, border: 1,
                  topLeft: "radius10", topRight: "radius10", bottomLeft: "radius10", bottomRight: "radius10" },
                { tag: "bottom 10, secondary 0", alignment: Qt.AlignBottom, radius: 10, secondary: 0, border: 2,
                  topLeft: "square", topRight: "square", bottomLeft: "radius10", bottomRight: "radius10" },
                { tag: "left 10, secondary 2", alignment: Qt.AlignLeft, radius: 10, secondary: 2, border: 2,
                  topLeft: "radius10", topRight: "small", bottomLeft: "radius10", bottomRight: "small" },
                { tag: "right 10, secondary 0", alignment: Qt.AlignRight, radius: 10, secondary: 0, border: 1,
                  topLeft: "square", topRight: "radius10", bottomLeft: "square", bottomRight: "radius10" },
                { tag: "radius 0 is plain", alignment: Qt.AlignTop, radius: 0, secondary: 2, border: 1,
                  topLeft: "square", topRight: "square", bottomLeft: "square", bottomRight: "square" }
            ]
        }

        function test_roundedCorners(data) {
            const shape = createTemporaryObject(roundedComponent, scene, {
                radiusAlignment: data.alignment, radius: data.radius, secondaryRadius: data.secondary,
                "border.width": data.border
            })
            const image = grabImage(shape)
            for (const corner of ["topLeft", "topRight", "bottomLeft", "bottomRight"])
                compare(cornerShape(cutArea(image, corner, 14)), data[corner], corner)
        }

        // The border runs along the outline and nowhere inside: no line where the cover meets the base.
        function test_roundedBorderAlongOutlineOnly_data() {
            let rows = []
            const alignments = { top: Qt.AlignTop, bottom: Qt.AlignBottom, left: Qt.AlignLeft, right: Qt.AlignRight }
            for (const side in alignments) {
                for (const secondary of [0, 3]) {
                    for (const border of [1, 2])
                        rows.push({ tag: side + ", secondary " + secondary + ", border " + border,
                                    alignment: alignments[side], secondary: secondary, border: border })
                }
            }
            return rows
        }

        function test_roundedBorderAlongOutlineOnly(data) {
            const shape = createTemporaryObject(roundedComponent, scene, {
                radiusAlignment: data.alignment, radius: 10, secondaryRadius: data.secondary,
                "border.width": data.border
            })
            const image = grabImage(shape)
            for (let y = data.border + 1; y < image.height - data.border - 1; ++y) {
                for (let x = data.border + 1; x < image.width - data.border - 1; ++x) {
                    // Leave out the anti-aliased rims of the corners.
                    const nearCornerX = x < 12 || x >= image.width - 12
                    const nearCornerY = y < 12 || y >= image.height - 12
                    if (nearCornerX && nearCornerY)
                        continue
                    if (isBorderColour(image.pixel(x, y)))
                        fail("border colour inside the shape at " + x + "," + y)
                }
            }
            // Along the middle of each side lies the border.
            for (let i = 0; i < data.border; ++i) {
                verify(isBorderColour(image.pixel(i, image.height / 2)), "left edge")
                verify(isBorderColour(image.pixel(image.width - 1 - i, image.height / 2)), "right edge")
                verify(isBorderColour(image.pixel(image.width / 2, i)), "top edge")
                verify(isBorderColour(image.pixel(image.width / 2, image.height - 1 - i)), "bottom edge")
            }
        }

        function test_roundedDefaults() {
            const shape = createTemporaryObject(roundedComponent, scene)
            compare(shape.radiusAlignment, Qt.AlignTop)
            compare(shape.secondaryRadius, 0)
            compare(shape.border.width, 0)
        }

        function test_twoRoundCorners_data() {
            return [
                { tag: "top", alignment: Qt.AlignTop,
                  topLeft: "radius10", topRight: "radius10", bottomLeft: "square", bottomRight: "square" },
                { tag: "bottom", alignment: Qt.AlignBottom,
                  topLeft: "square", topRight: "square", bottomLeft: "radius10", bottomRight: "radius10" },
                { tag: "left", alignment: Qt.AlignLeft,
                  topLeft: "radius10", topRight: "square", bottomLeft: "radius10", bottomRight: "square" },
                { tag: "right", alignment: Qt.AlignRight,
                  topLeft: "square", topRight: "radius10", bottomLeft: "square", bottomRight: "radius10" }
            ]
        }

        function test_twoRoundCorners(data) {
            const shape = createTemporaryObject(twoRoundComponent, scene, { radiusAlignment: data.alignment,
                                                                            radius: 10 })
            const image = grabImage(shape)
            for (const corner of ["topLeft", "topRight", "bottomLeft", "bottomRight"])
                compare(cornerShape(cutArea(image, corner, 14)), data[corner], corner)
        }

        function test_textDividerLayout_data() {
            return [
                { tag: "left", align: Qt.AlignLeft, leading: false, trailing: true },
                { tag: "right", align: Qt.AlignRight, leading: true, trailing: false },
                { tag: "centre", align: Qt.AlignHCenter, leading: true, trailing: true }
            ]
        }

        function test_textDividerLayout(data) {
            const divider = createTemporaryObject(textDividerComponent, scene, { textAlign: data.align })
            const caption = findChild(divider, "caption")
            const leading = findChild(divider, "leadingLine")
            const trailing = findChild(divider, "trailingLine")
            tryVerify(() => !isPolishScheduled(caption.parent))
            compare(leading.visible, data.leading)
            compare(trailing.visible, data.trailing)
            const spacing = caption.parent.spacing
            if (data.align === Qt.AlignLeft) {
                compare(caption.x, 0)
                compare(trailing.x, caption.width + spacing)
                compare(trailing.x + trailing.width, divider.width)
            } else if (data.align === Qt.AlignRight) {
                compare(leading.x, 0)
                compare(leading.width + spacing + caption.width, divider.width)
                compare(caption.x + caption.width, divider.width)
            } else {
                compare(leading.x, 0)
                // Equal up to the layout's rounding to whole pixels.
                fuzzyCompare(leading.width, trailing.width, 1)
                fuzzyCompare(caption.x + caption.width / 2, divider.width / 2, 1)
                compare(trailing.x + trailing.width, divider.width)
            }
            for (const line of [leading, trailing].filter(line => line.visible)) {
                compare(line.height, 1)
                verify(Qt.colorEqual(line.color, "gray"))
            }
            compare(caption.height, divider.height)
        }

        function test_textDividerDefaults() {
            const divider = createTemporaryObject(textDividerComponent, scene)
            const caption = findChild(divider, "caption")
            compare(divider.text, "Divider")
            compare(divider.font.family, "Play")
            compare(divider.font.pixelSize, 7)
            compare(divider.textAlign, Qt.AlignHCenter)
            verify(Qt.colorEqual(caption.color, "#F9F9F9"))
            compare(divider.implicitHeight, Math.max(caption.implicitHeight, 1))
            divider.lineWeight = 40
            compare(divider.implicitHeight, 40)
        }

        function test_verticalDividerInARow() {
            compare(verticalDivider.width, 40)
            compare(verticalDivider.height, 30)
            const bar = findChild(verticalDivider, "bar")
            compare(bar.text, "|")
            compare(bar.font.pixelSize, 30)
            compare(bar.font.family, Style.buttonFont)
            verify(Qt.colorEqual(bar.color, Style.colors.placeHolderTextColor))
        }

        function test_verticalDividerPixelSize_data() {
            return [
                { tag: "fraction truncated", height: 30.7, pixelSize: 30 },
                { tag: "empty row", height: 0, pixelSize: 1 }
            ]
        }

        function test_verticalDividerPixelSize(data) {
            thirtyHighRow.height = data.height
            compare(findChild(verticalDivider, "bar").font.pixelSize, data.pixelSize)
            thirtyHighRow.height = 30
        }

        function test_referenceRectangle() {
            compare(Style.refRectangleVisible, false)
            compare(referenceRectangle.visible, false)
            compare(referenceRectangle.width, outlinedItem.width)
            compare(referenceRectangle.height, outlinedItem.height)
            compare(referenceRectangle.border.width, 1)
            verify(Qt.colorEqual(referenceRectangle.border.color, "blue"))
            verify(Qt.colorEqual(referenceRectangle.color, "transparent"))
        }

        function test_dividerDefaults() {
            const divider = createTemporaryQmlObject("import \"qrc:/Components\"; Divider { width: 80 }", scene)
            compare(divider.lineWeight, 1)
            compare(divider.height, 1)
            verify(Qt.colorEqual(divider.color, "grey"))
            divider.lineWeight = 3
            compare(divider.height, 3)
        }
    }
}
