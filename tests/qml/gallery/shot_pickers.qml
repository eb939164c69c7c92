import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import "qrc:/"
import "qrc:/Components"

// Renders the pickers, in-place editors, toast and question dialogs and saves them as
// "pickers.png" in the working directory (scripts/screenshot). The dialogs are windows of their
// own: each is grabbed on its own first and shown on the page as an image.
Rectangle {
    id: page

    width: 1000
    height: 640
    color: Style.colors.applicationBackground

    component Caption: Text {
        color: Style.colors.textColor
        font.family: Style.headingFont
        font.pixelSize: 18
    }

    component Note: Text {
        color: Style.colors.placeHolderTextColor
        font.family: Style.paragraphFont
        font.pixelSize: 12
    }

    Column {
        id: pickers

        x: Style.largeMargin
        y: Style.largeMargin
        width: 420
        spacing: Style.mediumMargin

        Caption {
            text: "Combo boxes"
        }

        Row {
            spacing: Style.mediumMargin

            Column {
                spacing: Style.smallMargin

                Note {
                    text: "placeholder"
                }

                K7vComboBox {
                    width: 130
                    height: 26
                    model: []
                    placeHolderText: "Sort role"
                }
            }

            Column {
                spacing: Style.smallMargin

                Note {
                    text: "editable, command button"
                }

                K7vComboBox {
                    id: editableBox

                    width: 150
                    height: 26
                    editable: true
                    model: ["470.100 MHz"]
                    commandButton.visible: true
                    commandButton.text: Style.icons.cog
                    commandButton.font.family: Style.iconFont
                    commandButton.font.pixelSize: 12
                }
            }

            Column {
                spacing: Style.smallMargin

                Note {
                    text: "open, zoomed 1.2"
                }

                Item {
                    readonly property bool k7vComboBoxPopupFollowScale: true

                    width: 120
                    height: 26
                    scale: 1.2
                    transformOrigin: Item.TopLeft

                    K7vComboBox {
                        id: openBox

                        width: 120
                        height: 26
                        currentIndex: 2
                        model: ["Standby", "On", "Storage", "Reset", "Low battery", "Mute", "Live"]
                    }
                }
            }
        }

        Row {
            spacing: Style.mediumMargin

            Column {
                spacing: Style.smallMargin

                Note {
                    text: "frequency"
                }

                FreqComboBox {
                    width: 130
                    height: 26
                    currentFrequency: 470.1
                }
            }

            Column {
                spacing: Style.smallMargin

                Note {
                    text: "group"
                }

                GroupComboBox {
                    width: 130
                    height: 26
                    groupNumber: 3
                }
            }
        }

        Item {
            width: 1
            height: 140
        }

        Caption {
            text: "Editable text"
        }

        Grid {
            columns: 2
            columnSpacing: Style.mediumMargin
            rowSpacing: Style.smallMargin
            verticalItemAlignment: Grid.AlignVCenter

            Note { text: "display" }
            EditableText {
                width: 220
                height: 36
                displayText: "Lead vocal"
            }

            Note { text: "placeholder" }
            EditableText {
                width: 220
                height: 36
                placeHolderText: "Channel name"
            }

            Note { text: "selected list cell" }
            EditableText {
                id: selectedCell

                width: 220
                height: 36
                isListComponent: true
                displayText: "Drums"
            }

            Note { text: "editing, refused input" }
            EditableText {
                id: editingCell

                width: 220
                height: 36
                isListComponent: true
                displayText: "3"
                validator: IntValidator { bottom: 1 }
            }

            Note { text: "entry field" }
            Rectangle {
                width: 220
                height: 36
                radius: 5
                color: Style.colors.secondaryBackgroundColor

                EntryTextField {
                    width: parent.width
                    placeholderText: "New channel"
                }
            }
        }
    }

    Column {
        x: 470
        y: Style.largeMargin
        spacing: Style.mediumMargin

        Caption {
            text: "Dialogs"
        }

        Image {
            id: confirmationImage

            cache: false
        }

        Image {
            id: messageImage

            cache: false
        }
    }

    Item {
        id: toastArea

        x: 470
        y: page.height - 120
        width: 500
        height: 100

        K7vToast {
            id: toast
        }
    }

    ConfirmationPopup {
        id: confirmation

        width: 500
        title.text: "Save changes?"
        message.text: "The session \"Festival stage\" has unsaved changes. Save them before opening another session?"
        acceptButtonText: "Save"
        rejectButtonText: "Discard"
        cancelButtonText: "Cancel"
        askAgain: true
    }

    MessagePopup {
        id: messageDialog

        width: 450
        message.text: "The transmitter list was exported."
    }

    TestCase {
        name: "PickersShot"
        when: windowShown

        // A file in the working directory, as an image URL.
        function workingFile(name) {
            return "file:///proc/self/cwd/" + name
        }

        function grabDialog(dialog, fileName, image) {
            dialog.show()
            tryCompare(dialog, "visible", true)
            wait(300)
            waitForRendering(dialog.contentItem)
            grabImage(dialog.contentItem).save(fileName)
            dialog.close()
            image.source = workingFile(fileName)
            tryCompare(image, "status", Image.Ready)
        }

        function test_shot() {
            AppActions.GroupConfigSetRequest("3", {}, Groups.nameKey, "Drums")
            grabDialog(confirmation, "pickers-confirmation.png", confirmationImage)
            grabDialog(messageDialog, "pickers-message.png", messageImage)

            // One editor at a time holds the focus; the selected cell is set by hand, as hosts may.
            editingCell.forceActiveFocus()
            keyClick(Qt.Key_0)
            selectedCell.state = "selected"
            editableBox.inputText.text = "470.100"
            toast.setEnabled(true)
            toast.show("Zoom: 120%", 10000)
            openBox.popup.open()
            tryCompare(openBox.popup, "opened", true)
            wait(400)
            waitForRendering(page)
            grabImage(page).save("pickers.png")
        }
    }
}
