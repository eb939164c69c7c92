pragma Singleton
import QtQml

// The note records as the views see them. The transmitter notes' inventory keeps the name the note
// store gives it, spelling included.
QtObject {
    readonly property string idKey: Stores.modelIdKey
    readonly property string textKey: "text"
    readonly property string pinnedKey: "pinned"
    readonly property string lastUpdateKey: "lastUpdate"
    readonly property string txInventoryIdKey: "transmiterNoteInventory"
}
