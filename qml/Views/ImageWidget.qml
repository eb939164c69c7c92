import QtQuick

// One illustration at the width its holder gives it, as high as the image's aspect ratio makes
// it. An image that cannot be loaded has no natural size and stays zero high.
Image {
    id: imageWidget

    height: sourceSize.width > 0 ? sourceSize.height * width / sourceSize.width : 0
    fillMode: Image.Stretch
    smooth: true
    mipmap: true
}
