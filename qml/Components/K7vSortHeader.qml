import QtQuick
import K7vStyle

// A column header that switches its sorters on, flips their order and switches them off, one step
// per click: inactive, ascending, descending, inactive. While active it shows its sort level (the
// order in which the active headers of its list were switched on) and lights the arrow of its order.
// A header that can sort is a Tab stop, and Space or Enter takes the same step as a click.
MouseArea {
    id: sortHeader

    property int sortOrder: Qt.AscendingOrder
    property bool sortEnabled: true
    required property K7vSortFilterProxyModel proxyModel
    required property K7vSortOrderTracker sortOrderTracker
    property var sorters: []
    property alias header: headerText
    readonly property bool isActive: {
        if (!proxyModel || !sorters)
            return false
        // Read the list itself so that every announced change re-evaluates this.
        const proxySorters = proxyModel.internal.sorters
        return proxySorters !== undefined && proxyModel.includesSorters(sorters)
    }
    readonly property int indexOfSorters: {
        if (!isActive || !sortOrderTracker)
            return -1
        const trackedSorters = sortOrderTracker.sorters
        return trackedSorters !== undefined ? sortOrderTracker.indexOfSorters(sorters) + 1 : -1
    }
    readonly property bool canSort: proxyModel ? proxyModel.canSort : false

    // One step of the cycle: inactive, ascending, descending, inactive.
    function step() {
        if (!sortEnabled || !proxyModel.canSort)
            return
        if (!isActive) {
            sortOrder = Qt.AscendingOrder
            proxyModel.addSorters(sorters)
            sortOrderTracker.addSorters(sorters)
        } else if (sortOrder === Qt.AscendingOrder) {
            proxyModel.externalSortStart()
            sortOrder = Qt.DescendingOrder
            proxyModel.externalSortEnd()
        } else {
            proxyModel.removeSorters(sorters)
            sortOrderTracker.removeSorters(sorters)
        }
    }

    implicitWidth: headerText.implicitWidth + upArrow.implicitWidth
    implicitHeight: headerText.implicitHeight
    // Over the header beside it while it shows its ring, whose side the other's arrows would cover.
    z: activeFocus ? 1 : 0
    enabled: canSort
    cursorShape: canSort ? Qt.ArrowCursor : Qt.WaitCursor
    activeFocusOnTab: sortEnabled

    onClicked: step()
    Keys.onSpacePressed: (event) => {
        event.accepted = true
        if (!event.isAutoRepeat)
            step()
    }
    Keys.onReturnPressed: (event) => {
        event.accepted = true
        if (!event.isAutoRepeat)
            step()
    }
    Keys.onEnterPressed: (event) => {
        event.accepted = true
        if (!event.isAutoRepeat)
            step()
    }

    // Inside the header's height: a header row is as high as the headers, and what lies above and
    // below it (the page's header, the list) would cover a ring around them.
    FocusMark {
        anchors.topMargin: 1
        anchors.bottomMargin: 1
        shown: sortHeader.activeFocus
    }

    Row {
        id: headerRow

        anchors.fill: parent
        spacing: sortHeader.sortEnabled ? Style.smallMargin : 0

        Item {
            id: markerColumn

            objectName: "markerColumn"
            width: upArrow.implicitWidth
            height: headerRow.height
            visible: sortHeader.sortEnabled

            Text {
                id: levelText

                objectName: "levelText"
                anchors.bottom: parent.verticalCenter
                bottomPadding: 4
                leftPadding: -5
                text: sortHeader.indexOfSorters === -1 ? "" : sortHeader.indexOfSorters
                color: Style.k7vLightBlue
                font.family: Style.headingFont
                font.pixelSize: 12
            }

            Text {
                id: upArrow

                objectName: "upArrow"
                anchors.bottom: parent.verticalCenter
                bottomPadding: 0.5
                text: Style.icons.triangleUp
                color: sortHeader.isActive && sortHeader.sortOrder === Qt.AscendingOrder ? Style.k7vLightBlue
                                                                                           : Style.k7vDarkBlue
                font.family: Style.k7vIconFont
                font.pixelSize: 8
            }

            Text {
                id: downArrow

                objectName: "downArrow"
                anchors.top: parent.verticalCenter
                topPadding: 0.5
                text: Style.icons.triangleDown
                color: sortHeader.isActive && sortHeader.sortOrder === Qt.DescendingOrder ? Style.k7vLightBlue
                                                                                            : Style.k7vDarkBlue
                font.family: Style.k7vIconFont
                font.pixelSize: 8
            }
        }

        Text {
            id: headerText

            objectName: "headerText"
            width: headerRow.width - (markerColumn.visible ? markerColumn.width + headerRow.spacing : 0)
            height: headerRow.height
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: Style.colors.textColor
            font.family: Style.headingFont
            font.pixelSize: 20
            font.bold: false
        }
    }
}
