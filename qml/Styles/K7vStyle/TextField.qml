import QtQuick.Controls.Basic as Basic

// The style's text field: the Basic one with the placeholder in the style's placeholder colour.
Basic.TextField {
    placeholderTextColor: Style.colors.placeHolderTextColor
}
