import QtQuick
import Qt5Compat.GraphicalEffects
import K7vStyle

// A drop shadow of `source`, declared before the source so that it is drawn behind it; the source
// itself stays visible. Shown only while the style allows shadows and `shadowEnabled` is true.
// `blur` (0 to 1) gives the blur radius as 32 × blur. The effect itself exists only while the
// scene graph can draw it (`drawn`): the software renderer cannot, and an effect made anyway
// builds its shaders, writes them to the shader cache and opens an OpenGL context to learn the
// limits of a graphics card that nothing draws with.
Item {
    id: dropShadow

    property bool shadowEnabled: true
    property real blur: 0
    property Item source: null
    property real horizontalOffset: 0
    property real verticalOffset: 0
    property real radius: blur * 32
    property int samples: 2 * radius + 1
    property real spread: 0
    property color color: Style.colors.shadowColor
    property bool transparentBorder: true
    property bool cached: false
    readonly property bool drawn: Style.dropShadowEnabled && shadowEnabled
                                  && GraphicsInfo.api !== GraphicsInfo.Software
                                  && GraphicsInfo.api !== GraphicsInfo.Unknown

    visible: Style.dropShadowEnabled && shadowEnabled

    Loader {
        anchors.fill: parent
        active: dropShadow.drawn
        visible: active
        sourceComponent: DropShadow {
            source: dropShadow.source
            horizontalOffset: dropShadow.horizontalOffset
            verticalOffset: dropShadow.verticalOffset
            radius: dropShadow.radius
            samples: dropShadow.samples
            spread: dropShadow.spread
            color: dropShadow.color
            transparentBorder: dropShadow.transparentBorder
            cached: dropShadow.cached
        }
    }
}
