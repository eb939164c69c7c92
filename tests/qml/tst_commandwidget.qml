import QtQuick
import QtTest
import K7vStyle
import K7vShared
import "qrc:/"
import "qrc:/Components"
import "qrc:/Views"

// The transmitter command widget over real transmitters that test gateways relay: what its switches,
// signal bars, gateway name and battery show for the transmitter's row, the requests its switches
// raise and the frames these become at the gateway, and the RSSI monitor it asks its host for.
K7vTestCase {
    id: testCase

    readonly property string gatewayId: "88"
    readonly property string gatewayName: "Stage left"
    readonly property string farGatewayId: "89"
    readonly property string farGatewayName: "Balcony <b>rear</b> gateway"
    readonly property int sessionLinkId: 1234
    readonly property string mivoFamily: Devices.tx.mivoTransmitterFamily

    name: "MivoTransmitterCommandWidget"
    when: windowShown
    visible: true
    width: 400
    height: 300

    // A host's live object, with the function a channel strip adds to it.
    Component {
        id: txComponent

        TxLiveData {
            property int monitorRequests: 0

            function loadRssiMonitorWindow() {
                ++monitorRequests
            }
        }
    }

    Component {
        id: widgetComponent

        MivoTransmitterCommandWidget {
            width: 90
            height: 111
        }
    }

    SignalSpy {
        id: configSpy

        target: AppActions
        signalName: "SetDeviceConfigRequest"
    }

    function rowValue(txId, key, useRequested) {
        for (let row = 0; row < Transmitters.model.count; ++row) {
            const entry = Transmitters.model.get(row)
            if (entry.modelUuid === txId)
                return Attributes.getValue(entry[key], useRequested)
        }
        return undefined
    }

    // Relays a heartbeat and waits until the row shows every field of it.
    function relay(txId, fields, rssi, gateway) {
        verify(TestDevices.relayHeartbeat(txId, gateway === undefined ? gatewayId : gateway,
                                          rssi === undefined ? -60 : rssi, fields))
        tryVerify(() => {
            if (rowValue(txId, Devices.tx.inMivoRangeKey) !== true)
                return false
            for (const key in fields) {
                if (rowValue(txId, key, false) !== fields[key])
                    return false
            }
            return rssi === undefined || rowValue(txId, Devices.tx.maxRssiKey) === rssi
        }, 60000, "transmitter " + txId + " reports " + JSON.stringify(fields))
    }

    // The widget over a live object of its own for that transmitter.
    function createWidget(txId) {
        const live = createTemporaryObject(txComponent, testCase, { "uuid": txId })
        const widget = createTemporaryObject(widgetComponent, testCase, { "txLiveData": live })
        verify(widget !== null)
        waitForRendering(widget)
        configSpy.clear()
        return widget
    }

    function part(widget, objectName) {
        const found = findChild(widget, objectName)
        verify(found !== null, objectName)
        return found
    }

    function litBars(widget) {
        const bars = part(widget, "signalBars")
        let lit = 0
        const row = bars.children[0]
        for (let index = 0; index < row.children.length; ++index) {
            const bar = row.children[index]
            if (bar instanceof Rectangle && Qt.colorEqual(bar.color, bars.litBarColor))
                ++lit
        }
        return lit
    }

    function framesTo(txId) {
        return TestDevices.sentFrames(gatewayId).filter(frame => frame.kind === "frame"
                                                                 && frame.destination === Number(txId))
    }

    function initTestCase() {
        Stores.transmitter.setConfigRequest(Stores.transmitter.linkIdKey, sessionLinkId)
        verify(TestDevices.addGateway(gatewayId, gatewayName, true))
        verify(TestDevices.addGateway(farGatewayId, farGatewayName, true))
        tryCompare(TransmitterStore.connectedGateways, "count", 2, 60000)
    }

    function cleanupTestCase() {
        TestDevices.removeGateway(gatewayId)
        TestDevices.removeGateway(farGatewayId)
        tryCompare(TransmitterStore.connectedGateways, "count", 0)
    }

    function test_switches_data() {
        return [
            { tag: "on and live", txId: "501", fields: { "powerMode": 1, "muteMode": 0 },
              powerOn: true, powerEnabled: true, live: true, muteEnabled: true },
            { tag: "on and muted", txId: "502", fields: { "powerMode": 1, "muteMode": 1 },
              powerOn: true, powerEnabled: true, live: false, muteEnabled: true },
            { tag: "standby", txId: "503", fields: { "powerMode": 0, "muteMode": 0 },
              powerOn: false, powerEnabled: true, live: false, muteEnabled: false },
            { tag: "storage", txId: "504", fields: { "powerMode": 2, "muteMode": 0 },
              powerOn: false, powerEnabled: true, live: false, muteEnabled: false },
            { tag: "linked to the session", txId: "505",
              fields: { "powerMode": 1, "muteMode": 0, "linkId": 1234, "isSecured": true },
              powerOn: true, powerEnabled: true, live: true, muteEnabled: true },
            { tag: "linked elsewhere", txId: "506",
              fields: { "powerMode": 1, "muteMode": 0, "linkId": 999, "isSecured": true },
              powerOn: true, powerEnabled: false, live: true, muteEnabled: false },
            { tag: "out of range", txId: "507", fields: { "powerMode": 1, "muteMode": 0 }, outOfRange: true,
              powerOn: true, powerEnabled: false, live: true, muteEnabled: false }
        ]
    }

    function test_switches(data) {
        relay(data.txId, data.fields)
        const widget = createWidget(data.txId)
        if (data.outOfRange) {
            verify(TestDevices.setTransmitterAttributes(data.txId, { "inMivoRange": false }))
            tryCompare(widget.txLiveData, "inRange", false)
        }
        const power = part(widget, "powerSwitch")
        const mute = part(widget, "muteSwitch")
        compare([power.onText, power.offText, mute.onText, mute.offText], ["ON", "STBY", "LIVE", "MUTE"])
        compare(power.checked, data.powerOn)
        compare(power.enabled, data.powerEnabled)
        compare(mute.checked, data.live)
        compare(mute.enabled, data.muteEnabled)
        // A disabled switch takes no click.
        if (!data.powerEnabled) {
            mouseClick(power)
            mouseClick(mute)
            compare(configSpy.count, 0)
            compare(power.checked, data.powerOn)
        }
    }

    // A click requests the other mode, which the switch shows, disabled, until the transmitter
    // confirms it; the mute switch follows the confirmed power mode only. The request leaves the
    // gateway as one frame.
    function test_clickRequestsTheOtherMode_data() {
        return [
            { tag: "LIVE to MUTE", txId: "511", fields: { "powerMode": 1, "muteMode": 0 }, switchName: "muteSwitch",
              key: "muteMode", value: 1, command: "MuteModeSet", muteEnabledWhilePending: false,
              muteEnabledAfter: true },
            { tag: "MUTE to LIVE", txId: "512", fields: { "powerMode": 1, "muteMode": 1 }, switchName: "muteSwitch",
              key: "muteMode", value: 0, command: "MuteModeSet", muteEnabledWhilePending: false,
              muteEnabledAfter: true },
            { tag: "ON to STBY", txId: "513", fields: { "powerMode": 1, "muteMode": 0 }, switchName: "powerSwitch",
              key: "powerMode", value: 0, command: "PowerModeSet", muteEnabledWhilePending: true,
              muteEnabledAfter: false },
            { tag: "STBY to ON", txId: "514", fields: { "powerMode": 0, "muteMode": 0 }, switchName: "powerSwitch",
              key: "powerMode", value: 1, command: "PowerModeSet", muteEnabledWhilePending: false,
              muteEnabledAfter: true },
            { tag: "storage to ON", txId: "515", fields: { "powerMode": 2, "muteMode": 1 }, switchName: "powerSwitch",
              key: "powerMode", value: 1, command: "PowerModeSet", muteEnabledWhilePending: false,
              muteEnabledAfter: true }
        ]
    }

    function test_clickRequestsTheOtherMode(data) {
        relay(data.txId, data.fields)
        const widget = createWidget(data.txId)
        const clicked = part(widget, data.switchName)
        const mute = part(widget, "muteSwitch")
        const wasChecked = clicked.checked
        const framesBefore = framesTo(data.txId).length
        verify(clicked.enabled)

        mouseClick(clicked)
        compare(configSpy.count, 1)
        compare(Array.from(configSpy.signalArguments[0]), [mivoFamily, data.txId, {}, data.key, data.value])
        tryCompare(clicked, "enabled", false)
        compare(clicked.checked, !wasChecked)
        compare(mute.enabled, data.muteEnabledWhilePending)
        // Shown while pending: the mute switch still shows the confirmed power mode's state.
        if (data.key === "powerMode" && data.value === 0)
            compare(mute.checked, true)

        tryVerify(() => framesTo(data.txId).length > framesBefore, 60000)
        const frames = framesTo(data.txId)
        compare(frames.length, framesBefore + 1)
        compare(frames[framesBefore].command, data.command)
        compare(frames[framesBefore].payload, [data.value])

        const confirmed = {}
        confirmed[data.key] = data.value
        relay(data.txId, confirmed)
        tryCompare(clicked, "enabled", true)
        compare(clicked.checked, !wasChecked)
        compare(mute.enabled, data.muteEnabledAfter)
        compare(configSpy.count, 1)
        compare(framesTo(data.txId).length, framesBefore + 1)
    }

    function test_signalBars_data() {
        return [
            { tag: "-70 dBm", txId: "521", rssi: -70, bars: 3, toolTip: "-70dB" },
            { tag: "-95 dBm", txId: "522", rssi: -95, bars: 1, toolTip: "-95dB" },
            { tag: "-100 dBm", txId: "523", rssi: -100, bars: 0, toolTip: "-100dB" },
            { tag: "-40 dBm", txId: "524", rssi: -40, bars: 5, toolTip: "-40dB" }
        ]
    }

    function test_signalBars(data) {
        relay(data.txId, {}, data.rssi)
        const widget = createWidget(data.txId)
        const bars = part(widget, "signalBars")
        tryCompare(part(widget, "gatewayNameText"), "text", gatewayName, 60000)
        verify(bars.enabled)
        compare(bars.numberOfBars, 5)
        compare([bars.minimum, bars.maximum], [-95, -55])
        verify(Qt.colorEqual(bars.litBarColor, "#D7C0F8"))
        compare(litBars(widget), data.bars)
        compare(bars.height, 14)

        const area = part(widget, "signalBarsArea")
        compare(area.cursorShape, Qt.PointingHandCursor)
        mouseMove(area)
        const tip = area.ToolTip.toolTip
        tryCompare(tip, "visible", true)
        compare(tip.text, data.toolTip)
        mouseMove(testCase, 1, 1)
        tryCompare(tip, "visible", false)
    }

    function test_batteryAndCharge_data() {
        return [
            { tag: "29 %", txId: "531", fields: { "batteryStateOfCharge": 29 }, fill: "#E98F09", text: "29%",
              bolt: false },
            { tag: "87 %", txId: "532", fields: { "batteryStateOfCharge": 87 }, fill: "#36D936", text: "87%",
              bolt: false },
            { tag: "unknown", txId: "533", fields: { "batteryStateOfCharge": 255 }, fill: "#5D5D5D", text: "?",
              fillWidth: 0, bolt: false },
            { tag: "charging", txId: "534", fields: { "batteryStateOfCharge": 50, "chargeState": 1 }, fill: "#36D936",
              text: "50%", bolt: true, boltColour: "#E4D020" },
            { tag: "charged", txId: "535", fields: { "batteryStateOfCharge": 100, "chargeState": 2 },
              fill: "#36D936", text: "100%", bolt: true, boltColour: "#E4D020" },
            { tag: "charge failed", txId: "536", fields: { "batteryStateOfCharge": 10, "chargeState": 3 },
              fill: "#E98F09", text: "10%", bolt: true, boltColour: "#DD3131" },
            { tag: "charging out of range", txId: "537", fields: { "batteryStateOfCharge": 29, "chargeState": 1 },
              outOfRange: true, fill: "#5D5D5D", text: "29%", bolt: true, boltColour: "#5D5D5D",
              textColour: "#5D5D5D" }
        ]
    }

    function test_batteryAndCharge(data) {
        relay(data.txId, data.fields)
        const widget = createWidget(data.txId)
        if (data.outOfRange) {
            verify(TestDevices.setTransmitterAttributes(data.txId, { "inMivoRange": false }))
            tryCompare(widget.txLiveData, "inRange", false)
        }
        const battery = part(widget, "battery")
        const fill = part(battery, "chargeFill")
        const percentage = part(widget, "percentageText")
        const bolt = part(widget, "chargeBolt")
        compare(percentage.text, data.text)
        verify(Qt.colorEqual(percentage.color, data.textColour === undefined ? Style.colors.textColor
                                                                             : data.textColour))
        verify(Qt.colorEqual(fill.color, data.fill), "fill " + fill.color)
        if (data.fillWidth !== undefined)
            compare(fill.width, data.fillWidth)
        compare([battery.width, battery.height], [27, 12])
        compare(battery.noChargeFillColor, "#525252")
        compare(bolt.visible, data.bolt)
        compare(bolt.font.pixelSize, battery.height)
        if (data.bolt)
            verify(Qt.colorEqual(bolt.color, data.boltColour), "bolt " + bolt.color)
    }

    // The end-to-end check of a strip's transmitter: a relayed transmitter at 87 % and -70 dBm shows
    // as such, and a click on MUTE reaches the gateway as a transmitter frame, once.
    function test_relayedTransmitterShowsAndUnmutes() {
        relay("258", { "batteryStateOfCharge": 87, "powerMode": 1, "muteMode": 1 }, -70)
        const widget = createWidget("258")
        compare(part(widget, "percentageText").text, "87%")
        tryCompare(part(widget, "gatewayNameText"), "text", gatewayName, 60000)
        compare(litBars(widget), 3)
        const mute = part(widget, "muteSwitch")
        compare(mute.checked, false)
        const framesBefore = framesTo("258").length
        mouseClick(mute)
        tryVerify(() => framesTo("258").length > framesBefore, 60000)
        const frame = framesTo("258")[framesBefore]
        compare(frame.command, "MuteModeSet")
        compare(frame.payload, [0])
        compare(frame.linkId, sessionLinkId)
        compare(framesTo("258").length, framesBefore + 1)
    }

    // Switches at the top corners of their halves, 3 below the top; the control and battery rows
    // share what the switches and the two dividers leave.
    function test_layout() {
        relay("561", { "powerMode": 1 })
        const widget = createWidget("561")
        const power = part(widget, "powerSwitch")
        const mute = part(widget, "muteSwitch")
        compare([power.width, power.height], [29, 54])
        compare([mute.width, mute.height], [29, 54])
        const powerCorner = power.mapToItem(widget, 0, 0)
        const muteCorner = mute.mapToItem(widget, mute.width, 0)
        compare([powerCorner.x, powerCorner.y], [5, 3])
        compare([muteCorner.x, muteCorner.y], [widget.width - 5, 3])
        const controlRow = part(widget, "controlRow")
        const batteryRow = part(widget, "batteryRow")
        compare(controlRow.width, widget.width - 10)
        compare(controlRow.height, batteryRow.height)
        verify(controlRow.y > 59 && batteryRow.y > controlRow.y + controlRow.height)
        compare(batteryRow.y + batteryRow.height, widget.height)
        const bars = part(widget, "signalBars")
        compare(bars.height, Math.min(controlRow.height, 14))
        compare(bars.mapToItem(controlRow, bars.width, 0).x, controlRow.width)
    }

    // A transmitter no gateway has heard: every value is absent.
    function test_unheardTransmitter() {
        const widget = createWidget("4000")
        const power = part(widget, "powerSwitch")
        const mute = part(widget, "muteSwitch")
        compare([power.checked, power.enabled, mute.checked, mute.enabled], [false, false, false, false])
        compare(part(widget, "gatewayNameText").text, "")
        verify(!part(widget, "signalBars").enabled)
        compare(part(widget, "signalBars").value, -95)
        verify(!part(widget, "chargeBolt").visible)
        compare(part(widget, "chargeFill").width, 0)
        compare(part(widget, "percentageText").text, "?")
    }

    // Releasing the mouse on the bars asks the host for the RSSI monitor of this transmitter; disabled
    // bars (out of range, or no gateway known) ask for nothing.
    function test_barsOpenTheRssiMonitor() {
        relay("541", {}, -60)
        const widget = createWidget("541")
        const area = part(widget, "signalBarsArea")
        tryVerify(() => part(widget, "signalBars").enabled)
        mousePress(area)
        compare(widget.txLiveData.monitorRequests, 0)
        mouseRelease(area)
        compare(widget.txLiveData.monitorRequests, 1)

        verify(TestDevices.setTransmitterAttributes("541", { "inMivoRange": false }))
        tryCompare(part(widget, "signalBars"), "enabled", false)
        mouseClick(area)
        compare(widget.txLiveData.monitorRequests, 1)

        const unheard = createWidget("4001")
        mouseClick(part(unheard, "signalBarsArea"))
        compare(unheard.txLiveData.monitorRequests, 0)

        // The best gateway goes: no name, and the bars stay disabled while the transmitter is in range.
        verify(TestDevices.addGateway("90", "Short-lived", true))
        tryCompare(TransmitterStore.connectedGateways, "count", 3, 60000)
        relay("542", {}, -60, "90")
        const orphan = createWidget("542")
        tryVerify(() => part(orphan, "signalBars").enabled)
        verify(TestDevices.removeGateway("90"))
        tryCompare(part(orphan, "gatewayNameText"), "text", "")
        verify(orphan.txLiveData.inRange)
        verify(!part(orphan, "signalBars").enabled)
        mouseClick(part(orphan, "signalBarsArea"))
        compare(orphan.txLiveData.monitorRequests, 0)
    }

    // The name is that of the gateway that hears the transmitter best, plain, elided in the middle;
    // only an elided name gives a tooltip, and it gives the whole name.
    function test_bestGatewayName() {
        relay("551", {}, -80)
        const widget = createWidget("551")
        const nameText = part(widget, "gatewayNameText")
        const hover = part(widget, "gatewayNameHover")
        tryCompare(nameText, "text", gatewayName, 60000)
        verify(!nameText.truncated)
        compare(nameText.textFormat, Text.PlainText)
        compare(nameText.elide, Text.ElideMiddle)
        compare(nameText.font.pixelSize, 9)
        mouseMove(hover)
        tryVerify(() => hover.containsMouse)
        verify(!hover.ToolTip.visible)

        relay("551", {}, -50, farGatewayId)
        tryCompare(nameText, "text", farGatewayName, 60000)
        verify(nameText.truncated)
        mouseMove(hover, 2, 2)
        const tip = hover.ToolTip.toolTip
        tryCompare(tip, "visible", true)
        compare(tip.text, farGatewayName)
        compare(tip.contentItem.textFormat, Text.PlainText)
        mouseMove(testCase, 1, 1)
        tryCompare(tip, "visible", false)

        verify(TestDevices.setTransmitterAttributes("551", { "inMivoRange": false }))
        tryCompare(nameText, "enabled", false)
        verify(Qt.colorEqual(nameText.color, Style.colors.componentDisabledColor))
        compare(nameText.text, farGatewayName)
    }
}
