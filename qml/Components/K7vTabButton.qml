import QtQuick

// An icon button on a tab-shaped background; users shape the tab through `tabBackground`
// (`radiusAlignment`, `radius`, `color`).
K7vIconButton {
    id: control

    property alias tabBackground: tabShape

    background: tabShape

    RoundedRectangle {
        id: tabShape
    }
}
