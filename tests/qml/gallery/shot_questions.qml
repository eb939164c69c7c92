import QtQuick
import QtTest
import Qt.labs.settings
import K7vStyle
import K7vShared
import K7vViewHelpers
import "qrc:/"
import ".."

// Renders two questions of the running application as a person opens them by keys: Show
// Configuration's delete button and a Group Commands button, each reached by Tab and pressed with
// Space, on the real stores with a gateway and a transmitter. Each question is a window of its own:
// it is grabbed as it opens, its keys on its default button, and shown on the page as an image.
// Saves "questions.png" in the working directory (scripts/screenshot).
Rectangle {
    id: page

    property var main: null

    width: 1060
    height: 330
    color: Style.colors.applicationBackground

    component Caption: Text {
        color: Style.colors.textColor
        font.family: Style.headingFont
        font.pixelSize: 16
    }

    Settings {
        id: startupStates

        category: "windowStartupStates"
    }

    LinkedSession {
        id: linkedSession
    }

    Row {
        x: Style.largeMargin
        y: Style.largeMargin
        spacing: 2 * Style.largeMargin

        Column {
            spacing: Style.smallMargin

            Caption {
                text: "Show Configuration: a row's delete button, Space"
            }

            Image {
                id: deleteImage

                cache: false
            }
        }

        Column {
            spacing: Style.smallMargin

            Caption {
                text: "Group Commands: group 1's ON, Space"
            }

            Image {
                id: groupImage

                cache: false
            }
        }
    }

    TestCase {
        name: "QuestionsShot"
        when: windowShown

        function openTool(row) {
            page.main.showWindow(page.main.windows[row])
            const window = page.main.windows[row].window
            tryCompare(window, "active", true)
            tryVerify(() => window.activeFocusItem !== null && window.activeFocusItem !== window.contentItem)
            return window
        }

        // The first item named `name` below `root` that is shown and enabled.
        function findShown(root, name) {
            for (let i = 0; root && i < root.children.length; ++i) {
                const child = root.children[i]
                if (child.objectName === name && child.visible && child.enabled)
                    return child
                const found = findShown(child, name)
                if (found !== null)
                    return found
            }
            return null
        }

        // Opens the question from `row`'s control `opener` by Space, grabs it and closes it by Escape.
        function shootQuestion(row, opener, fileName, image) {
            const window = openTool(row)
            tryVerify(() => findShown(window.contentItem, opener) !== null, undefined, opener)
            const control = findShown(window.contentItem, opener)
            if (control.activeFocusOnTab)
                control.forceActiveFocus(Qt.TabFocusReason)
            else
                verify(FocusKeeper.focusFirstStop(control))
            keyClick(Qt.Key_Space)
            tryVerify(() => FocusKeeper.keysWindow !== null && FocusKeeper.keysWindow !== window
                            && FocusKeeper.keysWindow.activeFocusItem !== null, undefined, "the question has the keys")
            const question = FocusKeeper.keysWindow
            wait(600)
            waitForRendering(question.contentItem)
            grabImage(question.contentItem).save(fileName)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !question.visible)
            page.main.closeWindow(page.main.windows[row])
            image.source = "file:///proc/self/cwd/" + fileName
            tryCompare(image, "status", Image.Ready)
        }

        function test_shot() {
            startupStates.setValue("firstInstance", false)
            startupStates.setValue("quickStart", AppStore.VersionFull)
            verify(TestDevices.addGateway("4400", "Stage left", true))
            tryCompare(TransmitterStore.connectedGateways, "count", 1)
            verify(TestDevices.relayHeartbeat("17", "4400", -60, { "name": "Vox" }))
            verify(linkedSession.start())
            for (let slot = 1; slot <= 3; ++slot)
                AppActions.AddChannelToInventory({ "slotIndex": slot, "name": ["Lead Vox", "Guitar", "Keys"][slot - 1],
                                                   "group": 1, "txId": slot === 1 ? "17" : "" }, [])
            const component = Qt.createComponent("qrc:/Main.qml")
            compare(component.status, Component.Ready, component.errorString())
            page.main = createTemporaryObject(component, null)
            page.main.width = 1024
            page.main.height = 576
            page.main.requestActivate()
            tryCompare(page.main, "active", true)
            shootQuestion("channel", "delegateDeleteButton", "questions-delete.png", deleteImage)
            shootQuestion("groupControl", "broadcastButton", "questions-group.png", groupImage)
            page.main.close()
            page.Window.window.requestActivate()
            wait(300)
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page).save("questions.png")
            verify(TestDevices.removeGateway("4400"))
        }
    }
}
