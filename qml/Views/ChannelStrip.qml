import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vShared
import "../Components"
import ".."

// One channel of the main grid: a narrow strip in the colour of the channel's group with, from top
// to bottom, the channel header (menu, name, frequency), three view tabs, the transmitter panel, the
// receiver panel (or an expander that brings a hidden one back) and the group's name. Each panel
// loads the view of the current tab for the family of its device, and keeps the kind of view of the
// last family it saw while its device is not heard. Every value shown comes from the channel record
// and the live rows of its devices; every edit becomes an action, devices first and the channel
// last, so that a re-sort of the grid comes after the devices have been addressed.
Item {
    id: channelStrip

    property string channelId: ""
    readonly property UiModelLiveData channelLiveData: UiModelLiveData {
        vault: ChannelStore.channelLiveDataVault
        uuid: channelStrip.channelId
    }
    readonly property TxLiveData txLiveData: TxLiveData {
        noticeItem: channelStrip
        // The command widget asks for the RSSI monitor through this.
        function loadRssiMonitorWindow() {
            channelStrip.mivoRssiMonitorRequested(uuid)
        }

        uuid: channelStrip.isValid(channelStrip.txId) ? channelStrip.txId : defaultUuid
    }
    readonly property RxChannelLiveData rxChannelLiveData: RxChannelLiveData {
        noticeItem: channelStrip
        unitUuid: channelStrip.isValid(channelStrip.rxUuid) ? channelStrip.rxUuid : defaultUnitUuid
        channel: channelStrip.isValid(channelStrip.rxChannelNumber) ? channelStrip.rxChannelNumber : defaultChannel
    }
    readonly property RxUnitLiveData rxUnitLiveData: RxUnitLiveData {
        noticeItem: channelStrip
        uuid: channelStrip.isValid(channelStrip.rxUuid) ? channelStrip.rxUuid : defaultUuid
    }
    readonly property UiModelLiveData groupLiveData: UiModelLiveData {
        vault: GroupStore.groupLiveDataVault
        uuid: {
            const group = channelStrip.channelValue(Channels.groupKey)
            return channelStrip.isValid(group) ? Groups.getIdFromGroupNumber(group) : defaultUuid
        }
    }

    readonly property bool rxIsActive: rxChannelLiveData.isActive
    readonly property int currentTab: {
        const tab = channelValue(Channels.uiTabIndexKey)
        return isValid(tab) ? tab : Channels.homeTabIndex
    }
    // The tab whose button is checked: the channel's tab, or while the channel's index names no tab
    // (the notes shortcut sets 3), the last one it named, the home tab at first.
    property int checkedTab: Channels.homeTabIndex
    readonly property var txId: channelValue(Channels.txIdKey)
    readonly property var rxId: channelValue(Channels.rxIdKey)
    readonly property var rxUuid: channelValue(Channels.rxUuidKey)
    readonly property var rxChannelNumber: channelValue(Channels.rxChannelNumberKey)
    readonly property var txFamily: Attributes.getValue(txLiveData.deviceAttributes[Devices.familyKey])
    readonly property var rxFamily: rxUnitLiveData.valueOf(Devices.familyKey)
    // The channel names a receiver that is not heard (its link goes with it): its panel shows offline.
    readonly property bool rxOffline: isValid(rxId) && rxId !== "" && !rxChannelLiveData.isHeard
    // The family each panel's views are chosen for while its device is not heard; null until one is.
    property var txLastValidFamily: null
    property var rxLastValidFamily: null
    readonly property ViewTable viewTabs: ViewTable {}
    // Views are loaded once the strip is complete; what changes while it is built is loaded then.
    property bool loadingStarted: false
    property alias background: stripBackground

    readonly property bool receiverPanelsHidden: Stores.channel.hideReceiverPanel
    readonly property bool rxPanelShown: {
        const visible = channelValue(Channels.rxPanelVisibleKey)
        return !receiverPanelsHidden && (!isValid(visible) || visible === true)
    }
    readonly property bool heartbeatLogEnabled:
        Attributes.getValue(txLiveData.deviceAttributes[Devices.tx.heartbeatLogEnabledKey]) === true
    // A shadow exists only where it is drawn: the style allows shadows and the scene graph can run
    // the effect (the software back end cannot). A grid holds hundreds of strips.
    readonly property bool shadowsDrawn: Style.dropShadowEnabled && GraphicsInfo.api !== GraphicsInfo.Software
                                         && GraphicsInfo.api !== GraphicsInfo.Unknown

    // Colours of the strip's own parts.
    readonly property string baseColor: "#525252"
    readonly property string headerColor: "#3D3D3D"
    readonly property string nameRowColor: "#242424"
    readonly property string bodyColor: "#3D3D3D"
    readonly property string bodyInactiveColor: "#252525"
    readonly property string tabContentColor: "#949394"
    readonly property string expanderLineColor: "#090909"
    readonly property string expanderTextColor: "#0069C2"

    signal mivoRssiMonitorRequested(string txId)

    // The views a panel can load: a widget entry is the view's URL and the initial values of its
    // required properties, each one of the strip's live objects.
    component ViewTable: QtObject {
        readonly property string unknownFamilyKey: "unknown"
        readonly property string txWidgetInfoKey: "txWidgetInfo"
        readonly property string rxWidgetInfoKey: "rxWidgetInfo"
        readonly property var deviceNotSetWidgetInfo: ({
            "txWidgetInfo": channelStrip.widgetEntry("TransmitterNotSetWidget", undefined),
            "rxWidgetInfo": channelStrip.widgetEntry("ReceiverNotSetWidget",
                                                     { "channelLiveData": channelStrip.channelLiveData })
        })
        // One entry per tab, the index being the tab's.
        readonly property var model: [
            channelStrip.tabEntry(Style.icons.home, "MivoTransmitterCommandWidget", ["txLiveData"],
                                  "AxientReceiverMonitorWidget", "SennheiserReceiverMonitorWidget"),
            channelStrip.tabEntry(Style.icons.gear, "MivoTransmitterSettingsWidget", ["txLiveData", "channelLiveData"],
                                  "AxientReceiverSettingsWidget", "SennheiserReceiverSettingsWidget"),
            channelStrip.tabEntry(Style.icons.infoCircle, "MivoTransmitterInfoWidget", ["txLiveData"],
                                  "AxientReceiverInfoWidget", "SennheiserReceiverInfoWidget")
        ]
    }

    // The strip's own shadows (see shadowsDrawn). A hidden loader stays out of the scene graph.
    component ShadowLoader: Loader {
        active: channelStrip.shadowsDrawn
        visible: active
    }

    // Utils.isValueValid, without the singleton lookup on the bindings' path.
    function isValid(value) {
        return value !== undefined && value !== null
    }

    // The shown value of one of the channel's items (the requested one while a request is pending).
    function channelValue(key) {
        return Attributes.getValue(channelLiveData.deviceAttributes[key])
    }

    function widgetEntry(view, properties) {
        return { "source": "qrc:/Views/" + view + ".qml", "properties": properties }
    }

    // The live objects of the strip that the view takes, by name.
    function liveObjects(names) {
        const objects = {}
        for (const name of names)
            objects[name] = channelStrip[name]
        return objects
    }

    function tabEntry(icon, txView, txProperties, axientView, em373xView) {
        const txEntry = widgetEntry(txView, liveObjects(txProperties))
        const rxProperties = liveObjects(["rxChannelLiveData", "rxUnitLiveData"])
        const axientEntry = widgetEntry(axientView, rxProperties)
        return {
            "icon": icon,
            "txWidgetInfo": { "unknown": txEntry, "mivoTransmitter": txEntry },
            "rxWidgetInfo": { "unknown": axientEntry, "axientReceiver": axientEntry,
                              "em373xReceiver": widgetEntry(em373xView, rxProperties) }
        }
    }

    // The entry of one panel on one tab for a device family, or undefined for a tab or panel that
    // does not exist. A family without views of its own gets those of the "unknown" family.
    function getWidgetInfo(tabIndex, widgetKey, deviceFamily) {
        if (!(tabIndex >= 0 && tabIndex < viewTabs.model.length)) {
            console.warn("Invalid tab Index: " + tabIndex)
            return undefined
        }
        const families = viewTabs.model[tabIndex][widgetKey]
        if (!isValid(families)) {
            console.warn("Invalid widget key: " + widgetKey)
            return undefined
        }
        const known = isValid(deviceFamily) && deviceFamily !== ""
                && Object.prototype.hasOwnProperty.call(families, deviceFamily)
        return families[known ? deviceFamily : viewTabs.unknownFamilyKey]
    }

    // Loads the entry's view unless the panel shows it already: a view that stays keeps its state.
    // Without an entry the panel keeps what it has.
    function loadPanel(panel, entry) {
        if (!isValid(entry) || String(panel.source) === entry.source)
            return
        panel.setSource(entry.source, isValid(entry.properties) ? entry.properties : {})
    }

    // Only the empty id means that the channel names no device: a channel row without data yet
    // keeps its views.
    function loadTxWidget(tabIndex) {
        loadPanel(txPanel, txId === "" ? viewTabs.deviceNotSetWidgetInfo[viewTabs.txWidgetInfoKey]
                                       : getWidgetInfo(tabIndex, viewTabs.txWidgetInfoKey, txLastValidFamily))
    }

    function loadRxWidget(tabIndex) {
        loadPanel(rxPanel, rxId === "" ? viewTabs.deviceNotSetWidgetInfo[viewTabs.rxWidgetInfoKey]
                                       : getWidgetInfo(tabIndex, viewTabs.rxWidgetInfoKey, rxLastValidFamily))
    }

    function takeCheckedTab() {
        if (currentTab >= 0 && currentTab < viewTabs.model.length)
            checkedTab = currentTab
    }

    function loadWidgets(tabIndex) {
        loadTxWidget(tabIndex)
        loadRxWidget(tabIndex)
    }

    function reloadTxWidget() {
        if (loadingStarted)
            loadTxWidget(currentTab)
    }

    function reloadRxWidget() {
        if (loadingStarted)
            loadRxWidget(currentTab)
    }

    // The name goes to the transmitter (dropped while it cannot be reached) and then to the channel.
    function requestName(name) {
        txLiveData.setConfigRequest(Devices.tx.nameKey, name)
        AppActions.ChannelConfigSetRequest(channelId, Channels.nameKey, name)
    }

    // A frequency in MHz: the devices get it in kHz, the receiver channel only while it is active,
    // and the channel last. The channel's own frequency sends nothing.
    function requestFrequency(frequency) {
        const current = channelValue(Channels.freqKey)
        if (frequency === (isValid(current) ? current : 0))
            return
        const frequencyKHz = Devices.convertMHzToKHz(frequency)
        txLiveData.setConfigRequest(Devices.tx.freqKey, frequencyKHz)
        if (rxIsActive)
            rxChannelLiveData.setConfigRequest(Devices.rx.channel.frequencyKey, frequencyKHz)
        AppActions.ChannelConfigSetRequest(channelId, Channels.freqKey, frequency)
    }

    // A new menu on every click, gone when it closes; opened by a key, on its first entry.
    function openMenu() {
        const component = Qt.createComponent("ChannelStripMenu.qml")
        if (component.status !== Component.Ready) {
            console.warn("Unable to open the channel menu: " + component.errorString())
            return
        }
        const menu = component.createObject(menuButton, { "x": menuButton.width,
                                                          "channelLiveData": channelLiveData })
        if (!isValid(menu)) {
            console.warn("Unable to create the channel menu: " + component.errorString())
            return
        }
        menu.closed.connect(() => menu.destroy())
        menu.openAsAsked()
    }

    width: 94
    implicitWidth: 94
    implicitHeight: stripColumn.implicitHeight

    onTxFamilyChanged: {
        if (isValid(txFamily) && txFamily !== txLastValidFamily)
            txLastValidFamily = txFamily
    }
    onRxFamilyChanged: {
        if (isValid(rxFamily) && rxFamily !== rxLastValidFamily)
            rxLastValidFamily = rxFamily
    }
    onTxIdChanged: {
        if (!isValid(txId) || txId === "")
            txLastValidFamily = null
        reloadTxWidget()
    }
    onRxIdChanged: {
        if (!isValid(rxId) || rxId === "")
            rxLastValidFamily = null
        reloadRxWidget()
    }
    onTxLastValidFamilyChanged: reloadTxWidget()
    onRxLastValidFamilyChanged: reloadRxWidget()
    onCurrentTabChanged: {
        takeCheckedTab()
        if (loadingStarted)
            loadWidgets(currentTab)
    }
    // The channel's row is read first (the live objects of its devices follow at once), so that the
    // first views loaded are those of its devices, not those of a row without data.
    Component.onCompleted: {
        channelLiveData.followVault()
        takeCheckedTab()
        loadingStarted = true
        loadWidgets(currentTab)
    }

    ShadowLoader {
        anchors.fill: stripBackground
        sourceComponent: K7vDropShadow {
            source: stripBackground
            blur: 1.0
            radius: 5
        }
    }

    Rectangle {
        id: stripBackground

        objectName: "stripBackground"
        anchors.fill: parent
        radius: 5
        color: Utils.colorOrDefault(Attributes.getValue(channelStrip.groupLiveData.deviceAttributes[Groups.colorKey]),
                                    Style.colors.groupColorDefault)
    }

    Column {
        id: stripColumn

        width: parent.width
        topPadding: 2
        // Nothing of the strip's body is drawn outside it but the shadows, so without them it clips:
        // the pointer's hover, which Qt Quick delivers again at every frame while the pointer rests
        // over the grid, then walks only the strip it is over instead of every control of every strip.
        clip: !channelStrip.shadowsDrawn

        Rectangle {
            id: contentBase

            objectName: "contentBase"
            width: parent.width
            height: tabContent.y + tabContent.height
            radius: 5
            color: channelStrip.baseColor

            ShadowLoader {
                anchors.fill: channelHeader
                sourceComponent: K7vDropShadow {
                    source: channelHeader
                    verticalOffset: 1
                }
            }

            RoundedRectangle {
                id: channelHeader

                objectName: "channelHeader"
                width: parent.width
                height: 39
                radiusAlignment: Qt.AlignTop
                radius: 5
                secondaryRadius: 2
                color: channelStrip.headerColor

                ShadowLoader {
                    anchors.fill: nameRow
                    sourceComponent: K7vDropShadow {
                        source: nameRow
                        verticalOffset: 1
                    }
                }

                RoundedRectangle {
                    id: nameRow

                    objectName: "nameRow"
                    width: parent.width
                    height: 18
                    radiusAlignment: Qt.AlignTop
                    radius: 5
                    color: channelStrip.nameRowColor

                    // Pulses from clear to whole every 2 s while the transmitter's heartbeats are
                    // logged, in the steps of the shared fade clock.
                    K7vIconButton {
                        id: menuButton

                        readonly property int pulsePeriodMs: 2000
                        property real pulseStarted: 0
                        readonly property bool pulsing: channelStrip.heartbeatLogEnabled

                        // Out-quadratic easing over each period.
                        function pulseOpacity(now) {
                            const t = Math.max(now - pulseStarted, 0) % pulsePeriodMs / pulsePeriodMs
                            return t * (2 - t)
                        }

                        objectName: "menuButton"
                        // Over the name, which spans the row; before it in the Tab order.
                        z: 1
                        anchors.left: parent.left
                        anchors.leftMargin: 2
                        anchors.verticalCenter: parent.verticalCenter
                        text: Style.icons.ellipsisV
                        font.family: Style.iconFont
                        font.pixelSize: 10
                        font.bold: false
                        opacity: pulsing ? pulseOpacity(FadeClock.now) : 1

                        onClicked: channelStrip.openMenu()
                        onPulsingChanged: {
                            if (pulsing) {
                                pulseStarted = Date.now()
                                FadeClock.run(pulsePeriodMs)
                            }
                        }
                        Component.onCompleted: {
                            if (pulsing)
                                FadeClock.run(pulsePeriodMs)
                        }

                        // The clock steps on while the log runs.
                        Connections {
                            target: menuButton.pulsing ? FadeClock : null

                            function onNowChanged() {
                                FadeClock.run(menuButton.pulsePeriodMs)
                            }
                        }
                    }

                    EditableText {
                        id: nameField

                        objectName: "nameField"
                        anchors.centerIn: parent
                        // Clear of the menu button, with room for either one's focus ring between.
                        width: parent.width - 2 * (menuButton.x + menuButton.width + Style.smallMargin)
                        height: parent.height
                        displayText: {
                            const name = channelStrip.channelValue(Channels.nameKey)
                            return channelStrip.isValid(name) ? String(name) : ""
                        }
                        placeHolderText: qsTr("Channel Name")
                        maximumLength: {
                            const length = Attributes.getValue(
                                        Stores.channel.attributes[Stores.channel.nameMaximumLengthKey])
                            return channelStrip.isValid(length) ? length : 32767
                        }
                        pixelSize: 10
                        bold: false
                        horizontalAlignment: Text.AlignHCenter
                        // The shown name is elided; only the editor can run past the field.
                        clip: nameField.state === "editable"
                        enabled: !Attributes.isRequestPending(
                                     channelStrip.txLiveData.deviceAttributes[Devices.tx.nameKey])
                        // A channel's name is its transmitter's: one the transmitter's wire would
                        // carry changed is refused here, with the reason.
                        validator: MivoValueEntry {
                            applies: channelStrip.isValid(channelStrip.txId) && String(channelStrip.txId) !== ""
                        }

                        onAccepted: (acceptedText) => channelStrip.requestName(acceptedText)
                    }
                }

                // Centred in the header below the name row.
                FreqComboBox {
                    id: frequencyBox

                    objectName: "frequencyBox"
                    anchors.top: nameRow.bottom
                    anchors.topMargin: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width * 0.9
                    height: parent.height - nameRow.height - 8
                    currentFrequency: {
                        const frequency = channelStrip.channelValue(Channels.freqKey)
                        return channelStrip.isValid(frequency) ? frequency : defaultFrequency
                    }
                    font.family: Style.headingFont
                    font.pixelSize: 10
                    border.width: activeFocus ? 1 : 0
                    enabled: !Attributes.isRequestPending(
                                 channelStrip.txLiveData.deviceAttributes[Devices.tx.freqKey])
                             && !Attributes.isRequestPending(
                                 channelStrip.rxChannelLiveData.deviceAttributes[Devices.rx.channel.frequencyKey])

                    onFrequencyRequested: (requestedFrequency) => channelStrip.requestFrequency(requestedFrequency)
                }
            }

            // A row of tab buttons rather than a TabBar, whose list view would add its own items to
            // every strip of the grid.
            Row {
                id: tabBar

                readonly property int currentIndex: channelStrip.checkedTab

                objectName: "tabBar"
                anchors.top: channelHeader.bottom
                anchors.topMargin: 4
                width: parent.width
                height: 20

                Repeater {
                    model: channelStrip.viewTabs.model

                    TabButton {
                        id: tabButton

                        required property var modelData
                        required property int index

                        objectName: "tabButton" + index
                        width: tabBar.width / channelStrip.viewTabs.model.length
                        height: tabBar.height
                        padding: checked ? 0 : 2
                        hoverEnabled: true
                        // The channel's tab checks the button; a click only asks for it.
                        checkable: false
                        autoExclusive: false
                        checked: index === tabBar.currentIndex
                        onClicked: AppActions.ChannelConfigSetRequest(channelStrip.channelId, Channels.uiTabIndexKey,
                                                                      index)
                        Keys.onReturnPressed: tabButton.clicked()
                        Keys.onEnterPressed: tabButton.clicked()

                        FocusMark {
                            anchors.margins: 0
                        }

                        contentItem: Text {
                            text: tabButton.modelData.icon
                            font.family: Style.iconFont
                            font.pixelSize: 9
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: tabButton.checked ? Text.AlignVCenter : Text.AlignTop
                            color: !tabButton.checked && tabButton.hovered ? Style.colors.highlightColor
                                                                           : Style.colors.foregroundColor
                        }

                        // The checked tab runs on into the content area below it.
                        background: Rectangle {
                            visible: tabButton.checked
                            width: tabButton.width
                            height: tabButton.height + 2 * radius
                            radius: 5
                            color: channelStrip.tabContentColor
                        }
                    }
                }
            }

            Rectangle {
                id: tabContent

                objectName: "tabContent"
                anchors.top: tabBar.bottom
                width: parent.width
                height: panelColumn.implicitHeight
                radius: 5
                color: channelStrip.tabContentColor

                Column {
                    id: panelColumn

                    x: 2
                    width: parent.width - 4
                    topPadding: 2

                    WidgetPanel {
                        id: txPanel

                        objectName: "txPanel"
                        headerShadowBuilt: channelStrip.shadowsDrawn
                        offline: channelStrip.txLiveData.isOffline
                        offlineValuesKnown: channelStrip.txLiveData.isKnown
                        width: parent.width
                        radius: 3
                        border.width: 1
                        border.color: Style.colors.backgroudColor
                        color: channelStrip.txLiveData.inRange ? channelStrip.bodyColor : channelStrip.bodyInactiveColor
                        widgetHeight: 111
                        // The rectangle behind the box fills the header: the header's own shape
                        // would only be painted over.
                        headerColor: "transparent"

                        headerContent: Rectangle {
                            anchors.fill: parent
                            color: Style.colors.backgroudColor

                            TxComboBox {
                                id: txBox

                                objectName: "txBox"
                                anchors.fill: parent
                                liveData: channelStrip.txLiveData
                                displayText: Transmitters.getDisplayTextFromLiveData(channelStrip.channelLiveData)
                                elide: Text.ElideMiddle

                                onAccepted: validateItem(channelStrip.channelId, inputText.text)
                                onItemSelected: (selectedDisplayText) => validateItem(channelStrip.channelId,
                                                                                      selectedDisplayText)
                            }
                        }
                    }

                    Item {
                        objectName: "panelGap"
                        visible: channelStrip.rxPanelShown
                        width: parent.width
                        height: 7
                    }

                    WidgetPanel {
                        id: rxPanel

                        objectName: "rxPanel"
                        headerShadowBuilt: channelStrip.shadowsDrawn
                        offline: channelStrip.rxOffline
                        visible: channelStrip.rxPanelShown
                        width: parent.width
                        radius: 3
                        border.width: 1
                        border.color: Style.colors.backgroudColor
                        color: channelStrip.rxIsActive ? channelStrip.bodyColor : channelStrip.bodyInactiveColor
                        widgetHeight: 111
                        // The rectangle behind the box fills the header: the header's own shape
                        // would only be painted over.
                        headerColor: "transparent"

                        headerContent: Rectangle {
                            anchors.fill: parent
                            color: Style.colors.backgroudColor

                            RxChannelComboBox {
                                id: rxBox

                                objectName: "rxBox"
                                anchors.fill: parent
                                liveData: channelStrip.rxChannelLiveData
                                displayText: ReceiverChannels.getDisplayTextFromLiveData(channelStrip.channelLiveData)

                                onAccepted: validateItem(channelStrip.channelId, inputText.text)
                                onItemSelected: (selectedDisplayText) => validateItem(channelStrip.channelId,
                                                                                      selectedDisplayText)
                            }
                        }
                    }

                    Item {
                        objectName: "bottomSpacer"
                        visible: !expander.visible
                        width: parent.width
                        height: 2
                    }

                    // Brings back the receiver panel that this channel hid.
                    TextDivider {
                        id: expander

                        objectName: "expander"
                        visible: !channelStrip.receiverPanelsHidden && !channelStrip.rxPanelShown
                        x: 5
                        width: parent.width - 10
                        lineColor: channelStrip.expanderLineColor
                        textColor: channelStrip.expanderTextColor
                        text: Style.icons.caretDown
                        font.family: Style.iconFont
                        font.pixelSize: 10

                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: AppActions.ChannelConfigSetRequest(channelStrip.channelId,
                                                                          Channels.rxPanelVisibleKey, true)
                        }
                    }
                }
            }
        }

        Text {
            id: footer

            objectName: "footer"
            width: parent.width
            height: implicitHeight + 3
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            font.family: Style.headingFont
            font.pixelSize: 10
            font.bold: false
            color: Style.colors.textColor
            text: Groups.createDisplayText(
                      Attributes.getValue(channelStrip.groupLiveData.deviceAttributes[Groups.numberKey]),
                      Attributes.getValue(channelStrip.groupLiveData.deviceAttributes[Groups.nameKey]))
        }
    }

    // Overhangs the strip's top-right corner by a third of its size.
    ChannelDeviceSyncMonitor {
        id: syncMonitor

        objectName: "syncMonitor"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: -height / 3
        anchors.rightMargin: -width / 3
        uuid: channelStrip.channelId
        txLiveData: channelStrip.txLiveData
        rxChannelLiveData: channelStrip.rxChannelLiveData
        frequencyAttribute: channelStrip.channelLiveData.deviceAttributes[Channels.freqKey]
        nameAttribute: channelStrip.channelLiveData.deviceAttributes[Channels.nameKey]
        groupAttribute: channelStrip.channelLiveData.deviceAttributes[Channels.groupKey]
    }
}
