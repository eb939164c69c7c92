import QtQuick
import QtTest
import K7vShared
import "qrc:/"

// Renders the scene configuration window over a dozen channels, some of them in the scene and a few
// named and coloured groups, and saves it as "scene-window.png" in the working directory
// (scripts/screenshot).
TestCase {
    id: testCase

    name: "SceneWindowShot"
    when: windowShown

    function test_shot() {
        tryVerify(() => Groups.model.count === 17, 30000)
        const groups = [["1", "Vocals", "#00AFEF"], ["2", "Band", "#EE9D16"], ["3", "Brass", "#C29200"],
                        ["4", "Presenters", "#087829"]]
        for (const [id, name, color] of groups) {
            AppActions.GroupConfigSetRequest(id, {}, "name", name)
            AppActions.GroupConfigSetRequest(id, {}, "color", color)
        }
        AppActions.AddSceneToInventory({ "name": "Front of House", "color": "#BB0000" })
        AppActions.AddSceneToInventory({ "name": "Matinee", "color": "#0069B1" })
        const scene = ChannelStore.FindScene(Scenes.indexKey, 1)
        const channels = [["Lead Vocal", "1201", 1], ["Backing 1", "1202", 1], ["Backing 2", "1203", 1],
                          ["Guitar", "2101", 2], ["Bass", "2102", 2], ["Keys", "2103", 2],
                          ["Trumpet", "3301", 3], ["Trombone", "3302", 3], ["Host", "4001", 4],
                          ["Guest", "4002", 4], ["Spare", "", 0], ["Lectern", "5120", 0]]
        channels.forEach(([name, txId, group], index) => {
            AppActions.AddChannelToInventory({ "name": name, "txId": txId, "group": group,
                                                "frequency": 470.125 + index }, index % 3 === 2 ? [] : [scene])
        })
        const component = Qt.createComponent("qrc:/Views/SceneConfigurationWindow.qml")
        compare(component.status, Component.Ready, component.errorString())
        const window = createTemporaryObject(component, null)
        verify(window)
        window.width = 1240
        window.height = 760
        window.show()
        window.sceneId = scene
        // Past the first frames.
        wait(600)
        waitForRendering(window.contentItem)
        // Throws when the file cannot be written.
        grabImage(window.contentItem).save("scene-window.png")
    }
}
