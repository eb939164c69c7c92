import QtQuick.Controls.Universal as Universal

// The style's popup: the Universal one, kept inside its window. Near an edge it is moved (a combo
// box's list opens upwards) and, when the window is too small for it, shortened.
Universal.Popup {
    margins: 0
}
