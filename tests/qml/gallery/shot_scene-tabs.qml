import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// Renders the scene tab bar with four scenes, the second one selected, and saves it as
// "scene-tabs.png" in the working directory; scripts/screenshot runs it under a virtual X server
// with OpenGL.
Rectangle {
    id: shot

    width: 1000
    height: 90
    color: Style.colors.backgroudColor

    QtObject {
        id: fakeMain

        readonly property var windows: ({ "windowKey": "window", "sceneConfig": ({ "window": null }) })

        function showWindow(row) {
        }
    }

    SceneSelectionTabBar {
        id: bar

        anchors.left: parent.left
        anchors.right: parent.right
        rootWindow: fakeMain
    }

    TestCase {
        name: "SceneTabsShot"
        when: windowShown

        function test_shot() {
            AppActions.AddSceneToInventory({ "name": "Front of House", "color": "#B03A2E" })
            AppActions.AddSceneToInventory({ "name": "Stage", "color": "#1E8449" })
            AppActions.AddSceneToInventory({})
            AppActions.AddSceneToInventory({ "name": "Band", "color": "#7D3C98" })
            Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, ChannelStore.FindScene(Scenes.indexKey, 1))
            wait(600)
            waitForRendering(shot)
            grabImage(shot).save("scene-tabs.png")
        }
    }
}
