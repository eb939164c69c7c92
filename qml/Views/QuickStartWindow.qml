import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle
import "../Components"

// The quick start guide: four numbered panels, each a heading over an illustration drawn at the
// panel's width, and the version and copyright line in the footer. It keeps no settings: every
// opening is 1024 × 768, centred on the available desktop area.
K7vWindow {
    id: quickStartWindow

    readonly property var widgetData: ({
        "widgetSourceKey": "widgetSource",
        "messageKey": "message",
        "imageSourceKey": "imageSource",
        "model": [
            {
                "widgetSource": "qrc:/Views/ImageWidget.qml",
                "imageSource": "qrc:///Images/QuickStart/QsgLinkId.png",
                "message": qsTr("Set Link ID for Tessaphon Session")
            },
            {
                "widgetSource": "qrc:/Views/ImageWidget.qml",
                "imageSource": "qrc:///Images/QuickStart/QsgGatewayConnection.png",
                "message": qsTr("Connect a K7V Gateway")
            },
            {
                "widgetSource": "qrc:/Views/ImageWidget.qml",
                "imageSource": "qrc:///Images/QuickStart/QsgChannelCreation.png",
                "message": qsTr("Create a Tessaphon Channel")
            },
            {
                "widgetSource": "qrc:/Views/ImageWidget.qml",
                "imageSource": "qrc:///Images/QuickStart/QsgNotificationAlerts.png",
                "message": qsTr("Address Notification Alerts")
            }
        ]
    })

    // Centred on the available desktop area, its frame kept on it, so that the title bar stays
    // reachable on a screen smaller than the window.
    function centreOnDesktop() {
        quickStartWindow.x = Math.max(frameReserve.left, Math.trunc((Screen.desktopAvailableWidth - width) / 2))
        quickStartWindow.y = Math.max(frameReserve.top, Math.trunc((Screen.desktopAvailableHeight - height) / 2))
    }

    title: qsTr("Quick Start")
    defaultWidth: 1024
    defaultHeight: 768
    minimumWidth: fitWidth(Math.max(1024, searchablePage.minimumWidth))
    minimumHeight: fitHeight(768)

    // Runs after the base has applied its default geometry.
    Component.onCompleted: centreOnDesktop()

    SearchablePage {
        id: searchablePage

        objectName: "searchablePage"
        anchors.fill: parent
        title: quickStartWindow.title
        searchBoxVisible: false

        footerControls: [
            RowLayout {
                width: parent ? parent.width : 0
                height: searchablePage.controlsHeight
                spacing: Style.mediumMargin

                Text {
                    objectName: "versionText"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    text: "v" + AppStore.VersionFull + ". " + AppStore.CopyrightString
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    color: Style.colors.textColor
                    font.family: Style.paragraphFont
                    font.pixelSize: 15
                }

                K7vButton {
                    objectName: "closeButton"
                    Layout.preferredWidth: 100
                    Layout.fillHeight: true
                    raised: true
                    text: qsTr("Close")

                    onClicked: quickStartWindow.close()
                }
            }
        ]

        StoreListView {
            id: listView

            // The distance the arrow keys move the guide.
            readonly property int keyStep: 40

            // Moves the guide by `distance` (a page is the list's height), within its ends.
            function scrollBy(distance) {
                const flick = listView.view
                const top = flick.originY
                const bottom = Math.max(top, top + flick.contentHeight - flick.height)
                flick.contentY = Math.min(bottom, Math.max(top, flick.contentY + distance))
            }

            objectName: "listView"
            anchors.fill: parent
            headerHeight: 0
            spacing: 11
            model: quickStartWindow.widgetData.model
            filterable: false
            // The guide is the window's first Tab stop, so it takes the keys when the window opens.
            activeFocusOnTab: true

            Keys.onUpPressed: scrollBy(-keyStep)
            Keys.onDownPressed: scrollBy(keyStep)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_PageUp)
                    scrollBy(-listView.view.height)
                else if (event.key === Qt.Key_PageDown)
                    scrollBy(listView.view.height)
                else if (event.key === Qt.Key_Home)
                    listView.view.positionViewAtBeginning()
                else if (event.key === Qt.Key_End)
                    listView.view.positionViewAtEnd()
                else
                    return
                event.accepted = true
            }

            FocusMark {
                // Around the whole list: the list's own children go to its header area. Inside its
                // edges: the list is as wide as the window, whose edges would cut the ring's sides.
                parent: listView
                anchors.margins: 1
                shown: listView.activeFocus
            }

            delegate: WidgetPanel {
                id: panel

                required property int index
                required property var modelData

                objectName: "panel" + (index + 1)
                width: listView.availableDelegateWidth
                height: implicitHeight
                headerHeight: 43
                radius: 5
                widgetMargin: 10

                headerContent: [
                    Text {
                        objectName: "panelTitle"
                        anchors.fill: parent
                        leftPadding: 10
                        verticalAlignment: Text.AlignVCenter
                        text: (panel.index + 1) + ". " + panel.modelData[quickStartWindow.widgetData.messageKey]
                        textFormat: Text.PlainText
                        color: Style.colors.textColor
                        font.family: Style.headingFont
                        font.pixelSize: 30
                    }
                ]

                Component.onCompleted: {
                    const record = panel.modelData
                    setSource(record[quickStartWindow.widgetData.widgetSourceKey],
                              { "source": record[quickStartWindow.widgetData.imageSourceKey], "width": panel.width })
                }
            }
        }
    }
}
