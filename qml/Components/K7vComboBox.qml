import QtQuick
import QtQuick.Controls
import K7vStyle
import K7vViewHelpers

// The application's drop-down: an optional command button at the left, a field that can be typed
// into while the box is editable, a placeholder, and a pop-up list that takes the scale of the
// nearest ancestor declaring `k7vComboBoxPopupFollowScale` and opens at the box, never over it nor
// past the window: below the box where the whole list fits there, else above it where it fits
// there, else on the side with more room, shortened to it (it scrolls). The list opens with the
// shown entry highlighted; its rows follow the pointer only once the person moves it (a list that
// opens under a pointer at rest leaves the highlight where it is). The pop-up follows scale, window
// height and the box's place only while it is shown.
ComboBox {
    id: control

    property alias border: boxBackground.border
    property alias commandButton: commandButton
    property alias inputText: inputField
    property string placeHolderText: ""
    // The text the field of an editable box holds while nothing is typed: the shown text, or its
    // form for editing (a number without its unit).
    property string fieldText: displayText
    // Editing that ends leaves the display text in the field instead of emptying it.
    property bool keepNotValidatedInputText: false
    property int horizontalAlignment: Text.AlignLeft
    property int elide: Text.ElideRight
    // Whether the list is shown. Bindings read this, never `popup`: the box sets that property late
    // (deferred), and reading it before the box is complete leaves one creation counted as
    // unfinished until the engine goes.
    readonly property bool popupVisible: listPopup.visible
    // The room the pop-up list keeps from the window's top and bottom edges.
    readonly property int popupMargin: 5
    // The width of the pop-up list; a box may make its list wider than itself.
    property real popupWidth: width
    // Whether the box shows its text shortened.
    readonly property bool textTruncated: shownText.truncated
    // Whether the rows of the open list follow the pointer (their `hoverEnabled`): only once the
    // person has moved it since the list opened and pressed no key since.
    readonly property bool rowsFollowPointer: listPopup.rowList !== null && listPopup.rowList.pointer.moved

    signal itemSelected(string selectedDisplayText)
    // What the person typed was dropped (Escape, or a choice made); the field holds `fieldText`.
    signal typingDropped()

    // The keys of a picker on the desktop: with the list closed, Space, Enter and Alt+Down open it
    // (in a box that can be typed into, Space and Enter do so only while nothing has been typed:
    // then they belong to the text); with it open, Enter takes the highlighted row as a click on
    // it does, unless text was typed: then the typed text is taken. Returns whether the key was
    // taken.
    function takeListKey(event) {
        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        if (listPopup.visible) {
            if (!enter || event.isAutoRepeat)
                return false
            if (control.editable && listKeys.typed) {
                // The typed text is the choice: the list closes without taking a row, and the field
                // hands its text on as Enter on a closed list does.
                listPopup.close()
                listKeys.heldKey = event.key
                if (inputField.acceptableInput)
                    inputField.accepted()
                return true
            }
            const rows = listPopup.rowList
            const row = rows !== null && control.highlightedIndex >= 0 ? rows.itemAtIndex(control.highlightedIndex)
                                                                        : null
            if (row === null)
                return false
            row.clicked()
            listKeys.heldKey = event.key
            return true
        }
        const altDown = event.key === Qt.Key_Down && (event.modifiers & Qt.AltModifier)
        const plain = (event.modifiers & ~Qt.KeypadModifier) === Qt.NoModifier
        const opening = altDown || (plain && (enter || event.key === Qt.Key_Space))
        if (!opening || event.isAutoRepeat)
            return false
        if (!altDown && control.editable && listKeys.typed)
            return false
        control.popup.open()
        listKeys.heldKey = event.key
        return true
    }

    // The release of a key whose press the box took is the box's too: the toolkit's box would take
    // it for a choice of its own (and close a list just opened).
    function takeListKeyRelease(event) {
        if (event.key !== listKeys.heldKey)
            return false
        if (!event.isAutoRepeat)
            listKeys.heldKey = 0
        return true
    }

    // Drops what the person typed: the field holds the box's text again.
    function dropTyping() {
        listKeys.typed = false
        if (control.editable)
            inputField.text = control.fieldText
        control.typingDropped()
    }

    // A choice made (a row taken, or typed text entered): the box keeps the keyboard with its ring,
    // its field showing what the box holds (and following it until something is typed again). The
    // toolkit's box sets its field's text once more after it has reported Enter.
    function keepKeysAfterChoice() {
        control.dropTyping()
        Qt.callLater(control.dropTyping) // qmllint disable
        FocusKeeper.handTo(control)
    }

    // Where the open list goes, for rows `contentHeight` high in all: its height (in the list's own
    // units) and its y (the box's). Below the box, over its bottom edge by a pixel, where the whole
    // list fits there; else above it, over its top edge by a pixel, where it fits there; else on
    // the side with more room, shortened to that room. Read from the box's place in its window,
    // which the list's `place` follows while it is shown.
    function listPlacement(contentHeight) {
        const list = listPopup.rowList
        // The revision is read for its changes: the box has moved in its window.
        if (list === null || list.place.revision < 0)
            return { "height": 0, "y": control.height - 1 }
        const scale = listPopup.scale
        const belowTop = control.mapToItem(null, 0, control.height - 1).y
        const aboveBottom = control.mapToItem(null, 0, 1).y
        const roomBelow = Math.max(0, Math.floor(control.Window.height - control.popupMargin - belowTop))
        const roomAbove = Math.max(0, Math.floor(aboveBottom - control.popupMargin))
        const wanted = contentHeight * scale
        const above = wanted > roomBelow && (wanted <= roomAbove || roomAbove > roomBelow)
        const shown = Math.min(wanted, above ? roomAbove : roomBelow)
        return { "height": shown / scale,
                 "y": above ? control.mapFromItem(null, 0, aboveBottom - shown).y : control.height - 1 }
    }

    // The first ancestor that asks pop-ups to follow its scale, or null.
    function scaleAncestor() {
        for (let item = listPopup.parent; item; item = item.parent) {
            if (item["k7vComboBoxPopupFollowScale"] === true)
                return item
        }
        return null
    }

    implicitHeight: boxFontMetrics.lineSpacing + 2 * Style.smallMargin
    leftPadding: commandButton.x + commandButton.width + (commandButton.visible ? 2 : 0)
    // The field ends 2 px before the indicator, which keeps its margin from the right edge.
    rightPadding: boxIndicator.width + Style.smallMargin + 2
    topPadding: 0
    bottomPadding: 0
    font.family: Style.headingFont
    font.pixelSize: 12
    font.bold: false

    // Escape drops what the person typed, the box keeping the keyboard with its ring, and closes an
    // open list (the toolkit's box closes it as the key is let go); with nothing typed and the list
    // closed it is left to the window, which closes.
    Keys.onEscapePressed: (event) => {
        const typed = control.editable && listKeys.typed
        if (typed)
            control.dropTyping()
        event.accepted = typed && !control.popupVisible
    }
    // Text typed into the box is under way until it is taken or dropped: a list holds the order of
    // the box's row meanwhile (its open list does so too, as every row's pop-up).
    RowUse.underWay: control.editable && listKeys.typed
    onFieldTextChanged: {
        if (control.editable && !listKeys.typed && control.activeFocus)
            inputField.text = control.fieldText
    }
    Keys.onPressed: (event) => {
        if (control.takeListKey(event))
            event.accepted = true
    }
    Keys.onReleased: (event) => {
        if (control.takeListKeyRelease(event))
            event.accepted = true
    }
    // The box that lets the keys go lets its field go too: its field would keep them within the box
    // and take them itself when Tab comes back, and the box, never told of that arrival, would show
    // no ring. So every arrival reaches the box first, which hands the keys to its field for the
    // reason they came for.
    onActiveFocusChanged: {
        listKeys.typed = false
        if (!activeFocus && inputField.focus)
            inputField.focus = false
    }

    QtObject {
        id: listKeys

        // The key whose press opened the list or took a row from it, until its release.
        property int heldKey: 0
        // Whether text was typed into the field since the box got the keyboard.
        property bool typed: false
    }

    FontMetrics {
        id: boxFontMetrics

        font: control.font
    }

    K7vIconButton {
        id: commandButton

        objectName: "commandButton"
        // Tab reaches the box before the button inside it; Shift+Tab goes back to the box (the
        // toolkit's own step back passes over the box to what lies before it).
        Keys.onBacktabPressed: {
            // The box would hand the keys straight back to the button, its focused child.
            commandButton.focus = false
            control.forceActiveFocus(Qt.BacktabFocusReason) // qmllint disable type
            control.focusReason = Qt.BacktabFocusReason // qmllint disable type
        }
        anchors.left: parent.left
        anchors.leftMargin: Style.smallMargin
        anchors.verticalCenter: parent.verticalCenter
        visible: false
    }

    indicator: boxIndicator
    contentItem: inputField
    background: boxBackground
    popup: listPopup

    Text {
        id: boxIndicator

        objectName: "boxIndicator"
        x: control.width - width - Style.smallMargin
        y: (control.height - height) / 2
        text: Style.icons.caretDown
        font.family: Style.iconFont
        font.pixelSize: Math.max(1, 0.9 * control.height)
        color: control.enabled ? Style.colors.highlightColor : Style.colors.componentDisabledColor
    }

    TextInput {
        id: inputField

        objectName: "inputField"
        enabled: control.editable
        autoScroll: control.editable
        readOnly: control.pressed
        clip: true
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: control.horizontalAlignment
        inputMethodHints: control.inputMethodHints
        validator: control.validator
        selectByMouse: true
        font: control.font
        color: Style.colors.textColor
        selectionColor: Style.colors.brandColor
        selectedTextColor: Style.colors.white

        Keys.onPressed: (event) => {
            if (control.takeListKey(event))
                event.accepted = true
        }
        Keys.onReleased: (event) => {
            if (control.takeListKeyRelease(event))
                event.accepted = true
        }
        onTextEdited: listKeys.typed = true
        onEnabledChanged: text = (enabled || control.keepNotValidatedInputText) ? control.fieldText : ""

        Text {
            id: shownText

            objectName: "shownText"
            anchors.fill: parent
            visible: !control.editable
            text: control.displayText !== "" ? control.displayText : control.placeHolderText
            textFormat: Text.PlainText
            font: control.font
            color: Style.colors.textColor
            horizontalAlignment: control.horizontalAlignment
            verticalAlignment: Text.AlignVCenter
            elide: control.elide
        }
    }

    FocusMark {}

    Rectangle {
        id: boxBackground

        radius: 3
        color: Style.colors.backgroudColor
        border.width: control.visualFocus ? 2 : 1
        border.color: !control.enabled ? Style.colors.componentDisabledColor
                    : control.activeFocus ? Style.colors.highlightColor
                    : Style.colors.brandColor
    }

    delegate: ItemDelegate {
        id: row

        required property var model
        required property int index

        width: control.popupWidth
        height: control.height
        highlighted: control.highlightedIndex === index
        hoverEnabled: control.rowsFollowPointer
        clip: true
        padding: 0
        background: Item {}

        contentItem: Rectangle {
            radius: 4
            color: row.highlighted ? Style.colors.pickerHighlightColor : "transparent"

            Text {
                objectName: "rowText"
                anchors.fill: parent
                anchors.margins: Style.smallMargin
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                font: control.font
                color: Style.colors.white
                elide: control.elide
                text: {
                    const data = control.textRole === "" || Array.isArray(control.model) ? row.model.modelData
                                                                                      : row.model
                    const value = control.textRole !== "" && data !== undefined && data !== null
                                ? data[control.textRole] : data
                    return value === undefined || value === null ? "" : String(value)
                }
            }
        }
    }

    // The pop-up's list, with what it follows while it is shown: the box's place in its window and
    // the person's pointer.
    component RowList: ListView {
        readonly property ItemPlace place: ItemPlace {}
        readonly property PointerMoves pointer: PointerMoves {}
    }

    Popup {
        id: listPopup

        // The list, made at the first showing: many boxes live in list delegates and grids, and
        // most are never opened. (A cast to the inline type is null in Qt 6.4; the assignment checks
        // the type.)
        readonly property RowList rowList: rowListLoader.item // qmllint disable

        objectName: "listPopup"
        y: control.height - 1
        width: control.popupWidth
        height: rowList !== null ? rowList.implicitHeight : 0
        // Kept inside the window, at the box (`listPlacement`).
        topMargin: control.popupMargin
        bottomMargin: control.popupMargin
        leftMargin: 0
        rightMargin: 0
        padding: 0
        transformOrigin: Item.TopLeft

        onAboutToShow: {
            // A box that can be typed into hands the keyboard to its field, so that typing goes
            // there while the list is open. The field has the keys for the reason the box had them:
            // the box keeps its ring when they came by the keyboard.
            if (control.editable && control.activeFocus && !inputField.activeFocus)
                inputField.forceActiveFocus(control.focusReason)
            rowListLoader.active = true
            const ancestor = control.scaleAncestor()
            if (ancestor !== null)
                listPopup.scale = Qt.binding(() => ancestor.scale)
            const list = listPopup.rowList
            list.implicitHeight = Qt.binding(() => control.listPlacement(list.contentHeight).height)
            listPopup.y = Qt.binding(() => control.listPlacement(list.contentHeight).y)
        }
        // A closed pop-up keeps its last scale, place and height and follows nothing.
        onAboutToHide: {
            listPopup.scale = listPopup.scale
            if (listPopup.rowList !== null)
                listPopup.rowList.implicitHeight = listPopup.rowList.implicitHeight
            listPopup.y = listPopup.y
        }

        background: Rectangle {
            radius: 4
            color: Style.colors.tertiaryBackgroundColor
        }

        enter: Transition {
            NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 150 }
        }

        exit: Transition {
            NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 150 }
        }

        Loader {
            id: rowListLoader

            anchors.fill: parent
            active: false

            sourceComponent: RowList {
                id: rowList

                objectName: "rowList"
                place.item: control
                place.active: listPopup.visible
                pointer.item: control
                pointer.active: listPopup.visible
                rightMargin: 7
                boundsBehavior: Flickable.StopAtBounds
                // Rows exist only while the list is shown.
                model: listPopup.visible ? control.delegateModel : null
                currentIndex: control.highlightedIndex
                clip: true

                ScrollBar.vertical: K7vScrollBar {
                    objectName: "rowScrollBar"
                    scrollbarWidth: 2
                    policy: rowList.contentHeight > rowList.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
            }
        }

        // A frame over the list.
        Rectangle {
            objectName: "listOverlay"
            anchors.fill: parent
            radius: 4
            color: "transparent"
            border.width: 1
            border.color: Style.colors.highlightColor
        }
    }
}
