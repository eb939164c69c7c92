pragma Singleton
import QtQuick
import QtQml.Models
import K7vShared

// The one place that names the look of the application: colours, fonts, margins, radii, list sizes,
// tool-tip timing, button shapes, group colours, glyph codes and the shadow and outline switches.
// Nothing assigns to these members.
QtObject {
    id: style

    readonly property string k7vLightBlue: "#00AFEF"
    readonly property string k7vDarkBlue: "#0069B1"
    property color warningColor: "#FFC107"
    property string chargeStateChargingColor: "#E4D020"
    readonly property int unitsFontSizeDelta: 3
    // What a flag or banner of a reading that is no longer current keeps of its look.
    readonly property real staleReadingOpacity: 0.45
    readonly property int unitsSeparation: 5

    // Families registered by start-up from the resource folder "Fonts/"; "BankGothic" is mapped to
    // a stand-in face there.
    readonly property string titleFont: "BankGothic"
    readonly property string paragraphFont: "Open Sans"
    readonly property string headingFont: "Play"
    readonly property string buttonFont: "Play"
    readonly property string iconFont: "Font Awesome 5 Free"
    readonly property string brandFont: "Font Awesome 5 Brands"
    readonly property string k7vIconFont: "K7vIconFont"

    readonly property int listViewHeaderHeight: 50
    readonly property int listViewFooterHeight: 40
    readonly property int listViewDelegateHeight: 40
    readonly property int listViewDelegateFontSize: 20
    readonly property int smallMargin: 5
    readonly property int mediumMargin: 10
    readonly property int largeMargin: 15
    readonly property int dropDownListItems: 4
    readonly property int dropDownListItemsHighDensity: 8
    readonly property int delegateHeightHighDensity: 28
    property int gridElementRadius: 5

    // Member groups (tooltip, buttonTypes, icons) are typed var: typed QtObject, qmllint would take
    // every member a reader uses for one that a bare QtObject lacks.
    readonly property var tooltip: QtObject {
        property int delay: 250
        property int timeout: 5000
    }

    readonly property var buttonTypes: QtObject {
        property int basicIcon: 0
        property int circularBg: 1
        property int squareBg: 2
    }

    property bool refRectangleVisible: false
    readonly property string refRectangleBorderColor: "blue"
    readonly property int refRectangleBorderWidth: 1
    readonly property string refRectangleColor: "transparent"

    readonly property string groupListColorKey: "color"

    property var colors: QtObject {
        property string highlightColor: "#00AFEF"
        property string brandColor: "#0069B1"
        property string foregroundColor: "#ffffff"
        property string backgroudColor: "#000000"
        property string offLEDColor: "#808080"
        property string greenLEDColor: "#36D936"
        property string yellowLEDColor: "#FFE500"
        property string orangeLEDColor: "#E98F09"
        property string redLEDColor: "#FF0000"
        property string componentBaseColor: "#515151"
        property string applicationBackground: "#2B2B2B"
        property string textPrimaryBackgroundColor: "#404040"
        property string secondaryBackgroundColor: "#262626"
        property string tertiaryBackgroundColor: "#202020"
        // The highlighted row of a picker's list, drawn on `tertiaryBackgroundColor`: 3.45:1 against
        // the other rows, and white text on it at 4.7:1.
        property string pickerHighlightColor: "#2A78B4"
        // Rows of four in the colour pickers; the last, empty one stands for no colour.
        property ListModel groupColors: ListModel {
            ListElement { color: "#00AFEF" }
            ListElement { color: "#0069B1" }
            ListElement { color: "#ffbf00" }
            ListElement { color: "#EE9D16" }
            ListElement { color: "#0000FE" }
            ListElement { color: "#010080" }
            ListElement { color: "#C29200" }
            ListElement { color: "#936812" }
            ListElement { color: "#934379" }
            ListElement { color: "#451E5D" }
            ListElement { color: "#88CC7E" }
            ListElement { color: "#087829" }
            ListElement { color: "#BB0000" }
            ListElement { color: "#6B0000" }
            ListElement { color: "teal" }
            ListElement { color: "" }
        }
        property string textColor: foregroundColor
        property string iconColor: foregroundColor
        property string hoverColor: highlightColor
        property string shadowColor: "#000000"
        property string errorColor: "#DD3131"
        property string componentDisabledColor: "#5D5D5D"
        property string componentBorderColor: "#262626"
        property string white: "#FFFFFF"
        property string groupColorDefault: "#989798"
        property string tabColorDefault: "#989798"
        property string chartAxisColor: "#707070"
        property string tabButtonColor: "#606060"
        property string placeHolderTextColor: "#888888"
        // Over the values of a device that is not heard: whole where none is left, see-through
        // where its last values stay.
        property string offlineCoverColor: "#252525"
        property string offlineCoverSeeThroughColor: "#B0252525"
        // The lit parts of a gauge whose reading is no longer current: grey, yet apart from the
        // unlit ones, so that the last reading still reads.
        property string staleReadingColor: "#A0A0A0"
    }

    readonly property string noShadowOptionId: "--no-shadow"
    // The option map is fixed for the run, so this is read once.
    readonly property bool dropShadowEnabled: Utils.getAppOptionValue(noShadowOptionId) !== true

    readonly property var icons: QtObject {
        // The application's own icon font (k7vIconFont)
        readonly property string triangleDown: "\ue000"
        readonly property string notification: "\ue001"
        readonly property string quickAddPanel: "\ue002"
        readonly property string groupControl: "\ue003"
        readonly property string showConfig: "\ue004"
        readonly property string hideRx: "\ue005"
        readonly property string showRx: "\ue006"
        readonly property string triangleUp: "\ue007"
        readonly property string triangleLeft: "\ue008"
        readonly property string triangleRight: "\ue009"
        readonly property string panelSort: "\ue010"
        // Font Awesome 5 Free, solid (iconFont)
        readonly property string angleDown: "\uf107"
        readonly property string arrowLeft: "\uf060"
        readonly property string bell: "\uf0f3"
        readonly property string bolt: "\uf0e7"
        readonly property string caretDown: "\uf0d7"
        readonly property string caretLeft: "\uf0d9"
        readonly property string caretRight: "\uf0da"
        readonly property string check: "\uf00c"
        readonly property string circle: "\uf111"
        readonly property string close: "\uf00d"
        readonly property string cog: "\uf013"
        readonly property string copy: "\uf0c5"
        readonly property string ellipsisV: "\uf142"
        readonly property string eye: "\uf06e"
        readonly property string eyeSlash: "\uf070"
        readonly property string feed: "\uf09e"
        readonly property string gear: "\uf013"
        readonly property string home: "\uf015"
        readonly property string infoCircle: "\uf05a"
        readonly property string lightbulbO: "\uf0eb"
        readonly property string link: "\uf0c1"
        readonly property string lock: "\uf023"
        readonly property string navicon: "\uf0c9"
        readonly property string plusSquare: "\uf0fe"
        readonly property string question: "\uf128"
        readonly property string remove: "\uf00d"
        readonly property string road: "\uf018"
        readonly property string save: "\uf0c7"
        readonly property string search: "\uf002"
        readonly property string signal: "\uf012"
        readonly property string thumbTack: "\uf08d"
        readonly property string timesCircle: "\uf057"
        readonly property string toggleOff: "\uf204"
        readonly property string toggleOn: "\uf205"
        readonly property string trash: "\uf1f8"
        readonly property string trashAlt: "\uf2ed"
        readonly property string unlock: "\uf09c"
        readonly property string unlockAlt: "\uf13e"
        readonly property string editPencil: "\uf304"
        readonly property string lockOpen: "\uf3c1"
        readonly property string tools: "\uf7d9"
        readonly property string expand: "\uf424"
        readonly property string gripLines: "\uf7a4"
        readonly property string searchLocate: "\uf689"
        readonly property string compress: "\uf422"
        readonly property string ethernet: "\uf6ff"
        // Font Awesome 5 Brands (brandFont)
        readonly property string usb: "\uf287"
    }
}
