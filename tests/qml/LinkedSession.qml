import QtQml
import Qt.labs.platform as Platform
import K7vShared
import "qrc:/"

// Gives a test of the main window a fresh session that has a session link ID and is up to date:
// without a link ID the top bar keeps its link ID popup open and modal, and it would take the input
// meant for the window. The link ID goes to the transmitter store as the top bar's panel sends it;
// the session is then saved once, into the run's own home folder, and left without a file, so the
// window shows it as a new "Untitled" session. Call it while no main window (no middleware chain)
// exists, so that the actions reach the stores directly.
QtObject {
    readonly property string linkId: "4321"
    readonly property string sessionUrl: String(Platform.StandardPaths.writableLocation(
                                                    Platform.StandardPaths.HomeLocation)).replace(/\/+$/, "")
                                         + "/linked-session.tps"

    // True when the session came out as described.
    function start() {
        AppActions.NewSession()
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, linkId)
        AppActions.SaveAsSession(sessionUrl)
        Stores.application.setConfigRequest(Stores.application.sessionFileKey, "")
        return String(Attributes.getValue(Stores.transmitter.attributes[Stores.transmitter.linkIdKey])) === linkId
                && !AppStore.isSessionOutOfDate && !AppStore.HasActiveSessionFile()
    }
}
