import QtQuick
import QtTest
import "qrc:/Components"

// Started with "--no-shadow": a raised button draws no shadow.
K7vTestCase {
    id: testCase

    name: "ButtonsWithoutShadows"
    when: windowShown
    // A test case hides itself by default; the controls under test must be drawn and reach the mouse.
    visible: true

    K7vButton {
        id: raisedButton

        raised: true
    }

    function test_raisedButtonHasNoShadow() {
        const shadow = findChild(raisedButton, "buttonShadow")
        verify(shadow)
        compare(shadow.visible, false)
        verify(raisedButton.visible)
    }
}
