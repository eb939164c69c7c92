import QtQuick
import QtQuick.Controls
import QtTest
import SortFilterProxyModel 0.2
import K7vShared
import K7vStyle
import "qrc:/Components"

// Renders a list page over a few channels with two active sort headers (frequency descending as
// level 1, name ascending as level 2) and saves it as "listpage.png" in the working directory.
Item {
    id: shot

    width: 760
    height: 520

    SearchablePage {
        id: page

        anchors.fill: parent
        title: "Channel List"

        footerControls: [
            K7vButton {
                width: 140
                height: page.controlsHeight
                text: "Clear Sort"
            }
        ]

        StoreListView {
            id: storeListView

            anchors.fill: parent
            model: ChannelStore.channelInventory
            filters: [
                AnyOf {
                    RegExpFilter {
                        roleName: "name"
                        subKey: Attributes.valueSubKey
                        pattern: page.searchString
                        caseSensitivity: Qt.CaseInsensitive
                    }
                }
            ]
            delegate: Rectangle {
                id: row

                required property var model

                width: storeListView.availableDelegateWidth
                height: storeListView.delegateHeight
                radius: storeListView.delegateCornerRadius
                color: Style.colors.secondaryBackgroundColor

                Row {
                    anchors.fill: parent
                    anchors.leftMargin: Style.mediumMargin

                    Repeater {
                        model: ["name", "txId", "frequency", "group"]

                        Text {
                            required property string modelData

                            width: 170
                            height: row.height
                            verticalAlignment: Text.AlignVCenter
                            text: String(Attributes.getValue(row.model[modelData]))
                            textFormat: Text.PlainText
                            color: Style.colors.textColor
                            font.family: Style.paragraphFont
                            font.pixelSize: 16
                        }
                    }
                }
            }

            RoleSorter {
                id: defaultSorter

                roleName: "slotIndex"
                subKey: Attributes.valueSubKey
                sortOrder: Qt.DescendingOrder
            }

            Row {
                anchors.fill: parent
                anchors.leftMargin: Style.mediumMargin

                K7vStringSortHeader {
                    id: nameHeader

                    width: 170
                    height: parent.height
                    proxyModel: storeListView.proxyModel
                    sortOrderTracker: storeListView.sortOrderTracker
                    roleName: "name"
                    header.text: "Name"
                }

                K7vStringSortHeader {
                    width: 170
                    height: parent.height
                    proxyModel: storeListView.proxyModel
                    sortOrderTracker: storeListView.sortOrderTracker
                    roleName: "txId"
                    header.text: "Tx Id"
                }

                K7vRoleSortHeader {
                    id: frequencyHeader

                    width: 170
                    height: parent.height
                    proxyModel: storeListView.proxyModel
                    sortOrderTracker: storeListView.sortOrderTracker
                    roleName: "frequency"
                    header.text: "Frequency"
                }

                K7vRoleSortHeader {
                    width: 170
                    height: parent.height
                    proxyModel: storeListView.proxyModel
                    sortOrderTracker: storeListView.sortOrderTracker
                    roleName: "group"
                    header.text: "Group"
                }
            }

            Component.onCompleted: setDefaultSorters([defaultSorter])
        }
    }

    TestCase {
        name: "ListPageShot"
        when: windowShown

        function test_shot() {
            const rows = [["Lead Vox", "T1", 470.025, 1], ["Guitar", "T4", 470.5, 2], ["Keys", "T2", 470.25, 2],
                          ["Bass", "T3", 471.1, 1], ["Drums", "T5", 472.0, 3], ["Choir 2", "T6", 470.75, 3],
                          ["Choir 10", "T7", 470.75, 3], ["Host", "T8", 473.3, 4], ["Backing", "T9", 474.0, 4],
                          ["Presenter", "T10", 470.125, 1], ["Trumpet", "T11", 475.5, 2], ["Sax", "T12", 476.0, 2]]
            for (const r of rows)
                AppActions.AddChannelToInventory({ name: r[0], txId: r[1], frequency: r[2], group: r[3] }, [])
            tryCompare(storeListView, "count", rows.length)
            wait(50)
            mouseClick(frequencyHeader)
            wait(50)
            mouseClick(nameHeader)
            wait(50)
            mouseClick(frequencyHeader)
            wait(50)
            compare(nameHeader.indexOfSorters, 2)
            compare(frequencyHeader.indexOfSorters, 1)
            wait(300)
            waitForRendering(shot)
            grabImage(shot).save("listpage.png")
        }
    }
}
