import QtQuick
import QtQuick.Layouts
import K7vStyle
import K7vViewHelpers

// A frameless, application-modal dialog window with a rounded panel holding a title, a message and
// a footer; derived dialogs declare their buttons as children, which land in the footer. Title and
// message are the application's own texts and may hold rich text: anything from a user, a file or
// a device placed into them must be escaped first.
// It belongs to the window the person acted in (`transientParent`, set by whoever creates it): the
// window manager keeps it in front of that window. However it closes (a button, Enter, Escape,
// Alt+F4), that window is made active again and the control that had the keys as the dialog opened
// gets them back, with the ring when a key ended it: the focus keeper does so for every dialog window.
// It opens with the keys and the ring on `defaultButton`; Enter clicks the button that has the
// keyboard, else `defaultButton`.
Window {
    id: dialog

    default property alias footer: footerArea.data
    property alias title: titleText
    property alias message: messageText
    property alias columnSpacing: dialogColumn.spacing
    // The button Enter clicks unless another button has the keyboard; it has the keyboard first.
    property Item defaultButton: null
    // Whether the keys go to the dialog now.
    readonly property bool hasKeys: FocusKeeper.keysWindow === dialog

    signal messageLinkActivated(var link)

    // Enter: the focused button answers, as on every desktop; anything else gives the default.
    function clickFocusedOrDefault() {
        const focused = dialog.activeFocusItem
        const usable = item => item && item.visible && item.enabled
        const target = usable(focused) && ("raised" in focused) ? focused : defaultButton
        // Both candidates are buttons; qmllint 6.4 types `target` as a plain Item, which has no clicked().
        if (usable(target))
            [target][0].clicked()
    }

    // Places the dialog over the middle of `window` (a little above it), inside its screen.
    function centerOn(window) {
        if (!window) {
            center(undefined)
            return
        }
        const target = window.screen
        const wantedX = window.x + window.width / 2 - dialog.width / 2
        const wantedY = window.y + window.height / 2 - (dialog.height + messageText.height + titleText.height) / 2
        dialog.x = Math.max(target.virtualX, Math.min(wantedX, target.virtualX + target.width - dialog.width))
        dialog.y = Math.max(target.virtualY, Math.min(wantedY, target.virtualY + target.height - dialog.height))
    }

    // Centres the dialog on `targetScreen` (the dialog's own screen when undefined), a little
    // above the middle: the heights of title and message count twice.
    function center(targetScreen) {
        const target = targetScreen === undefined ? dialog.screen : targetScreen
        dialog.x = target.width / 2 - dialog.width / 2 + target.virtualX
        dialog.y = target.height / 2 - (dialog.height + messageText.height + titleText.height) / 2 + target.virtualY
    }

    width: 300
    // The column's own height, summed here: a layout works its height out only when it is next
    // polished, after the window is shown, and the dialog would be mapped one line high and then grow
    // and move. The texts wrap at the column's width from the start (below).
    height: dialogColumn.anchors.topMargin + dialogColumn.anchors.bottomMargin
            + (titleText.visible ? titleText.implicitHeight + dialogColumn.spacing : 0)
            + messageText.implicitHeight + dialogColumn.spacing + footerArea.Layout.preferredHeight
    modality: Qt.ApplicationModal
    // A dialog the window manager knows (not a pop-up it never sees), so it stays in front of the
    // window it belongs to and the keyboard returns there when it closes.
    flags: Qt.Dialog | Qt.FramelessWindowHint
    color: "transparent"

    // Gives the default button the keys where the dialog has them and no button holds them.
    function keysToDefaultIfNone() {
        if (dialog.hasKeys && dialog.defaultButton)
            FocusKeeper.focusFirstControl(dialog, dialog.defaultButton)
    }

    // Each time the dialog gets the keys with no button holding them, the default button takes them:
    // as the window it came from and the dialog are mapped, the window manager may hand the keys
    // back and forth, and a dialog that had them taken away came back with no button holding them.
    // Looked at once the activation is done: the button that had the keys gets them back in it.
    onHasKeysChanged: {
        if (hasKeys)
            Qt.callLater(dialog.keysToDefaultIfNone) // qmllint disable type
    }

    onVisibleChanged: {
        if (!visible)
            return
        // The dialog may be gone by the time the call runs. The default button shows its ring also
        // when the window manager makes the dialog active only later.
        Qt.callLater(() => { // qmllint disable type
            if (!dialog || !dialog.visible)
                return
            dialog.requestActivate()
            if (dialog.defaultButton)
                FocusKeeper.focusFirstControl(dialog, dialog.defaultButton)
        })
    }

    // The window it belongs to is blocked while it shows: when the window manager gives that window
    // the keyboard (it falls back there when another window closes, e.g. the file dialog that led
    // to the question, after the question had it), the question takes it back.
    Connections {
        target: dialog.transientParent

        function onActiveChanged() {
            Qt.callLater(() => { // qmllint disable type
                if (dialog && dialog.visible && dialog.transientParent && dialog.transientParent.active)
                    dialog.requestActivate()
            })
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        context: Qt.WindowShortcut
        onActivated: dialog.clickFocusedOrDefault()
    }

    Rectangle {
        id: panel

        objectName: "panel"
        anchors.fill: parent
        color: Style.colors.textPrimaryBackgroundColor
        radius: 10
        border.width: 3
        border.color: Style.colors.highlightColor
    }

    ColumnLayout {
        id: dialogColumn

        anchors.fill: parent
        anchors.topMargin: Style.largeMargin
        anchors.bottomMargin: Style.largeMargin
        anchors.leftMargin: 2 * Style.largeMargin
        anchors.rightMargin: 2 * Style.largeMargin
        spacing: 30

        Text {
            id: titleText

            objectName: "titleText"
            width: dialogColumn.width
            Layout.fillWidth: true
            visible: text !== ""
            text: ""
            font.family: Style.paragraphFont
            font.pixelSize: 24
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Style.colors.textColor
            linkColor: Style.colors.componentBaseColor
            onLinkActivated: (link) => dialog.messageLinkActivated(link)

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                cursorShape: titleText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }

        Text {
            id: messageText

            objectName: "messageText"
            width: dialogColumn.width
            Layout.fillWidth: true
            text: qsTr("Message")
            font.family: Style.paragraphFont
            font.pixelSize: titleText.visible ? 12 : 16
            font.bold: false
            wrapMode: Text.WordWrap
            color: Style.colors.textColor
            linkColor: Style.colors.componentBaseColor
            onLinkActivated: (link) => dialog.messageLinkActivated(link)

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                cursorShape: messageText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor
            }
        }

        Item {
            id: footerArea

            objectName: "footerArea"
            Layout.fillWidth: true
            Layout.preferredHeight: 30
        }
    }
}
