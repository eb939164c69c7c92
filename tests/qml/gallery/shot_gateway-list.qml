import QtQuick
import QtTest
import "qrc:/"

// Renders the connected gateways window with a gateway on USB and two on the network, one of them
// with a name request pending, and saves it as "gateway-list.png" in the working directory.
TestCase {
    id: testCase

    name: "GatewayListShot"
    when: windowShown

    function attribute(value, type) {
        return { "attributeType": type || "property", "value": value }
    }

    function test_shot() {
        verify(TestDevices.addGateway("4321", "Stage left", true))
        const gateways = TransmitterStore.connectedGateways
        tryCompare(gateways, "count", 1, 10000)
        const rows = [["1001", "FOH rack", 4, "192.168.0.21"], ["1002", "Monitor world", 15, "192.168.0.22"]]
        for (const [id, name, channel, address] of rows)
            gateways.append({ "modelUuid": id, "id": attribute(id), "family": attribute("mivoGateway"),
                              "name": attribute(name, "config"), "rfChannel": attribute(channel, "config"),
                              "firmwareVersion": attribute("1.10.4"), "connectorProtocol": attribute("tcp"),
                              "ethernetIpAddress": attribute(address) })
        const component = Qt.createComponent("qrc:/Views/GatewayList.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, testCase)
        window.width = 960
        window.height = 360
        window.show()
        tryCompare(findChild(window.contentItem, "searchablePage").contentItem.children[0].view, "count", 3)
        wait(600)
        waitForRendering(window.contentItem)
        grabImage(window.contentItem).save("gateway-list.png")
    }
}
