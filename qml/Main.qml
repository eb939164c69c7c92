import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.settings
import QuickFlux 1.1
import K7vStyle
import K7vShared
import "Components"
import "Middleware"
import "Views"

// The one window that lives for the whole run. It owns the application's actions and key bindings,
// the table of tool windows with the functions that open, raise and close them, and the chain of
// middlewares that every action of AppActions passes. Its title is the session's name, marked while
// the session is out of date. It opens maximised on the very first run and shows the quick start
// window once per version. It changes no store itself: everything goes through AppActions.
K7vWindow {
    id: rootWindow

    readonly property string homeTabShortcutString: "Ctrl+1"
    readonly property string settingsTabShortcutString: "Ctrl+2"
    readonly property string infoTabShortcutString: "Ctrl+3"
    readonly property string notesTabShortcutString: "Ctrl+4"
    readonly property string settingsTabLUShortcutString: "Ctrl+9"
    readonly property string saveAsShortcutString: "Ctrl+Shift+S"
    readonly property string altZoomInShortcutString: "Ctrl+="
    readonly property string untitledSessionFileName: qsTr("Untitled")
    readonly property string sessionOutOfDateIndicator: "*"
    readonly property Component confirmationPopup: Qt.createComponent("Components/ConfirmationPopup.qml")
    readonly property Component messagePopup: Qt.createComponent("Components/MessagePopup.qml")
    // One row per tool window; a row's `window` reads null while that window does not exist. The
    // four key names say how code that reads a row names its entries.
    readonly property var windows: ({
        "windowKey": "window",
        "sourceKey": "source",
        "saveOnCloseKey": "saveOnClose",
        "quickStartWindowKey": "quickStart",
        "connectedTransmitters": connectedTransmittersRow,
        "connectedReceivers": connectedReceiversRow,
        "gateway": gatewayRow,
        "groupControl": groupControlRow,
        "channel": channelRow,
        "mivoRssiMonitor": mivoRssiMonitorRow,
        "sceneConfig": sceneConfigRow,
        "quickStart": quickStartRow
    })

    // The session actions hold their key binding, whose text the side bar's file menu shows; the
    // other menu actions have none.
    readonly property Action newSessionAction: Action {
        text: qsTr("New")
        shortcut: rootWindow.newSessionShortcut
        onTriggered: AppActions.NewSession()
    }

    readonly property Action loadSessionAction: Action {
        text: qsTr("Open")
        shortcut: rootWindow.loadSessionShortcut
        onTriggered: {
            // The file dialog, and the session it opens, take the place of the link ID question.
            topBar.linkIdPopup.close()
            AppActions.LoadSession("")
        }
    }

    readonly property Action saveSessionAction: Action {
        text: qsTr("Save")
        shortcut: rootWindow.saveSessionShortcut
        onTriggered: AppActions.SaveSession()
    }

    readonly property Action saveAsSessionAction: Action {
        text: qsTr("Save As")
        shortcut: rootWindow.saveAsSessionShortcut
        onTriggered: AppActions.SaveAsSession("")
    }

    readonly property Action importAllAction: Action {
        text: qsTr("Import All")
        shortcut: ""
        onTriggered: AppActions.ImportInventory("", {})
    }

    readonly property Action exportAllAction: Action {
        text: qsTr("Export All")
        shortcut: ""
        onTriggered: AppActions.ExportInventory("", {})
    }

    readonly property Action applicationQuitAction: Action {
        text: qsTr("Quit")
        shortcut: ""
        onTriggered: AppActions.CloseApplication()
    }

    // The tool windows of the side bar, each with its key binding, which the file menu shows.
    readonly property Action gatewayWindowAction: Action {
        text: qsTr("Connected Gateways")
        shortcut: rootWindow.gatewayWindowShortcut
        onTriggered: rootWindow.showWindow(rootWindow.windows.gateway)
    }

    readonly property Action transmittersWindowAction: Action {
        text: qsTr("Connected Transmitters")
        shortcut: rootWindow.transmittersWindowShortcut
        onTriggered: rootWindow.showWindow(rootWindow.windows.connectedTransmitters)
    }

    readonly property Action receiversWindowAction: Action {
        text: qsTr("Connected Receivers")
        shortcut: rootWindow.receiversWindowShortcut
        onTriggered: rootWindow.showWindow(rootWindow.windows.connectedReceivers)
    }

    readonly property Action channelWindowAction: Action {
        text: qsTr("Show Configuration")
        shortcut: rootWindow.channelWindowShortcut
        onTriggered: rootWindow.showWindow(rootWindow.windows.channel)
    }

    readonly property Action groupControlWindowAction: Action {
        text: qsTr("Group Commands")
        shortcut: rootWindow.groupControlWindowShortcut
        onTriggered: rootWindow.showWindow(rootWindow.windows.groupControl)
    }

    readonly property Action quickStartWindowAction: Action {
        text: qsTr("Quick Start")
        shortcut: rootWindow.quickStartWindowShortcut
        onTriggered: rootWindow.showWindow(rootWindow.windows.quickStart)
    }

    readonly property var toolWindowActions: [gatewayWindowAction, transmittersWindowAction, receiversWindowAction,
                                              channelWindowAction, groupControlWindowAction, quickStartWindowAction]
    // The side bar's file menu, group by group in its order: the session, the inventory, the tool
    // windows, Quit.
    readonly property var fileMenuGroups: [[newSessionAction, loadSessionAction, saveSessionAction, saveAsSessionAction],
                                           [importAllAction, exportAllAction], toolWindowActions,
                                           [applicationQuitAction]]

    readonly property Action increaseScaleFactorAction: Action {
        onTriggered: AppActions.IncreaseScaleFactor()
    }

    readonly property Action decreaseScaleFactorAction: Action {
        onTriggered: AppActions.DecreaseScaleFactor()
    }

    readonly property Action openHomeTab: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.homeTabIndex)
    }

    readonly property Action openSettingsTab: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.settingsTabIndex)
    }

    readonly property Action openInfoTab: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.infoTabIndex)
    }

    readonly property Action openNotesTab: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.uiTabIndexKey, Channels.notesTabIndex)
    }

    readonly property Action lockAll: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.settingsLockKey, Channels.settingsTabLocked)
    }

    readonly property Action unlockAll: Action {
        onTriggered: AppActions.ChannelConfigSetRequestAll(Channels.settingsLockKey, Channels.settingsTabUnlocked)
    }

    readonly property Action lockUnlockSettingsTab: Action {
        onTriggered: VolatileSettings.configLocked = !VolatileSettings.configLocked
    }

    // The key bindings act while any window of the application is active.
    readonly property Shortcut newSessionShortcut: Shortcut {
        sequence: StandardKey.New
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.newSessionAction.trigger()
    }

    readonly property Shortcut loadSessionShortcut: Shortcut {
        sequence: StandardKey.Open
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.loadSessionAction.trigger()
    }

    readonly property Shortcut saveSessionShortcut: Shortcut {
        sequence: StandardKey.Save
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.saveSessionAction.trigger()
    }

    readonly property Shortcut saveAsSessionShortcut: Shortcut {
        sequence: rootWindow.saveAsShortcutString
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.saveAsSessionAction.trigger()
    }

    readonly property Shortcut gatewayWindowShortcut: Shortcut {
        sequence: "Ctrl+Shift+G"
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.gatewayWindowAction.trigger()
    }

    readonly property Shortcut transmittersWindowShortcut: Shortcut {
        sequence: "Ctrl+Shift+T"
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.transmittersWindowAction.trigger()
    }

    readonly property Shortcut receiversWindowShortcut: Shortcut {
        sequence: "Ctrl+Shift+R"
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.receiversWindowAction.trigger()
    }

    readonly property Shortcut channelWindowShortcut: Shortcut {
        sequence: "Ctrl+Shift+C"
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.channelWindowAction.trigger()
    }

    readonly property Shortcut groupControlWindowShortcut: Shortcut {
        sequence: "Ctrl+Shift+M"
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.groupControlWindowAction.trigger()
    }

    readonly property Shortcut quickStartWindowShortcut: Shortcut {
        sequence: StandardKey.HelpContents
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.quickStartWindowAction.trigger()
    }

    readonly property Shortcut increaseScaleFactorShortcut: Shortcut {
        sequences: [StandardKey.ZoomIn, rootWindow.altZoomInShortcutString]
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.increaseScaleFactorAction.trigger()
    }

    readonly property Shortcut decreaseScaleFactorShortcut: Shortcut {
        sequence: StandardKey.ZoomOut
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.decreaseScaleFactorAction.trigger()
    }

    readonly property Shortcut homeTabShortcut: Shortcut {
        sequence: rootWindow.homeTabShortcutString
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.openHomeTab.trigger()
    }

    readonly property Shortcut settingsTabShortcut: Shortcut {
        sequence: rootWindow.settingsTabShortcutString
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.openSettingsTab.trigger()
    }

    readonly property Shortcut infoTabShortcut: Shortcut {
        sequence: rootWindow.infoTabShortcutString
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.openInfoTab.trigger()
    }

    readonly property Shortcut notesTabShortcut: Shortcut {
        sequence: rootWindow.notesTabShortcutString
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.openNotesTab.trigger()
    }

    readonly property Shortcut lockAllShortcut: Shortcut {
        sequence: "Ctrl+L"
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.lockAll.trigger()
    }

    readonly property Shortcut unlockAllShortcut: Shortcut {
        sequence: "Ctrl+U"
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.unlockAll.trigger()
    }

    readonly property Shortcut settingsTabLockUnlockShortcut: Shortcut {
        sequence: rootWindow.settingsTabLUShortcutString
        context: Qt.ApplicationShortcut
        onActivated: rootWindow.lockUnlockSettingsTab.trigger()
    }

    // The scene tabs by keys, as tabs go on the desktop: the next and the previous tab, round from
    // the last to the first. They act in this window only: Tab keys in a tool window are its own.
    readonly property Shortcut nextSceneShortcut: Shortcut {
        sequences: ["Ctrl+Tab", "Ctrl+PgDown"]
        context: Qt.WindowShortcut
        onActivated: sceneSelector.selectAdjacentScene(1, true)
    }

    readonly property Shortcut previousSceneShortcut: Shortcut {
        sequences: ["Ctrl+Shift+Tab", "Ctrl+PgUp"]
        context: Qt.WindowShortcut
        onActivated: sceneSelector.selectAdjacentScene(-1, true)
    }

    // A row of the window table. `window` is a guarded reference: it reads null again as soon as
    // the window object has been destroyed, however that happened.
    component WindowRow: QtObject {
        property QtObject window: null
        readonly property bool saveOnClose: false
        // The window's file, relative to this one.
        required property string source
    }

    // The names of the rows of `windows`, in table order.
    function windowRowNames() {
        return Object.keys(windows).filter(name => typeof windows[name] === "object")
    }

    // Opens the window of one row of `windows`, or brings it forward when it exists. Callers may
    // set properties on the row's window afterwards. It gets the keyboard unless `activate` is false
    // (windows brought back at start-up leave it with the main window).
    function showWindow(windowData, activate) {
        if (Utils.isValueValid(windowData.window)) {
            raiseWindow(windowData.window)
            return
        }
        const component = Qt.createComponent(windowData.source)
        if (component.status !== Component.Ready) {
            console.warn("Unable to open the window " + windowData.source + ": " + component.errorString())
            return
        }
        // A new tool window opens over this one, leaving the title bars of those open in sight.
        const open = windowRowNames().map(name => windows[name].window).filter(other => Utils.isValueValid(other))
        // A tool window, transient for this one: it stays in front of it, as tool windows do on the
        // desktop, yet moves and closes on its own. (The platform tells the window manager of a
        // transient parent only for tool windows and dialogs, not for plain windows.)
        const window = component.createObject(null, { "placementAnchor": rootWindow, "cascadeAfter": open,
                                                       "flags": Qt.Tool, "transientParent": rootWindow,
                                                       "toolWindow": true })
        if (!Utils.isValueValid(window)) {
            console.warn("Unable to create the window " + windowData.source + ": " + component.errorString())
            return
        }
        windowData.window = window
        // A closed tool window is gone; the next request builds a fresh one. A window that refuses
        // its close stays as it is.
        window.closing.connect(close => {
            if (close.accepted)
                window.destroy()
        })
        // The window the person opened gets the keyboard.
        if (activate === false)
            window.showAsLeft()
        else
            window.showActivated()
    }

    // Brings an open tool window back to the person, with the keys typed from now on.
    function raiseWindow(window) {
        if (window.visibility === Window.Minimized) {
            window.showNormal()
            return
        }
        window.activateWithKeys()
    }

    function closeWindow(windowData) {
        if (Utils.isValueValid(windowData.window))
            windowData.window.destroy()
    }

    // A question or a message for a middleware, used once: the caller sets its size, texts and
    // buttons, connects its signals and shows it. It belongs to `ownerWindow` when given, else to the
    // window the person acts in (this one when no other has the keyboard), and stands over its
    // middle. However it closes, that window is made active again and the control that had the keys
    // gets them back (K7vDialogPopup).
    function createDialog(component, ownerWindow) {
        const popup = component.createObject(rootWindow.contentItem)
        const owner = ownerWindow ? ownerWindow : AppStore.AskingWindow(rootWindow)
        popup.transientParent = owner
        popup.widthChanged.connect(() => popup.centerOn(owner))
        popup.heightChanged.connect(() => popup.centerOn(owner))
        popup.centerOn(owner)
        popup.closing.connect(() => popup.destroy())
        return popup
    }

    // Writes which tool windows to reopen and the version that ran, as the window's end does.
    function keepStartupStates() {
        for (const name of windowRowNames()) {
            const row = windows[name]
            startupStates.setValue(name, row.saveOnClose && Utils.isValueValid(row.window))
        }
        // The version shares its key with the quick start row and is written last, so it wins.
        startupStates.setValue(windows.quickStartWindowKey, AppStore.VersionFull)
    }

    // What the close of the application writes, written as the run ends and before anything waits:
    // a run that must then end at once (a device's start that does not end) loses none of it.
    function keepWhatACloseWrites() {
        for (const name of windowRowNames()) {
            const window = windows[name].window
            if (Utils.isValueValid(window))
                window.keepPlace()
        }
        rootWindow.keepPlace()
        keepStartupStates()
    }

    // A question with its answers (ConfirmationPopup), made by createDialog.
    function createConfirmationPopup(ownerWindow) {
        return createDialog(confirmationPopup, ownerWindow)
    }

    // A message with one button (MessagePopup), made by createDialog.
    function createMessagePopup(ownerWindow) {
        return createDialog(messagePopup, ownerWindow)
    }

    // The session file's name without its folder, or "Untitled" when there is no session file.
    function getSessionName() {
        const fileName = Attributes.getValue(Stores.application.attributes[Stores.application.sessionFileKey])
        if (!Utils.isValueValid(fileName) || String(fileName) === "")
            return untitledSessionFileName
        const path = String(fileName)
        return path.substring(path.lastIndexOf("/") + 1)
    }

    settingsCategory: "MainWindow"
    // Messages raised while the views load stay unseen.
    noticesEnabled: false
    // Every side bar button in sight (the bar gives them their smallest heights), with the window
    // manager's frame within a 1280 × 720 screen at 125 % (1024 × 576).
    minimumWidth: 660
    minimumHeight: 520
    // A new window opens as tall as before; only a small screen makes it shorter.
    defaultHeight: 640
    title: getSessionName() + (AppStore.isSessionOutOfDate ? sessionOutOfDateIndicator : "")

    Component.onCompleted: {
        // Shown once the window has its stored place and size (set as it completed): a window shown
        // before would be mapped at its minimum size and then jump there. Maximised on the very
        // first run, and whenever the last run left it so.
        if (startupStates.firstInstance || storedMaximised()) {
            rootWindow.visibility = Window.Maximized
            startupStates.firstInstance = false
        } else {
            rootWindow.show()
        }
        // The tool windows open over the main window.
        for (const name of windowRowNames()) {
            if (String(startupStates.value(name, false)) === "true")
                showWindow(windows[name], false)
        }
        if (String(startupStates.value(windows.quickStartWindowKey, "")) !== AppStore.VersionFull)
            showWindow(windows.quickStart)
        noticesEnabled = true
    }

    Component.onDestruction: keepStartupStates()

    Connections {
        target: AppStore

        function onRunEnding() {
            rootWindow.keepWhatACloseWrites()
        }
    }

    // Whether the application ran before, which tool windows to reopen and which version ran last.
    Settings {
        id: startupStates

        property bool firstInstance: true

        category: "windowStartupStates"
    }

    WindowRow {
        id: connectedTransmittersRow

        source: "Views/ConnectedTransmitterList.qml"
    }

    WindowRow {
        id: connectedReceiversRow

        source: "Views/ConnectedReceiversList.qml"
    }

    WindowRow {
        id: gatewayRow

        source: "Views/GatewayList.qml"
    }

    WindowRow {
        id: groupControlRow

        source: "Views/GroupControlWindow.qml"
    }

    WindowRow {
        id: channelRow

        source: "Views/ChannelList.qml"
    }

    WindowRow {
        id: mivoRssiMonitorRow

        source: "Views/TransmitterMivoRssiMonitor.qml"
    }

    WindowRow {
        id: sceneConfigRow

        source: "Views/SceneConfigurationWindow.qml"
    }

    WindowRow {
        id: quickStartRow

        source: "Views/QuickStartWindow.qml"
    }

    MiddlewareList {
        applyTarget: AppActions

        ApplicationMiddleware {
            objectName: "applicationMiddleware"
            mainWindow: rootWindow
        }

        TransmitterMiddleware {
            objectName: "transmitterMiddleware"
            mainWindow: rootWindow
        }

        ChannelMiddleware {
            objectName: "channelMiddleware"
            mainWindow: rootWindow
        }

        FrequencyMiddleware {
            objectName: "frequencyMiddleware"
            mainWindow: rootWindow
        }

        ReceiverMiddleware {
            objectName: "receiverMiddleware"
            mainWindow: rootWindow
        }
    }

    TopBar {
        id: topBar

        objectName: "topBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52
        rootWindow: rootWindow
    }

    SideBar {
        id: sidebar

        objectName: "sidebar"
        // Read (and reached by Tab) before the header right of it, drawn over the header's left end.
        z: 1
        anchors.top: topBar.bottom
        // The scene tab bar's separator height.
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: 73
        radius: 10
        rootWindow: rootWindow
    }

    // Under the top bar: the scene tabs across the whole width, with the header controls over their
    // right end.
    Rectangle {
        id: applicationHeader

        objectName: "applicationHeader"
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: sceneSelector.implicitHeight
        color: Style.colors.backgroudColor

        SceneSelectionTabBar {
            id: sceneSelector

            objectName: "sceneSelector"
            anchors.fill: parent
            leftTabMargin: sidebar.width + 10
            rightTabMargin: applicationHeaderTabAndControls.width
            tabWidth: 150
            selectedTabWidth: 160
            tabHeight: 37
            selectedTabHeight: 45
            tabSpacing: 5
            scrollBarThickness: 8
            separatorHeight: 8
            rootWindow: rootWindow
        }

        RowLayout {
            id: applicationHeaderTabAndControls

            // Below the separator, down to the tab bar's scroll bar when it shows one.
            readonly property real buttonHeight: sceneSelector.implicitHeight - sceneSelector.separatorHeight
                                                 - (sceneSelector.scrollBar.visible ? sceneSelector.scrollBar.scrollbarWidth
                                                                                    : 0)

            objectName: "applicationHeaderTabAndControls"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.topMargin: sceneSelector.separatorHeight
            anchors.bottom: parent.bottom
            spacing: 0

            ChannelStripGlobalTabBar {
                objectName: "globalTabBar"
                Layout.alignment: Qt.AlignTop
                radiusAlignment: Qt.AlignBottom
                radius: 0
                tabButtonWidth: 78
                tabButtonHeight: applicationHeaderTabAndControls.buttonHeight
                tabButtonIconSize: 23
                tabButtonRadius: 12
                tabButtonColor: Style.colors.tabButtonColor
                borderWidth: 10
            }

            K7vTabButton {
                id: hideRxPanelButton

                objectName: "hideRxPanelButton"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 70
                Layout.preferredHeight: applicationHeaderTabAndControls.buttonHeight
                text: Stores.channel.hideReceiverPanel ? Style.icons.showRx : Style.icons.hideRx
                toolTip: Stores.channel.hideReceiverPanel ? qsTr("Show Receiver Panels") : qsTr("Hide Receiver Panels")
                font.family: Style.k7vIconFont
                font.pixelSize: 42
                tabBackground.radiusAlignment: Qt.AlignBottom
                tabBackground.radius: 15
                tabBackground.color: Style.colors.applicationBackground
                onClicked: Stores.channel.setConfigRequest(Stores.channel.hideReceiverPanelKey,
                                                           !Stores.channel.hideReceiverPanel)
            }

            K7vTabButton {
                id: sortChannelsButton

                objectName: "sortChannelsButton"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: 70
                Layout.preferredHeight: applicationHeaderTabAndControls.buttonHeight
                Layout.leftMargin: Style.mediumMargin
                Layout.rightMargin: Style.mediumMargin
                enabled: !channelStripSortPanel.opened
                text: Style.icons.panelSort
                toolTip: qsTr("Sort Channel Grid")
                disabledColor: Style.colors.iconColor
                font.family: Style.k7vIconFont
                font.pixelSize: 42
                tabBackground.radiusAlignment: Qt.AlignBottom
                tabBackground.radius: 15
                tabBackground.color: Style.colors.tabButtonColor

                onClicked: channelStripSortPanel.visible = true

                ChannelStripsSortPanel {
                    id: channelStripSortPanel

                    objectName: "channelStripSortPanel"
                    x: sortChannelsButton.width - width
                    y: sortChannelsButton.height + 2 * Style.mediumMargin
                    visible: false
                }
            }
        }
    }

    MainGridView {
        id: mainContentView

        objectName: "mainContentView"
        anchors.left: sidebar.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.top: applicationHeader.bottom
        anchors.topMargin: 10
        anchors.bottom: parent.bottom
        backgroundRadius: 15
        rootWindow: rootWindow
    }
}
