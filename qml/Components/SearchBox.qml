import QtQuick
import QtQuick.Controls
import K7vStyle

// The rounded search field of the searchable pages, with a clear glyph that fades in while there is
// text. While the field has the keys it shows the focus ring. Escape in the field empties it and gives
// the focus away; with the field empty, Escape goes on to the window.
FocusScope {
    id: searchBox

    readonly property bool searchActive: searchField.text !== ""
    property alias searchString: searchField.text
    property string backgroundColor: Style.colors.backgroudColor

    implicitWidth: searchField.implicitWidth
    implicitHeight: searchField.implicitHeight

    MouseArea {
        id: focusArea

        anchors.fill: parent
        onClicked: searchBox.forceActiveFocus()
    }

    // Declared before the field so that the shadow lies behind it.
    K7vDropShadow {
        id: fieldShadow

        objectName: "fieldShadow"
        anchors.fill: searchField
        source: searchField
        verticalOffset: 2
        blur: 0
    }

    TextField {
        id: searchField

        objectName: "searchField"
        anchors.fill: parent
        focus: true
        selectByMouse: true
        color: Style.colors.textColor
        font.family: Style.buttonFont
        placeholderText: qsTr("Search")
        // Typed text never runs under the clear glyph.
        rightPadding: clearGlyph.width + 2 * clearGlyph.anchors.rightMargin
        background: Rectangle {
            // The base field's resting size.
            implicitWidth: 200
            implicitHeight: 40
            width: searchField.width
            height: searchField.height
            radius: 10
            color: searchBox.backgroundColor
            border.width: 2
            border.color: searchBox.activeFocus ? Style.colors.highlightColor : Style.colors.brandColor
        }
        // Escape clears a search, the field keeping the keyboard; with nothing to clear it is left to
        // the window (which may close).
        Keys.onEscapePressed: (event) => {
            event.accepted = searchField.text !== ""
            if (event.accepted)
                searchField.clear()
        }
    }

    // Typing goes to the field while it has the keys, however they came: the ring says so.
    FocusMark {
        anchors.fill: searchField
        radius: 13
        shown: searchField.activeFocus
    }

    Text {
        id: clearGlyph

        objectName: "clearGlyph"
        anchors.right: parent.right
        anchors.rightMargin: Style.mediumMargin
        anchors.verticalCenter: parent.verticalCenter
        opacity: 0
        text: Style.icons.timesCircle
        color: Style.colors.foregroundColor
        font.family: Style.iconFont

        MouseArea {
            id: clearArea

            anchors.fill: parent
            onClicked: {
                searchField.clear()
                searchBox.forceActiveFocus()
            }
        }
    }

    states: State {
        name: "hasText"
        when: searchBox.searchActive

        PropertyChanges {
            target: clearGlyph
            opacity: 1
        }
    }

    transitions: Transition {
        from: "*"
        to: "*"

        NumberAnimation {
            target: clearGlyph
            property: "opacity"
        }
    }
}
