import QtQuick
import K7vStyle
import K7vShared

// A round lamp that flashes to `onColor` whenever `trigger` changes and fades back to `offColor`
// over `offTime` ms; a change to an absent value switches it off at once. A fade of a second and
// more moves in the steps of the shared fade clock, a shorter one as an ordinary animation.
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

        // While a stepped fade runs: when it started (ms since the epoch) and how far it has come.
        property bool stepping: false
        property real fadeStarted: 0
        property real fadeProgress: 0

        // Restarts the fade from `onColor`, also in the middle of a running one.
        function pulse() {
            if (indicator.offTime >= FadeClock.shortestSteppedMs) {
                fade.stop()
                fadeStarted = Date.now()
                fadeProgress = 0
                stepping = true
                FadeClock.run(indicator.offTime)
                color = Qt.binding(() => FadeClock.mix(indicator.onColor, indicator.offColor, lamp.fadeProgress))
            } else {
                stepping = false
                fade.restart()
            }
        }

        function off() {
            fade.stop()
            stepping = false
            rest()
        }

        // At rest the lamp follows `offColor` again.
        function rest() {
            color = Qt.binding(() => indicator.offColor)
        }

        objectName: "lamp"
        anchors.centerIn: parent
        width: indicator.indicatorWidth
        height: indicator.indicatorHeight
        radius: height / 2
        color: indicator.offColor

        ColorAnimation {
            id: fade

            target: lamp
            property: "color"
            from: indicator.onColor
            to: indicator.offColor
            duration: indicator.offTime
            easing.type: Easing.Linear

            onFinished: lamp.rest()
        }

        Connections {
            target: lamp.stepping ? FadeClock : null

            function onNowChanged() {
                const progress = (FadeClock.now - lamp.fadeStarted) / indicator.offTime
                if (progress >= 1) {
                    lamp.stepping = false
                    lamp.rest()
                } else {
                    lamp.fadeProgress = Math.max(progress, 0)
                }
            }
        }
    }
}
