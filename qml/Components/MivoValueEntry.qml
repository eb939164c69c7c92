import K7vViewHelpers
import ".."

// The rule for a text typed as the value of an item of a Mivo transmitter or gateway (by default a
// transmitter's name): the rule of the device's family, the one its controller and its devices go by
// before they send and when they confirm (the transmitter store knows it). A field with it shows the
// text as the device will carry it, stops at the most characters the device's wire carries, and
// keeps a text the device would not carry, telling why at the field.
ValueEntry {
    // False takes every text: the field names no such device (a channel without a transmitter).
    property bool applies: true

    rules: applies ? TransmitterStore : null
    family: Devices.tx.mivoTransmitterFamily
    key: Devices.tx.nameKey
}
