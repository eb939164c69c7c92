import QtQuick
import QtTest
import K7vStyle

// Started with "--no-shadow": the style switches every drop shadow off.
K7vTestCase {
    name: "StyleWithoutShadows"

    function test_shadowsAreOff() {
        compare(Style.noShadowOptionId, "--no-shadow")
        compare(Style.dropShadowEnabled, false)
    }
}
