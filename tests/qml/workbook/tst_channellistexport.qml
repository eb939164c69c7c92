import QtQuick
import QtTest
import ".."
import Qt.labs.platform as Platform
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// Steps of check_channel_list_export.py, one process each: the show configuration window's Export
// and Import with the file dialog stood in for (the actions carry the file URL the dialog would have
// put in). The driver reads the written workbook with openpyxl between the steps and writes the
// garbage file the last step imports.
K7vTestCase {
    id: testCase

    readonly property Component windowComponent: Qt.createComponent("qrc:/Views/ChannelList.qml")
    readonly property var inventories: [Stores.channel.channelInventoryKey, Stores.frequency.frequencyInventoryKey]
    property var held: []

    name: "ChannelListExport"
    when: windowShown
    visible: true
    width: 200
    height: 100

    // The actions the window raises, held back here; the stand-in dialog hands them on with a file.
    Connections {
        target: AppActions.dispatcher

        function onDispatched(type, message) {
            if (type === "ImportInventory" || type === "ExportInventory")
                testCase.held.push({ "type": type, "message": message })
        }
    }

    function homeFile(name) {
        const home = String(Platform.StandardPaths.writableLocation(Platform.StandardPaths.HomeLocation))
        return home.replace(/^file:\/\//, "").replace(/\/+$/, "") + "/" + name
    }

    function fileUrl(name) {
        return "file://" + homeFile(name)
    }

    function createWindow() {
        const created = createTemporaryObject(windowComponent, null)
        verify(created, windowComponent.errorString())
        created.width = 1300
        created.height = 600
        created.show()
        tryCompare(created, "visible", true)
        return created
    }

    function names() {
        const values = []
        for (let row = 0; row < ChannelStore.channelInventory.count; ++row)
            values.push(Attributes.getValue(ChannelStore.channelInventory.get(row)[Channels.nameKey]))
        return values.sort()
    }

    // The window's button raises the action; the stand-in dialog adds the file.
    function press(win, button, file) {
        held = []
        mouseClick(findChild(win.contentItem, button))
        compare(held.length, 1)
        compare(held[0].message.inventoryIds, inventories)
        AppActions[held[0].type](fileUrl(file), held[0].message.inventoryIds)
    }

    function addShow() {
        for (const frequency of [470.125, 512.002])
            AppActions.AddFreqToInventory({ [Frequencies.freqKey]: frequency })
        AppActions.AddChannelToInventory({ "name": "Lead", "txId": "12", "frequency": 470.125, "group": 2,
                                           "rxId": "EM373-0A", "rxChannelNumber": "1" }, [])
        AppActions.AddChannelToInventory({ "name": "Bass", "txId": "13", "frequency": 512.002 }, [])
        tryCompare(ChannelStore.channelInventory, "count", 2)
    }

    function test_exportsBothSheets() {
        addShow()
        const win = createWindow()
        press(win, "exportButton", "show.xlsx")
    }

    function test_importOfGarbageKeepsEveryRow() {
        addShow()
        const win = createWindow()
        press(win, "importButton", "garbage.xlsx")
        wait(0)
        compare(names(), ["Bass", "Lead"])
        compare(Frequencies.model.count, 2)
    }

    function test_importOfTheExportRestoresTheRows() {
        AppActions.ImportInventory(fileUrl("show.xlsx"), inventories)
        tryVerify(() => JSON.stringify(names()) === JSON.stringify(["Bass", "Lead"]), 60000)
    }
}
