pragma Singleton
import QtQml
import K7vShared

// The scene records as the views see them. The built-in scene "allChannels" shows every channel.
QtObject {
    readonly property string idKey: Stores.modelIdKey
    readonly property string nameKey: "name"
    readonly property string colorKey: "color"
    // The position of the scene's tab, from 0.
    readonly property string indexKey: "sceneIndex"
    readonly property string channelsKey: "channels"
    readonly property string allChannelsUuid: "allChannels"

    // Empty while the scene has no index; a scene without a name is shown by its number.
    function createDisplayText(nIndexNumber, sSceneName) {
        if (!Utils.isValueValid(nIndexNumber))
            return ""
        if (!Utils.isValueValid(sSceneName) || sSceneName === "")
            return qsTr("Scene ") + nIndexNumber
        return sSceneName
    }
}
