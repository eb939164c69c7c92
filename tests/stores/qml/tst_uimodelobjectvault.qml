import QtQuick
import QtTest

TestCase {
    id: testCase
    name: "UiModelObjectVault"

    // A live-data holder as the views build it: one object at a time, given back when it goes.
    Component {
        id: holderComponent
        Item {
            id: holder
            property string rowId: ""
            property var deviceAttributes: null
            property alias shownName: nameText.text

            // Named as the holder, the vault takes the object back when the holder goes.
            function checkOut() {
                deviceAttributes = liveDataVault.CheckOut(rowId, holder)
            }

            Component.onCompleted: checkOut()

            Text {
                id: nameText
                text: holder.deviceAttributes && holder.deviceAttributes.name !== undefined
                      ? holder.deviceAttributes.name.value : "-"
                textFormat: Text.PlainText
            }
        }
    }

    function rowOf(id) {
        return vaultModel.indexOf("modelUuid", id)
    }

    function test_boundTextFollowsTheRow() {
        var holder = createTemporaryObject(holderComponent, testCase, { "rowId": "a" })
        compare(holder.shownName, "Lead vocal")

        vaultModel.setProperties(rowOf("a"), { "name": { "value": "Lead" } })
        compare(holder.shownName, "Lead")

        var row = vaultModel.get(rowOf("a"))
        vaultModel.remove(rowOf("a"))
        compare(holder.deviceAttributes.dataVaultId, "a")
        compare(holder.deviceAttributes.name, undefined)
        compare(holder.shownName, "-")

        vaultModel.insert(0, row)
        compare(holder.shownName, "Lead")
    }

    function test_holdersShareOneObjectDeletedAfterTheLastCheckIn() {
        var first = createTemporaryObject(holderComponent, testCase, { "rowId": "b" })
        var second = createTemporaryObject(holderComponent, testCase, { "rowId": "b" })
        verify(first.deviceAttributes === second.deviceAttributes)
        compare(second.shownName, "Guitar")

        var shared = first.deviceAttributes
        first.destroy()
        wait(0)
        compare(shared.dataVaultId, "b") // the second holder still has it

        // The second holder gives it back as it does at a change of row.
        second.deviceAttributes = null
        liveDataVault.CheckIn("b", second)
        compare(shared.dataVaultId, "b") // not deleted at once...
        tryVerify(function() { return shared.dataVaultId === undefined }, 30000) // ...but on a later pass

        var again = createTemporaryObject(holderComponent, testCase, { "rowId": "b" })
        compare(again.shownName, "Guitar")
    }
}
