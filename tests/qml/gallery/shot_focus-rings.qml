import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// Renders what has the keys in an Axient receiver channel's settings, as a channel strip hosts them
// (90 by 111 in the receiver panel, three times enlarged): the name reached by Tab with its ring, the
// gain slider reached by Tab with its ring, and "Über" typed as the name and Enter, refused at the
// field with the reason. Beside them a picker's list opened by keys, its highlight moved down twice.
// Only one control has the keys at a time: each state of the settings is grabbed with the whole
// window (the reason is a tool tip above the page) and shown as an image of its part. Saves
// "focus-rings.png" in the working directory (scripts/screenshot).
Rectangle {
    id: page

    readonly property real enlargement: 3
    readonly property string unitUuid: "shot-rings"
    readonly property int frameWidth: 94 * enlargement
    readonly property int frameHeight: 160 * enlargement

    width: 4 * frameWidth + 5 * Style.largeMargin + 40
    height: frameHeight + 3 * Style.largeMargin + 40
    color: Style.colors.applicationBackground

    component Caption: Text {
        color: Style.colors.textColor
        font.family: Style.headingFont
        font.pixelSize: 16
    }

    RxUnitLiveData {
        id: unitLiveData

        uuid: page.unitUuid
    }

    RxChannelLiveData {
        id: channelLiveData

        unitUuid: page.unitUuid
        channel: "1"
    }

    Row {
        x: Style.largeMargin
        y: Style.largeMargin
        spacing: Style.largeMargin

        Repeater {
            id: shots

            model: ["Name, by Tab", "Gain, by Tab", "\"Über\", Enter: refused"]

            delegate: Column {
                required property string modelData
                property alias image: shotImage

                spacing: Style.smallMargin

                Caption {
                    text: modelData
                }

                Image {
                    id: shotImage

                    width: page.frameWidth
                    height: page.frameHeight
                    cache: false
                }
            }
        }

        Column {
            spacing: Style.smallMargin

            Caption {
                text: "Picker, highlight moved by keys"
            }

            Item {
                // The list follows the scale of the box's area.
                readonly property bool k7vComboBoxPopupFollowScale: true

                width: page.frameWidth
                height: page.frameHeight
                scale: 2
                transformOrigin: Item.TopLeft

                K7vComboBox {
                    id: picker

                    x: 4
                    y: 4
                    width: 130
                    height: 20
                    model: ["470.100 MHz", "512.050 MHz", "530.100 MHz", "606.125 MHz", "607.250 MHz"]
                }
            }
        }
    }

    // The strip's tab area around its receiver panel, enlarged: grabbed in each state, then hidden.
    Rectangle {
        id: tabArea

        x: Style.largeMargin
        y: page.height + 10
        width: 94
        height: receiverPanel.height + 4
        radius: 5
        color: "#949394"
        transformOrigin: Item.TopLeft
        scale: page.enlargement

        WidgetPanel {
            id: receiverPanel

            x: 2
            y: 2
            width: 90
            widgetHeight: 111
            radius: 3
            border.width: 1
            border.color: Style.colors.backgroudColor

            headerContent: Text {
                anchors.centerIn: parent
                text: "AX1:1"
                textFormat: Text.PlainText
                color: Style.colors.textColor
                font.family: Style.headingFont
                font.pixelSize: 8
            }
        }
    }

    TestCase {
        name: "FocusRingsShot"
        when: windowShown

        function attribute(value, type, extra) {
            const map = { "attributeType": type || "status", "value": value }
            for (const key in extra)
                map[key] = extra[key]
            return map
        }

        // The whole window with the tab area in the page's place of shot `index`, kept as a file and
        // shown there, cut to that place.
        function grabState(index) {
            const place = shots.itemAt(index).image
            const at = place.mapToItem(page, 0, 0)
            tabArea.x = at.x
            tabArea.y = at.y
            wait(300)
            const window = page.Window.window
            waitForRendering(window.contentItem)
            const fileName = "focus-rings-" + index + ".png"
            grabImage(window.contentItem).save(fileName)
            place.sourceClipRect = Qt.rect(at.x, at.y, page.frameWidth, page.frameHeight)
            place.source = "file:///proc/self/cwd/" + fileName
            tryCompare(place, "status", Image.Ready)
        }

        function test_shot() {
            ReceiverStore.unitModel.append({ "modelUuid": page.unitUuid,
                                             "family": attribute("axientReceiver", "property"),
                                             "deviceId": attribute("AX1", "config", { "lengthMax": 8 }),
                                             "deviceModel": attribute("AD4D", "property") })
            ReceiverStore.channelModel.append({
                "modelUuid": page.unitUuid + "|1", "id": attribute("1", "property"),
                "deviceId": attribute("AX1", "property"), "deviceUuid": attribute(page.unitUuid, "property"),
                "family": attribute("axientReceiver", "property"), "active": attribute(true),
                "channelName": attribute("LEAD VOX", "config", { "lengthMax": 8 }),
                "audioGain": attribute(-6, "config", { "valueMin": -18, "valueMax": 42, "valueStep": 1 }) })
            receiverPanel.setSource("qrc:/Views/AxientReceiverSettingsWidget.qml",
                                    { "rxChannelLiveData": channelLiveData, "rxUnitLiveData": unitLiveData })
            tryVerify(() => findChild(receiverPanel, "gainSlider") !== null && findChild(receiverPanel, "gainSlider").enabled)
            const name = findChild(receiverPanel, "channelNameText")
            const slider = findChild(receiverPanel, "gainSlider")
            name.forceActiveFocus(Qt.TabFocusReason)
            grabState(0)
            slider.forceActiveFocus(Qt.TabFocusReason)
            grabState(1)
            name.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_F2)
            const editor = findChild(name, "editor")
            editor.selectAll()
            textInput.type("Über")
            keyClick(Qt.Key_Return)
            tryCompare(findChild(name, "refusalText"), "opened", true)
            grabState(2)
            keyClick(Qt.Key_Escape)
            tabArea.y = page.height + 10

            picker.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Down, Qt.AltModifier)
            tryCompare(picker.popup, "opened", true)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            wait(400)
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page.Window.window.contentItem).save("focus-rings.png")
        }
    }
}
