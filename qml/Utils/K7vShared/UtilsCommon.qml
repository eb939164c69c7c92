pragma Singleton
import QtQml

// General helpers of the QML layer. The same file serves as `Utils` of the module K7vShared and of
// the application's top folder.
QtObject {
    // Absent means undefined or null; "", 0, false and NaN are values.
    function isValueValid(value) {
        return value !== undefined && value !== null
    }

    // The value the command line gave the option (true for one given without a value), or
    // undefined when it was not given.
    function getAppOptionValue(optionId) {
        const options = AppStore.AppOptions
        return isValueValid(options) ? options[optionId] : undefined
    }
}
