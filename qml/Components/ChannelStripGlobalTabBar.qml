import QtQuick
import QtQuick.Layouts
import K7vStyle
import ".."

// Three buttons that set the view tab of every channel strip at once (home, settings, info). The bar
// keeps no state: each button raises one action for all channels and shows no current tab. The
// border, drawn in the bar's own colour, pads the buttons on the rounded side only.
RoundedRectangle {
    id: tabBar

    property int tabButtonWidth: 86
    property int tabButtonHeight: 55
    property int tabButtonRadius: 15
    property int tabButtonIconSize: 28
    property color tabButtonColor: Style.colors.textPrimaryBackgroundColor
    property alias borderWidth: tabBar.border.width
    readonly property var model: [
        {
            icon: Style.icons.home,
            toolTip: qsTr("Set all Channel Views to Home Tab"),
            action: () => AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.homeTabIndex)
        },
        {
            icon: Style.icons.gear,
            toolTip: qsTr("Set all Channel Views to Settings Tab"),
            action: () => AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.settingsTabIndex)
        },
        {
            icon: Style.icons.infoCircle,
            toolTip: qsTr("Set all Channel Views to Info Tab"),
            action: () => AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.infoTabIndex)
        }
    ]

    readonly property bool bottomRounded: radiusAlignment === Qt.AlignBottom

    implicitWidth: buttonRow.implicitWidth + 2 * borderWidth
    implicitHeight: tabButtonHeight + borderWidth
    color: Style.colors.backgroudColor
    radius: tabButtonRadius + borderWidth
    border.width: 13
    border.color: color

    RowLayout {
        id: buttonRow

        anchors.fill: parent
        anchors.leftMargin: tabBar.borderWidth
        anchors.rightMargin: tabBar.borderWidth
        anchors.topMargin: tabBar.bottomRounded ? 0 : tabBar.borderWidth
        anchors.bottomMargin: tabBar.bottomRounded ? tabBar.borderWidth : 0
        spacing: 5

        Repeater {
            model: tabBar.model

            K7vTabButton {
                id: tabButton

                required property var modelData
                required property int index

                objectName: "tabButton" + index
                Layout.preferredWidth: tabBar.tabButtonWidth
                Layout.preferredHeight: tabBar.tabButtonHeight
                Layout.alignment: tabBar.bottomRounded ? Qt.AlignTop : Qt.AlignBottom
                text: modelData.icon
                toolTip: modelData.toolTip
                font.family: Style.iconFont
                font.pixelSize: tabBar.tabButtonIconSize
                tabBackground.radiusAlignment: tabBar.radiusAlignment
                tabBackground.radius: tabBar.tabButtonRadius
                tabBackground.color: tabBar.tabButtonColor

                onClicked: modelData.action()
            }
        }
    }
}
