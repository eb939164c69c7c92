import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"

// Renders a channel's sync monitor with its popup open and saves it as "sync-popup.png" in the
// working directory (scripts/screenshot). The channel "Vox" is in the channel store; its
// transmitter, heard through a test gateway, is unlinked and has another name, group and
// frequency; its receiver channel is active on a third frequency. So the popup holds the link
// notice and the name, frequency and group panels.
Rectangle {
    id: page

    readonly property string channelUuid: channelFinder.uuid

    width: 520
    height: 430
    color: Style.colors.applicationBackground

    QtObject {
        id: channelFinder

        property string uuid: ""
    }

    UiModelLiveData {
        id: channelLive

        vault: ChannelStore.channelLiveDataVault
        uuid: page.channelUuid
    }

    TxLiveData {
        id: txLive

        uuid: ""
    }

    RxChannelLiveData {
        id: rxLive
    }

    // A stand-in for the channel strip that hosts the monitor at its top right corner.
    Rectangle {
        id: strip

        x: Style.largeMargin
        y: 30
        width: 150
        height: 220
        radius: Style.mediumMargin
        color: Style.colors.secondaryBackgroundColor

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: Style.mediumMargin
            text: Attributes.getValue(channelLive.deviceAttributes[Channels.nameKey]) ?? ""
            textFormat: Text.PlainText
            color: Style.colors.textColor
            font.family: Style.headingFont
            font.pixelSize: 20
        }

        ChannelDeviceSyncMonitor {
            id: syncMonitor

            x: strip.width - width + width / 3
            y: -height / 3
            txLiveData: txLive
            rxChannelLiveData: rxLive
            uuid: page.channelUuid
            nameAttribute: channelLive.deviceAttributes[Channels.nameKey]
            groupAttribute: channelLive.deviceAttributes[Channels.groupKey]
            frequencyAttribute: channelLive.deviceAttributes[Channels.freqKey]
        }
    }

    TestCase {
        name: "SyncPopupShot"
        when: windowShown

        function test_shot() {
            Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, 4321)
            verify(TestDevices.addGateway("4711", "Stage", true))
            tryCompare(TransmitterStore.connectedGateways, "count", 1, 10000)
            verify(TestDevices.relayHeartbeat("258", "4711", -50, { "name": "Vocal", "groupMask": 4,
                                                                    "frequency": 607250, "linkId": 0 }))
            txLive.uuid = "258"
            tryVerify(() => txLive.inRange
                            && Attributes.getValue(txLive.deviceAttributes[Devices.tx.freqKey]) === 607250, 10000)

            AppActions.AddChannelToInventory({ "name": "Vox", "group": 2, "frequency": 512.05 }, [])
            const inventory = ChannelStore.channelInventory
            channelFinder.uuid = inventory.get(inventory.count - 1).modelUuid
            const attribute = (value, type) => ({ "attributeType": type, "value": value })
            ReceiverStore.channelModel.append({ "modelUuid": "shot-unit|1", "id": attribute("1", "property"),
                                                "deviceId": attribute("R1", "property"),
                                                "deviceUuid": attribute("shot-unit", "property"),
                                                "family": attribute("axientReceiver", "property"),
                                                "active": attribute(true, "status"),
                                                "frequency": attribute(606125, "config") })
            rxLive.unitUuid = "shot-unit"
            rxLive.channel = "1"
            tryCompare(syncMonitor, "visible", true)

            mouseClick(syncMonitor)
            tryCompare(syncMonitor.notificationMenu, "opened", true)
            // Past the first frames.
            wait(600)
            waitForRendering(page)
            // Throws when the file cannot be written.
            grabImage(page).save("sync-popup.png")
        }
    }
}
