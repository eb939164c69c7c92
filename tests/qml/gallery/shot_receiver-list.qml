import QtQuick
import QtTest
import "qrc:/"

// Renders the connected receivers window with Axient and EM373x receivers, sorted by model with
// the default order after it, and saves it as "receiver-list.png" in the working directory.
TestCase {
    id: testCase

    name: "ReceiverListShot"
    when: windowShown

    function attribute(value, type) {
        return { "attributeType": type || "property", "value": value }
    }

    function test_shot() {
        const units = ReceiverStore.unitModel
        const rows = [["ax-1", "RACK A", "axientReceiver", "AD4Q", "2.2.14"],
                      ["ax-2", "RACK B", "axientReceiver", "AD4Q", "2.2.14"],
                      ["ax-3", "IEM 1", "axientReceiver", "AD4D", "2.1.32"],
                      ["em-1", "EM373-0A1B2C", "em373xReceiver", "EM 3732-II", "3.3.1"],
                      ["em-2", "EM373-0A1B3D", "em373xReceiver", "EM 3731", "3.3.1"]]
        for (const [uuid, deviceId, family, model, firmware] of rows) {
            const idAttribute = attribute(deviceId, "config")
            if (family === "axientReceiver")
                idAttribute.lengthMax = 8
            units.append({ "modelUuid": uuid, "deviceId": idAttribute, "deviceModel": attribute(model),
                           "firmwareVersion": attribute(firmware), "family": attribute(family) })
        }
        const component = Qt.createComponent("qrc:/Views/ConnectedReceiversList.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, testCase)
        window.width = 960
        window.height = 480
        window.show()
        const list = findChild(window.contentItem, "searchablePage").contentItem.children[0]
        tryCompare(list.view, "count", rows.length)
        wait(100)
        mouseClick(findChild(window.contentItem, "modelHeader"))
        wait(600)
        waitForRendering(window.contentItem)
        grabImage(window.contentItem).save("receiver-list.png")
    }
}
