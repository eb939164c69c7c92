import QtQuick
import QtQuick.Controls
import K7vStyle

// The frame of a list window: a title band with optional header controls at the left and a search
// box at the right, the content, and a footer band for buttons. The page filters nothing itself;
// hosts bind their filters to `searchString`.
Page {
    id: searchablePage

    property int headerHeight: 80
    property string headerColor: Style.colors.secondaryBackgroundColor
    property alias headerControls: headerControlArea.children
    property int headerSideMargins: 2 * Style.largeMargin
    property alias footerControls: footerContent.children
    property int footerSideMargins: 2 * Style.largeMargin
    property alias footerHeight: footerBar.height
    property int controlsHeight: 30
    property alias searchString: searchBox.searchString
    property bool searchBoxVisible: true
    property int searchBoxWidth: 200
    property int titleAlignment: Text.AlignHCenter
    readonly property int minimumWidth: titleText.implicitWidth
                                        + 2 * (headerSideMargins + Math.max(searchBox.width, headerControlArea.width)
                                               + Style.mediumMargin)
    property font headerFont: Qt.font({ pixelSize: 38, family: Style.titleFont, bold: false })
    // Header controls count as shown while the control area holds a visible child.
    readonly property bool headerControlsShown: {
        const controls = headerControlArea.visibleChildren
        return controls.length > 0
    }
    readonly property int effectiveTitleAlignment: {
        if (titleAlignment !== Text.AlignHCenter && titleAlignment !== Text.AlignLeft) {
            console.warn(qsTr("Invalid title alignment. Must be AlignHCenter or AlignLeft"))
            return Text.AlignHCenter
        }
        if (titleAlignment === Text.AlignLeft && headerControlsShown) {
            console.warn(qsTr("Header Button is visible - Title must be centered."))
            return Text.AlignHCenter
        }
        return titleAlignment
    }

    header: Rectangle {
        id: headerBar

        objectName: "headerBar"
        height: searchablePage.headerHeight
        color: searchablePage.headerColor

        Item {
            id: headerControlArea

            objectName: "headerControlArea"
            anchors.left: parent.left
            anchors.leftMargin: searchablePage.headerSideMargins
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: searchablePage.controlsHeight
        }

        Text {
            id: titleText

            objectName: "titleText"
            anchors.fill: parent
            anchors.leftMargin: searchablePage.headerSideMargins
            anchors.rightMargin: searchablePage.headerSideMargins
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: searchablePage.effectiveTitleAlignment
            text: searchablePage.title
            textFormat: Text.PlainText
            color: Style.colors.textColor
            font: searchablePage.headerFont
        }

        SearchBox {
            id: searchBox

            objectName: "searchBox"
            anchors.right: parent.right
            anchors.rightMargin: searchablePage.headerSideMargins
            anchors.verticalCenter: parent.verticalCenter
            width: searchablePage.searchBoxVisible ? searchablePage.searchBoxWidth : 0
            height: searchablePage.controlsHeight
            visible: searchablePage.searchBoxVisible
        }
    }

    footer: Rectangle {
        id: footerBar

        objectName: "footerBar"
        width: searchablePage.width
        height: footerContent.height + 2 * Style.mediumMargin
        color: Style.colors.secondaryBackgroundColor

        Item {
            id: footerContent

            objectName: "footerContent"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: searchablePage.footerSideMargins
            anchors.rightMargin: searchablePage.footerSideMargins
            height: childrenRect.height
        }
    }
}
