import QtQuick
import QtQuick.Controls
import SortFilterProxyModel 0.2
import K7vStyle
import K7vShared
import K7vViewHelpers
import ".."

// The row of scene tabs under the top bar: one tab per scene of the channel store by its index, then
// "All Channels". The selected tab is the channel store's selected scene, whoever set it; a click
// selects a scene, "+" adds one, selects it and opens the scene configuration window on it, and
// the selected scene's edit button opens that window on it too. The separator across the top takes
// the selected scene's colour, so the selected tab, drawn without the separator's shadow, looks
// joined to it. By keys, the selected tab is one Tab stop, and Tab reads the bar left to right: the
// selected tab, its edit button, then "+". Left and Right select the scene beside it and take the
// keyboard along, and `selectAdjacentScene` steps round all tabs (Ctrl+Tab).
Item {
    id: sceneTabBar

    required property var rootWindow
    property int tabWidth: 140
    property int tabHeight: 50
    property int selectedTabWidth: 180
    property int selectedTabHeight: 55
    property int tabRadius: 8
    property alias tabSpacing: tabList.spacing
    property string defaultTabColor: Style.colors.tabColorDefault
    property string allChannelsTabColor: Style.colors.highlightColor
    property alias scrollBar: tabScrollBar
    property int scrollBarThickness: 15
    property font font: Qt.font({ family: Style.headingFont, pixelSize: 20 })
    // The separator's height (a plain property: an alias would lose to the separator's own binding).
    property int separatorHeight: Style.smallMargin
    property int leftTabMargin: 5
    property int rightTabMargin: 5
    readonly property UiModelLiveData sceneLiveData: UiModelLiveData {
        vault: ChannelStore.sceneLiveDataVault
        uuid: Stores.channel.activeScene
    }
    // The shadows belong to the tabs' shape: they are drawn also with "--no-shadow".
    readonly property int shadowRadius: 5
    readonly property int shadowSamples: 11

    function isAllChannelsScene(sceneUuid) {
        return sceneUuid === Scenes.allChannelsUuid
    }

    function selectScene(sceneUuid) {
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, sceneUuid)
    }

    // The uuid of the tab `index` places along the bar, or "" past either end.
    function sceneAt(index) {
        if (index < 0 || index >= sceneProxy.count)
            return ""
        const uuid = sceneProxy.get(index, Scenes.idKey)
        return Utils.isValueValid(uuid) ? String(uuid) : ""
    }

    // The place of the selected tab along the bar, or -1.
    function selectedIndex() {
        for (let index = 0; index < sceneProxy.count; ++index) {
            if (sceneAt(index) === Stores.channel.activeScene)
                return index
        }
        return -1
    }

    // Selects the tab `step` places along from the selected one: `wrap` goes round from the last
    // tab to the first and back, otherwise the ends stop it. The selected tab is scrolled into view;
    // where a tab had the keyboard, the newly selected one takes it. Returns whether another tab
    // was selected.
    function selectAdjacentScene(step, wrap) {
        const count = sceneProxy.count
        if (count === 0)
            return false
        const current = selectedIndex()
        let next = current + step
        if (wrap)
            next = ((next % count) + count) % count
        const uuid = sceneAt(next)
        if (next === current || uuid === "")
            return false
        // The keyboard moves first: a tab that is no longer selected leaves the Tab chain, which
        // it may not do while it has the keyboard.
        tabList.positionViewAtIndex(next, ListView.Contain)
        const tab = tabList.itemAtIndex(next)
        if (tabList.activeFocus && tab !== null)
            tab.forceActiveFocus(Qt.TabFocusReason)
        selectScene(uuid)
        return true
    }

    // Shows the one scene configuration window, pointed at that scene.
    function showSceneConfigWindow(sceneId) {
        const row = rootWindow.windows.sceneConfig
        rootWindow.showWindow(row)
        const window = row[rootWindow.windows.windowKey]
        if (Utils.isValueValid(window))
            window.sceneId = sceneId
    }

    // The store handles the action before it returns, so the proxy already counts the new scene:
    // with n scenes before, it holds n + 1 scenes and "All Channels", and the new scene's index is n.
    function addScene() {
        AppActions.AddSceneToInventory({})
        const index = Math.max(sceneProxy.count - 2, 0)
        const sceneUuid = ChannelStore.FindScene(Scenes.indexKey, index)
        if (sceneUuid === "")
            return
        selectScene(sceneUuid)
        showSceneConfigWindow(sceneUuid)
    }

    implicitHeight: separatorHeight + selectedTabHeight + tabList.bottomMargin
                    + (tabScrollBar.visible ? scrollBarThickness : 0)

    SortFilterProxyModel {
        id: sceneProxy

        sourceModel: ChannelStore.sceneInventory
        dynamicSortFilter: true
        delayed: false
        sorters: RoleSorter {
            roleName: Scenes.indexKey
            subKey: Attributes.valueSubKey
            enabled: true
            sortOrder: Qt.AscendingOrder
        }
    }

    RoundedRectangle {
        id: tabBackground

        objectName: "tabBackground"
        anchors.fill: parent
        anchors.leftMargin: sceneTabBar.leftTabMargin
        anchors.rightMargin: sceneTabBar.rightTabMargin
        color: Style.colors.applicationBackground
        radiusAlignment: Qt.AlignBottom
        radius: 15

        ListView {
            id: tabList

            // Room below the tallest tab.
            readonly property int bottomMargin: 5

            objectName: "tabList"
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            anchors.bottomMargin: bottomMargin
            orientation: ListView.Horizontal
            spacing: 3
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            // The tabs take the arrows themselves; the list's own key navigation would hand the
            // keyboard to a tab that is not selected.
            keyNavigationEnabled: false
            model: sceneProxy
            footerPositioning: ListView.OverlayFooter

            // The sizes are valid only once the list is complete.
            Component.onCompleted: scrollBarPolicy.when = true

            // Tab goes along the tabs as shown, and to "+" after them: the list builds its footer
            // first, and a tab added later after "All Channels".
            ReadingOrder {
                content: tabList.contentItem
                last: tabList.footerItem
            }

            // Applied once the changes of a pass have settled: showing the bar makes the list taller,
            // which lays the tabs out again and moves the content width while the policy is still
            // being written.
            Binding {
                id: scrollBarPolicy

                target: tabScrollBar
                property: "policy"
                when: false
                delayed: true
                value: tabList.contentWidth > tabList.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            ScrollBar.horizontal: K7vScrollBar {
                id: tabScrollBar

                objectName: "tabScrollBar"
                scrollbarWidth: sceneTabBar.scrollBarThickness
                policy: ScrollBar.AlwaysOff
            }

            delegate: Item {
                id: sceneTab

                required property var model
                required property int index
                readonly property string uuid: model[Scenes.idKey]
                readonly property bool isAllChannel: sceneTabBar.isAllChannelsScene(uuid)
                readonly property bool isSelectedScene: Stores.channel.activeScene === uuid
                readonly property string color: {
                    if (isAllChannel)
                        return sceneTabBar.allChannelsTabColor
                    const value = Attributes.getValue(model[Scenes.colorKey])
                    return Utils.isValueValid(value) ? value : sceneTabBar.defaultTabColor
                }
                readonly property string label: {
                    if (isAllChannel)
                        return qsTr("All Channels")
                    const name = Attributes.getValue(model[Scenes.nameKey])
                    if (Utils.isValueValid(name))
                        return name
                    return qsTr("Scene ") + Attributes.getValue(model[Scenes.indexKey])
                }
                readonly property bool leftAligned: isSelectedScene && !isAllChannel

                objectName: "sceneTab_" + uuid
                width: isSelectedScene ? sceneTabBar.selectedTabWidth : sceneTabBar.tabWidth
                height: sceneTabBar.separatorHeight + (isSelectedScene ? sceneTabBar.selectedTabHeight
                                                                       : sceneTabBar.tabHeight)
                z: isSelectedScene ? ListView.view.count : index
                // A tab the program selects away while it has the keys (a session loaded, a scene
                // chosen elsewhere) stays in the Tab chain until the keys leave it: an item may not
                // leave the chain while it has them.
                activeFocusOnTab: isSelectedScene || activeFocus

                // Also from the tab's edit button, which takes no arrows itself.
                Keys.onLeftPressed: sceneTabBar.selectAdjacentScene(-1, false)
                Keys.onRightPressed: sceneTabBar.selectAdjacentScene(1, false)

                // Under the separator: a strip of the tab's colour that the separator seems to
                // shadow. The selected tab has none, so it joins the separator.
                Rectangle {
                    id: separatorStrip

                    x: -Style.smallMargin / 2
                    width: sceneTab.width + Style.smallMargin
                    height: sceneTabBar.separatorHeight
                    color: sceneTab.color
                    visible: false
                }

                K7vDropShadow {
                    objectName: "separatorShadow"
                    anchors.fill: separatorStrip
                    source: separatorStrip
                    horizontalOffset: -2
                    verticalOffset: 4
                    radius: sceneTabBar.shadowRadius
                    samples: sceneTabBar.shadowSamples
                    visible: !sceneTab.isSelectedScene
                }

                // The selected tab's second shadow, to the right, cast by a copy of its body.
                RoundedRectangle {
                    id: bodyCopy

                    y: sceneTabBar.separatorHeight
                    width: sceneTab.width
                    height: sceneTab.height - sceneTabBar.separatorHeight
                    color: sceneTab.color
                    radiusAlignment: Qt.AlignBottom
                    radius: sceneTabBar.tabRadius
                    visible: false
                }

                K7vDropShadow {
                    objectName: "rightShadow"
                    anchors.fill: bodyCopy
                    source: bodyCopy
                    horizontalOffset: 4
                    verticalOffset: 2
                    radius: sceneTabBar.shadowRadius
                    samples: sceneTabBar.shadowSamples
                    visible: sceneTab.isSelectedScene
                }

                K7vDropShadow {
                    objectName: "bodyShadow"
                    anchors.fill: body
                    source: body
                    horizontalOffset: sceneTab.isSelectedScene ? -4 : -1
                    verticalOffset: sceneTab.isSelectedScene ? 2 : 0
                    radius: sceneTabBar.shadowRadius
                    samples: sceneTabBar.shadowSamples
                    visible: true
                }

                RoundedRectangle {
                    id: body

                    objectName: "tabBody"
                    y: sceneTabBar.separatorHeight
                    width: sceneTab.width
                    height: sceneTab.height - sceneTabBar.separatorHeight
                    color: sceneTab.color
                    radiusAlignment: Qt.AlignBottom
                    radius: sceneTabBar.tabRadius

                    // Inside the tab, in the label's colour: the separator, the tabs beside it and the
                    // list's edge would cover a ring around it, and a tab may have the ring's own
                    // colour ("All Channels").
                    FocusMark {
                        anchors.margins: 2
                        radius: sceneTabBar.tabRadius - 2
                        border.color: Style.colors.textColor
                        shown: sceneTab.activeFocus
                    }

                    Row {
                        anchors.fill: parent

                        Text {
                            id: labelText

                            objectName: "tabLabel"
                            width: body.width - (editButton.visible ? editButton.width : 0) - rightSpacer.width
                            height: body.height
                            leftPadding: sceneTab.leftAligned ? 13 : 0
                            horizontalAlignment: sceneTab.leftAligned ? Text.AlignLeft : Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: sceneTab.label
                            textFormat: Text.PlainText
                            font: sceneTabBar.font
                            color: Style.colors.textColor

                            MouseArea {
                                objectName: "tabMouseArea"
                                anchors.fill: parent
                                preventStealing: true

                                onClicked: sceneTabBar.selectScene(sceneTab.uuid)
                            }
                        }

                        K7vButton {
                            id: editButton

                            objectName: "editButton"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 26
                            height: 26
                            radius: 26
                            raised: true
                            visible: sceneTab.isSelectedScene && !sceneTab.isAllChannel
                            text: Style.icons.editPencil
                            font.family: Style.iconFont
                            font.pixelSize: 10
                            toolTip: qsTr("Edit scene")

                            onClicked: sceneTabBar.showSceneConfigWindow(sceneTab.uuid)
                        }

                        Item {
                            id: rightSpacer

                            width: Style.smallMargin
                            height: 1
                        }
                    }
                }
            }

            footer: Rectangle {
                id: addFooter

                objectName: "addFooter"
                width: sceneTabBar.tabHeight
                height: tabList.height - Style.smallMargin
                color: Style.colors.applicationBackground
                z: tabList.count + 1

                K7vButton {
                    objectName: "addSceneButton"
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.topMargin: sceneTabBar.separatorHeight + sceneTabBar.tabHeight / 2 - height / 2
                    height: Math.min(addFooter.height, 26)
                    buttonType: Style.buttonTypes.circularBg
                    raised: true
                    text: Style.icons.plusSquare
                    font.family: Style.iconFont
                    font.pixelSize: 12
                    toolTip: qsTr("Add new scene")

                    onClicked: sceneTabBar.addScene()
                }
            }
        }
    }

    Rectangle {
        id: separator

        objectName: "separator"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: sceneTabBar.separatorHeight
        color: {
            if (sceneTabBar.isAllChannelsScene(sceneTabBar.sceneLiveData.uuid))
                return sceneTabBar.allChannelsTabColor
            const attributes = sceneTabBar.sceneLiveData.deviceAttributes
            const value = Utils.isValueValid(attributes) ? Attributes.getValue(attributes[Scenes.colorKey])
                                                         : undefined
            return Utils.isValueValid(value) ? value : sceneTabBar.defaultTabColor
        }
    }
}
