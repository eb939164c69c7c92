import QtQuick
import QtQuick.Controls
import K7vStyle
import "qrc:/Components"

// One page with the library's dividers, shapes, search box, widget panel and controls, for the
// screenshot of the component library. The controls are loaded by file name, so the page also
// renders in a tree that does not have all of them yet; a missing one shows as a note.
Rectangle {
    id: gallery

    // The search box the shot shows with the keyboard focus.
    property alias focusedSearchBox: activeSearchBox

    implicitWidth: 1190
    implicitHeight: content.implicitHeight + 2 * Style.largeMargin
    color: Style.colors.applicationBackground

    component Caption: Text {
        color: Style.colors.textColor
        font.family: Style.headingFont
        font.pixelSize: 18
    }

    component Note: Text {
        color: Style.colors.placeHolderTextColor
        font.family: Style.paragraphFont
        font.pixelSize: 12
    }

    // A shape with its description under it.
    component Sample: Column {
        property alias text: sampleNote.text

        spacing: Style.smallMargin

        Note {
            id: sampleNote

            width: 150
            height: 2 * font.pixelSize + Style.smallMargin
        }
    }

    Column {
        id: content

        x: Style.largeMargin
        y: Style.largeMargin
        width: gallery.width - 2 * Style.largeMargin
        spacing: Style.mediumMargin

        Caption {
            text: "Dividers"
        }

        Row {
            spacing: 30

            Column {
                spacing: Style.mediumMargin

                Note {
                    text: "Divider (lineWeight 1 and 3)"
                }
                Divider {
                    width: 220
                }
                Divider {
                    width: 220
                    lineWeight: 3
                }
            }

            Column {
                spacing: Style.smallMargin

                Note {
                    text: "TextDivider: left, centre, right"
                }
                TextDivider {
                    width: 260
                    text: "SETTINGS"
                    textAlign: Qt.AlignLeft
                }
                TextDivider {
                    width: 260
                }
                TextDivider {
                    width: 260
                    text: "INFO"
                    textAlign: Qt.AlignRight
                    font.pixelSize: 12
                }
            }

            Column {
                spacing: Style.smallMargin

                Note {
                    text: "VerticalDivider in a 30-high row"
                }
                Row {
                    height: 30

                    Caption {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Tx"
                    }
                    VerticalDivider {
                    }
                    Caption {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Rx"
                    }
                }
            }
        }

        Caption {
            text: "Shaped rectangles"
        }

        Row {
            spacing: Style.largeMargin

            Sample {
                text: "RoundedRectangle\ntop 10, secondary 0"

                RoundedRectangle {
                    width: 130
                    height: 60
                    radius: 10
                    color: Style.colors.brandColor
                }
            }
            Sample {
                text: "RoundedRectangle\ntop 15, secondary 4, border 2"

                RoundedRectangle {
                    width: 130
                    height: 60
                    radius: 15
                    secondaryRadius: 4
                    color: Style.colors.textPrimaryBackgroundColor
                    border.width: 2
                    border.color: Style.colors.highlightColor
                }
            }
            Sample {
                text: "RoundedRectangle\nbottom 15, border 2"

                RoundedRectangle {
                    width: 130
                    height: 60
                    radius: 15
                    radiusAlignment: Qt.AlignBottom
                    color: Style.colors.tabButtonColor
                    border.width: 2
                    border.color: Style.colors.textColor
                }
            }
            Sample {
                text: "RoundedRectangle\nleft 20, secondary 5, border 1"

                RoundedRectangle {
                    width: 130
                    height: 60
                    radius: 20
                    secondaryRadius: 5
                    radiusAlignment: Qt.AlignLeft
                    color: Style.colors.secondaryBackgroundColor
                    border.width: 1
                    border.color: Style.warningColor
                }
            }
            Sample {
                text: "RoundedRectangle\nright 10, secondary 20 (as 10)"

                RoundedRectangle {
                    width: 130
                    height: 60
                    radius: 10
                    secondaryRadius: 20
                    radiusAlignment: Qt.AlignRight
                    color: Style.colors.greenLEDColor
                }
            }
            Sample {
                text: "TwoRoundCornerRectangle\nbottom 12"

                TwoRoundCornerRectangle {
                    width: 130
                    height: 60
                    radius: 12
                    radiusAlignment: Qt.AlignBottom
                    color: Style.colors.orangeLEDColor
                }
            }
            Sample {
                text: "ReferenceRectangle inside\n(hidden: outline switch off)"

                Rectangle {
                    width: 130
                    height: 60
                    color: "transparent"
                    border.width: 1
                    border.color: Style.colors.componentDisabledColor

                    ReferenceRectangle {
                    }
                }
            }
        }

        Caption {
            text: "Search box and widget panel"
        }

        Row {
            spacing: 30

            Column {
                spacing: Style.mediumMargin

                Note {
                    text: "SearchBox: empty; with text and the focus"
                }
                SearchBox {
                    width: 240
                }
                SearchBox {
                    id: activeSearchBox

                    width: 240
                    searchString: "Channel 4"
                }
            }

            Row {
                spacing: Style.largeMargin

                Sample {
                    text: "WidgetPanel\nwidgetHeight 111"

                    WidgetPanel {
                        id: widgetPanel

                        width: 130
                        widgetHeight: 111
                        border.width: 1
                        border.color: Style.colors.backgroudColor
                        headerContent: [
                            Text {
                                anchors.centerIn: parent
                                text: "TX 0042"
                                color: Style.colors.textColor
                                font.family: Style.buttonFont
                                font.pixelSize: 12
                            }
                        ]

                        Component.onCompleted: setSource(Qt.resolvedUrl("../widgets/LabelWidget.qml"),
                                                         { label: "loaded widget" })
                    }
                }
                Sample {
                    text: "WidgetPanel\nempty source: header only"

                    WidgetPanel {
                        width: 130
                    }
                }
            }
        }

        Caption {
            text: "Controls"
        }

        Row {
            id: controlsRow

            spacing: 30

            Repeater {
                model: [
                    { file: "K7vButton", properties: { text: "Save" } },
                    { file: "K7vButton", properties: { text: "Raised", raised: true } },
                    { file: "K7vIconButton", properties: { text: Style.icons.gear, "font.family": Style.iconFont,
                                                           "font.pixelSize": 24 } },
                    { file: "K7vTabButton", properties: { text: Style.icons.home, "font.family": Style.iconFont,
                                                          "font.pixelSize": 20, width: 60, height: 36,
                                                          "tabBackground.radius": 15,
                                                          "tabBackground.radiusAlignment": Qt.AlignBottom,
                                                          "tabBackground.color": Style.colors.tabButtonColor } },
                    { file: "K7vCheckBox", properties: { text: "Lock", checked: true } },
                    { file: "K7vSwitch", properties: { height: 30, checked: true } },
                    { file: "K7vSwitch", properties: { size: 25, border: 2, orientation: Qt.Vertical } },
                    { file: "K7vSlider", properties: { width: 140, value: 0.6 } }
                ]

                delegate: Column {
                    id: controlSample

                    required property var modelData

                    spacing: Style.smallMargin

                    Note {
                        text: controlSample.modelData.file
                    }
                    Loader {
                        id: controlLoader

                        Component.onCompleted: setSource("qrc:/Components/" + controlSample.modelData.file + ".qml",
                                                         controlSample.modelData.properties)
                    }
                    Note {
                        visible: controlLoader.status === Loader.Error
                        text: "(not built yet)"
                    }
                }
            }
        }

        Caption {
            text: "Indicators and global tab bar"
        }

        Row {
            spacing: 30

            Repeater {
                model: [
                    { file: "Battery", note: "Battery unknown", properties: { width: 54, height: 24 } },
                    { file: "Battery", note: "Battery 29", properties: { width: 54, height: 24, percentage: 29 } },
                    { file: "Battery", note: "Battery 87", properties: { width: 54, height: 24, percentage: 87 } },
                    { file: "Battery", note: "Battery 100", properties: { width: 54, height: 24, percentage: 100 } },
                    { file: "Battery", note: "Battery 100, disabled",
                      properties: { width: 54, height: 24, percentage: 100, enabled: false } },
                    { file: "SignalBars", note: "SignalBars -96 dBm",
                      properties: { height: 28, lineWeight: 6, spacing: 3, minimum: -95, maximum: -55, value: -96 } },
                    { file: "SignalBars", note: "SignalBars -70 dBm",
                      properties: { height: 28, lineWeight: 6, spacing: 3, minimum: -95, maximum: -55, value: -70 } },
                    { file: "SignalBars", note: "SignalBars -55, disabled",
                      properties: { height: 28, lineWeight: 6, spacing: 3, minimum: -95, maximum: -55, value: -55,
                                    enabled: false } },
                    { file: "HeartbeatIndicator", note: "Heartbeat at rest", properties: { width: 24, height: 24 } },
                    { file: "HeartbeatIndicator", note: "Heartbeat pulsed",
                      properties: { width: 24, height: 24, offTime: 600000, offColor: Style.colors.backgroudColor,
                                    trigger: 1 } }
                ]

                delegate: Column {
                    id: indicatorSample

                    required property var modelData

                    spacing: Style.smallMargin

                    Note {
                        width: 80
                        wrapMode: Text.WordWrap
                        height: 2 * font.pixelSize + Style.smallMargin
                        text: indicatorSample.modelData.note
                    }
                    Loader {
                        id: indicatorLoader

                        Component.onCompleted: setSource("qrc:/Components/" + indicatorSample.modelData.file + ".qml",
                                                         indicatorSample.modelData.properties)
                    }
                    Note {
                        visible: indicatorLoader.status === Loader.Error
                        text: "(not built yet)"
                    }
                }
            }
        }

        Row {
            spacing: 30

            Repeater {
                model: [
                    { note: "ChannelStripGlobalTabBar (rounded top)", properties: {} },
                    { note: "ChannelStripGlobalTabBar (rounded bottom, smaller)",
                      properties: { radiusAlignment: Qt.AlignBottom, tabButtonWidth: 60, tabButtonHeight: 40,
                                    tabButtonIconSize: 20, borderWidth: 8 } }
                ]

                delegate: Column {
                    id: tabBarSample

                    required property var modelData

                    spacing: Style.smallMargin

                    Note {
                        text: tabBarSample.modelData.note
                    }
                    Loader {
                        id: tabBarLoader

                        Component.onCompleted: setSource("qrc:/Components/ChannelStripGlobalTabBar.qml",
                                                         tabBarSample.modelData.properties)
                    }
                    Note {
                        visible: tabBarLoader.status === Loader.Error
                        text: "(not built yet)"
                    }
                }
            }
        }
    }
}
