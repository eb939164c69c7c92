import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle

// A question with Accept, Reject and an optional Cancel button and a "Do not ask again" box. Every
// dialog ends with exactly one of `accepted`, `rejected` and `canceled`, also when it is closed
// without a button. Escape cancels while a Cancel button is shown and rejects otherwise, so a
// question that can be cancelled never takes Escape for a decision. Enter gives `defaultAnswer`
// ("accept", "reject" or "cancel") unless another button has the keyboard: a question whose answer
// destroys data makes the safe answer its default. The question is closed before its answer is
// emitted, so whatever the answer opens belongs to the window the question stood in front of.
K7vDialogPopup {
    id: dialog

    property alias acceptButtonText: acceptButton.text
    property alias rejectButtonText: rejectButton.text
    // The Cancel button is shown while this is not empty.
    property alias cancelButtonText: cancelButton.text
    property alias askAgain: askAgainBox.checked
    property alias showAskAgain: askAgainBox.visible
    property alias showSpacer: spacer.visible
    property int buttonWidth: 100
    // Set before any of the three outcomes closes the window; never reset, a dialog asks once.
    property bool closeRequested: false
    property string defaultAnswer: "accept"
    readonly property var checkBox: ({ "width": 24, "height": 24, "radius": 5, "borderWidth": 2 })

    signal accepted(bool remember)
    signal rejected()
    signal canceled()

    function accept() {
        const remember = askAgain
        closeRequested = true
        close()
        accepted(remember)
    }

    function reject() {
        closeRequested = true
        close()
        rejected()
    }

    function cancel() {
        closeRequested = true
        close()
        canceled()
    }

    defaultButton: defaultAnswer === "reject" ? rejectButton
                                              : defaultAnswer === "cancel" && cancelButton.visible ? cancelButton
                                                                                                   : acceptButton

    onClosing: {
        if (closeRequested)
            return
        closeRequested = true
        if (cancelButton.visible)
            canceled()
        else
            rejected()
    }

    Shortcut {
        sequence: "Esc"
        context: Qt.WindowShortcut
        onActivated: cancelButton.visible ? dialog.cancel() : dialog.reject()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 10

        K7vCheckBox {
            id: askAgainBox

            objectName: "askAgainBox"
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignLeft
            text: qsTr("Do not ask again")
            checked: false
            indicator: askAgainIndicator
            contentItem: askAgainLabel

            Item {
                id: askAgainIndicator

                implicitWidth: dialog.checkBox.width
                implicitHeight: dialog.checkBox.height
                x: askAgainBox.leftPadding
                y: (askAgainBox.height - height) / 2

                K7vDropShadow {
                    anchors.fill: indicatorBox
                    source: indicatorBox
                    blur: 1.0
                    verticalOffset: 5
                }

                Rectangle {
                    id: indicatorBox

                    objectName: "indicatorBox"
                    anchors.fill: parent
                    radius: dialog.checkBox.radius
                    color: Style.colors.backgroudColor
                    border.width: dialog.checkBox.borderWidth
                    border.color: askAgainBox.pressed ? Style.colors.highlightColor : Style.colors.brandColor

                    Text {
                        anchors.centerIn: parent
                        visible: askAgainBox.checked
                        text: Style.icons.check
                        font.family: Style.iconFont
                        font.pixelSize: 12
                        color: Style.colors.foregroundColor
                    }
                }
            }

            Text {
                id: askAgainLabel

                text: askAgainBox.text
                font: askAgainBox.font
                color: Style.colors.textColor
                verticalAlignment: Text.AlignVCenter
                leftPadding: askAgainIndicator.width + askAgainBox.spacing
            }
        }

        Item {
            id: spacer

            objectName: "spacer"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }

        K7vButton {
            id: acceptButton

            objectName: "acceptButton"
            Layout.preferredWidth: dialog.buttonWidth
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
            raised: true
            text: qsTr("Accept")
            onClicked: dialog.accept()
        }

        K7vButton {
            id: rejectButton

            objectName: "rejectButton"
            Layout.preferredWidth: dialog.buttonWidth
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            raised: true
            text: qsTr("Reject")
            onClicked: dialog.reject()
        }

        K7vButton {
            id: cancelButton

            objectName: "cancelButton"
            Layout.preferredWidth: dialog.buttonWidth
            Layout.fillHeight: true
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            visible: text !== ""
            raised: true
            text: ""
            onClicked: dialog.cancel()
        }
    }
}
