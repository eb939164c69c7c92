import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import SortFilterProxyModel 0.2
import K7vStyle
import K7vShared
import K7vViewHelpers
import ".."
import "../Components"

// The Mivo gateways the application is connected to, by USB or over the network: serial number,
// name and control channel (both editable in place), firmware and the kind of connection. Edits
// become gateway configuration requests; a cell shows the requested value, disabled, until the
// gateway reports it or the request lapses.
K7vWindow {
    id: gatewayWindow

    settingsCategory: "GatewayList"
    title: qsTr("Connected Gateways")
    minimumWidth: fitWidth(Math.max(900, searchablePage.minimumWidth))
    minimumHeight: fitHeight(200)
    // Four gateways in sight when the window first opens.
    defaultHeight: searchablePage.header.height + searchablePage.footer.height + listView.heightForRows(4)

    SearchablePage {
        id: searchablePage

        readonly property string unknownValueDefault: "-"
        readonly property int rowWidth: listView.availableDelegateWidth
        readonly property int serialNumWidth: Math.floor(rowWidth * 0.18)
        readonly property int nameWidth: Math.floor(rowWidth * 0.36)
        readonly property int chanWidth: Math.floor(rowWidth * 0.18)
        readonly property int firmwareWidth: Math.floor(rowWidth * 0.18)
        readonly property int connectionWidth: 60
        readonly property int spacerWidth: Math.max(0, rowWidth - (nameWidth + serialNumWidth + chanWidth
                                                                    + firmwareWidth + connectionWidth))
        readonly property string serialNumHeader: qsTr("S/N")
        readonly property string nameHeader: qsTr("Device Name")
        readonly property string chanHeader: qsTr("Channel")
        readonly property string firmwareHeader: qsTr("Firmware")

        objectName: "searchablePage"
        anchors.fill: parent
        title: gatewayWindow.title
        searchBoxVisible: false

        footerControls: [
            RowLayout {
                width: parent.width
                height: searchablePage.controlsHeight

                Item {
                    Layout.fillWidth: true
                }

                K7vButton {
                    objectName: "closeButton"
                    Layout.preferredWidth: 100
                    Layout.fillHeight: true
                    text: qsTr("Close")
                    raised: true
                    onClicked: gatewayWindow.close()
                }
            }
        ]

        StoreListView {
            id: listView

            objectName: "listView"
            anchors.fill: parent
            model: TransmitterStore.connectedGateways
            delayed: true
            filters: [
                AnyOf {
                    RegExpFilter {
                        roleName: Devices.gateway.deviceIdKey
                        subKey: Attributes.valueSubKey
                        pattern: searchablePage.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }

                    RegExpFilter {
                        roleName: Devices.gateway.nameKey
                        subKey: Attributes.valueSubKey
                        pattern: searchablePage.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }
                }
            ]

            delegate: Rectangle {
                id: listDelegate

                required property var model
                required property int index
                // A change asked of the row's device that it does not take is told in this window.
                readonly property DeviceRequestWatch requestWatch: DeviceRequestWatch {
                    attributes: listDelegate.model
                    control: listDelegate
                }
                readonly property string family: {
                    const value = Attributes.getValue(model[Devices.familyKey])
                    return Utils.isValueValid(value) ? String(value) : ""
                }
                readonly property var deviceId: Attributes.getValue(model[Devices.tx.deviceIdKey])
                readonly property var rfChannel: Attributes.getValue(model[Devices.gateway.rfChannelKey])
                readonly property var protocol: Attributes.getValue(model[Devices.gateway.connectorProtocolKey])
                readonly property bool onUsb: protocol === Devices.connectionType.usb

                function getAttribute(key) {
                    return model[key]
                }

                function setConfigRequest(key, value) {
                    if (!Utils.isValueValid(key) || !Utils.isValueValid(value))
                        return
                    const device = listDelegate.RowUse.target
                    requestWatch.claim(device.family, device.id, {}, key, value)
                    Devices.setConfigRequest(device.family, device.id, key, value)
                }

                width: searchablePage.rowWidth
                height: listView.delegateHeight
                radius: listView.delegateCornerRadius
                color: Style.colors.secondaryBackgroundColor
                RowUse.names: ({ "family": family, "id": deviceId })

                Row {
                    anchors.fill: parent

                    Text {
                        objectName: "serialNumText"
                        width: searchablePage.serialNumWidth
                        height: parent.height
                        leftPadding: Style.mediumMargin
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: Utils.isValueValid(listDelegate.deviceId) ? String(listDelegate.deviceId) : ""
                        textFormat: Text.PlainText
                        font.family: Style.headingFont
                        font.pixelSize: Style.listViewDelegateFontSize
                        font.bold: false
                        color: Style.colors.textColor
                    }

                    EditableText {
                        id: nameDelegate

                        readonly property var nameAttribute: listDelegate.getAttribute(Devices.gateway.nameKey)
                        readonly property var name: Attributes.getValue(nameAttribute)

                        objectName: "nameDelegate"
                        width: searchablePage.nameWidth
                        height: parent.height
                        isListComponent: true
                        maximumLength: 29
                        bold: false
                        displayTextColor: Style.colors.textColor
                        editTextColor: Style.colors.textColor
                        displayText: Utils.isValueValid(name) ? String(name) : searchablePage.unknownValueDefault
                        enabled: !Attributes.isRequestPending(nameAttribute) && Utils.isValueValid(name)
                        // A name the gateway's wire would carry changed is refused here, with the reason.
                        validator: MivoValueEntry {
                            family: listDelegate.family
                            key: Devices.gateway.nameKey
                        }

                        onAccepted: (acceptedText) => listDelegate.setConfigRequest(Devices.gateway.nameKey, acceptedText)
                    }

                    Item {
                        width: searchablePage.chanWidth
                        height: parent.height

                        DeviceComboBox {
                            id: chanDelegate

                            objectName: "chanDelegate"
                            anchors.left: parent.left
                            anchors.top: parent.top
                            anchors.bottom: parent.bottom
                            anchors.topMargin: Style.smallMargin
                            anchors.bottomMargin: Style.smallMargin
                            width: searchablePage.chanWidth - Style.mediumMargin
                            model: Devices.mivoChannelLookup
                            textRole: "display"
                            // As large as the row's other texts.
                            font.pixelSize: Style.listViewDelegateFontSize
                            editable: false
                            enabled: !Attributes.isRequestPending(
                                         listDelegate.getAttribute(Devices.gateway.rfChannelKey))
                                     && Devices.getMivoChannelDisplay(listDelegate.rfChannel) !== undefined
                            displayText: {
                                const display = Devices.getMivoChannelDisplay(listDelegate.rfChannel)
                                return display !== undefined ? display : searchablePage.unknownValueDefault
                            }

                            Component.onCompleted: popup.aboutToShow.connect(() => {
                                chanDelegate.currentIndex = Utils.isValueValid(listDelegate.rfChannel)
                                                            ? listDelegate.rfChannel : -1
                            })

                            onActivated: (index) => {
                                if (index === -1 || index === listDelegate.rfChannel)
                                    return
                                listDelegate.setConfigRequest(Devices.gateway.rfChannelKey, index)
                            }
                        }
                    }

                    Text {
                        objectName: "firmwareText"
                        width: searchablePage.firmwareWidth
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: {
                            const firmware = Attributes.getValue(listDelegate.getAttribute(Devices.gateway.firmwareKey))
                            return Utils.isValueValid(firmware) ? String(firmware) : searchablePage.unknownValueDefault
                        }
                        textFormat: Text.PlainText
                        font.family: Style.headingFont
                        font.pixelSize: Style.listViewDelegateFontSize
                        font.bold: false
                        color: Style.colors.textColor
                    }

                    Item {
                        width: searchablePage.spacerWidth
                        height: parent.height
                    }

                    Item {
                        width: searchablePage.connectionWidth
                        height: parent.height

                        K7vIconButton {
                            id: connection

                            objectName: "connection"
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            width: 30
                            height: 30
                            text: listDelegate.onUsb ? Style.icons.usb : Style.icons.ethernet
                            font.family: listDelegate.onUsb ? Style.brandFont : Style.iconFont
                            font.pixelSize: 20
                            hoverColor: color
                            toolTip: {
                                if (listDelegate.onUsb)
                                    return qsTr("USB")
                                const address = Attributes.getValue(
                                                  listDelegate.getAttribute(Devices.gateway.ethernetIpAddressKey))
                                return qsTr("IP: ") + (Utils.isValueValid(address) ? String(address) : "")
                            }

                            // The icon tells how the gateway is reached; it is no button.
                            MouseArea {
                                anchors.fill: parent
                                acceptedButtons: Qt.NoButton
                                cursorShape: Qt.ArrowCursor
                            }
                        }
                    }
                }
            }

            StringSorter {
                id: defaultSorter

                roleName: Devices.gateway.deviceIdKey
                subKey: Attributes.valueSubKey
                sortOrder: Qt.AscendingOrder
                enabled: true
                numericMode: false
            }

            Row {
                id: headerRow

                anchors.fill: parent

                K7vStringSortHeader {
                    objectName: "serialNumHeader"
                    width: searchablePage.serialNumWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.gateway.deviceIdKey
                    header.text: searchablePage.serialNumHeader
                }

                K7vStringSortHeader {
                    objectName: "nameHeader"
                    width: searchablePage.nameWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.gateway.nameKey
                    header.text: searchablePage.nameHeader
                }

                K7vRoleSortHeader {
                    objectName: "chanHeader"
                    width: searchablePage.chanWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.gateway.rfChannelKey
                    header.text: searchablePage.chanHeader
                }

                // Ends before "Clear Sort", with room for either one's focus ring, where the row is
                // too narrow for both.
                K7vStringSortHeader {
                    objectName: "firmwareHeader"
                    width: Math.max(0, Math.min(searchablePage.firmwareWidth,
                                                clearSortButton.x - Style.mediumMargin - x))
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.gateway.firmwareKey
                    header.text: searchablePage.firmwareHeader
                }
            }

            // Its right edge stays at the row's.
            K7vButton {
                id: clearSortButton

                objectName: "clearSortButton"
                x: searchablePage.rowWidth - width
                anchors.verticalCenter: parent.verticalCenter
                width: 100
                height: 30
                text: qsTr("Clear Sort")
                toolTip: qsTr("Clear gateway list sort")
                raised: true
                onClicked: {
                    listView.proxyModel.clearSorters()
                    listView.sortOrderTracker.clearSorters()
                }
            }

            Component.onCompleted: listView.setDefaultSorters([defaultSorter])
        }
    }
}
