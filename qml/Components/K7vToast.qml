import QtQuick
import K7vStyle

// A short message at the bottom edge of its parent, where it covers none of the controls a person
// works with, and takes no click: a press goes through to what lies below. It fades in, stays and
// fades out. `show` does nothing until the toast is enabled, so that messages raised while the
// views load stay unseen.
Rectangle {
    id: toast

    readonly property real defaultToastPeriod: 1000
    readonly property real fadeInPeriod: 50
    readonly property real fadeOutPeriod: 200
    // Whole showing time of the current message: fade-in, hold and fade-out.
    property real toastPeriod: defaultToastPeriod
    property bool isEnabled: false

    function setEnabled(isEnabled) {
        toast.isEnabled = isEnabled
    }

    // Shows `message` for `period` milliseconds (optional; at least a fade-in and a fade-out twice
    // over). A message that is still showing is replaced at once and the fades start again from the
    // current opacity.
    function show(message, period) {
        if (!isEnabled)
            return
        toastPeriod = period !== undefined ? Math.max(period, 2 * (fadeInPeriod + fadeOutPeriod))
                                           : defaultToastPeriod
        toastLabel.text = message
        holdPause.duration = Math.trunc(toastPeriod - (fadeInPeriod + fadeOutPeriod))
        fadeSequence.restart()
    }

    // Takes the toast down at once when it shows `message` (a progress that has ended); another
    // message is left to its own time.
    function hide(message) {
        if (toastLabel.text !== message)
            return
        fadeSequence.stop()
        opacity = 0
    }

    // From the bottom edge of the parent; a message wider than the parent wraps.
    readonly property real edgeMargin: 8

    z: Infinity
    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    anchors.bottomMargin: edgeMargin
    width: parent ? Math.min(toastLabel.implicitWidth, parent.width - 2 * edgeMargin) : toastLabel.implicitWidth
    height: toastLabel.height
    opacity: 0
    radius: 10
    color: Style.colors.backgroudColor
    border.width: 1
    border.color: Style.colors.brandColor

    // The shadow's shape: the effect draws below the toast (negative z) and must not take the toast
    // itself as its source.
    Rectangle {
        id: shadowShape

        anchors.fill: parent
        visible: false
        radius: toast.radius
        color: toast.color
    }

    K7vDropShadow {
        objectName: "toastShadow"
        z: -1
        anchors.fill: parent
        source: shadowShape
        horizontalOffset: 8
        verticalOffset: 8
    }

    Text {
        id: toastLabel

        objectName: "toastLabel"
        width: parent.width
        padding: 10
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        font.family: "Play"
        font.pointSize: 20
        color: Style.colors.foregroundColor
    }

    SequentialAnimation {
        id: fadeSequence

        objectName: "fadeSequence"

        NumberAnimation {
            target: toast
            property: "opacity"
            to: 0.9
            duration: toast.fadeInPeriod
        }

        PauseAnimation {
            id: holdPause

            objectName: "holdPause"

            duration: toast.defaultToastPeriod - (toast.fadeInPeriod + toast.fadeOutPeriod)
        }

        NumberAnimation {
            target: toast
            property: "opacity"
            to: 0
            duration: toast.fadeOutPeriod
        }
    }
}
