import K7vViewHelpers

// The rule for a text typed as the value of an item of a receiver channel (its name): the rule of the
// channel's receiver family, the one its controller and its receivers go by before they send and
// when they confirm (the receiver store knows it). A field with it shows the text as the receiver
// will carry it (in capitals where it shows capitals), stops at the most characters it carries, and
// keeps a text the receiver would not be sent, telling why at the field.
ValueEntry {
    id: entry

    // The channel's live row; null takes every text.
    property RxChannelLiveData liveData: null
    readonly property var target: entry.liveData !== null ? entry.liveData.requestTarget() : null

    rules: ReceiverStore
    family: entry.target !== null && typeof entry.target.family === "string" ? entry.target.family : ""
    nestedItems: entry.target !== null ? entry.target.nestedItems : ({})
}
