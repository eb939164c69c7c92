import QtQuick
import K7vStyle

// A rounded panel with a header strip and one hosted widget, loaded by URL with initial properties.
// The header's items come from `headerContent`; a thin shadow lies under the header's bottom edge.
// A host with many panels may leave the shadow unbuilt (`headerShadowBuilt`) where it is not drawn.
// While the panel's device is not heard (`offline`) the widget is disabled and covered (OfflineCover);
// the header stays, so that another device can be chosen.
Rectangle {
    id: widgetPanel

    property alias headerContent: headerContentArea.children
    property int headerHeight: 18
    property alias headerColor: header.color
    property alias widgetHeight: widgetLoader.height
    property int widgetMargin: 3
    property alias source: widgetLoader.source
    // Whether the header's shadow exists at all; its visibility follows the style either way.
    property bool headerShadowBuilt: true
    property bool offline: false
    // Whether the widget still shows the device's last values while it is offline.
    property bool offlineValuesKnown: false

    // Loads the widget file at `source`, created with the initial property values of `properties`
    // (the widgets' required properties). The current widget is always destroyed first, even when the
    // same file comes again; an empty or unloadable source leaves the widget area empty and `source`
    // empty.
    function setSource(source, properties) {
        widgetLoader.source = ""
        if (properties === undefined)
            widgetLoader.setSource(source)
        else
            widgetLoader.setSource(source, properties)
    }

    implicitHeight: headerHeight + widgetHeight + 2 * widgetMargin
    radius: 10
    color: "#3D3D3D"

    // Declared before its hidden source and the header: only the shadow line below the header shows.
    Loader {
        anchors.fill: shadowStrip
        active: widgetPanel.headerShadowBuilt
        // Out of the scene graph while it holds nothing.
        visible: active
        sourceComponent: K7vDropShadow {
            objectName: "headerShadow"
            source: shadowStrip
            verticalOffset: 1
            blur: 0.1
        }
    }

    Rectangle {
        id: shadowStrip

        visible: false
        width: header.width
        height: 2
        anchors.bottom: header.bottom
        anchors.horizontalCenter: header.horizontalCenter
        // Opaque whatever the header's colour: the shadow takes only the strip's shape, also under a
        // header whose own shape is left transparent because its content fills it.
        color: "#242424"
    }

    RoundedRectangle {
        id: header

        objectName: "header"
        y: widgetPanel.border.width
        width: widgetPanel.width - 2 * widgetPanel.border.width
        height: widgetPanel.headerHeight - widgetPanel.border.width
        anchors.horizontalCenter: parent.horizontalCenter
        radiusAlignment: Qt.AlignTop
        radius: widgetPanel.radius
        color: "#242424"

        Item {
            id: headerContentArea

            anchors.fill: parent
        }
    }

    Loader {
        id: widgetLoader

        objectName: "widgetLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.topMargin: widgetPanel.widgetMargin
        enabled: !widgetPanel.offline
        sourceComponent: noWidget
        // A loader keeps the size of its last item when it loses it: with no widget file loaded (an
        // empty source, or one that failed to load) it holds an empty item, so the widget area is 0
        // high unless the owner sets `widgetHeight`.
        onStatusChanged: {
            if (status === Loader.Null || status === Loader.Error)
                sourceComponent = noWidget
        }
    }

    OfflineCover {
        x: widgetPanel.border.width
        y: header.y + header.height
        width: widgetPanel.width - 2 * widgetPanel.border.width
        height: widgetPanel.height - y - widgetPanel.border.width
        radius: widgetPanel.radius
        offline: widgetPanel.offline
        valuesKnown: widgetPanel.offlineValuesKnown
    }

    Component {
        id: noWidget

        Item {
        }
    }
}
