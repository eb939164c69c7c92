import QtQuick
import QtQuick.Layouts
import K7vStyle
import ".."

// One device id that differs between the inventory and the device: both values, each with a button
// that keeps it. The item (`syncable`) offers "display", "inventoryValueDisplay",
// "deviceValueDisplay", syncFromInventory() and syncFromDevice().
NotificationPanel {
    id: inventoryDeviceIdSyncPanel

    property var syncable: null
    property string selectionText: qsTr("Keep")
    readonly property bool hasSyncable: syncable !== undefined && syncable !== null

    // One of the item's display texts, shown as it is; empty when absent.
    function valueText(displayKey) {
        const value = hasSyncable ? syncable[displayKey] : undefined
        return value !== undefined && value !== null ? String(value) : ""
    }

    radius: Style.smallMargin
    // The application's own text: only the item's fixed name is highlighted.
    message.text: "<font color=\"" + Style.colors.highlightColor + "\">" + (hasSyncable ? syncable.display : "")
                  + "</font>" + qsTr(" mismatch detected.")
    message.textFormat: Text.RichText
    controlsLayout.columns: 3

    Text {
        Layout.fillWidth: true
        text: qsTr("Inventory:")
        font: inventoryDeviceIdSyncPanel.message.font
        color: inventoryDeviceIdSyncPanel.message.color
    }
    Text {
        objectName: "inventoryValue"
        Layout.fillWidth: true
        text: inventoryDeviceIdSyncPanel.valueText("inventoryValueDisplay")
        textFormat: Text.PlainText
        font.family: inventoryDeviceIdSyncPanel.message.font.family
        font.pixelSize: inventoryDeviceIdSyncPanel.message.font.pixelSize
        font.bold: true
        color: inventoryDeviceIdSyncPanel.message.color
    }
    K7vButton {
        objectName: "keepInventoryButton"
        Layout.preferredWidth: 60
        font.pixelSize: 11
        text: inventoryDeviceIdSyncPanel.selectionText
        onClicked: inventoryDeviceIdSyncPanel.syncable.syncFromInventory()
    }

    Text {
        Layout.fillWidth: true
        text: qsTr("Device:")
        font: inventoryDeviceIdSyncPanel.message.font
        color: inventoryDeviceIdSyncPanel.message.color
    }
    Text {
        objectName: "deviceValue"
        Layout.fillWidth: true
        text: inventoryDeviceIdSyncPanel.valueText("deviceValueDisplay")
        textFormat: Text.PlainText
        font.family: inventoryDeviceIdSyncPanel.message.font.family
        font.pixelSize: inventoryDeviceIdSyncPanel.message.font.pixelSize
        font.bold: true
        color: inventoryDeviceIdSyncPanel.message.color
    }
    K7vButton {
        objectName: "keepDeviceButton"
        Layout.preferredWidth: 60
        font.pixelSize: 11
        text: inventoryDeviceIdSyncPanel.selectionText
        onClicked: inventoryDeviceIdSyncPanel.syncable.syncFromDevice()
    }
}
