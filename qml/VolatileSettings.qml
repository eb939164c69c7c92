pragma Singleton
import QtQml

// Flags that last one run of the application; nothing saves them.
QtObject {
    // Toggled by a shortcut of the main window.
    property bool configLocked: true
    // A group or broadcast command asks for confirmation first while this holds.
    property bool showConfirmationBoxGroupCommand: true
}
