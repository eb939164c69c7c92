import QtQuick
import QtTest
import K7vShared
import "qrc:/"
import "qrc:/Components"

// With "--no-shadow" the scene tabs keep their shadows, which are part of their shape; only the raised
// look of the edit and "+" buttons goes.
K7vTestCase {
    id: testCase

    name: "SceneSelectionTabBarNoShadow"
    when: windowShown
    visible: true
    width: 800
    height: 120

    QtObject {
        id: fakeMain

        readonly property var windows: ({ "windowKey": "window", "sceneConfig": ({ "window": null }) })

        function showWindow(row) {
        }
    }

    Component {
        id: barComponent

        SceneSelectionTabBar {
            width: 800
            rootWindow: fakeMain
        }
    }

    function test_tabShadowsStay() {
        AppActions.NewSession()
        AppActions.AddSceneToInventory({ "name": "Stage" })
        const stage = ChannelStore.FindScene(Scenes.indexKey, 0)
        Stores.channel.setConfigRequest(Stores.channel.selectedSceneKey, stage)
        const bar = createTemporaryObject(barComponent, testCase)
        waitForRendering(bar)
        const selected = findChild(bar, "sceneTab_" + stage)
        const other = findChild(bar, "sceneTab_" + Scenes.allChannelsUuid)
        compare(findChild(selected, "bodyShadow").visible, true)
        compare(findChild(selected, "rightShadow").visible, true)
        compare(findChild(selected, "separatorShadow").visible, false)
        compare(findChild(other, "bodyShadow").visible, true)
        compare(findChild(other, "separatorShadow").visible, true)
        compare(findChild(other, "rightShadow").visible, false)
        compare(findChild(findChild(selected, "editButton"), "buttonShadow").visible, false)
        compare(findChild(findChild(bar, "addSceneButton"), "buttonShadow").visible, false)
    }
}
