import QtQuick
import K7vStyle
import K7vShared

// A round lamp that flashes to `onColor` whenever `trigger` changes and fades back to `offColor`
// over `offTime` ms; a change to an absent value switches it off at once.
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

        // Restarts the fade from `onColor`, also in the middle of a running one.
        function pulse() {
            fade.restart()
        }

        function off() {
            fade.stop()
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

            // At rest the lamp follows `offColor` again.
            onFinished: lamp.color = Qt.binding(() => indicator.offColor)
        }
    }
}
