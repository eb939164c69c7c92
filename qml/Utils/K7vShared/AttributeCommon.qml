pragma Singleton
import QtQml

// Reads the sub-item map of one attribute ("attributeType", "value", "requestedValue", ...) as every
// view shows it: while a change of a configuration attribute is pending the requested value is
// shown, not the one last confirmed. An absent map (undefined or null) is the normal case while a
// live object has nothing checked out; it reads as undefined, or as no pending request.
QtObject {
    readonly property string typeConfig: "config"
    readonly property string typeStatus: "status"
    readonly property string typeProperty: "property"

    readonly property string attributeTypeSubKey: "attributeType"
    // Also the sub-key of every sorter and filter of the store lists: they order by the confirmed
    // value, never by a pending request.
    readonly property string valueSubKey: "value"
    readonly property string requestedValueSubKey: "requestedValue"
    readonly property string requestedTimeSubKey: "requestedTime"
    readonly property string lengthMaxSubKey: "lengthMax"
    readonly property string valueMaxSubKey: "valueMax"
    readonly property string valueMinSubKey: "valueMin"
    readonly property string valueStepSubKey: "valueStep"
    readonly property string valueTypeSubKey: "valueType"

    // An attribute with no value and no request.
    readonly property QtObject attributeDefault: QtObject {
        readonly property var value: undefined
        readonly property var requestedValue: undefined
    }

    // Only the boolean false for fUseRequested asks for the confirmed value of a config attribute.
    function getValue(attribute, fUseRequested) {
        if (!Utils.isValueValid(attribute))
            return undefined
        if (fUseRequested === false || attribute[attributeTypeSubKey] !== typeConfig)
            return attribute[valueSubKey]
        return isRequestPending(attribute) ? getRequestedValue(attribute) : attribute[valueSubKey]
    }

    // A request is pending while its value is present and differs (strictly) from the value.
    function isRequestPending(attribute) {
        if (!Utils.isValueValid(attribute))
            return false
        const requested = attribute[requestedValueSubKey]
        return Utils.isValueValid(requested) && requested !== attribute[valueSubKey]
    }

    function getRequestedValue(attribute) {
        return subItem(attribute, requestedValueSubKey)
    }

    // The stores publish no request time, so for their attributes this is undefined.
    function getRequestedTimestamp(attribute) {
        return subItem(attribute, requestedTimeSubKey)
    }

    function getValueMax(attribute) {
        return subItem(attribute, valueMaxSubKey)
    }

    function getValueMin(attribute) {
        return subItem(attribute, valueMinSubKey)
    }

    function getValueStep(attribute) {
        return subItem(attribute, valueStepSubKey)
    }

    function getLengthMax(attribute) {
        return subItem(attribute, lengthMaxSubKey)
    }

    function subItem(attribute, subKey) {
        return Utils.isValueValid(attribute) ? attribute[subKey] : undefined
    }
}
