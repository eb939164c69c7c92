import QtQuick
import QtQuick.Controls
import K7vViewHelpers
import K7vStyle
import K7vShared
import "../Components"
import ".."

// The notes tab of the grid element: the note of the channel's transmitter, saved by itself a second
// after the last key press and when the view goes, a pin that brings every element of that
// transmitter back to this tab, and the time of the last change of the text. The editor shows the
// stored text; typing that is not sent yet is dropped when the stored text or the transmitter
// changes, never saved under another transmitter.
Item {
    id: editTab

    required property UiModelLiveData channelLiveData
    required property UiModelLiveData txNoteLiveData
    readonly property bool tabPinned: {
        const pinned = Attributes.getValue(txNoteLiveData.deviceAttributes[Notes.pinnedKey])
        return Utils.isValueValid(pinned) ? Boolean(pinned) : false
    }
    readonly property string txNotesText: {
        const text = Attributes.getValue(txNoteLiveData.deviceAttributes[Notes.textKey])
        return Utils.isValueValid(text) ? String(text) : ""
    }
    readonly property var lastUpdate: Attributes.getValue(txNoteLiveData.deviceAttributes[Notes.lastUpdateKey])
    readonly property bool noteAvailable: txNoteLiveData.uuid !== txNoteLiveData.defaultUuid

    function currentTxId() {
        const txId = Attributes.getValue(channelLiveData.deviceAttributes[Channels.txIdKey])
        return Utils.isValueValid(txId) ? String(txId) : ""
    }

    function formatLastUpdate(stamp) {
        if (!Utils.isValueValid(stamp))
            return "-"
        const date = new Date(stamp)
        return Number.isNaN(date.getTime()) ? "-" : date.toLocaleString(Qt.locale("en_US"), "MMM d, yyyy h:mm AP")
    }

    // The typing not sent yet: sent when the wait ends, or by the request itself when the view goes.
    PendingRequest {
        id: unsentNote

        target: AppActions
        method: "NoteConfigSetRequest"
        arguments: [Notes.txInventoryIdKey, editTab.currentTxId(), Notes.textKey, edit.text]
        pending: edit.text !== editTab.txNotesText
    }

    // Another transmitter's note: unsent typing is dropped, also when both notes read the same.
    Connections {
        target: editTab.txNoteLiveData

        function onUuidChanged() {
            autoSendTimer.stop()
            edit.text = editTab.txNotesText
            edit.text = Qt.binding(() => editTab.txNotesText)
        }
    }

    Timer {
        id: autoSendTimer

        objectName: "autoSendTimer"
        interval: 1000
        repeat: false
        running: false
        onTriggered: unsentNote.send()
    }

    Rectangle {
        objectName: "mainBackground"
        anchors.fill: parent
        radius: Style.gridElementRadius
        color: Style.colors.secondaryBackgroundColor
    }

    Rectangle {
        id: notePanel

        objectName: "notePanel"
        anchors.fill: parent
        anchors.leftMargin: 3
        anchors.rightMargin: 3
        anchors.topMargin: 3
        anchors.bottomMargin: 20
        radius: Style.gridElementRadius
        color: Style.colors.textPrimaryBackgroundColor

        Column {
            anchors.fill: parent
            spacing: 0

            Item {
                id: pinRow

                width: parent.width
                height: 8 + Style.smallMargin

                K7vIconButton {
                    id: notesPinButton

                    objectName: "notesPinButton"
                    anchors.right: parent.right
                    anchors.rightMargin: Style.smallMargin
                    anchors.top: parent.top
                    anchors.topMargin: Style.smallMargin
                    width: 10
                    height: 8
                    rotation: 20
                    enabled: editTab.noteAvailable
                    hoverEnabled: true
                    text: Style.icons.thumbTack
                    font.family: Style.iconFont
                    font.pixelSize: 11
                    color: editTab.tabPinned ? Style.colors.brandColor : Style.colors.foregroundColor
                    hoverColor: Style.colors.highlightColor
                    toolTip: !enabled ? qsTr("The tab is disabled, TX id needs to be set")
                           : editTab.tabPinned ? qsTr("Click to unpin notes tab")
                           : qsTr("Click to Pin the notes tab")
                    onClicked: AppActions.NoteConfigSetRequest(Notes.txInventoryIdKey, editTab.currentTxId(),
                                                               Notes.pinnedKey, !editTab.tabPinned)
                }
            }

            // No implicit size: the text's size must not feed back into the column.
            ScrollView {
                objectName: "textScroll"
                width: parent.width
                height: parent.height - pinRow.height
                implicitWidth: 0
                implicitHeight: 0

                TextArea {
                    id: edit

                    objectName: "edit"
                    enabled: editTab.noteAvailable
                    leftPadding: 3
                    rightPadding: 3
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    font.pixelSize: 14
                    color: Style.colors.textColor
                    selectByMouse: true
                    placeholderText: ""
                    background: null
                    text: editTab.txNotesText

                    // Any key, also one that changes no text, starts the wait again.
                    Keys.onPressed: (event) => {
                        autoSendTimer.restart()
                        event.accepted = false
                    }
                }
            }
        }

        // Around the panel while the note has the keys: the note scrolls inside it.
        FocusMark {
            anchors.margins: 0
            radius: Style.gridElementRadius
            shown: edit.activeFocus
        }
    }

    Text {
        objectName: "lastUpdateText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Style.smallMargin
        width: parent.width - 6
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        font.family: Style.paragraphFont
        font.pixelSize: 8
        color: Style.colors.textColor
        text: editTab.formatLastUpdate(editTab.lastUpdate)
    }
}
