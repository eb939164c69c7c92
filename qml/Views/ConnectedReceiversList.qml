import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import SortFilterProxyModel 0.2
import K7vStyle
import K7vShared
import K7vViewHelpers
import ".."
import "../Components"

// The receiver units the application is connected to, of either family: device ID (editable in
// place where the receiver takes a new one), model and firmware, and a button that makes the
// receiver flash its front panel. Both become unit-level configuration requests.
K7vWindow {
    id: receiversWindow

    readonly property string unknownIndicator: "-"
    readonly property font listContentFont: Qt.font({ family: Style.paragraphFont, pixelSize: 18, bold: false })

    settingsCategory: "ConnectedReceiver"
    title: qsTr("Connected Receivers")
    minimumWidth: fitWidth(Math.max(900, searchablePage.minimumWidth))
    minimumHeight: fitHeight(300)
    // Several receivers in sight when the window first opens.
    defaultHeight: searchablePage.header.height + searchablePage.footer.height + listView.heightForRows(6)

    SearchablePage {
        id: searchablePage

        readonly property int rowWidth: listView.availableDelegateWidth
        readonly property int deviceIdWidth: Math.floor(rowWidth * 0.3)
        readonly property int modelWidth: Math.floor(rowWidth * 0.2)
        readonly property int firmwareWidth: Math.floor(rowWidth * 0.2)
        readonly property int controlButtonsWidth: Math.floor(rowWidth * 0.3)
        readonly property string deviceIdHeader: qsTr("Device ID")
        readonly property string modelHeader: qsTr("Model")
        readonly property string firmwareHeader: qsTr("Firmware")

        objectName: "searchablePage"
        anchors.fill: parent
        title: receiversWindow.title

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
                    onClicked: receiversWindow.close()
                }
            }
        ]

        StoreListView {
            id: listView

            objectName: "listView"
            anchors.fill: parent
            model: ReceiverStore.unitModel
            delayed: true
            filters: [
                AnyOf {
                    RegExpFilter {
                        roleName: Devices.rx.deviceIdKey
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
                readonly property string deviceUuid: model[Stores.modelIdKey]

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

                // The value of a text cell, or the indicator of an absent one.
                function shownText(key) {
                    const value = Attributes.getValue(getAttribute(key))
                    return Utils.isValueValid(value) ? String(value) : receiversWindow.unknownIndicator
                }

                width: searchablePage.rowWidth
                height: listView.delegateHeight
                radius: listView.delegateCornerRadius
                color: Style.colors.secondaryBackgroundColor
                RowUse.names: ({ "family": family, "id": deviceUuid })

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: Style.mediumMargin

                    EditableText {
                        id: devideIdDelegate

                        readonly property var deviceIdAttribute: listDelegate.getAttribute(Devices.rx.deviceIdKey)
                        readonly property var lengthMax: Attributes.getLengthMax(deviceIdAttribute)

                        objectName: "devideIdDelegate"
                        ringInsideHeight: true
                        width: searchablePage.deviceIdWidth
                        height: parent.height
                        displayTextColor: Style.colors.textColor
                        editTextColor: Style.colors.textColor
                        fontFamily: Style.paragraphFont
                        pixelSize: 18
                        bold: false
                        // A receiver that takes no new ID shows it as plain text at full strength.
                        opacity: 1.0
                        enabled: Utils.isValueValid(lengthMax)
                                 && Utils.isValueValid(Attributes.getValue(deviceIdAttribute))
                        maximumLength: Utils.isValueValid(lengthMax) ? lengthMax : 8
                        displayText: listDelegate.shownText(Devices.rx.deviceIdKey)
                        // An ID the receiver would not be sent, or one with a ":" (which would make
                        // its channels impossible to name as "RX ID:CH"), is refused here, with the
                        // reason.
                        validator: ValueEntry {
                            rules: ReceiverStore
                            family: listDelegate.family
                            key: Devices.rx.deviceIdKey
                        }

                        onAccepted: (acceptedText) => {
                            listDelegate.setConfigRequest(Devices.rx.deviceIdKey, acceptedText)
                            devideIdDelegate.state = "selected"
                        }
                    }

                    Text {
                        objectName: "modelText"
                        width: searchablePage.modelWidth
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: listDelegate.shownText(Devices.rx.deviceModelKey)
                        textFormat: Text.PlainText
                        font: receiversWindow.listContentFont
                        color: Style.colors.textColor
                    }

                    Text {
                        objectName: "firmwareText"
                        width: searchablePage.firmwareWidth
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: listDelegate.shownText(Devices.rx.firmwareKey)
                        textFormat: Text.PlainText
                        font: receiversWindow.listContentFont
                        color: Style.colors.textColor
                    }

                    Item {
                        width: searchablePage.controlButtonsWidth
                        height: parent.height

                        Row {
                            anchors.fill: parent
                            anchors.rightMargin: Style.largeMargin
                            layoutDirection: Qt.RightToLeft
                            spacing: Style.smallMargin

                            K7vIconButton {
                                id: flashButton

                                objectName: "flashButton"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 30
                                height: 30
                                text: Style.icons.lightbulbO
                                font.family: Style.iconFont
                                font.pixelSize: 18
                                toolTip: qsTr("Identify me (flash front pannel LEDs)")
                                onClicked: listDelegate.setConfigRequest(Devices.rx.flashKey,
                                                                         Devices.rx.axientFlashStates.on)
                            }
                        }
                    }
                }
            }

            StringSorter {
                id: defaultSorter

                roleName: Devices.rx.deviceIdKey
                subKey: Attributes.valueSubKey
                sortOrder: Qt.AscendingOrder
                enabled: true
                numericMode: false
            }

            Row {
                id: headerRow

                anchors.fill: parent
                anchors.leftMargin: Style.mediumMargin

                K7vStringSortHeader {
                    objectName: "deviceIdHeader"
                    width: searchablePage.deviceIdWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.rx.deviceIdKey
                    header.text: searchablePage.deviceIdHeader
                }

                K7vStringSortHeader {
                    objectName: "modelHeader"
                    width: searchablePage.modelWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.rx.deviceModelKey
                    header.text: searchablePage.modelHeader
                }

                K7vStringSortHeader {
                    objectName: "firmwareHeader"
                    width: searchablePage.firmwareWidth
                    height: headerRow.height
                    proxyModel: listView.proxyModel
                    sortOrderTracker: listView.sortOrderTracker
                    roleName: Devices.rx.firmwareKey
                    header.text: searchablePage.firmwareHeader
                }

                Item {
                    width: searchablePage.controlButtonsWidth
                    height: headerRow.height

                    K7vButton {
                        id: clearSortButton

                        objectName: "clearSortButton"
                        anchors.right: parent.right
                        anchors.rightMargin: Style.mediumMargin
                        anchors.verticalCenter: parent.verticalCenter
                        width: 100
                        height: 30
                        text: qsTr("Clear Sort")
                        toolTip: qsTr("Clear connected receivers list sort")
                        raised: true
                        onClicked: {
                            listView.proxyModel.clearSorters()
                            listView.sortOrderTracker.clearSorters()
                        }
                    }
                }
            }

            Component.onCompleted: listView.setDefaultSorters([defaultSorter])
        }
    }
}
