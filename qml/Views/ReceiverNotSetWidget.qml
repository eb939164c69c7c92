import QtQuick
import K7vStyle
import "../Components"
import ".."

// What a channel strip shows in its receiver panel, on every tab, while the channel names no
// receiver channel: a note that one is to be picked or typed, or else the panel can be hidden.
Item {
    id: notSetWidget

    // The channel of the strip; the hide button sets its "rxPanelVisible".
    required property UiModelLiveData channelLiveData

    Column {
        id: content

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: Style.mediumMargin
        anchors.rightMargin: Style.mediumMargin
        anchors.topMargin: 12
        spacing: 4

        Text {
            id: noteText

            objectName: "noteText"
            width: parent.width
            text: qsTr("Select or Enter a compatible Receiver channel for this Channel View")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 0.9
            color: Style.colors.textColor
            font.family: Style.headingFont
            font.pointSize: 6
            font.weight: Font.DemiBold
        }

        Text {
            id: orText

            objectName: "orText"
            width: parent.width
            text: qsTr("or")
            horizontalAlignment: Text.AlignHCenter
            color: Style.colors.textColor
            font.family: Style.headingFont
            font.pointSize: 6
        }

        K7vButton {
            id: hideButton

            objectName: "hideButton"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Hide RX Panel")
            font.pixelSize: 8
            radius: 4
            onClicked: AppActions.ChannelConfigSetRequest(notSetWidget.channelLiveData.uuid,
                                                          Channels.rxPanelVisibleKey, false)
        }
    }
}
