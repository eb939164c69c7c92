import QtQuick
import QtTest
import "qrc:/"

// Renders the transmitter RSSI monitor window for a transmitter heard by three of four gateways,
// moments after a heartbeat, and saves it as "rssi-monitor.png" in the working directory;
// scripts/screenshot runs it under a virtual X server with OpenGL.
TestCase {
    id: testCase

    name: "RssiMonitorShot"
    when: windowShown

    function test_shot() {
        TestDevices.setManualClock(new Date(2026, 2, 14, 15, 7, 9))
        const gateways = [["101", "Lobby East"], ["202", "Stage Left"], ["303", "Stage Right"], ["404", "Balcony"]]
        for (const gateway of gateways)
            verify(TestDevices.addGateway(gateway[0], gateway[1], true))
        tryCompare(TransmitterStore.connectedGateways, "count", 4, 10000)

        const component = Qt.createComponent("qrc:/Views/TransmitterMivoRssiMonitor.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = component.createObject(null)
        verify(window)
        window.show()
        window.txId = "4660"
        verify(TestDevices.relayHeartbeat("4660", "202", -61, { "name": "Vocal 1" }))
        tryVerify(() => window.title === "4660: Vocal 1", 30000)
        verify(TestDevices.relayHeartbeat("4660", "101", -78))
        tryVerify(() => window.getRssiMap("101") !== undefined, 30000)
        TestDevices.advanceClock(3000)
        verify(TestDevices.relayHeartbeat("4660", "303", -70))
        verify(TestDevices.relayHeartbeat("4660", "202", -58))
        tryVerify(() => window.getRssiMap("303") !== undefined, 30000)
        // Past the lamps' first frames.
        wait(800)
        waitForRendering(window.contentItem)
        // Throws when the file cannot be written.
        grabImage(window.contentItem).save("rssi-monitor.png")
        window.destroy()
    }
}
