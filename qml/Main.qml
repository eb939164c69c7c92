import QtQuick
import QtQuick.Window

// The main window, bare until the views arrive.
Window {
    id: mainWindow

    width: 1280
    height: 800
    visible: true
    title: AppStore ? "Tessaphon " + AppStore.VersionFull : "Tessaphon"
}
