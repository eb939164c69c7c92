import QtQuick
import K7vStyle
import "../Components"
import ".."

// What a channel strip shows in its receiver panel while the channel names no receiver: a note that
// a receiver channel is to be picked or typed in the header above, or else the panel hidden.
Item {
    id: notSetWidget

    required property UiModelLiveData channelLiveData

    Text {
        id: noteText

        objectName: "noteText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        anchors.topMargin: 12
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
        objectName: "orText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: noteText.bottom
        anchors.bottom: hideButton.top
        text: qsTr("or")
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        lineHeight: noteText.lineHeight
        color: noteText.color
        font: noteText.font
    }

    K7vButton {
        id: hideButton

        objectName: "hideButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 9
        height: 14
        text: qsTr("Hide RX Panel")
        font.pixelSize: 8
        radius: 2
        borderWidth: 1
        // Raised where its shadow can be drawn: the software scene graph cannot run the effect, and
        // a flat button keeps the shadow's items out of each strip of the grid.
        raised: GraphicsInfo.api !== GraphicsInfo.Software && GraphicsInfo.api !== GraphicsInfo.Unknown

        onClicked: AppActions.ChannelConfigSetRequest(notSetWidget.channelLiveData.uuid, Channels.rxPanelVisibleKey,
                                                      false)
    }
}
