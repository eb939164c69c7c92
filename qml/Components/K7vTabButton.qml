import QtQuick

// An icon button on a tab-shaped background; users shape the tab through `tabBackground`
// (`radiusAlignment`, `radius`, `color`).
K7vIconButton {
    id: control

    property alias tabBackground: tabShape

    background: tabShape

    // A child of the button: a user that sets a background of its own leaves it beside that one,
    // drawn unless it hides.
    RoundedRectangle {
        id: tabShape

        visible: control.background === tabShape
    }
}
