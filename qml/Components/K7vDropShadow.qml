import Qt5Compat.GraphicalEffects
import K7vStyle

// A drop shadow of `source`, declared before the source so that it is drawn behind it; the source
// itself stays visible, so a back end that cannot run the effect (the software renderer) still
// shows the source, only without its shadow. Shown only while the style allows shadows and
// `shadowEnabled` is true. `blur` (0 to 1) gives the blur radius as 32 × blur.
DropShadow {
    property bool shadowEnabled: true
    property real blur: 0

    radius: blur * 32
    samples: 2 * radius + 1
    color: Style.colors.shadowColor
    transparentBorder: true
    visible: Style.dropShadowEnabled && shadowEnabled
}
