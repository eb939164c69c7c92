import QtQuick
import "../Components"

// The info-tab view of an EM373x receiver channel in a channel strip's receiver panel. For now it
// takes the channel's and the unit's live objects and shows nothing of them.
Item {
    required property RxChannelLiveData rxChannelLiveData
    required property RxUnitLiveData rxUnitLiveData
}
