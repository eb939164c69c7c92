import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Views"

// Renders the sort panel with two sort levels set (channel name ascending, then frequency
// descending) and saves it as "sort-panel.png" in the working directory; scripts/screenshot runs it
// under a virtual X server with OpenGL.
Rectangle {
    id: shot

    width: 470
    height: 340
    color: Style.colors.applicationBackground

    ChannelStripsSortPanel {
        id: panel

        x: 20
        y: 20
    }

    TestCase {
        name: "SortPanelShot"
        when: windowShown

        function test_shot() {
            AppActions.NewSession()
            const first = ChannelStore.SorterInventory.get(0).modelUuid
            const second = ChannelStore.SorterInventory.get(1).modelUuid
            AppActions.SorterConfigSetRequest(first, "roleName", "name")
            AppActions.SorterConfigSetRequest(first, "enabled", true)
            AppActions.SorterConfigSetRequest(second, "roleName", "frequency")
            AppActions.SorterConfigSetRequest(second, "enabled", true)
            AppActions.SorterConfigSetRequest(second, "sortOrder", Qt.DescendingOrder)
            panel.open()
            tryCompare(panel, "opened", true)
            wait(600)
            waitForRendering(shot)
            grabImage(shot).save("sort-panel.png")
        }
    }
}
