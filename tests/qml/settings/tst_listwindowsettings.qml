import QtQuick
import QtTest
import ".."

// The geometry of the connected transmitters, gateways and receivers windows in the settings store.
// Each function is one step that check_list_window_settings.py runs in a process of its own,
// reading and preparing the settings file with Python's configparser between the steps.
K7vTestCase {
    id: testCase

    name: "ListWindowSettings"
    when: windowShown

    function windows_data() {
        return [
            { tag: "transmitters", source: "ConnectedTransmitterList.qml", group: "TransmitterList", width: 1450,
              height: 420, x: 10, y: 20, restoredWidth: 1500, restoredHeight: 480, restoredX: 40, restoredY: 50 },
            { tag: "gateways", source: "GatewayList.qml", group: "GatewayList", width: 950, height: 260, x: 30, y: 40,
              restoredWidth: 1000, restoredHeight: 300, restoredX: 60, restoredY: 70 },
            { tag: "receivers", source: "ConnectedReceiversList.qml", group: "ConnectedReceiver", width: 980,
              height: 350, x: 50, y: 60, restoredWidth: 1020, restoredHeight: 400, restoredX: 80, restoredY: 90 }
        ]
    }

    function createWindow(source) {
        const component = Qt.createComponent("qrc:/Views/" + source)
        compare(component.status, Component.Ready, component.errorString())
        const window = component.createObject(null)
        verify(window)
        return window
    }

    function test_writesGeometry_data() {
        return windows_data()
    }

    // Opened, moved and resized, then destroyed: the geometry goes under the window's group.
    function test_writesGeometry(data) {
        const window = createWindow(data.source)
        compare(window.settingsCategory, data.group)
        window.show()
        window.width = data.width
        window.height = data.height
        window.x = data.x
        window.y = data.y
        tryCompare(window, "x", data.x)
        tryCompare(window, "y", data.y)
        window.destroy()
        wait(50)
    }

    function test_restoresGeometry_data() {
        return windows_data()
    }

    // The driver has written the restored geometry into each group.
    function test_restoresGeometry(data) {
        const window = createWindow(data.source)
        compare(window.width, data.restoredWidth)
        compare(window.height, data.restoredHeight)
        compare(window.x, data.restoredX)
        compare(window.y, data.restoredY)
        window.destroy()
        wait(50)
    }
}
