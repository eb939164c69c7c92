import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// Renders the receiver channel picker with two receivers of one model (EM373x ids that differ only
// near their end) and saves it as "rx-picker.png" in the working directory (scripts/screenshot):
// left, a box as wide as a channel strip's with its list open, every entry whole; right, a box too
// narrow for its text, which keeps the end, with the whole text as its tool tip.
Rectangle {
    id: page

    width: 420
    height: 200
    color: Style.colors.applicationBackground

    component Note: Text {
        color: Style.colors.placeHolderTextColor
        font.family: Style.paragraphFont
        font.pixelSize: 12
    }

    Note {
        x: Style.largeMargin
        y: Style.largeMargin
        text: "channel strip, list open"
    }

    RxChannelComboBox {
        id: stripBox

        x: Style.largeMargin
        y: 40
        width: 90
        height: 20
        displayText: "EM373-3FD4E5:2"
    }

    Note {
        x: 230
        y: Style.largeMargin
        text: "shortened, tool tip"
    }

    RxChannelComboBox {
        id: narrowBox

        x: 230
        y: 40
        width: 62
        height: 20
        hoverEnabled: true
        displayText: "EM373-7AD4E5:1"
    }

    TestCase {
        name: "RxPickerShot"
        when: windowShown

        function attribute(value, type) {
            return { "attributeType": type || "status", "value": value }
        }

        function test_shot() {
            for (const entry of ["EM373-3FD4E5:1", "EM373-3FD4E5:2", "EM373-7AD4E5:1", "EM373-7AD4E5:2"]) {
                const [deviceId, channel] = entry.split(":")
                ReceiverStore.channelModel.append({
                    "modelUuid": "em-" + deviceId + "|" + channel, "id": attribute(channel, "property"),
                    "deviceId": attribute(deviceId, "property"), "deviceUuid": attribute("em-" + deviceId, "property"),
                    "family": attribute("em373xReceiver", "property"), "active": attribute(true) })
            }
            tryCompare(ReceiverChannels.model, "count", 4)
            mouseMove(narrowBox, narrowBox.width / 2, narrowBox.height / 2)
            tryCompare(ToolTip.toolTip, "visible", true, 10000)
            stripBox.popup.open()
            tryCompare(stripBox.popup, "opened", true)
            wait(400)
            waitForRendering(page)
            grabImage(page).save("rx-picker.png")
        }
    }
}
