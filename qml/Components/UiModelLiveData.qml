import QtQml
import QtQuick
import ".."

// Follows one row of a store's list model without copying it: checks the row's shared live object
// out of the store's vault and holds it as deviceAttributes, which the vault keeps in step with the
// row. Every object checked out is checked in exactly once, to the vault that gave it out, by the
// id it carries ("dataVaultId"): at the next change of uuid, or by the vault itself when the holder
// goes. Nothing here runs while the holder is destroyed: a script run then may find the holder half
// torn down, its own functions gone, and the engine with it.
QtObject {
    id: liveData

    // A store's live-data vault, e.g. TransmitterStore.transmitterLiveDataVault.
    property var vault: null
    // Stands in while nothing is checked out: every key reads undefined, and it has no "dataVaultId".
    readonly property var defaultAttributes: QtObject {}
    readonly property string defaultUuid: ""
    property var deviceAttributes: defaultAttributes
    // The row id ("modelUuid") to follow.
    property string uuid: defaultUuid
    // The live object held, null while nothing is: the source of a LiveValue, through which a view
    // follows a value that changes at every meter report.
    readonly property var heldLiveData: held.vault !== null ? deviceAttributes : null
    // Whether the readings of the held row (meters, levels, RF, battery) are current: false once
    // their source has been silent for three of its intervals, true again at its next report, and
    // true while nothing is held. A device that is gone shows offline instead.
    readonly property bool readingsCurrent: heldLiveData === null || heldLiveData.readingsCurrent !== false

    // The item a person acts through on this row (a strip, a list row): a change asked of the device
    // that it does not take is told in that item's window.
    property Item noticeItem: null
    // False while the row's device is not heard: a change still waiting for it is then lost.
    property bool deviceHeard: isHeld && deviceAttributes !== null && deviceAttributes !== undefined
    readonly property bool isHeld: held.vault !== null
    // Follows the latest change asked through this row until the device has it.
    readonly property DeviceRequestWatch requestWatch: DeviceRequestWatch {
        attributes: liveData.deviceAttributes
        deviceThere: liveData.deviceHeard
        control: liveData.noticeItem
    }

    // The vault the held object came from; null while defaultAttributes is held.
    readonly property QtObject held: QtObject {
        id: held

        property var vault: null
    }

    // Follows the change about to be asked of the item `key` of `target`, the device the row's
    // requests go to ({ "family", "deviceId", "nestedItems" }): its outcome is told in the window.
    function watchRequest(target, key, value) {
        requestWatch.claim(target.family, target.deviceId, target.nestedItems, key, value)
    }

    function heldId() {
        return Utils.isValueValid(deviceAttributes) ? deviceAttributes.dataVaultId : undefined
    }

    function releaseHeld() {
        const id = heldId()
        if (Utils.isValueValid(id) && Utils.isValueValid(held.vault))
            held.vault.CheckIn(id, liveData)
        held.vault = null
    }

    // Without a vault nothing is checked out and the held object stays (a vault bound later takes
    // over, see followVault).
    function checkOut() {
        if (!Utils.isValueValid(vault))
            return
        const vaultOfRow = vault
        releaseHeld()
        deviceAttributes = vaultOfRow.CheckOut(uuid, liveData)
        held.vault = vaultOfRow
    }

    // Gives the held live object back to its vault and holds nothing.
    function checkinDataObject() {
        releaseHeld()
        deviceAttributes = defaultAttributes
    }

    // Bindings are set at creation in no fixed order: a uuid that arrived before the vault is
    // checked out once both are there.
    function followVault() {
        if (uuid !== defaultUuid && Utils.isValueValid(vault) && held.vault !== vault)
            checkOut()
    }

    onUuidChanged: checkOut()
    onVaultChanged: followVault()
    Component.onCompleted: followVault()
}
