import QtQuick
import QtTest
import "qrc:/"

// Renders the connected transmitters window with eight transmitters relayed by a gateway: two of
// them selected, one linked to another session and one out of range; saves it as
// "transmitter-list.png" in the working directory.
TestCase {
    id: testCase

    readonly property string gatewayId: "4321"

    name: "TransmitterListShot"
    when: windowShown

    function test_shot() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, 4321)
        verify(TestDevices.addGateway(gatewayId, "Stage left", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 1, 10000)
        const transmitters = [["4660", "Lead Vox", 470500, 1, 1, 4321], ["4661", "Guitar", 480750, 2, 1, 0],
                              ["4662", "Keys", 490000, 4, 0, 4321], ["4663", "Bass", 500250, 8, 1, 0],
                              ["4664", "Drums", 510500, 0, 1, 0], ["4665", "Choir", 520000, 20, 1, 0],
                              ["4666", "Host", 530125, 1, 1, 77], ["4667", "Spare", 540000, 0, 0, 0]]
        for (const [id, name, frequency, groupMask, powerMode, linkId] of transmitters)
            verify(TestDevices.relayHeartbeat(id, gatewayId, -50, { "name": name, "frequency": frequency,
                                                                    "groupMask": groupMask,
                                                                    "powerMode": powerMode, "linkId": linkId }))
        const model = TransmitterStore.connectedTransmitters
        tryVerify(() => {
            if (model.count !== transmitters.length)
                return false
            for (let row = 0; row < model.count; ++row) {
                const name = model.get(row).name
                if (name === undefined || name === null || name.value === undefined)
                    return false
            }
            return true
        }, 10000)
        verify(TestDevices.setTransmitterAttributes("4667", { "inMivoRange": false }))
        const component = Qt.createComponent("qrc:/Views/ConnectedTransmitterList.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, testCase)
        window.width = 1400
        window.height = 560
        window.show()
        const list = findChild(window.contentItem, "searchablePage").contentItem.children[0]
        tryCompare(list.view, "count", transmitters.length)
        wait(200)
        window.toggleSelected("4661", true)
        window.toggleSelected("4663", true)
        wait(600)
        waitForRendering(window.contentItem)
        grabImage(window.contentItem).save("transmitter-list.png")
    }
}
