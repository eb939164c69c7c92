import QtQml
import QtQml.Models
import ".."

// The RF power levels a transmitter offers, as the list of its power combo box: one row {value: mW,
// mode: level number} per offered level, in level order, at most five. A new count rebuilds the
// list; a new level replaces its own row in place.
QtObject {
    id: powerLevels

    property int count: 0
    property int level1: 1
    property int level2: 2
    property int level3: 3
    property int level4: 4
    property int level5: 5
    readonly property int maxLevels: 5
    readonly property ListModel model: ListModel {}

    function levelOf(mode) {
        switch (mode) {
        case 1:
            return level1
        case 2:
            return level2
        case 3:
            return level3
        case 4:
            return level4
        case 5:
            return level5
        }
        return undefined
    }

    // Undefined for a mode other than 1 to 5.
    function createListElement(mode) {
        const level = levelOf(mode)
        return Utils.isValueValid(level) ? { "value": level, "mode": mode } : undefined
    }

    function rebuildModel() {
        model.clear()
        if (!Utils.isValueValid(count))
            return
        for (let mode = 1; mode <= maxLevels; ++mode) {
            if (count > mode - 1 && Utils.isValueValid(levelOf(mode)))
                model.append(createListElement(mode))
        }
    }

    function updateLevel(mode) {
        if (model.count >= mode)
            model.set(mode - 1, createListElement(mode))
    }

    // The milliwatts of the first row of that level number (strictly compared); undefined when
    // there is none.
    function getValue(mode) {
        if (!Utils.isValueValid(mode))
            return undefined
        for (let row = 0; row < model.count; ++row) {
            const entry = model.get(row)
            if (entry.mode === mode)
                return entry.value
        }
        return undefined
    }

    onCountChanged: rebuildModel()
    onLevel1Changed: updateLevel(1)
    onLevel2Changed: updateLevel(2)
    onLevel3Changed: updateLevel(3)
    onLevel4Changed: updateLevel(4)
    onLevel5Changed: updateLevel(5)
}
