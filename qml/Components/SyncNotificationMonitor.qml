import QtQuick
import QtQuick.Controls
import K7vShared

// A notification icon that shows only while the watched object (`syncable`, with a bool `inSync`)
// is out of step. A click opens a fresh popup beside the icon, towards the larger part of the window,
// and asks the owner to fill it through addSyncPannels. The popup lives in the window's overlay, so
// that a scaled ancestor does not scale it; it is destroyed when it closes, and closed when
// everything is in step again.
Item {
    id: syncNotificationMonitor

    property var syncable: undefined
    property int notificationWidth: 220
    // The popup opened last; null again once it is gone.
    property SyncNotificationPopup notificationMenu: null

    // Emitted after a popup has been created and before it is placed and opened.
    signal addSyncPannels(var syncNotificationPopup)

    // The indicator's centre lies in the right half of the window.
    function openToLeft() {
        const content = Window.contentItem
        if (!Utils.isValueValid(content))
            return false
        return mapToItem(content, indicator.width / 2, 0).x > content.width / 2
    }

    // The indicator's centre lies in the lower half of the window.
    function openUpward() {
        const content = Window.contentItem
        if (!Utils.isValueValid(content))
            return false
        return mapToItem(content, 0, indicator.height / 2).y > content.height / 2
    }

    function openNotificationMenu() {
        const overlay = Overlay.overlay
        if (!Utils.isValueValid(overlay))
            return
        const component = Qt.createComponent("SyncNotificationPopup.qml")
        // Shown in the overlay, beyond the monitor's own items, but owned by the monitor: it goes
        // with it, never left open with its panels bound to objects that are gone.
        const popup = component.createObject(syncNotificationMonitor, { "parent": overlay, "width": notificationWidth })
        if (!Utils.isValueValid(popup)) {
            console.warn("Unable to create the notification popup: " + component.errorString())
            return
        }
        notificationMenu = popup
        popup.closed.connect(() => popup.destroy())
        addSyncPannels(popup)
        const centre = indicator.mapToItem(overlay, indicator.width / 2, indicator.height / 2)
        popup.x = openToLeft() ? centre.x - popup.width : centre.x
        const upward = openUpward()
        // Follows the popup's own height while its panels come and go.
        popup.y = Qt.binding(() => upward ? centre.y - popup.height : centre.y)
        popup.open()
    }

    implicitWidth: indicator.implicitWidth
    implicitHeight: indicator.implicitHeight
    visible: Utils.isValueValid(syncable) && Utils.isValueValid(syncable.inSync) ? !syncable.inSync : false

    onVisibleChanged: {
        if (!visible && Utils.isValueValid(notificationMenu))
            notificationMenu.close()
    }

    NotificationIconButton {
        id: indicator

        objectName: "indicator"
        anchors.centerIn: parent
        font.pixelSize: 16
        onClicked: syncNotificationMonitor.openNotificationMenu()
    }
}
