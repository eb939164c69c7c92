import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vShared
import K7vViewHelpers
import "../Components"
import ".."

// The main window's channel grid: one channel strip for each channel of the active scene, in the
// grid's sort order, all drawn at the application's scale factor, which every change of announces
// with a toast. A strip's request for the RSSI monitor points the main window's one monitor window
// at that strip's transmitter. The grid changes no store itself.
Page {
    id: mainGridView

    // The main window: its toast, its window table and showWindow.
    required property var rootWindow
    // Corner radius of the page background.
    property real backgroundRadius: 0
    readonly property int stripWidth: 94
    readonly property int stripHeight: Stores.channel.hideReceiverPanel ? 220 : 360
    readonly property int stripSpacingHorizontal: 19
    readonly property int stripSpacingVertical: 14
    readonly property int borderMargin: 7
    readonly property K7vSortFilterProxyModel channelGridProxyModel: Channels.channelGridProxyModel
    // The requested factor while a change is pending.
    readonly property real stripScaleFactor: {
        const factor = Attributes.getValue(Stores.application.attributes[Stores.application.scaleFactor])
        return Utils.isValueValid(factor) ? factor : Stores.application.defaultScaleFactor
    }

    // Shows the one RSSI monitor window (creating, raising or restoring it) and points it at the
    // transmitter.
    function showMivoRssiMonitorWindow(txId) {
        const row = rootWindow.windows.mivoRssiMonitor
        rootWindow.showWindow(row)
        const window = row[rootWindow.windows.windowKey]
        if (Utils.isValueValid(window))
            window.txId = txId
    }

    // Only changes are announced: the factor the grid starts with is not.
    onStripScaleFactorChanged: rootWindow.showToastMessage(qsTr("Zoom: %1%").arg(stripScaleFactor * 100))

    background: Rectangle {
        radius: mainGridView.backgroundRadius
        color: Style.colors.applicationBackground
    }

    GridView {
        id: grid

        objectName: "channelGrid"
        z: 2
        anchors.fill: parent
        anchors.leftMargin: mainGridView.borderMargin * mainGridView.stripScaleFactor
        anchors.rightMargin: 6
        anchors.topMargin: 3
        anchors.bottomMargin: 3
        rightMargin: scrollBar.scrollbarWidth
        topMargin: 6 * mainGridView.stripScaleFactor
        bottomMargin: 6 * mainGridView.stripScaleFactor
        cellWidth: (mainGridView.stripWidth + mainGridView.stripSpacingHorizontal) * mainGridView.stripScaleFactor
        cellHeight: (mainGridView.stripHeight + mainGridView.stripSpacingVertical) * mainGridView.stripScaleFactor
        model: mainGridView.channelGridProxyModel
        // Only the strips on screen exist: each one holds its views and live objects, a few MB, and
        // a row of them held ready beyond the edge would cost more memory than its creation costs
        // time when the grid scrolls.
        cacheBuffer: 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        // Where the strip whose control had the keys goes (its channel deleted or taken out of the
        // scene), the same control of the next strip takes them, else the grid's first control.
        readonly property bool nextRowSucceeds: true
        readonly property Item rowSuccessor: grid

        // Tab goes across the strips in the order shown.
        ReadingOrder {
            content: grid.contentItem
        }

        ScrollBar.vertical: K7vScrollBar {
            id: scrollBar

            objectName: "gridScrollBar"
            scrollbarWidth: 10
            policy: grid.contentHeight > grid.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        // Scaled from the top-left corner of its cell; each strip lies above the strips after it,
        // so the notice that overhangs its top-right corner is never covered by its neighbour.
        delegate: ChannelStrip {
            required property string modelUuid
            required property int index
            readonly property bool k7vComboBoxPopupFollowScale: true

            width: mainGridView.stripWidth
            scale: mainGridView.stripScaleFactor
            transformOrigin: Item.TopLeft
            z: mainGridView.channelGridProxyModel.count - index
            channelId: modelUuid

            onMivoRssiMonitorRequested: (txId) => mainGridView.showMivoRssiMonitorWindow(txId)
        }
    }
}
