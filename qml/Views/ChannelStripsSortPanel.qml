import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import K7vStyle
import K7vViewHelpers
import K7vShared
import "../Components"
import ".."

// "Arrange Channels": one row per sorter record of the channel store, in record order (the first is
// the grid's primary sort level), each with a role choice and an ascending/descending toggle, and
// "Clear Sort". It keeps no state: the rows show the records, and every change is an action on
// them, bracketed as an external sort change of the grid's proxy, which reports itself busy until
// the change is applied. Only the order arrows wait for that.
Popup {
    id: sortPanel

    property K7vSortFilterProxyModel proxyModel: Channels.channelGridProxyModel

    // The position of a role in Channels.sortRoles, or -1.
    function roleIndexOf(role) {
        for (let i = 0; i < Channels.sortRoles.length; ++i) {
            if (Channels.sortRoles[i].value === role)
                return i
        }
        return -1
    }

    // Sends the role at position `position` for one record; `sortEnabled` and `sortRole` are the
    // record's state when the choice was made.
    function sendRoleChoice(roleId, sortEnabled, sortRole, position) {
        if (position < 0 || position >= Channels.sortRoles.length
                || (sortEnabled && position === roleIndexOf(sortRole)))
            return
        proxyModel.externalSortStart()
        if (position === Channels.noRoleIndex) {
            AppActions.SorterConfigSetRequest(roleId, Channels.sortEnabledKey, false)
            AppActions.SorterConfigSetRequest(roleId, Channels.sortOrderKey, Qt.AscendingOrder)
            AppActions.SorterConfigSetRequest(roleId, Channels.sortRoleKey, Channels.noRoleValue)
        } else {
            AppActions.SorterConfigSetRequest(roleId, Channels.sortRoleKey, Channels.sortRoles[position].value)
            if (!sortEnabled)
                AppActions.SorterConfigSetRequest(roleId, Channels.sortEnabledKey, true)
        }
        proxyModel.externalSortEnd()
    }

    function toggleSortOrder(roleId, sortEnabled, sortOrder) {
        if (!proxyModel.canSort || !sortEnabled)
            return
        proxyModel.externalSortStart()
        AppActions.SorterConfigSetRequest(roleId, Channels.sortOrderKey,
                                          sortOrder === Qt.AscendingOrder ? Qt.DescendingOrder : Qt.AscendingOrder)
        proxyModel.externalSortEnd()
    }

    function clearSort() {
        proxyModel.externalSortStart()
        AppActions.SorterConfigSetRequestAll(Channels.sortEnabledKey, false)
        AppActions.SorterConfigSetRequestAll(Channels.sortOrderKey, Qt.AscendingOrder)
        AppActions.SorterConfigSetRequestAll(Channels.sortRoleKey, Channels.noRoleValue)
        proxyModel.externalSortEnd()
    }

    // The page header's 80, the list's margins of 30 and the popup's padding: the popup fits its rows.
    width: 430
    height: 116 + sorterList.view.contentHeight + page.footerHeight
    padding: 3

    // Opened, it has the keyboard, on its first control.
    focus: true

    onOpened: {
        FocusKeeper.focusFirstStop(sortPanel.contentItem)
    }

    background: Rectangle {
        radius: 10
        color: Style.colors.secondaryBackgroundColor
    }

    // Closed, it gives the keys back to the control that opened it.
    KeysBack {
        popup: sortPanel
    }

    SearchablePage {
        id: page

        anchors.fill: parent
        title: qsTr("Arrange Channels")
        searchBoxVisible: false
        footerSideMargins: Style.mediumMargin

        footerControls: [
            RowLayout {
                width: parent ? parent.width : 0
                height: page.controlsHeight
                spacing: Style.mediumMargin

                K7vButton {
                    objectName: "clearSortButton"
                    Layout.preferredWidth: 100
                    Layout.preferredHeight: page.controlsHeight
                    Layout.minimumHeight: page.controlsHeight
                    Layout.topMargin: 5
                    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
                    text: qsTr("Clear Sort")
                    raised: true

                    onClicked: sortPanel.clearSort()
                }

                Item {
                    Layout.fillWidth: true
                }
            }
        ]

        StoreListView {
            id: sorterList

            objectName: "sorterList"
            anchors.fill: parent
            filterable: false
            // Rows exist only while the panel shows: a closed popup has no window, and its list would
            // otherwise keep rows waiting to be created until the application ends.
            model: sortPanel.visible ? ChannelStore.SorterInventory : null
            headerHeight: 0
            spacing: 10

            delegate: Rectangle {
                id: sortRow

                required property var model
                required property int index
                readonly property string roleId: model[Channels.idKey]
                readonly property var roleValue: Attributes.getValue(model[Channels.sortRoleKey])
                readonly property var orderValue: Attributes.getValue(model[Channels.sortOrderKey])
                readonly property var enabledValue: Attributes.getValue(model[Channels.sortEnabledKey])
                readonly property string sortRole: Utils.isValueValid(roleValue) ? roleValue : Channels.noRoleValue
                readonly property int sortOrder: Utils.isValueValid(orderValue) ? orderValue : Qt.AscendingOrder
                // A record without a valid flag counts as enabled.
                readonly property bool sortEnabled: Utils.isValueValid(enabledValue) ? Boolean(enabledValue) : true
                // What the combo shows: "No Role" for a disabled row, -1 for a role not in the list.
                readonly property int shownRoleIndex: sortEnabled ? sortPanel.roleIndexOf(sortRole)
                                                                  : Channels.noRoleIndex
                readonly property real contentWidth: width - sorterList.listMargins.left
                                                     - sorterList.listMargins.right - 2 * rowContent.spacing

                objectName: "sortRow" + index
                width: sorterList.availableDelegateWidth
                height: sorterList.delegateHeight
                radius: sorterList.delegateCornerRadius
                color: Style.colors.tertiaryBackgroundColor

                Row {
                    id: rowContent

                    anchors.fill: parent
                    anchors.leftMargin: sorterList.listMargins.left
                    anchors.rightMargin: sorterList.listMargins.right
                    spacing: 5

                    Text {
                        objectName: "levelLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.trunc(0.32 * sortRow.contentWidth)
                        leftPadding: Style.smallMargin
                        text: sortRow.index === 0 ? qsTr("First sort by:") : qsTr("Then by:")
                        color: Style.colors.textColor
                        font.family: Style.paragraphFont
                        font.pixelSize: 18
                        font.bold: false
                        elide: Text.ElideRight
                    }

                    K7vComboBox {
                        id: roleCombo

                        objectName: "roleCombo"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.trunc(0.58 * sortRow.contentWidth)
                        height: sortRow.height - Style.largeMargin
                        model: Channels.sortRoles
                        textRole: "text"
                        valueRole: "value"
                        font.family: Style.paragraphFont
                        font.pixelSize: 15
                        font.bold: false

                        // A choice in the popup is sent once the popup has closed; a choice with
                        // the keyboard while it is closed, at once.
                        onActivated: index => {
                            if (!popup.visible)
                                sortPanel.sendRoleChoice(sortRow.roleId, sortRow.sortEnabled, sortRow.sortRole,
                                                         index)
                        }

                        // The shown text follows the record, not the combo's own choice.
                        Component.onCompleted: displayText = Qt.binding(
                                                   () => sortRow.shownRoleIndex < 0
                                                   ? Channels.noRoleValue
                                                   : Channels.sortRoles[sortRow.shownRoleIndex].text)

                        Connections {
                            target: roleCombo.popup

                            function onAboutToShow() {
                                roleCombo.currentIndex = sortRow.shownRoleIndex
                            }

                            function onClosed() {
                                const roleId = sortRow.roleId
                                const sortEnabled = sortRow.sortEnabled
                                const sortRole = sortRow.sortRole
                                Qt.callLater(() => sortPanel.sendRoleChoice(roleId, sortEnabled, sortRole, // qmllint disable
                                                                            roleCombo.currentIndex))
                            }
                        }
                    }

                    MouseArea {
                        id: orderArrows

                        objectName: "orderArrows"
                        anchors.verticalCenter: parent.verticalCenter
                        width: sortRow.contentWidth - Math.trunc(0.32 * sortRow.contentWidth)
                               - Math.trunc(0.58 * sortRow.contentWidth)
                        height: sortRow.height
                        enabled: sortPanel.proxyModel.canSort

                        // A Tab stop: Space and Enter turn the order as a click does.
                        activeFocusOnTab: true

                        // A click gives it the keys, as to any control.
                        onPressed: orderArrows.forceActiveFocus(Qt.MouseFocusReason) // qmllint disable type
                        onClicked: sortPanel.toggleSortOrder(sortRow.roleId, sortRow.sortEnabled, sortRow.sortOrder)
                        Keys.onPressed: (event) => {
                            if (event.key !== Qt.Key_Space && event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                                return
                            event.accepted = true
                            sortPanel.toggleSortOrder(sortRow.roleId, sortRow.sortEnabled, sortRow.sortOrder)
                        }

                        FocusMark {
                            shown: orderArrows.activeFocus
                        }

                        Text {
                            objectName: "upArrow"
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.bottom: parent.verticalCenter
                            anchors.bottomMargin: 1.5
                            text: Style.icons.triangleUp
                            font.family: Style.k7vIconFont
                            font.pixelSize: 10
                            color: sortRow.sortEnabled && sortRow.sortOrder === Qt.AscendingOrder
                                   ? Style.k7vLightBlue : Style.k7vDarkBlue
                        }

                        Text {
                            objectName: "downArrow"
                            anchors.horizontalCenter: parent.horizontalCenter
                            anchors.top: parent.verticalCenter
                            anchors.topMargin: 1.5
                            text: Style.icons.triangleDown
                            font.family: Style.k7vIconFont
                            font.pixelSize: 10
                            color: sortRow.sortEnabled && sortRow.sortOrder === Qt.DescendingOrder
                                   ? Style.k7vLightBlue : Style.k7vDarkBlue
                        }
                    }
                }
            }
        }
    }

    // The wait cursor while the grid applies a change.
    MouseArea {
        objectName: "busyCursorArea"
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        cursorShape: sortPanel.proxyModel.canSort ? Qt.ArrowCursor : Qt.WaitCursor
    }
}
