import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import SortFilterProxyModel 0.2
import K7vStyle
import K7vShared
import "../Components"
import ".."

// Watches one Mivo transmitter through the connected gateways: for each gateway the control-link
// RSSI with which it last heard the transmitter and when, with a lamp that flashes whenever that
// report moves on to another second, and a header lamp that flashes for every heartbeat. It only
// shows: the user can search, sort by gateway name and close it. The main grid sets `txId`; a new
// `txId` clears every row and fills it again from the new transmitter's reports.
K7vWindow {
    id: rssiMonitor

    readonly property string szUnknownId: ""
    property string txId: szUnknownId
    // The transmitter shown: it follows `txId` once the store keeps that transmitter's gateway
    // reports in its row (the store does so only for transmitters a window watches), so that the
    // rows fill at once from the reports as they stand.
    property string shownTxId: szUnknownId
    readonly property TxLiveData txLiveData: TxLiveData {
        noticeItem: rssiMonitor.contentItem
        uuid: rssiMonitor.shownTxId
    }
    readonly property var rssiList: currentRssiList()
    property var gatewayModel: TransmitterStore.connectedGateways
    readonly property string unknownText: "-"
    readonly property int rowWidth: gatewayList.availableDelegateWidth
    readonly property int nameWidth: Math.trunc(0.4 * rowWidth)
    readonly property int rssiWidth: Math.trunc(0.25 * rowWidth)
    readonly property int timestampWidth: Math.trunc(0.25 * rowWidth)
    readonly property int heartbeatIndicatorWidth: 50
    readonly property int spacerWidth: rowWidth - (nameWidth + rssiWidth + timestampWidth + heartbeatIndicatorWidth)
    readonly property int heartbeatIndicatorSize: 15
    readonly property string nameHeader: qsTr("Gateway")
    readonly property string rssiHeader: qsTr("RSSI (dBm)")
    readonly property string timestampHeader: qsTr("Updated")
    readonly property font listHeaderFont: Qt.font({ pixelSize: 20, family: Style.headingFont, bold: true })
    readonly property font listContentFont: Qt.font({ pixelSize: 18, family: Style.paragraphFont, bold: false })
    readonly property var properties: ({
            headerTextColor: Style.colors.textColor,
            delegateTextColor: Style.colors.textColor,
            headerTextFont: listHeaderFont,
            delegateTextFont: listContentFont
        })

    // The transmitter's list of gateway reports, read from the live object at the time of the call:
    // the object changes under the bindings when the transmitter does.
    function currentRssiList() {
        if (txId === szUnknownId)
            return ({})
        const attributes = txLiveData.deviceAttributes
        const list = Utils.isValueValid(attributes) ? attributes[Devices.tx.rssiListKey] : undefined
        return Utils.isValueValid(list) ? list : ({})
    }

    // The report of that gateway, or undefined.
    function getRssiMap(gatewayId) {
        const list = currentRssiList()
        if (!Array.isArray(list))
            return undefined
        for (const entry of list) {
            if (Utils.isValueValid(entry) && Attributes.getValue(entry[Devices.idKey]) === gatewayId)
                return entry
        }
        return undefined
    }

    // The store keeps the transmitter's reports in its row while this window watches it; the watch
    // ends with the window (the store sees it destroyed).
    function watchTransmitter() {
        TransmitterStore.watchRssiList(txId, rssiMonitor)
        shownTxId = txId
    }

    // Hours without a leading zero on the 12-hour clock, in the user's locale ("3:07:09 pm").
    function formatTime(timestamp) {
        if (!Utils.isValueValid(timestamp))
            return unknownText
        return new Date(timestamp).toLocaleTimeString(Qt.locale(), "h:mm:ss ap")
    }

    defaultWidth: 650
    defaultHeight: 500
    minimumWidth: fitWidth(Math.max(650, page.minimumWidth))
    minimumHeight: fitHeight(200)
    settingsCategory: "TxMivoRssiMonitor"
    title: {
        if (txId === szUnknownId)
            return qsTr("TX: unknown")
        const name = txLiveData.valueOf(Devices.tx.nameKey)
        return txId + ": " + (Utils.isValueValid(name) ? name : "")
    }

    onTxIdChanged: watchTransmitter()
    Component.onCompleted: watchTransmitter()

    footer: Rectangle {
        height: 20
        color: Style.colors.secondaryBackgroundColor
    }

    // What the rows and the header lamp follow. A heartbeat is one change of the transmitter's
    // counter; the live object takes the heartbeat's gateway reports just after its counter, so the
    // rows read them once the object holds the whole heartbeat, on the next pass of the event loop.
    // A switch to another transmitter (a new live object) resets everything and fills the rows at
    // once from the new transmitter's reports, without a flash; the header lamp takes the counter
    // current at the switch, so the next heartbeat flashes it.
    QtObject {
        id: heartbeats

        // The live object the counter below belongs to; null until the window is complete.
        property var attributes: null
        property var counter
        property bool refreshPending: false
        readonly property var liveCounter: rssiMonitor.txLiveData.valueOf(Devices.tx.heartbeatCntKey)

        signal transmitterSwitched
        signal heartbeat(var counter)

        function follow() {
            if (attributes === null)
                return
            const current = rssiMonitor.txLiveData.deviceAttributes
            const value = rssiMonitor.txLiveData.valueOf(Devices.tx.heartbeatCntKey)
            if (current !== attributes) {
                attributes = current
                counter = value
                refreshPending = false
                headerLamp.trigger = undefined
                transmitterSwitched()
                return
            }
            if (value === counter)
                return
            if (Utils.isValueValid(counter))
                headerLamp.trigger = value
            counter = value
            if (!refreshPending) {
                refreshPending = true
                Qt.callLater(refresh) // qmllint disable
            }
        }

        function refresh() {
            if (!refreshPending)
                return
            refreshPending = false
            heartbeat(counter)
        }

        onLiveCounterChanged: follow()
        Component.onCompleted: attributes = rssiMonitor.txLiveData.deviceAttributes
    }

    Connections {
        target: rssiMonitor.txLiveData

        function onDeviceAttributesChanged() {
            heartbeats.follow()
        }
    }

    SearchablePage {
        id: page

        anchors.fill: parent
        title: rssiMonitor.txLiveData.uuid + qsTr(": Control RSSI")
        titleAlignment: Text.AlignLeft

        footerControls: [
            RowLayout {
                width: parent ? parent.width : 0
                height: page.controlsHeight
                spacing: Style.mediumMargin

                Item {
                    Layout.fillWidth: true
                }

                K7vButton {
                    objectName: "closeButton"
                    Layout.preferredWidth: 100
                    Layout.fillHeight: true
                    Layout.alignment: Qt.AlignRight
                    text: qsTr("Close")

                    onClicked: rssiMonitor.close()
                }
            }
        ]

        StoreListView {
            id: gatewayList

            objectName: "gatewayList"
            anchors.fill: parent
            filterable: true
            model: rssiMonitor.gatewayModel
            delayed: true
            filters: [
                AnyOf {
                    RegExpFilter {
                        roleName: Devices.gateway.deviceIdKey
                        subKey: Attributes.valueSubKey
                        pattern: page.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }
                    RegExpFilter {
                        roleName: Devices.gateway.nameKey
                        subKey: Attributes.valueSubKey
                        pattern: page.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }
                }
            ]

            delegate: Rectangle {
                id: gatewayRow

                required property var model
                readonly property var gatewayId: Attributes.getValue(model[Devices.gateway.deviceIdKey])
                readonly property var gatewayName: Attributes.getValue(model[Devices.gateway.nameKey])
                property string rssiText: rssiMonitor.unknownText
                property string timeText: rssiMonitor.unknownText

                function reset() {
                    rssiText = rssiMonitor.unknownText
                    timeText = rssiMonitor.unknownText
                    rowLamp.trigger = undefined
                }

                // Shows the gateway's report, if any; a report of another second flashes the lamp
                // when `pulse` is set.
                function refresh(pulse) {
                    const entry = rssiMonitor.getRssiMap(gatewayId)
                    if (entry === undefined)
                        return
                    const rssi = Attributes.getValue(entry[Devices.tx.rssiMap.rssiKey])
                    rssiText = Utils.isValueValid(rssi) ? String(rssi) : rssiMonitor.unknownText
                    const time = rssiMonitor.formatTime(Attributes.getValue(entry[Devices.tx.rssiMap.timestampKey]))
                    if (time === timeText)
                        return
                    timeText = time
                    if (pulse)
                        rowLamp.trigger = heartbeats.counter
                }

                objectName: "gatewayRow_" + (Utils.isValueValid(gatewayId) ? gatewayId : "")
                width: rssiMonitor.rowWidth
                height: gatewayList.delegateHeight
                radius: gatewayList.delegateCornerRadius
                color: gatewayList.color

                Component.onCompleted: refresh(false)

                Connections {
                    target: heartbeats

                    function onTransmitterSwitched() {
                        gatewayRow.reset()
                        gatewayRow.refresh(false)
                    }

                    function onHeartbeat() {
                        gatewayRow.refresh(true)
                    }
                }

                Row {
                    anchors.fill: parent

                    Text {
                        objectName: "gatewayText"
                        width: rssiMonitor.nameWidth
                        height: parent.height
                        leftPadding: Style.mediumMargin
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: (Utils.isValueValid(gatewayRow.gatewayId) ? gatewayRow.gatewayId : "") + ": "
                              + (Utils.isValueValid(gatewayRow.gatewayName) ? gatewayRow.gatewayName : "")
                        textFormat: Text.PlainText
                        color: rssiMonitor.properties.delegateTextColor
                        font: rssiMonitor.properties.delegateTextFont
                    }

                    Text {
                        objectName: "rssiText"
                        width: rssiMonitor.rssiWidth
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: gatewayRow.rssiText
                        textFormat: Text.PlainText
                        color: rssiMonitor.properties.delegateTextColor
                        font: rssiMonitor.properties.delegateTextFont
                    }

                    Text {
                        objectName: "timeText"
                        width: rssiMonitor.timestampWidth
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: gatewayRow.timeText
                        textFormat: Text.PlainText
                        color: rssiMonitor.properties.delegateTextColor
                        font: rssiMonitor.properties.delegateTextFont
                    }

                    Item {
                        width: rssiMonitor.spacerWidth
                        height: parent.height
                    }

                    HeartbeatIndicator {
                        id: rowLamp

                        objectName: "gatewayLamp"
                        width: rssiMonitor.heartbeatIndicatorWidth
                        height: parent.height
                        indicatorWidth: rssiMonitor.heartbeatIndicatorSize
                        indicatorHeight: rssiMonitor.heartbeatIndicatorSize
                        offTime: Devices.tx.outOfMivoRangeTimeoutMs
                    }
                }
            }

            StringSorter {
                id: defaultSorter

                roleName: Devices.gateway.nameKey
                subKey: Attributes.valueSubKey
                enabled: true
                sortOrder: Qt.AscendingOrder
            }

            Row {
                anchors.fill: parent

                K7vStringSortHeader {
                    objectName: "nameSortHeader"
                    width: rssiMonitor.nameWidth
                    height: parent.height
                    proxyModel: gatewayList.proxyModel
                    sortOrderTracker: gatewayList.sortOrderTracker
                    roleName: Devices.gateway.nameKey
                    header.text: rssiMonitor.nameHeader
                    header.color: rssiMonitor.properties.headerTextColor
                    header.font: rssiMonitor.properties.headerTextFont
                }

                Text {
                    width: rssiMonitor.rssiWidth
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: rssiMonitor.rssiHeader
                    color: rssiMonitor.properties.headerTextColor
                    font: rssiMonitor.properties.headerTextFont
                }

                Text {
                    width: rssiMonitor.timestampWidth
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: rssiMonitor.timestampHeader
                    color: rssiMonitor.properties.headerTextColor
                    font: rssiMonitor.properties.headerTextFont
                }

                Item {
                    width: rssiMonitor.spacerWidth
                    height: parent.height
                }

                HeartbeatIndicator {
                    id: headerLamp

                    objectName: "transmitterLamp"
                    width: rssiMonitor.heartbeatIndicatorWidth
                    height: parent.height
                    indicatorWidth: rssiMonitor.heartbeatIndicatorSize
                    indicatorHeight: rssiMonitor.heartbeatIndicatorSize
                    offTime: Devices.tx.outOfMivoRangeTimeoutMs
                    onColor: Style.colors.greenLEDColor
                }
            }

            Component.onCompleted: setDefaultSorters([defaultSorter])
        }
    }
}
