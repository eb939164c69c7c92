import QtQuick
import QtQuick.Controls
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Views"

// Renders the legacy grid element at 240 by 400 four times, once on each tab (home, settings, info,
// notes), for channels in group 3 with a transmitter in range and an active Axient receiver channel,
// and checks the slot strip and the tab colours in the grabbed pixels. Saves "grid-element.png" in
// the working directory (scripts/screenshot).
Rectangle {
    id: page

    readonly property string txId: "4711"
    readonly property string rxUnit: "shot-unit"
    readonly property string rxChannel: "1"
    readonly property string groupColor: "#C0392B"
    readonly property int sessionLinkId: 1234
    readonly property int tileWidth: 240
    readonly property int tileHeight: 400
    property var channelIds: []

    width: tiles.width + 4 * Style.largeMargin
    height: tiles.height + 4 * Style.largeMargin
    color: Style.colors.applicationBackground

    Row {
        id: tiles

        x: 2 * Style.largeMargin
        y: 2 * Style.largeMargin
        spacing: 2 * Style.largeMargin

        Repeater {
            id: tileRepeater

            model: page.channelIds

            GridElement {
                required property string modelData

                width: page.tileWidth
                height: page.tileHeight
                channelId: modelData
            }
        }
    }

    TestCase {
        name: "GridElementShot"
        when: windowShown

        function attribute(value, type, extra) {
            return Object.assign({ "attributeType": type || "status", "value": value }, extra || {})
        }

        function sameColour(pixel, expected) {
            const wanted = Qt.color(expected)
            return Math.abs(pixel.r - wanted.r) <= 0.02 && Math.abs(pixel.g - wanted.g) <= 0.02
                    && Math.abs(pixel.b - wanted.b) <= 0.02
        }

        function addRows() {
            const tx = { "modelUuid": page.txId, "id": attribute(page.txId, "property"),
                         "family": attribute("mivoTransmitter", "property"), "rowSelected": false,
                         "inMivoRange": attribute(true), "isSecured": attribute(true, "property"),
                         "linkId": attribute(page.sessionLinkId, "config"), "name": attribute("Lead Vox", "config"),
                         "powerMode": attribute(1, "config"), "muteMode": attribute(0, "config"),
                         "batteryStateOfCharge": attribute(72), "chargeState": attribute(1),
                         "heartbeatCounter": attribute(12), "productId": attribute(3, "property"),
                         "firmwareVersion": attribute("2.4.1", "property"), "rfModelChannel": attribute(4, "config"),
                         "audioMicGain": attribute(6, "config", { "valueMin": -12, "valueMax": 21, "valueStep": 1 }),
                         "paPowerCount": attribute(3, "property"), "paPowerLevel1": attribute(2, "property"),
                         "paPowerLevel2": attribute(10, "property"), "paPowerLevel3": attribute(50, "property"),
                         "paPowerSelected": attribute(2, "config"), "groupMask": attribute(4, "config"),
                         "frequency": attribute(607250, "config") }
            Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, page.sessionLinkId)
            TransmitterStore.connectedTransmitters.append(tx)
            const antenna = bitmap => ({ "rssiLedBitmap": attribute(bitmap) })
            ReceiverStore.channelModel.append({
                "modelUuid": page.rxUnit + "|" + page.rxChannel, "id": attribute(page.rxChannel, "property"),
                "deviceUuid": attribute(page.rxUnit, "property"), "family": attribute("axientReceiver", "property"),
                "active": attribute(true), "channelQuality": attribute(4), "antennaStatus": attribute("BB"),
                "antennas": [antenna(15), antenna(7)], "audioLedBitmap": attribute(31),
                "channelName": attribute("VOX 1", "config", { "lengthMax": 8 }),
                "audioGain": attribute(12, "config", { "valueMin": -18, "valueMax": 42, "valueStep": 1 }),
                "frequency": attribute(607250, "config") })
            ReceiverStore.unitModel.append({ "modelUuid": page.rxUnit, "family": attribute("axientReceiver", "property") })
            AppActions.GroupConfigSetRequest("3", {}, "color", page.groupColor)
            AppActions.NoteConfigSetRequest(Notes.txInventoryIdKey, page.txId, Notes.textKey,
                                            "Spare batteries in the green case.\nCheck the mic tape before the second act.")
            const ids = []
            for (let tab = 0; tab < 4; ++tab) {
                const inventory = ChannelStore.channelInventory
                AppActions.AddChannelToInventory({}, [])
                const id = inventory.get(inventory.count - 1).modelUuid
                // The receiver's device id first: setting it links the channel to no unit.
                const values = { "rxId": "AXT-1", "name": "Lead Vox", "txId": page.txId, "group": 3,
                                 "frequency": 607.25, "rxUuid": page.rxUnit, "rxChannelNumber": page.rxChannel,
                                 "uiTabIndex": tab, "settingsLock": tab !== 1 }
                for (const key in values)
                    AppActions.ChannelConfigSetRequest(id, key, values[key])
                ids.push(id)
            }
            page.channelIds = ids
        }

        function test_shot() {
            tryVerify(() => Groups.model.count === 17, 30000)
            addRows()
            tryCompare(tileRepeater, "count", 4)
            wait(600)
            waitForRendering(page)
            const image = grabImage(page)
            for (let tab = 0; tab < 4; ++tab) {
                const left = tiles.x + tab * (page.tileWidth + tiles.spacing)
                const top = tiles.y
                const strip = image.pixel(left + 20, top + 13)
                verify(sameColour(strip, page.groupColor), "strip of tile " + tab + ": " + strip)
                // The tab row: 5 + 393 - 337 down to the panel, then the header and the name rows.
                const tabTop = top + 5 + 393 - 337 + Math.ceil(0.0528 * 337 + 0.08 * 337) + 2
                for (let button = 0; button < 4; ++button) {
                    const pixel = image.pixel(left + 2 + button * 60 + 8, tabTop)
                    verify(sameColour(pixel, button === tab ? "#262626" : "#202020"),
                           "tab " + button + " of tile " + tab + ": " + pixel)
                }
            }
            // Throws when the file cannot be written.
            image.save("grid-element.png")
        }
    }
}
