import QtQuick
import QtTest
import K7vStyle
import "qrc:/Components"

// Renders the EM373x RF and audio meters at the size the monitor view gives them, four times
// enlarged, over a range of levels: the RF meter against its squelch (a bar below it in the error
// colour, squelch off, disabled) and the audio meter from silence to beyond its scale. Saves
// "em373x-meters.png" in the working directory (scripts/screenshot).
Rectangle {
    id: page

    readonly property real enlargement: 4

    width: content.width + 4 * Style.largeMargin
    height: content.height + 4 * Style.largeMargin
    color: Style.colors.applicationBackground

    // A meter on the strip's panel colour, enlarged, with its caption below.
    component Frame: Item {
        id: frame

        default property alias meter: panel.data
        property string caption: ""

        width: panel.width * page.enlargement
        height: (panel.height + 20) * page.enlargement

        Rectangle {
            id: panel

            width: 60
            height: 60 + 24
            color: "#3D3D3D"
            radius: 3
            transformOrigin: Item.TopLeft
            scale: page.enlargement

            Text {
                anchors.top: parent.bottom
                anchors.topMargin: 3
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: frame.caption
                color: Style.colors.placeHolderTextColor
                font.family: Style.paragraphFont
                font.pixelSize: 6
            }
        }
    }

    Column {
        id: content

        x: 2 * Style.largeMargin
        y: 2 * Style.largeMargin
        spacing: Style.largeMargin

        Row {
            spacing: 2 * Style.largeMargin

            Repeater {
                model: [
                    { "caption": "100/100 uV, squelch 30", "a": 100, "b": 100, "squelch": 30, "enabled": true },
                    { "caption": "29/300 uV, squelch 30", "a": 29, "b": 300, "squelch": 30, "enabled": true },
                    { "caption": "3/10 uV, squelch 1", "a": 3, "b": 10, "squelch": 1, "enabled": true },
                    { "caption": "500/30 uV, squelch off", "a": 500, "b": 30, "squelch": 0, "enabled": true },
                    { "caption": "100/30 uV, disabled", "a": 100, "b": 30, "squelch": 30, "enabled": false },
                    { "caption": "inactive channel", "a": 0, "b": 0, "squelch": 0, "enabled": false }
                ]

                delegate: Frame {
                    required property var modelData

                    caption: modelData.caption

                    SennheiserRxRfMeter {
                        x: 10
                        y: 12
                        width: implicitWidth
                        height: 60
                        rssiAntenna1: modelData.a
                        rssiAntenna2: modelData.b
                        squelch: modelData.squelch
                        enabled: modelData.enabled
                    }
                }
            }
        }

        Row {
            spacing: 2 * Style.largeMargin

            Repeater {
                model: [0, 50, 100, 101, 125, 140, 200]

                delegate: Frame {
                    required property int modelData

                    caption: modelData + " %"

                    SennheiserRxAudioMeter {
                        x: 16
                        y: 12
                        width: implicitWidth
                        height: 60
                        value: modelData
                    }
                }
            }
        }
    }

    TestCase {
        name: "Em373xMetersShot"
        when: windowShown

        function test_shot() {
            wait(300)
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page).save("em373x-meters.png")
        }
    }
}
