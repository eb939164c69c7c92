import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/Components"

// The two frames of the device widgets: the info frame's rows come from its row table and follow
// what their functions read, the settings frame stacks what a widget declares, and both turn their
// scroll bar on only while the content overflows, making room for it at the right.
K7vTestCase {
    id: testCase

    // How many of the overflow table's rows show.
    property int shownRows: 0

    name: "DeviceWidgetFrames"
    when: windowShown
    visible: true
    width: 300
    height: 300

    Component {
        id: infoFrameComponent

        DeviceInfoWidgetAbstract {
            width: 90
            height: 111
        }
    }

    // Ten rows of 14 in a frame of 111: eight fit.
    Component {
        id: growingInfoFrameComponent

        DeviceInfoWidgetAbstract {
            width: 90
            height: 111
            widgetData: {
                const rows = []
                for (let row = 0; row < 10; ++row)
                    rows.push({ "label": "Row " + row, "value": () => String(row),
                                "visible": () => testCase.shownRows > row })
                return rows
            }
        }
    }

    Component {
        id: settingsFrameComponent

        DeviceSettingsWidgetAbstract {
            width: 90
            height: 111

            Rectangle {
                objectName: "first"
                implicitHeight: 20
            }

            Rectangle {
                objectName: "hidden"
                visible: false
                implicitHeight: 30
            }

            Rectangle {
                objectName: "second"
                implicitHeight: 20
            }
        }
    }

    Component {
        id: tallSettingsFrameComponent

        DeviceSettingsWidgetAbstract {
            width: 90
            height: 111

            Rectangle {
                objectName: "tall"
                implicitHeight: testCase.shownRows * 14
            }
        }
    }

    // The texts of the shown rows of an info frame, "label=value" each, in the order of the table.
    function shownInfoRows(frame) {
        const column = findChild(frame, "rowColumn")
        const rows = []
        for (let index = 0; index < column.children.length; ++index) {
            const row = column.children[index]
            if (!row.visible || !row.objectName.startsWith("infoRow_"))
                continue
            rows.push(findChild(row, "labelText").text + "=" + findChild(row, "valueText").text)
        }
        return rows
    }

    function init() {
        shownRows = 0
    }

    function test_infoFrameShowsItsExampleRows() {
        const frame = createTemporaryObject(infoFrameComponent, testCase)
        compare(shownInfoRows(frame), ["Label 1=Value 1", "Label 2=Value 2"])
        compare(frame.contentPixelSize, 8)
        compare(frame.contentContainerHeight, 14)
        compare(frame.contentHeight, 28)
        compare(frame.clip, true)
    }

    function test_infoRowsFollowTheirFunctions() {
        shownRows = 2
        const frame = createTemporaryObject(growingInfoFrameComponent, testCase)
        compare(shownInfoRows(frame), ["Row 0=0", "Row 1=1"])
        shownRows = 3
        compare(shownInfoRows(frame), ["Row 0=0", "Row 1=1", "Row 2=2"])
        tryCompare(frame, "contentHeight", 42)
    }

    function test_settingsFrameStacksWhatIsDeclared() {
        const frame = createTemporaryObject(settingsFrameComponent, testCase)
        const column = findChild(frame, "contentColumn")
        compare(column.children.length, 3)
        compare(column.children[0].objectName, "first")
        compare(column.children[2].objectName, "second")
        const first = findChild(frame, "first")
        const second = findChild(frame, "second")
        compare(first.y, 0)
        // The hidden entry takes no space: two pixels apart.
        compare(second.y, 22)
        compare(column.x, 5)
        compare(column.width, 80)
        compare(frame.buttonTextSize, 7)
        compare(frame.controlHeight, 12)
        compare(frame.controlContainerHeight, 15)
    }

    // Right margin = left margin + 4 while the bar is on.
    function test_scrollBarMakesRoomOnlyWhileContentOverflows_data() {
        return [
            { tag: "info frame", component: growingInfoFrameComponent, columnName: "rowColumn" },
            { tag: "settings frame", component: tallSettingsFrameComponent, columnName: "contentColumn" }
        ]
    }

    function test_scrollBarMakesRoomOnlyWhileContentOverflows(data) {
        shownRows = 7
        const frame = createTemporaryObject(data.component, testCase)
        const column = findChild(frame, data.columnName)
        const bar = frame.ScrollBar.vertical
        compare(bar.scrollbarWidth, 4)
        compare(bar.policy, ScrollBar.AlwaysOff)
        compare(column.x, 5)
        compare(column.width, 80)

        // The column lays its entries out on the next frame.
        shownRows = 9
        tryCompare(frame, "contentHeight", 126)
        compare(bar.policy, ScrollBar.AlwaysOn)
        compare(bar.visible, true)
        compare(column.width, 76)

        shownRows = 7
        tryCompare(frame, "contentHeight", 98)
        compare(bar.policy, ScrollBar.AlwaysOff)
        compare(bar.visible, false)
        compare(column.width, 80)
    }
}
