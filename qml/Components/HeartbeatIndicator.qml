import QtQuick
import K7vStyle
import K7vShared

// A round lamp that flashes to `onColor` whenever `trigger` changes and fades back to `offColor`
// over `offTime` ms; a change to an absent value switches it off at once. The flash is a disc of
// `onColor` over the lamp whose opacity falls from whole to clear, which mixes the two colours as a
// linear colour fade does. A fade of a second and more moves in the steps of the shared fade clock,
// a shorter one as an ordinary animation. A step sets one number per lamp and makes no object:
// hundreds of lamps step together, and colour values made at every step would keep the script
// engine's collector busy over the whole scene.
Item {
    id: indicator

    property int offTime: 30
    property string offColor: "#000000"
    property string onColor: Style.colors.greenLEDColor
    property int indicatorWidth: width
    property int indicatorHeight: height
    property var trigger

    onTriggerChanged: {
        if (Utils.isValueValid(trigger))
            lamp.pulse()
        else
            lamp.off()
    }

    Rectangle {
        id: lamp

        // While a stepped fade runs; when it started (ms since the epoch).
        property bool stepping: false
        property real fadeStarted: 0

        // Restarts the fade from `onColor`, also in the middle of a running one.
        function pulse() {
            fade.stop()
            flash.opacity = 1
            if (indicator.offTime >= FadeClock.shortestSteppedMs) {
                fadeStarted = Date.now()
                stepping = true
                FadeClock.run(indicator.offTime)
            } else {
                stepping = false
                fade.start()
            }
        }

        function off() {
            fade.stop()
            stepping = false
            flash.opacity = 0
        }

        objectName: "lamp"
        anchors.centerIn: parent
        width: indicator.indicatorWidth
        height: indicator.indicatorHeight
        radius: height / 2
        color: indicator.offColor

        Rectangle {
            id: flash

            objectName: "flash"
            anchors.fill: parent
            radius: lamp.radius
            color: indicator.onColor
            opacity: 0
            visible: opacity > 0
        }

        NumberAnimation {
            id: fade

            target: flash
            property: "opacity"
            from: 1
            to: 0
            duration: indicator.offTime
            easing.type: Easing.Linear
        }

        Connections {
            target: lamp.stepping ? FadeClock : null

            function onNowChanged() {
                const progress = (FadeClock.now - lamp.fadeStarted) / indicator.offTime
                if (progress >= 1)
                    lamp.off()
                else
                    flash.opacity = 1 - Math.max(progress, 0)
            }
        }
    }
}
