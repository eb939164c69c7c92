import QtQuick
import QtTest
import QSyncable 1.0

TestCase {
    id: testCase

    name: "QSyncable"

    function rowsOf(model) {
        var rows = []
        for (var i = 0; i < model.count; ++i)
            rows.push(model.get(i))
        return rows
    }

    function test_uuidCreate() {
        var first = Uuid.create()
        var second = Uuid.create()
        compare(first.length, 36)
        verify(/^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/.test(first), first)
        compare(first.indexOf("{"), -1)
        compare(first.indexOf("}"), -1)
        verify(first !== second)
    }

    Component {
        id: jsonModelComponent

        JsonListModel {
            keyField: "id"
            source: [{"id": "a", "v": 1}, {"id": "b", "v": 2}]
        }
    }

    SignalSpy {
        id: insertedSpy

        signalName: "rowsInserted"
    }

    SignalSpy {
        id: removedSpy

        signalName: "rowsRemoved"
    }

    SignalSpy {
        id: movedSpy

        signalName: "rowsMoved"
    }

    SignalSpy {
        id: changedSpy

        signalName: "dataChanged"
    }

    SignalSpy {
        id: resetSpy

        signalName: "modelReset"
    }

    SignalSpy {
        id: sourceSpy

        signalName: "sourceChanged"
    }

    function test_jsonListModelFollowsItsSource() {
        var model = createTemporaryObject(jsonModelComponent, testCase)
        verify(model)
        // The declared source synchronises once, at completion.
        compare(model.count, 2)
        compare(model.get(1).v, 2)
        var spies = [insertedSpy, removedSpy, movedSpy, changedSpy, resetSpy, sourceSpy]
        for (var i = 0; i < spies.length; ++i) {
            spies[i].target = model
            spies[i].clear()
        }

        model.source = [{"id": "c", "v": 3}, {"id": "a", "v": 1}, {"id": "b", "v": 2}]
        compare(insertedSpy.count, 1)
        compare(rowsOf(model).map(function(row) { return row.id }), ["c", "a", "b"])

        model.source = [{"id": "b", "v": 2}, {"id": "c", "v": 3}, {"id": "a", "v": 9}]
        compare(movedSpy.count, 1)
        compare(changedSpy.count, 1)
        compare(model.get(2).v, 9)
        compare(rowsOf(model).map(function(row) { return row.id }), ["b", "c", "a"])

        model.source = [{"id": "b", "v": 2}, {"id": "a", "v": 9}]
        compare(removedSpy.count, 1)
        compare(rowsOf(model).map(function(row) { return row.id }), ["b", "a"])

        // The same list again synchronises to nothing but still notifies.
        model.source = model.source
        compare(sourceSpy.count, 4)
        compare(resetSpy.count, 0)

        // keyField alone changes nothing.
        model.keyField = "v"
        compare(model.count, 2)
    }

    Component {
        id: emptyJsonModelComponent

        JsonListModel {
            fields: ["b", "a"]
        }
    }

    function test_jsonListModelFieldsNameTheRoles() {
        var model = createTemporaryObject(emptyJsonModelComponent, testCase)
        compare(model.count, 0)
        compare(model.getRole("b"), 256)
        compare(model.getRole("a"), 257)
        // Without a key field rows match by position; equal uuids keep the first.
        model.source = [{"modelUuid": "x", "a": 1}, {"modelUuid": "x", "a": 2}]
        compare(model.count, 1)
        compare(model.get(0).a, 1)
    }

    Component {
        id: keyedJsonModelComponent

        JsonListModel {
            keyField: "modelUuid"
        }
    }

    // Rows that one source assignment adds together are keyed at once: no look-up has to run
    // before the model refuses their uuids again.
    function test_jsonListModelRefusesUuidsOfRowsAddedTogether() {
        var model = createTemporaryObject(keyedJsonModelComponent, testCase)
        model.source = [{"modelUuid": "a", "v": 1}, {"modelUuid": "b", "v": 2}]
        compare(model.count, 2)
        model.append({"modelUuid": "a", "v": 3})
        model.insert(1, {"modelUuid": "b", "v": 4})
        model.set(2, {"modelUuid": "a", "v": 5})
        model.set(1, {"modelUuid": "a"})
        compare(rowsOf(model).map(row => row.modelUuid), ["a", "b"])
        compare(rowsOf(model).map(row => row.v), [1, 2])
        compare(model.indexOf("modelUuid", "b"), 1)
    }

    Component {
        id: listModelComponent

        ListModel {
        }
    }

    function test_listModelIsTheKeyedModel() {
        var model = createTemporaryObject(listModelComponent, testCase)
        model.append({"modelUuid": "a", "name": "n"})
        model.append({"modelUuid": "a", "name": "again"})
        model.insert(0, {"modelUuid": "b"})
        model.insert(9, {"modelUuid": "c"})
        compare(model.count, 2)
        compare(model.indexOf("modelUuid", "a"), 1)
        model.setProperty(1, "name", "m")
        compare(model.get(1).name, "m")
        model.move(1, 0)
        compare(model.get(0).modelUuid, "a")
        model.remove(0)
        compare(model.count, 1)
    }

    QtObject {
        id: target

        property int width: 1
        property string label: "x"
        property QtObject inner: QtObject {
            property int depth: 0
        }
    }

    function test_assignOntoAnObject() {
        ignoreWarning("\"QSyncable::assign:assign a non-existed property: missing\"")
        QSyncable.assign(target, {"width": 5, "label": "y", "missing": 1, "inner": {"depth": 3}})
        compare(target.width, 5)
        compare(target.label, "y")
        compare(target.inner.depth, 3)
    }
}
