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
    // What the buttons keep where the bar is shorter than they would like (a small screen): they
    // shrink towards these heights, and never grow past their own, so the bar still shows every
    // one of them.
    property int menuButtonMinimumHeight: 44
    property int textButtonMinimumHeight: 40
    property int iconButtonMinimumHeight: 56
    property int dividerHorizontalMargin: 11
    property int dividerVerticalMargin: 7
    property int dividerLineWeight: 2
    // Room at either side of the buttons for their focus rings: the bar lies on the window's edge.
    readonly property int ringRoom: 5
    readonly property alias fileMenu: fileMenu

    // Adds a channel with default data to the scene on show, or to no scene while all channels
    // are shown.
    function quickAddChannel() {
        const scene = Stores.channel.activeScene
        const scenes = scene !== Scenes.allChannelsUuid ? [scene] : []
        AppActions.AddChannelToInventory({}, scenes)
    }

    // The text of the key binding an action holds, if any.
    function shortcutTextOf(action) {
        const binding = Utils.isValueValid(action) ? action.shortcut : undefined
        const text = Utils.isValueValid(binding) ? binding.nativeText : undefined
        return Utils.isValueValid(text) ? String(text) : ""
    }

    // Adds a thin line between groups of menu entries.
    function addMenuSeparator(dividerComponent) {
        const divider = dividerComponent.createObject(fileMenu.contentItem)
        divider.width = Qt.binding(() => fileMenu.width - 40)
        fileMenu.addItem(divider)
        divider.anchors.horizontalCenter = divider.parent.horizontalCenter
    }

    radiusAlignment: Qt.AlignRight
    color: Style.colors.textPrimaryBackgroundColor

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: sideBar.ringRoom
        anchors.rightMargin: sideBar.ringRoom
        anchors.topMargin: sideBar.dividerVerticalMargin
        anchors.bottomMargin: sideBar.dividerVerticalMargin
        spacing: 0

        K7vIconButton {
            id: menuButton

            objectName: "menuButton"
            Layout.fillWidth: true
            Layout.preferredHeight: 54
            Layout.fillHeight: true
            Layout.maximumHeight: 54
            Layout.minimumHeight: sideBar.menuButtonMinimumHeight
            // Disabled while the menu shows, so that the press that closes it does not open it again.
            enabled: !fileMenu.visible
            disabledColor: Style.colors.iconColor
            font.family: Style.iconFont
            font.pixelSize: 38
            text: Style.icons.navicon
            onClicked: fileMenu.openAsAsked()
        }

        Divider {
            Layout.fillWidth: true
            Layout.leftMargin: sideBar.dividerHorizontalMargin - sideBar.ringRoom
            Layout.rightMargin: sideBar.dividerHorizontalMargin - sideBar.ringRoom
            Layout.topMargin: sideBar.dividerVerticalMargin
            Layout.bottomMargin: sideBar.dividerVerticalMargin
            lineWeight: sideBar.dividerLineWeight
        }

        K7vIconButton {
            objectName: "gatewayButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.textButtonHeight
            Layout.fillHeight: true
            Layout.maximumHeight: sideBar.textButtonHeight
            Layout.minimumHeight: sideBar.textButtonMinimumHeight
            font.family: Style.titleFont
            font.pixelSize: sideBar.textButtonFontSize
            text: qsTr("GW")
            toolTipBeside: true
            toolTip: qsTr("Connected Gateways")
            onClicked: sideBar.rootWindow.showWindow(sideBar.rootWindow.windows.gateway)
        }

        K7vIconButton {
            objectName: "transmittersButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.textButtonHeight
            Layout.fillHeight: true
            Layout.maximumHeight: sideBar.textButtonHeight
            Layout.minimumHeight: sideBar.textButtonMinimumHeight
            font.family: Style.titleFont
            font.pixelSize: sideBar.textButtonFontSize
            text: qsTr("TX")
            toolTipBeside: true
            toolTip: qsTr("Connected Transmitters")
            onClicked: sideBar.rootWindow.showWindow(sideBar.rootWindow.windows.connectedTransmitters)
        }

        K7vIconButton {
            objectName: "receiversButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.textButtonHeight
            Layout.fillHeight: true
            Layout.maximumHeight: sideBar.textButtonHeight
            Layout.minimumHeight: sideBar.textButtonMinimumHeight
            font.family: Style.titleFont
            font.pixelSize: sideBar.textButtonFontSize
            text: qsTr("RX")
            toolTipBeside: true
            toolTip: qsTr("Connected Receivers")
            onClicked: sideBar.rootWindow.showWindow(sideBar.rootWindow.windows.connectedReceivers)
        }

        Divider {
            Layout.fillWidth: true
            Layout.leftMargin: sideBar.dividerHorizontalMargin - sideBar.ringRoom
            Layout.rightMargin: sideBar.dividerHorizontalMargin - sideBar.ringRoom
            Layout.topMargin: sideBar.dividerVerticalMargin
            Layout.bottomMargin: sideBar.dividerVerticalMargin
            lineWeight: sideBar.dividerLineWeight
        }

        K7vIconButton {
            objectName: "channelConfigButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.iconButtonHeight
            Layout.fillHeight: true
            Layout.maximumHeight: sideBar.iconButtonHeight
            Layout.minimumHeight: sideBar.iconButtonMinimumHeight
            font.family: Style.k7vIconFont
            font.pixelSize: 45
            contentTextItem.renderType: Text.NativeRendering
            text: Style.icons.showConfig
            toolTipBeside: true
            toolTip: qsTr("Show Configuration")
            onClicked: sideBar.rootWindow.showWindow(sideBar.rootWindow.windows.channel)
        }

        K7vIconButton {
            objectName: "quickAddButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.iconButtonHeight
            Layout.fillHeight: true
            Layout.maximumHeight: sideBar.iconButtonHeight
            Layout.minimumHeight: sideBar.iconButtonMinimumHeight
            font.family: Style.k7vIconFont
            // No larger than the button, which a short window makes shorter than the glyph.
            font.pixelSize: Math.min(62, height)
            text: Style.icons.quickAddPanel
            toolTipBeside: true
            toolTip: qsTr("Quick add channel")
            onClicked: sideBar.quickAddChannel()
        }

        Divider {
            Layout.fillWidth: true
            Layout.leftMargin: sideBar.dividerHorizontalMargin - sideBar.ringRoom
            Layout.rightMargin: sideBar.dividerHorizontalMargin - sideBar.ringRoom
            Layout.topMargin: sideBar.dividerVerticalMargin + 3
            Layout.bottomMargin: sideBar.dividerVerticalMargin
            lineWeight: sideBar.dividerLineWeight
        }

        K7vIconButton {
            objectName: "groupControlButton"
            Layout.fillWidth: true
            Layout.preferredHeight: sideBar.iconButtonHeight
            Layout.fillHeight: true
            Layout.maximumHeight: sideBar.iconButtonHeight
            Layout.minimumHeight: sideBar.iconButtonMinimumHeight
            font.family: Style.k7vIconFont
            font.pixelSize: 49
            text: Style.icons.groupControl
            toolTipBeside: true
            toolTip: qsTr("Group Commands")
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
            Layout.fillHeight: true
            Layout.maximumHeight: sideBar.iconButtonHeight
            Layout.minimumHeight: sideBar.iconButtonMinimumHeight
            font.family: Style.iconFont
            font.pixelSize: 36
            text: Style.icons.infoCircle
            toolTipBeside: true
            toolTip: qsTr("Quick Start")
            onClicked: sideBar.rootWindow.showWindow(sideBar.rootWindow.windows.quickStart)
        }
    }

    // The file menu, built once from the main window's actions: the session entries, the
    // inventory entries, the tool windows and Quit, in four groups.
    K7vMenu {
        id: fileMenu

        // The entries' padding at either end, and the room kept between an entry's text and its
        // key binding.
        readonly property int entryPadding: 18
        readonly property int shortcutGap: 24
        readonly property font entryFont: Qt.font({ family: Style.buttonFont, pixelSize: 17 })
        readonly property font shortcutFont: Qt.font({ family: Style.buttonFont, pixelSize: 12 })
        // Entries are 41 high, less in a window too short to show them all so: the whole menu,
        // Quit included, stays in sight. (The separators are one pixel high.)
        readonly property int entryHeight: {
            const groups = sideBar.rootWindow.fileMenuGroups
            let entries = 0
            for (const group of groups)
                entries += group.length
            const room = sideBar.Window.height - topPadding - bottomPadding - (groups.length - 1)
            return Math.max(24, Math.min(41, Math.floor(room / Math.max(1, entries))))
        }
        // As wide as the longest entry with its key binding needs, and at least 200.
        readonly property int fittingWidth: {
            let widest = 0
            for (const group of sideBar.rootWindow.fileMenuGroups) {
                for (const action of group) {
                    const shortcut = sideBar.shortcutTextOf(action)
                    widest = Math.max(widest, entryMetrics.advanceWidth(action.text)
                                      + (shortcut !== "" ? shortcutGap + shortcutMetrics.advanceWidth(shortcut) : 0))
                }
            }
            return Math.max(200, Math.ceil(widest + 2 * entryPadding + 2 * Style.smallMargin))
        }

        objectName: "fileMenu"
        x: sideBar.width
        y: 0
        width: fittingWidth
        radius: 10

        delegate: K7vMenuItem {
            id: menuItem

            // The text of the key binding the action holds, if any.
            readonly property string shortcutText: sideBar.shortcutTextOf(menuItem.action)

            implicitHeight: fileMenu.entryHeight
            radius: 3
            font: fileMenu.entryFont
            leftPadding: fileMenu.entryPadding
            // The entry's text keeps clear of its key binding.
            rightPadding: fileMenu.entryPadding + (shortcutText !== "" ? shortcutLabel.implicitWidth + fileMenu.shortcutGap : 0)
            indicator: null
            arrow: null

            Text {
                id: shortcutLabel

                objectName: "shortcutText"
                anchors.right: parent.right
                anchors.rightMargin: fileMenu.entryPadding
                anchors.verticalCenter: parent.verticalCenter
                text: menuItem.shortcutText
                textFormat: Text.PlainText
                font: fileMenu.shortcutFont
                color: Style.colors.textColor
            }
        }

        FontMetrics {
            id: entryMetrics

            font: fileMenu.entryFont
        }

        FontMetrics {
            id: shortcutMetrics

            font: fileMenu.shortcutFont
        }

        Component.onCompleted: {
            const dividerComponent = Qt.createComponent("../Components/Divider.qml")
            const groups = sideBar.rootWindow.fileMenuGroups
            for (let group = 0; group < groups.length; ++group) {
                if (group > 0)
                    sideBar.addMenuSeparator(dividerComponent)
                for (const action of groups[group])
                    fileMenu.addAction(action)
            }
        }
    }
}
