import QtQuick
import QtTest
import K7vStyle
import "qrc:/Components"

// Renders the LED level meter and the Axient front-panel meters with a few inputs each, four times
// enlarged, and saves "axient-meters.png" in the working directory (scripts/screenshot).
Rectangle {
    id: page

    readonly property real enlargement: 4

    width: (gallery.width + 2 * Style.largeMargin) * enlargement
    height: (gallery.height + 2 * Style.largeMargin) * enlargement
    color: Style.colors.applicationBackground

    // One meter over its caption.
    component Sample: Column {
        property alias caption: captionText.text
        default property alias meter: meterSlot.data
        // A turned meter draws outside its own bounds: its slot is given the room.
        property int slotWidth: 0
        property int slotHeight: 80

        spacing: 4

        Item {
            id: meterSlot

            width: Math.max(parent.slotWidth, childrenRect.width, captionText.implicitWidth)
            height: parent.slotHeight
        }

        Text {
            id: captionText

            width: meterSlot.width
            horizontalAlignment: Text.AlignHCenter
            color: Style.colors.placeHolderTextColor
            font.family: Style.paragraphFont
            font.pixelSize: 5
        }
    }

    Grid {
        id: gallery

        x: Style.largeMargin
        y: Style.largeMargin
        columns: 7
        columnSpacing: 8
        rowSpacing: 6
        transformOrigin: Item.TopLeft
        scale: page.enlargement

        Sample {
            caption: "LED 5"

            LedLevelMeter {
                levelBarInput: 5
            }
        }

        Sample {
            caption: "LED 3, turned 270"
            slotWidth: 62

            LedLevelMeter {
                y: 30
                x: 28
                levelBarInput: 3
                rotationAngle: 270
            }
        }

        Sample {
            caption: "audio 255"

            AxientRxFrontPanelAudioMeter {
                levelBarInput: 255
            }
        }

        Sample {
            caption: "audio 0x1F"

            AxientRxFrontPanelAudioMeter {
                levelBarInput: 0x1F
            }
        }

        Sample {
            caption: "audio 128"

            AxientRxFrontPanelAudioMeter {
                levelBarInput: 128
            }
        }

        Sample {
            caption: "RF, BR"

            AxientRxFrontPanelRfMeter {
                ledSpacing: 3
                horizontalSpacing: 3
                statusAntenna1: "B"
                statusAntenna2: "R"
                rssiLedBitmapAntenna1: 63
                rssiLedBitmapAntenna2: 7
            }
        }

        Sample {
            caption: "RF quadversity, BRBX"

            AxientRxFrontPanelRfMeter {
                ledSpacing: 3
                horizontalSpacing: 3
                quadversity: true
                statusAntenna1: "B"
                statusAntenna2: "R"
                statusAntenna3: "B"
                rssiLedBitmapAntenna1: 63
                rssiLedBitmapAntenna2: 15
                rssiLedBitmapAntenna3: 3
                rssiLedBitmapAntenna4: 0
            }
        }

        Sample {
            slotHeight: 22
            caption: "quality 0"

            AxientRxChannelQualityMeter {
                height: 13
                barWidth: 4
                firstBarHeight: 4
                onColour: Style.colors.highlightColor
                offColour: Style.colors.offLEDColor
                quality: 0
            }
        }

        Sample {
            slotHeight: 22
            caption: "quality 3"

            AxientRxChannelQualityMeter {
                height: 13
                barWidth: 4
                firstBarHeight: 4
                onColour: Style.colors.highlightColor
                offColour: Style.colors.offLEDColor
                quality: 3
            }
        }

        Sample {
            slotHeight: 22
            caption: "quality 5"

            AxientRxChannelQualityMeter {
                height: 13
                barWidth: 4
                firstBarHeight: 4
                onColour: Style.colors.highlightColor
                offColour: Style.colors.offLEDColor
                quality: 5
            }
        }

        Sample {
            slotHeight: 22
            caption: "quality 255"

            AxientRxChannelQualityMeter {
                height: 13
                barWidth: 4
                firstBarHeight: 4
                onColour: Style.colors.highlightColor
                offColour: Style.colors.offLEDColor
                quality: 255
            }
        }

        Sample {
            slotHeight: 22
            caption: "quality 5, disabled"

            AxientRxChannelQualityMeter {
                height: 13
                barWidth: 4
                firstBarHeight: 4
                onColour: Style.colors.highlightColor
                offColour: Style.colors.offLEDColor
                quality: 5
                enabled: false
            }
        }

        Sample {
            slotHeight: 22
            caption: "quality 5, 20 high"

            AxientRxChannelQualityMeter {
                height: 20
                onColour: Style.colors.highlightColor
                offColour: Style.colors.offLEDColor
                quality: 5
            }
        }
    }

    TestCase {
        name: "AxientMetersShot"
        when: windowShown

        function test_shot() {
            wait(300)
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page).save("axient-meters.png")
        }
    }
}
