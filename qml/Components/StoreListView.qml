import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vViewHelpers

// One store list model shown through its own sort/filter proxy, under a header area for column
// headers, in a rounded list area with a scroll bar that is on only while the rows overflow. Column
// headers take `proxyModel` and `sortOrderTracker`; hosts set their default sorters once complete.
// Rows that need more width than the list has (`contentMinimumWidth`) scroll sideways, their header
// with them, under a horizontal scroll bar.
Item {
    id: storeListView

    property var model: ListModel {}
    property bool filterable: true
    default property alias header: headerArea.data
    property alias delegate: listView.delegate
    property alias footer: listView.footer
    property alias currentIndex: listView.currentIndex
    property alias currentItem: listView.currentItem
    property alias count: listView.count
    property alias view: listView
    property string color: Style.colors.secondaryBackgroundColor
    property string listViewBackgroundColor: Style.colors.backgroudColor
    property alias backgroundCornerRad: listArea.radius
    property int headerHeight: 50
    property int delegateHeight: 40
    property int footerHeight: 40
    property int delegateCornerRadius: 5
    property int editIconSize: 14
    property int spacing: 4
    property int itemMargins: Style.mediumMargin
    property var listMargins: ({
            left: Style.mediumMargin,
            right: Style.mediumMargin,
            top: Style.mediumMargin,
            bottom: Style.mediumMargin
        })
    property var borderMargins: ({
            left: itemMargins,
            right: itemMargins,
            top: Style.mediumMargin,
            bottom: Style.mediumMargin
        })
    readonly property bool scrollBarShown: listView.contentHeight > listView.height
    // The width the list's frame and margins take from the rows at either side, and the width the
    // vertical scroll bar takes from them while it shows.
    readonly property int sideRoom: borderMargins.left + borderMargins.right + listMargins.left + listMargins.right
    readonly property int scrollBarRoom: scrollBar.width + 2 * Style.smallMargin
    property int availableDelegateWidth: scrollBarShown ? listView.width - scrollBarRoom : listView.width
    // The width the rows and their header need at least; 0: they take the list's width.
    property int contentMinimumWidth: 0
    // The width of the rows: the list's, or what they need where that is more.
    readonly property int rowsWidth: Math.max(availableDelegateWidth, contentMinimumWidth)
    property bool delayed: true
    property bool dynamicSortFilter: true
    // True while a person moves the list: drags or flicks it, turns the wheel over it (the view
    // glides to each step) or holds its scroll bar. The rows keep their order meanwhile; they take
    // the order of their values again once the person lets go.
    readonly property bool scrolling: listView.moving || scrollBar.pressed
    // The row where something is under way (a pointer or a key pressed on one of its controls, a
    // control's pop-up open, an editor open or text typed into a box); null while none is. Keys that
    // merely rest on a row's control hold nothing. The rows keep their order meanwhile and every
    // re-sort waits (one by the clock too): a re-sort that moves many rows reaches the view as one
    // layout change, which leaves each delegate in its place with the row now there. So the control
    // acts on the row the person began on; a row that goes ends the use, and rows that come and go
    // elsewhere leave it be. A row names what it is (`RowUse.names`) and its requests go to
    // `RowUse.target`, what it named as its use began.
    readonly property Item rowInUse: rowUse.row
    // The control that takes the keys, with the ring, when the row whose control had them goes
    // (removed, or filtered out); by default the first control of the entry row below the rows, or
    // where there is none, of the header.
    property Item rowSuccessor: null
    property alias filters: ownProxyModel.filters
    property K7vSortFilterProxyModel proxyModel: ownProxyModel
    property K7vSortOrderTracker sortOrderTracker: K7vSortOrderTracker {}

    function setDefaultSorters(sorters) {
        proxyModel.setDefaultSorters(sorters)
    }

    // Notes where the view stands in its list before the first change of its rows in a pass; the
    // place is put back once the view has taken the pass in, also while a person scrolls: a pass
    // that lands as a scroll starts or ends would otherwise leave the view laid out from the
    // list's first row (a jump of many rows).
    function keepPlace() {
        if (keptPlace.pending)
            return
        keptPlace.pending = true
        keptPlace.place = listView.contentY - listView.originY
        // A row in use stays where it is on screen, whatever comes and goes above it.
        keptPlace.row = storeListView.rowInUse
        keptPlace.rowOffset = keptPlace.row !== null ? keptPlace.row.y - listView.contentY : 0
        Qt.callLater(restorePlace) // qmllint disable
    }

    function restorePlace() {
        if (!keptPlace.pending)
            return
        keptPlace.pending = false
        listView.forceLayout()
        const end = Math.max(0, listView.contentHeight - listView.height)
        const row = keptPlace.row
        keptPlace.row = null
        const place = row !== null && row === storeListView.rowInUse && row.visible
                ? Math.max(0, row.y - keptPlace.rowOffset - listView.originY) : keptPlace.place
        const contentY = listView.originY + Math.min(place, end)
        if (listView.contentY === contentY)
            return
        // Placing the view stops its glide; a glide the person started goes on from the place.
        const velocity = listView.flicking ? listView.verticalVelocity : 0
        listView.contentY = contentY
        if (velocity !== 0)
            listView.flick(0, -velocity)
    }

    // The model as an object whose signals can be followed; none for a model that is a JavaScript
    // value (an array of records, a count of rows).
    function modelObject(model) {
        return model !== null && typeof model === "object" && !Array.isArray(model) && model.objectName !== undefined
                ? model : null
    }

    // The height that shows the header and `rows` whole rows without scrolling.
    function heightForRows(rows) {
        return headerHeight + borderMargins.top + borderMargins.bottom + listMargins.top + listMargins.bottom
                + rows * delegateHeight + Math.max(0, rows - 1) * spacing
    }

    K7vSortFilterProxyModel {
        id: ownProxyModel

        // While not filterable the proxy works on an empty model of its own.
        property ListModel emptyModel: ListModel {}

        sourceModel: storeListView.filterable ? storeListView.model : emptyModel
        dynamicSortFilter: storeListView.dynamicSortFilter && !storeListView.scrolling
        orderHeld: storeListView.rowInUse !== null
        delayed: storeListView.delayed
    }

    // A list view holds on to the rows it shows while its model changes. A pass of the delayed
    // proxy that moves every row in view elsewhere (a re-sort by the time each transmitter was
    // heard, when all the rows in view are heard at once) leaves it nothing to hold on to: it lays
    // its rows out from the list's first row again, a jump to the top. So the view keeps its place
    // in the list itself, across every change of the rows.
    QtObject {
        id: keptPlace

        property bool pending: false
        property real place: 0
        // The row in use as the pass began, and its distance from the view's top.
        property Item row: null
        property real rowOffset: 0
    }

    RowUse {
        id: rowUse

        content: listView.contentItem
    }

    Connections {
        target: storeListView.modelObject(listView.model)
        ignoreUnknownSignals: true

        function onRowsAboutToBeInserted() {
            storeListView.keepPlace()
        }

        function onRowsAboutToBeRemoved() {
            storeListView.keepPlace()
        }

        function onRowsAboutToBeMoved() {
            storeListView.keepPlace()
        }

        function onLayoutAboutToBeChanged() {
            storeListView.keepPlace()
        }
    }

    Rectangle {
        id: background

        anchors.fill: parent
        color: storeListView.color
    }

    // The header's window onto its columns, which scroll sideways with the rows.
    Item {
        id: headerClip

        objectName: "headerClip"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: storeListView.borderMargins.left + storeListView.listMargins.left
        anchors.rightMargin: storeListView.borderMargins.right + storeListView.listMargins.right
        height: storeListView.headerHeight
        clip: storeListView.rowsWidth > storeListView.availableDelegateWidth

        Item {
            id: headerArea

            objectName: "headerArea"
            x: -(listView.contentX - listView.originX)
            width: Math.max(headerClip.width, storeListView.rowsWidth + headerClip.width
                            - storeListView.availableDelegateWidth)
            height: headerClip.height
        }
    }

    Rectangle {
        id: listArea

        objectName: "listArea"
        anchors.top: headerClip.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: storeListView.borderMargins.left
        anchors.rightMargin: storeListView.borderMargins.right
        anchors.bottomMargin: storeListView.borderMargins.bottom
        radius: 15
        color: storeListView.listViewBackgroundColor

        ListView {
            id: listView

            // Read by the focus keeper when the row whose control had the keys goes.
            readonly property Item rowSuccessor: storeListView.rowSuccessor !== null
                                                 ? storeListView.rowSuccessor
                                                 : listView.footerItem !== null ? listView.footerItem : headerArea

            objectName: "listView"
            // No row is current: a list view gives its current row the keys whenever another row
            // becomes current (its current row removed: the next one), which would take them from an
            // editor in another row; and it keeps its current row's delegate alive, which a re-sort
            // that moves that row out of view lays out over another row.
            currentIndex: -1
            anchors.fill: parent
            anchors.leftMargin: storeListView.listMargins.left
            anchors.rightMargin: storeListView.listMargins.right
            anchors.topMargin: storeListView.listMargins.top
            anchors.bottomMargin: storeListView.listMargins.bottom
            boundsBehavior: Flickable.StopAtBounds
            spacing: storeListView.spacing
            // Rows are built only as they come into view, never ahead of it in the background: a row
            // still being built when its window closes would outlive the window, with all it holds.
            cacheBuffer: 0
            clip: true
            model: storeListView.filterable ? storeListView.proxyModel : storeListView.model
            footerPositioning: ListView.OverlayFooter
            contentWidth: storeListView.rowsWidth + width - storeListView.availableDelegateWidth
            flickableDirection: contentWidth > width ? Flickable.HorizontalAndVerticalFlick : Flickable.VerticalFlick

            // Once a person's scrolling ends, the view is told where it stands (the row at its top
            // is in view, so nothing moves). A list view that a person moved last smooths its
            // corrections of the content position over time; while a delayed proxy moves rows
            // above the view pass after pass, those corrections chase stale targets and leave the
            // view past the end of its rows (empty space below a few rows, later a jump to the top).
            onMovementEnded: positionViewAtIndex(indexAt(width / 2, contentY + 1), ListView.Visible)

            // Tab visits the rows in the order shown, and the entry row laid over their foot last.
            ReadingOrder {
                content: listView.contentItem
                last: listView.footerItem
            }

            ScrollBar.vertical: K7vScrollBar {
                id: scrollBar

                objectName: "scrollBar"
                policy: storeListView.scrollBarShown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            ScrollBar.horizontal: K7vScrollBar {
                objectName: "horizontalScrollBar"
                policy: listView.contentWidth > listView.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }
        }
    }
}
