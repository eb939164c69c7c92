import QtQuick
import QtTest
import K7vStyle
import "qrc:/Components"

// Started with "--no-shadow": neither the search box nor the widget panel draws its shadow.
Item {
    id: scene

    width: 300
    height: 200

    SearchBox {
        id: searchBox

        width: 200
    }

    WidgetPanel {
        id: widgetPanel

        y: 60
        width: 120
    }

    K7vTestCase {
        name: "PanelsWithoutShadows"
        when: windowShown

        function test_noShadow_data() {
            return [
                { tag: "search box", owner: searchBox, name: "fieldShadow" },
                { tag: "widget panel", owner: widgetPanel, name: "headerShadow" }
            ]
        }

        function test_noShadow(data) {
            compare(Style.dropShadowEnabled, false)
            const shadow = findChild(data.owner, data.name)
            verify(shadow)
            compare(shadow.visible, false)
        }
    }
}
