import QtQuick
import QtTest

TestCase {
    id: testCase
    name: "AppActions"

    function test_typesAreTheirNames() {
        compare(ActionTypes.SaveSession, "SaveSession")
        compare(ActionTypes.RemoveSceneChannels, "RemoveSceneChannels")
        compare(ActionTypes.SorterConfigSetRequestAll, "SorterConfigSetRequestAll")
    }

    function test_actionReachesABoundStore_data() {
        return [
            { tag: "no parameters", raise: function() { AppActions.SaveSession() },
              type: "SaveSession", message: {} },
            { tag: "list and text", raise: function() { AppActions.RemoveSceneChannels(["c1"], "s1") },
              type: "RemoveSceneChannels", message: { "channelIds": ["c1"], "szSceneUuid": "s1" } },
            { tag: "a plain string for a list", raise: function() { AppActions.RemoveSceneChannels("c1", "s1") },
              type: "RemoveSceneChannels", message: { "channelIds": ["c1"], "szSceneUuid": "s1" } },
            { tag: "keys as declared", raise: function() { AppActions.StartTransmitterHeartbeatLogRequest("tx1", "file:///tmp/hb.csv") },
              type: "StartTransmitterHeartbeatLogRequest",
              message: { "szDeviceId": "tx1", "szfileUrlString": "file:///tmp/hb.csv" } },
            { tag: "map and variant", raise: function() { AppActions.GroupConfigSetRequest("3", {}, "name", "Drums") },
              type: "GroupConfigSetRequest",
              message: { "szId": "3", "nestedItems": {}, "szItem": "name", "value": "Drums" } }
        ]
    }

    function test_actionReachesABoundStore(data) {
        const before = actionRecorder.count
        data.raise()
        compare(actionRecorder.count, before + 1)
        compare(actionRecorder.lastType, data.type)
        compare(actionRecorder.lastType, ActionTypes[data.type])
        compare(actionRecorder.lastMessage, data.message)
    }
}
