import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle
import K7vShared
import "../Components"
import ".."

// The column of buttons along the main window's left edge: the file menu, the gateway, transmitter
// and receiver lists, the channel configuration, a quick way to add a channel, the group commands
// and the quick start. It owns nothing: the actions and windows are the main window's, and the
// quick add raises an action.
RoundedRectangle {
    id: sideBar

    required property var rootWindow
    property int textButtonHeight: 50
    property int textButtonFontSize: 32
    property int iconButtonHeight: 76
    property int dividerHorizontalMargin: 11
    property int dividerVerticalMargin: 7
    property int dividerLineWeight: 2
    readonly property alias fileMenu: fileMenu

    // Adds a channel with default data to the scene on show, or to no scene while all channels
    // are shown.
    function quickAddChannel() {
        const scene = Stores.channel.activeScene
        const scenes = scene !== Scenes.allChannelsUuid ? [scene] : []
        AppActions.AddChannelToInventory({}, scenes)
    }

    // Adds a thin line between groups of menu entries.
    function addMenuSeparator(dividerComponent) {
        const divider = dividerComponent.createObject(fileMenu.contentItem, { "width": fileMenu.width - 40 })
        fileMenu.addItem(divider)
        divider.anchors.horizontalCenter = divider.parent.horizontalCenter
    }

    radiusAlignment: Qt.AlignRight
    color: Style.colors.textPrimaryBackgroundColor

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: sideBar.dividerVerticalMargin
        anchors.bottomMargin: sideBar.dividerVerticalMargin
        spacing: 0

        K7vIconButton {
            id: menuButton

            objectName: "menuButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            // Disabled while the menu shows, so that the press that closes it does not open it again.
            enabled: !fileMenu.visible
            disabledColor: Style.colors.iconColor
            font.family: Style.iconFont
            font.pixelSize: 38
            text: Style.icons.navicon
            onClicked: fileMenu.open()
        }

        Divider {
            Layout.fillWidth: true
            Layout.leftMargin: sideBar.dividerHorizontalMargin
            Layout.rightMargin: sideBar.dividerHorizontalMargin
            Layout.topMargin: sideBar.dividerVerticalMargin
            Layout.bottomMargin: sideBar.dividerVerticalMargin
            lineWeight: sideBar.dividerLineWeight
        }

        K7vIconButton {
            objectName: "gatewayButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.textButtonHeight
            font.family: Style.titleFont
            font.pixelSize: sideBar.textButtonFontSize
            text: qsTr("GW")
            toolTip: qsTr("Connected Gateways")
            onClicked: sideBar.rootWindow.showWindow(sideBar.rootWindow.windows.gateway)
        }

        K7vIconButton {
            objectName: "transmittersButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.textButtonHeight
            font.family: Style.titleFont
            font.pixelSize: sideBar.textButtonFontSize
            text: qsTr("TX")
            toolTip: qsTr("Connected Transmitters")
            onClicked: sideBar.rootWindow.showWindow(sideBar.rootWindow.windows.connectedTransmitters)
        }

        K7vIconButton {
            objectName: "receiversButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.textButtonHeight
            font.family: Style.titleFont
            font.pixelSize: sideBar.textButtonFontSize
            text: qsTr("RX")
            toolTip: qsTr("Connected Receivers")
            onClicked: sideBar.rootWindow.showWindow(sideBar.rootWindow.windows.connectedReceivers)
        }

        Divider {
            Layout.fillWidth: true
            Layout.leftMargin: sideBar.dividerHorizontalMargin
            Layout.rightMargin: sideBar.dividerHorizontalMargin
            Layout.topMargin: sideBar.dividerVerticalMargin
            Layout.bottomMargin: sideBar.dividerVerticalMargin
            lineWeight: sideBar.dividerLineWeight
        }

        K7vIconButton {
            objectName: "channelConfigButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.iconButtonHeight
            font.family: Style.k7vIconFont
            font.pixelSize: 45
            contentTextItem.renderType: Text.NativeRendering
            text: Style.icons.showConfig
            toolTip: qsTr("Show Configuration")
            onClicked: sideBar.rootWindow.showWindow(sideBar.rootWindow.windows.channel)
        }

        K7vIconButton {
            objectName: "quickAddButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.iconButtonHeight
            font.family: Style.k7vIconFont
            font.pixelSize: 62
            text: Style.icons.quickAddPanel
            toolTip: qsTr("Quick add channel")
            onClicked: sideBar.quickAddChannel()
        }

        Divider {
            Layout.fillWidth: true
            Layout.leftMargin: sideBar.dividerHorizontalMargin
            Layout.rightMargin: sideBar.dividerHorizontalMargin
            Layout.topMargin: sideBar.dividerVerticalMargin + 3
            Layout.bottomMargin: sideBar.dividerVerticalMargin
            lineWeight: sideBar.dividerLineWeight
        }

        K7vIconButton {
            objectName: "groupControlButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.iconButtonHeight
            font.family: Style.k7vIconFont
            font.pixelSize: 49
            text: Style.icons.groupControl
            toolTip: qsTr("Group Control")
            onClicked: sideBar.rootWindow.showWindow(sideBar.rootWindow.windows.groupControl)
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        K7vIconButton {
            objectName: "quickStartButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.iconButtonHeight
            font.family: Style.iconFont
            font.pixelSize: 36
            text: Style.icons.infoCircle
            toolTip: qsTr("Quick Start")
            onClicked: sideBar.rootWindow.showWindow(sideBar.rootWindow.windows.quickStart)
        }
    }

    // The file menu, built once from the main window's actions: the session entries, the
    // inventory entries, the tool windows and Quit, in four groups.
    K7vMenu {
        id: fileMenu

        objectName: "fileMenu"
        x: sideBar.width
        y: 0
        width: 200
        radius: 10

        delegate: K7vMenuItem {
            id: menuItem

            // The text of the key binding the action holds, if any.
            readonly property string shortcutText: {
                const binding = Utils.isValueValid(menuItem.action) ? menuItem.action.shortcut : undefined
                const text = Utils.isValueValid(binding) ? binding.nativeText : undefined
                return Utils.isValueValid(text) ? text : ""
            }

            radius: 3
            font.family: Style.buttonFont
            font.pixelSize: 17
            leftPadding: 18
            rightPadding: 18
            indicator: null
            arrow: null

            Text {
                objectName: "shortcutText"
                anchors.right: parent.right
                anchors.rightMargin: 18
                anchors.verticalCenter: parent.verticalCenter
                text: menuItem.shortcutText
                textFormat: Text.PlainText
                font.family: Style.buttonFont
                font.pixelSize: 12
                color: Style.colors.textColor
            }
        }

        Component.onCompleted: {
            const dividerComponent = Qt.createComponent("../Components/Divider.qml")
            fileMenu.addAction(sideBar.rootWindow.newSessionAction)
            fileMenu.addAction(sideBar.rootWindow.loadSessionAction)
            fileMenu.addAction(sideBar.rootWindow.saveSessionAction)
            fileMenu.addAction(sideBar.rootWindow.saveAsSessionAction)
            sideBar.addMenuSeparator(dividerComponent)
            fileMenu.addAction(sideBar.rootWindow.importAllAction)
            fileMenu.addAction(sideBar.rootWindow.exportAllAction)
            sideBar.addMenuSeparator(dividerComponent)
            for (const action of sideBar.rootWindow.toolWindowActions)
                fileMenu.addAction(action)
            sideBar.addMenuSeparator(dividerComponent)
            fileMenu.addAction(sideBar.rootWindow.applicationQuitAction)
        }
    }
}
