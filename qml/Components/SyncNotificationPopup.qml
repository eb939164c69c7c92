import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle
import K7vViewHelpers

// The popup that holds notification panels, one under the other; its owner creates the panels in
// `layout`. Not modal: Escape or a press outside closes it. However it closes, the control that had
// the keys as it opened (else `successor`) gets them back, with the ring when a key closed it
// (KeysBack).
Popup {
    id: syncNotificationPopup

    // The content item: a column as wide as the popup less its padding. Panels declared inside
    // the popup go into it too.
    property alias layout: syncNotificationPopup.contentItem
    // Gets the keys as the popup closes where no control had them as it opened (it opened by itself).
    property alias successor: keysBack.successor

    // Gives the popup's first control the keys where a hidden control of it has them.
    function keepKeysOnAPanel() {
        const window = keysBack.window()
        const focused = window !== null ? window.activeFocusItem : null
        if (syncNotificationPopup.opened && focused !== null && !focused.visible
                && keysBack.isInside(focused, syncNotificationPopup.contentItem))
            FocusKeeper.focusFirstStop(syncNotificationPopup.contentItem)
    }

    width: 220
    padding: Style.smallMargin
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: Style.colors.backgroudColor
        radius: Style.mediumMargin
    }

    contentItem: ColumnLayout {
        // A panel goes once its difference is settled: where a control of it had the keys, the
        // popup's first control left takes them.
        onImplicitHeightChanged: Qt.callLater(syncNotificationPopup.keepKeysOnAPanel) // qmllint disable
    }
    // The popup does not see a layout's implicit height change by itself (its panels appear and
    // disappear): it follows it here.
    contentHeight: contentItem.implicitHeight

    KeysBack {
        id: keysBack

        popup: syncNotificationPopup
    }
}
